#!/usr/bin/env bash
# NewLark on a real X desktop, driven with real input (XTEST through xdotool) and checked as a
# user would see it: class and title, the About box for 3.5 seconds and then the start-up
# block's effect, drop-down items, a script error box, browsing by keys, a directory exchange
# with a second program, a profile change, closing.
#   newlark_desktop.sh NEWLARK BL-RUN [BL-BLNK]      (run under tests/support/with-desktop)
set -uo pipefail
newlark="$1"
blrun="$2"
blblnk="${3:-}"
c="$DESKTOP_DIR/c"
mkdir -p "$c/DIRA" "$c/DIRB"
printf 'seed\r\n' >"$c/SEED.TXT"
printf 'one\r\n' >"$c/DIRB/ONE.TXT"
printf '[NewLark]\nBetaWarn=0\n[Drives]\nC=%s\n' "$c" >"$BAYLARK_WININI"
{
  printf "  dirmake('C:\\\\STARTED')\r\n"
  printf "&Test\r\n"
  printf " &Make a file\r\n"
  printf "  filecopy('C:\\\\SEED.TXT', 'C:\\\\MADE.TXT')\r\n"
  printf " &Where\r\n"
  printf "  iniwrite('Test', 'Dir', dirget())\r\n"
  printf " &Long view\r\n"
  printf "  setdisplay('long', '', '')\r\n"
  printf " &Date\r\n"
  printf "  iniwrite('Test', 'Date', datetime())\r\n"
  printf " &Place the xterm\r\n"
  printf "  winplace(0, 0, 500, 500, 'MoveMe')\r\n"
  printf " &Error\r\n"
  printf "  x = strsub('short', 10, 2)\r\n"
  printf "  iniwrite('Test', 'AfterError', 'ran')\r\n"
} >"$c/TEST.BLM"

. "$(cd "$(dirname "$0")" && pwd)/desktop_helpers.sh"
visible_windows() { xdotool search --onlyvisible --class Peanuts24 2>/dev/null | wc -l; }
# The visible Peanuts24 window of a process, by its _NET_WM_PID.
window_of_pid() {
  local w
  for w in $(xdotool search --onlyvisible --class Peanuts24 2>/dev/null); do
    xprop -id "$w" _NET_WM_PID | grep -q "= $1\$" && { echo "$w"; return 0; }
  done
  return 1
}
windows_at_least() { [ "$(visible_windows)" -ge "$1" ]; }
windows_exactly() { [ "$(visible_windows)" -eq "$1" ]; }
ini_value() { sed -n "s/^$1=//p" "$BAYLARK_WININI" | tr -d '\r' | tail -n1; }
key() { xdotool key --clearmodifiers "$@"; sleep 0.4; }
# Gives the main window the focus, so that the keys pressed next reach it.
focus_main() { focus "$main"; }

cd "$c"
blanker_pid=""
if [ -n "$blblnk" ]; then
  "$blblnk" 30 >"$DESKTOP_DIR/blnk.log" 2>&1 &
  blanker_pid=$!
  wait_for 50 xdotool search --class BaylarkIsGreat || fail "the blanker did not start"
fi
# The clock is read before the start: read after it, a slow fork under load shortened the
# measured time and failed the 3.5 s check below.
started=$(date +%s%N)
"$newlark" TEST.BLM >"$DESKTOP_DIR/newlark.log" 2>&1 &
pid=$!
wait_for 50 xdotool search --class Peanuts24 || { fail "no Peanuts24 window"; cat "$DESKTOP_DIR/newlark.log"; exit 1; }

# The About box stands over the main window (both mapped within 3 s: it stays 3.5 s); the
# start-up block has not run yet.
wait_for 30 windows_at_least 2 || fail "no About box at start"
[ -d "$c/STARTED" ] && fail "the start-up block ran before the About box closed"
main=""
find_main() {
  for w in $(xdotool search --onlyvisible --class Peanuts24); do
    [ "$(xdotool getwindowname "$w")" = "Baylark Ver 6.8M" ] && { main="$w"; return 0; }
  done
  return 1
}
wait_for 30 find_main
find_main || fail "no window titled 'Baylark Ver 6.8M'"
xprop -id "$main" WM_CLASS | grep -q '"Peanuts24"' || fail "main window's class is not Peanuts24"
# The About box cannot be closed earlier.
xdotool key Escape; sleep 0.3
[ "$(visible_windows)" -ge 2 ] || fail "the About box closed on Escape"

wait_for 60 test -d "$c/STARTED" || fail "the start-up block did not run"
elapsed=$((($(date +%s%N) - started) / 1000000))
[ "$elapsed" -ge 3400 ] || fail "the start-up block ran after only ${elapsed} ms"
wait_for 100 windows_exactly 1 || fail "the About box is still up"

focus_main

# A drop-down item through its title's and its own mnemonic.
key alt+t; key m
wait_for 100 test -f "$c/MADE.TXT" || fail "Test > Make a file made no file"

