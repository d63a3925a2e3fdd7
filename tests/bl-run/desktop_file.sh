#!/usr/bin/env bash
# bl-run with --desktop and --print-desktop: the simulated desktop of a file, the POST lines of
# posted system commands as they happen, the desktop printed at the end, a bad line refused.
set -euo pipefail
blrun="$1"
work="$(mktemp -d /tmp/bl-run-desktop-XXXXXX)"
trap 'rm -rf "$work"' EXIT
cat > "$work/desk.txt" <<'DESK'
# a small desktop
screen 640 480 frame=3,3 caption=19 bottom=350
window "Editor \"one\"" class=Edit visible sizable active rect=10,10,300,200
window "Editor two" class=Edit visible sizable maximized
window "Clock" class=XClock visible rect=500,0,600,100
window "Tab\there" visible ignores=close
DESK
printf 'winclose("Tab")\r\nwinzoom("Clock")\r\nwiniconize("Editor two")\r\nwinarrange(@columns)\r\nwinhide("Clock")\r\na = wingetact()\r\n' > "$work/run.bl"
out="$(DISPLAY= "$blrun" --desktop "$work/desk.txt" --print-desktop --dump a "$work/run.bl")"
expected='POST Tab\there | CLOSE
POST Clock | MAXIMIZE
POST Editor two | MINIMIZE
a=Editor "one"
DESKTOP simulated
WINDOW Editor "one" | Edit | 5,5,320,345 | visible active
WINDOW Clock | XClock | 0,0,640,480 | hidden maximized
WINDOW Editor two | Edit | 0,0,200,100 | visible minimized
WINDOW Tab\there |  | 0,0,200,100 | visible
WINDOW Baylark Ver 6.8M | Peanuts24 | 325,5,635,345 | visible main'
if [[ "$out" != "$expected" ]]; then
  diff <(echo "$expected") <(echo "$out") || true
  exit 1
fi

# Without --desktop and without a display: a desktop with no windows.
out="$(DISPLAY= "$blrun" --print-desktop --dump a "$work/run.bl" 2>&1)"
[[ "$out" == *"WinClose: Window not found"* ]] || { echo "$out"; exit 1; }
[[ "$out" != *WINDOW* ]] || { echo "$out"; exit 1; }
[[ "$out" == *$'\nDESKTOP none'* ]] || { echo "$out"; exit 1; }

# A forced desktop whose server cannot be reached is none; one that names no desktop is said
# so on standard error and chosen as if unset.
out="$(DISPLAY= WAYLAND_DISPLAY= BAYLARK_DESKTOP=wlroots "$blrun" --print-desktop 2>&1)"
[[ "$out" == "DESKTOP none" ]] || { echo "$out"; exit 1; }
out="$(DISPLAY= BAYLARK_DESKTOP=plasma "$blrun" --print-desktop 2>&1)"
[[ "$out" == *"bl-run: BAYLARK_DESKTOP=plasma names no desktop"*"DESKTOP none" ]] || { echo "$out"; exit 1; }

# A malformed line: its number on standard error, exit status 2.
printf 'screen 640 480\nwindow "x" rect=1,2\n' > "$work/bad.txt"
set +e
err="$("$blrun" --desktop "$work/bad.txt" "$work/run.bl" 2>&1 >/dev/null)"
status=$?
set -e
[[ $status -eq 2 ]] || { echo "status $status"; exit 1; }
[[ "$err" == *"line 2: unknown or malformed window setting rect=1,2"* ]] || { echo "$err"; exit 1; }

# A desktop file is read as script files are: a directory, a named pipe, an endless device and a
# file over 16 MiB each end the run at once with exit status 2 and one line.
mkdir "$work/a-directory"
mkfifo "$work/a-pipe"
truncate -s 17M "$work/too-large.txt"
for desk in "$work/a-directory" "$work/a-pipe" /dev/zero "$work/too-large.txt"; do
  set +e
  err="$(timeout 10 "$blrun" --desktop "$desk" "$work/run.bl" 2>&1 >/dev/null)"
  status=$?
  set -e
  [[ $status -eq 2 ]] || { echo "$desk: status $status"; exit 1; }
  [[ "$err" == "bl-run: cannot read desktop file $desk: "* && "$err" != *$'\n'* ]] || { echo "$desk: $err"; exit 1; }
done