# Browsing by keys: Home, Down to DIRB, Enter goes into it; the next run starts there.
key Home; key Down; key Return
sleep 0.5
key alt+t; key w
wait_for 100 grep -q '^Dir=' "$BAYLARK_WININI" || fail "Test > Where wrote nothing"
[ "$(ini_value Dir)" = 'C:\DIRB\' ] || fail "browsing by keys: directory is '$(ini_value Dir)', not C:\\DIRB\\"

# A second program asks for this instance's directory (905 with lParam 0).
printf "d = otherdir()\r\n" >"$DESKTOP_DIR/other.bl"
other=$(timeout 10 "$blrun" --window Peanuts24 --dump d "$DESKTOP_DIR/other.bl" | sed -n 's/^d=//p')
[ "$other" = 'C:\DIRB\' ] || fail "otherdir from a second program gave '$other'"

# A script error shows a box; OK goes on with the run (error mode @cancel asks).
key alt+t; key e
wait_for 100 windows_at_least 2 || fail "no script error box"
import -window root "$DESKTOP_DIR/error.png" 2>/dev/null
key Return
wait_for 100 windows_exactly 1 || fail "the error box did not close"

# The LONG view, then a profile change by another program (written beside and renamed over).
# shot NAME: the main window as it is drawn now; differs A B: the two shots differ.
shot() { import -window "$main" "$DESKTOP_DIR/$1.png" 2>/dev/null && [ -s "$DESKTOP_DIR/$1.png" ]; }
differs() {
  local n
  n=$(compare -metric AE "$DESKTOP_DIR/$1.png" "$DESKTOP_DIR/$2.png" null: 2>&1 | cut -d' ' -f1)
  [ "${n:-0}" != 0 ]
}
# drawn anew: a shot different from NAME, and the same again 0.3 s later
redrawn_from() { shot now && differs "$1" now && sleep 0.3 && shot again && ! differs now again; }
shot short
key alt+t; key l
wait_for 100 redrawn_from short || fail "the LONG view was not drawn"
cp "$DESKTOP_DIR/again.png" "$DESKTOP_DIR/before.png"
cp "$BAYLARK_WININI" "$DESKTOP_DIR/new.ini"
printf '[intl]\nsDate=-\niDate=2\n' >>"$DESKTOP_DIR/new.ini"
mv "$DESKTOP_DIR/new.ini" "$BAYLARK_WININI"
changed() { shot after && differs before after; }
wait_for 100 changed || fail "the LONG view did not change with the profile's date settings"
key alt+t; key d
wait_for 100 grep -q '^Date=' "$BAYLARK_WININI" || fail "Test > Date wrote nothing"
case "$(ini_value Date)" in *-*) ;; *) fail "datetime() after the profile change: '$(ini_value Date)'" ;; esac
# A second change, after the first rename, is seen too: once the view is drawn with it,
# datetime() gives it.
cp "$DESKTOP_DIR/after.png" "$DESKTOP_DIR/before.png"
sed -i 's/^sDate=-/sDate=./' "$BAYLARK_WININI"
wait_for 100 changed || fail "the LONG view did not change with the second profile change"
key alt+t; key d
dotted() { case "$(ini_value Date)" in *.*) return 0 ;; *) return 1 ;; esac; }
wait_for 50 dotted || fail "a second profile change was not seen: '$(ini_value Date)'"

# A drop-down item moves an xterm to the top-left quarter of the screen.
xterm -T MoveMe -geometry 40x10+600+400 &
xterm_pid=$!
wait_for 50 xdotool search --onlyvisible --name '^MoveMe$' || fail "no xterm"
xterm_win=$(xdotool search --name '^MoveMe$' | head -n1)
focus_main
key alt+t; key p
placed() {
  eval "$(xdotool getwindowgeometry --shell "$xterm_win")"
  [ "$X" -lt 20 ] && [ "$Y" -lt 60 ] && [ "$WIDTH" -gt 400 ] && [ "$WIDTH" -le 512 ]
}
wait_for 50 placed || fail "the xterm is at $X,$Y and $WIDTH wide, not the top left quarter"
# The window list of the system commands (Alt+minus) names the xterm; choosing it brings it forth.
focus_main
key alt+minus; key Right; key Return
xterm_active() { [ "$(xdotool getactivewindow)" = "$xterm_win" ]; }
wait_for 50 xterm_active || fail "choosing the xterm in the window list did not bring it forth"
kill "$xterm_pid" 2>/dev/null; wait "$xterm_pid" 2>/dev/null
focus_main

# A second instance: no About box at its start; AlreadyRunning is 1 there.
printf "  iniwrite('Test', 'Second', AlreadyRunning)\r\n&T\r\n &X\r\n  x = 1\r\n" >"$c/SECOND.BLM"
"$newlark" SECOND.BLM >"$DESKTOP_DIR/second.log" 2>&1 &
pid2=$!
wait_for 50 windows_at_least 2 || fail "no second main window"
sleep 0.8
[ "$(visible_windows)" -eq 2 ] || fail "the second instance showed an About box ($(visible_windows) windows)"
wait_for 100 grep -q '^Second=' "$BAYLARK_WININI" || fail "the second instance's start-up block did not run"
[ "$(ini_value Second)" = 1 ] || fail "AlreadyRunning in the second instance is '$(ini_value Second)'"
second=$(window_of_pid "$pid2")
wmctrl -i -c "$second"
wait_for 50 bash -c "! kill -0 $pid2 2>/dev/null" || { fail "the second NewLark did not end on close"; kill "$pid2"; }
# Closing one of two leaves the blanker running.
if [ -n "$blanker_pid" ]; then
  sleep 0.5
  kill -0 "$blanker_pid" 2>/dev/null || fail "the blanker ended while a NewLark still ran"
fi

# Closing the last one: the window goes, the program ends, and so does the blanker.
wmctrl -i -c "$main"
wait_for 50 bash -c "! kill -0 $pid 2>/dev/null" || { fail "NewLark did not end on close"; kill "$pid"; }
wait "$pid" 2>/dev/null
if [ -n "$blanker_pid" ]; then
  wait_for 50 bash -c "! kill -0 $blanker_pid 2>/dev/null" || { fail "the blanker still runs after the last NewLark"; kill "$blanker_pid"; }
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"; cat "$DESKTOP_DIR/newlark.log"; exit 1
fi
echo "all checks passed"
