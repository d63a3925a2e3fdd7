#!/usr/bin/env bash
# The window functions one bl-run process per call, as a hotkey or a shell script runs them, on
# a real desktop (under with-desktop, openbox or fluxbox), every effect read back from the
# server: the last request of a run takes effect; a window hidden by one run is found, listed
# and shown by the next; wingetact sees an activation of the statement before; titles keep
# their bytes (UTF-8, invalid bytes, Latin-1 WM_NAME) through itemizewin, wintitle and
# winactivate; a winwaitcls whose X server dies ends with an error instead of spinning.
set -uo pipefail
blrun="$1"
work="$(mktemp -d /tmp/bl-window-runs-XXXXXX)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
wait_for() { for _ in $(seq 1 200); do eval "$1" && return 0; sleep 0.05; done; return 1; }

# A window of xmessage titled $1 (its id once managed), started in the background.
window_of() { wmctrl -l | awk -v t="$1" '{ id=$1; $1=""; $2=""; $3=""; sub(/^ +/, ""); if ($0 == t) print id }' | head -1; }
start_window() {
  local title="$1"
  xmessage -title "$title" -geometry "+${2:-50}+${3:-50}" "$title" >/dev/null 2>&1 &
  last_pid=$!
  disown "$last_pid" # its end is no news
  pids+=($last_pid)
  wait_for '[ -n "$(window_of "$title")" ]' || fail "no window $title"
}
# Runs the script text $1 (lines separated by |) in one bl-run, warnings only setting
# LastError; its output is in $work/out.
run() {
  printf 'error(@off)\r\n%s\r\n' "${1//|/$'\r\n'}" > "$work/run.bl"
  shift
  "$blrun" "$@" "$work/run.bl" > "$work/out" 2>&1 || fail "bl-run: $(cat "$work/out")"
}
mapped() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
# Whether the window's _NET_WM_NAME holds exactly the bytes of $2.
has_title() {
  local got want
  got="$(xprop -id "$1" -f _NET_WM_NAME 8x _NET_WM_NAME | sed 's/^[^=]*= //; s/0x//g; s/,//g')"
  want="$(printf '%s' "$2" | od -An -tx1 -v | tr -s ' \n' '  ' | sed 's/^ //; s/ $//')"
  [ "$got" = "$want" ]
}

# The client area and the frame of a window as the server holds them: x y width height of the
# client, then the four frame extents.
client_of() { xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}'; }
frame_of() { xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g'; }
# Where a window's outer frame lies: left top right bottom.
outer_of() {
  local x y w h l r t b
  read -r x y w h <<<"$(client_of "$1")"
  read -r l r t b <<<"$(frame_of "$1")"
  echo "$((x - l)) $((y - t)) $((x + w + r)) $((y + h + b))"
}
# Windows that are maximized when they are arranged are restored first and then arranged as
# normal windows: on a desktop where every window is maximized (its frame not the normal one)
# each lands where the arrangement of the same windows, no longer maximized, puts it, with its
# client area starting on a multiple of 8 pixels. Run first, while no other window is there.
start_window "Tall one" 40 40
start_window "Tall two" 300 40
tall=("$(window_of "Tall one")" "$(window_of "Tall two")")
maximized() { xprop -id "$1" _NET_WM_STATE | grep -q MAXIMIZED_VERT; }
for w in "${tall[@]}"; do
  wmctrl -i -r "$w" -b add,maximized_vert,maximized_horz
  wait_for 'maximized $w' || fail "window $w not maximized"
done
# In two columns each window is about half the screen wide, unlike the window maximized or
# restored to its first size.
in_column() { local w; w="$(client_of "$1" | cut -d' ' -f3)"; [ "$w" -gt 400 ] && [ "$w" -lt 600 ]; }
run "winarrange('C')"
declare -A placed
for w in "${tall[@]}"; do
  wait_for '! maximized $w && in_column $w' || fail "window $w not arranged: $(client_of "$w")"
  [ $(( $(client_of "$w" | cut -d' ' -f1) % 8 )) -eq 0 ] ||
    fail "arranged from maximized, the client of $w lies at $(client_of "$w"), frame $(frame_of "$w")"
  placed[$w]="$(outer_of "$w")"
done
run "winarrange('C')"
for w in "${tall[@]}"; do
  wait_for '[ "$(outer_of $w)" = "${placed[$w]}" ]' ||
    fail "window $w: arranged from maximized at ${placed[$w]}, arranged again at $(outer_of "$w")"
done
for w in "${tall[@]}"; do wmctrl -i -c "$w"; done
for w in "${tall[@]}"; do wait_for '! xwininfo -id $w >/dev/null 2>&1' || fail "window $w did not close"; done

# The last request of a run reaches the server before the run's connection goes: read back
# at once after each run, with no wait, every title is there.
start_window "Probe"
probe="$(window_of Probe)"
for k in $(seq 1 20); do
  run "wintitle('Probe', 'Probe $k')"
  has_title "$probe" "Probe $k" || fail "run $k: the title is $(xprop -id "$probe" _NET_WM_NAME)"
  run "wintitle('Probe $k', 'Probe')"
done
# A winclose that ends its run closes the window.
for k in 1 2 3 4 5; do start_window "Closed $k" $((100 + 20 * k)) 300; done
for k in 1 2 3 4 5; do run "winclose('Closed $k')"; done
for k in 1 2 3 4 5; do wait_for '[ -z "$(window_of "Closed $k")" ]' || fail "Closed $k is still there"; done

# A window hidden by one run is found by the next: listed, shown again, and hidden again.
start_window "Hider" 400 100
hider="$(window_of Hider)"
hider_pid=$last_pid
run "winhide('Hider')"
wait_for '! mapped $hider' || fail "Hider not hidden"
run "a = itemizewin('')|b = LastError" --dump a
grep -q "Hider\\\\t" "$work/out" || fail "a hidden window is not listed: $(cat "$work/out")"
run "winshow('Hider')|b = LastError" --dump b
grep -qx "b=0" "$work/out" || fail "winshow of a window hidden by another run: $(cat "$work/out")"
wait_for 'mapped $hider && [ -n "$(window_of Hider)" ]' || fail "Hider not shown again"
# Hidden again and then ended by its program: no run lists it, and the list lets it go.
run "winhide('Hider')"
wait_for '! mapped $hider' || fail "Hider not hidden the second time"
kill "$hider_pid"
wait_for '! xwininfo -id $hider >/dev/null 2>&1' || fail "Hider did not end"
run "a = itemizewin('')|winshow('Hider')|b = LastError" --dump a --dump b
grep '^a=' "$work/out" | grep -q Hider && fail "an ended window is still listed: $(cat "$work/out")"
grep -qx "b=1043" "$work/out" || fail "winshow of an ended window: $(cat "$work/out")"
xprop -root _BAYLARK_HIDDEN_WINDOWS | grep -q "$(printf '0x%x' "$hider")" && fail "the ended window stays in the hidden list"

# wingetact in the statement after winactivate gives that window.
start_window "Left side" 10 500
start_window "Right side" 600 500
for k in 1 2 3; do
  run "winactivate('Left side')|a = wingetact()|winactivate('Right side')|b = wingetact()" --dump a --dump b
  [ "$(cat "$work/out")" = $'a=Left side\nb=Right side' ] || fail "round $k: $(cat "$work/out")"
done

# Titles keep their bytes: UTF-8 with an invalid byte set by xdotool, Latin-1 WM_NAME set by
# xprop, each found again by a key of the same text and retitled.
start_window "Bytes" 300 200
bytes="$(window_of Bytes)"
odd="$(printf 'Gr\xc3\xbc\xc3\x9fe \xff end')"
xdotool set_window --name "$odd" "$bytes"
start_window "Latin" 300 300
latin="$(window_of Latin)"
LC_ALL=C xprop -id "$latin" -f WM_NAME 8s -set WM_NAME "$(printf 'Caf\xe9 latin')"
wait_for 'xprop -id $latin WM_NAME | grep -q latin' || fail "no Latin-1 title: $(xprop -id "$latin" WM_NAME)"
run "a = itemizewin('')" --dump a
LC_ALL=C grep -qF "$odd\\t" "$work/out" || fail "the UTF-8 title lost its bytes: $(od -c "$work/out" | head -20)"
LC_ALL=C grep -qF "Café latin\\t" "$work/out" || fail "the Latin-1 title is not UTF-8: $(od -c "$work/out" | head -20)"
run "winactivate('Gr$(printf '\xc3\xbc\xc3\x9f')e $(printf '\xff')')|a = wingetact()|b = LastError" --dump a --dump b
[ "$(cat "$work/out")" = "a=$odd"$'\nb=0' ] || fail "winactivate by the bytes of the title: $(od -c "$work/out" | head)"
run "winactivate('Café')|a = wingetact()|wintitle('Café', 'Tschüß $(printf '\xfe')')|b = LastError" --dump a --dump b
[ "$(cat "$work/out")" = $'a=Café latin\nb=0' ] || fail "winactivate by the Latin-1 title: $(cat "$work/out")"
has_title "$latin" "Tschüß $(printf '\xfe')" || fail "wintitle gave $(xprop -id "$latin" _NET_WM_NAME)"
xprop -id "$latin" WM_NAME | grep -q 'WM_NAME(UTF8_STRING)' || fail "WM_NAME not set: $(xprop -id "$latin" WM_NAME)"
run "wintitle('Tsch', 'Plain Ä')"
LC_ALL=C xprop -id "$latin" WM_NAME | grep -q 'WM_NAME(STRING)' || fail "a Latin-1 title not stored as STRING: $(xprop -id "$latin" WM_NAME)"
has_title "$latin" "Plain Ä" || fail "wintitle gave $(xprop -id "$latin" _NET_WM_NAME)"
# A WM_NAME in COMPOUND_TEXT, as Xlib stores a title of other scripts (here JIS X 0208 and the
# Cyrillic half of ISO 8859-5): found by a key of its UTF-8 text, and given back as that text.
start_window "Compound" 300 400
compound="$(window_of Compound)"
LC_ALL=C.UTF-8 xprop -id "$compound" -f WM_NAME 8t -set WM_NAME "日本 Ткань x"
wait_for 'xprop -id $compound WM_NAME | grep -q COMPOUND_TEXT' || fail "no COMPOUND_TEXT title: $(xprop -id "$compound" WM_NAME)"
run "winactivate('日本 Тк')|a = wingetact()|b = LastError" --dump a --dump b
[ "$(cat "$work/out")" = $'a=日本 Ткань x\nb=0' ] || fail "the COMPOUND_TEXT title: $(od -c "$work/out" | head)"

# A server that dies while winwaitcls waits: the run ends with the error, at once.
exec 5> >(cat > "$work/display")
# -noreset: a server that reset when its last client left would refuse the next one meanwhile.
setsid Xvfb -displayfd 5 -screen 0 640x480x24 -nolisten tcp -noreset > "$work/xvfb.log" 2>&1 &
doomed=$!
disown "$doomed"
pids+=($doomed)
exec 5>&-
wait_for '[ -s "$work/display" ]' || fail "the second Xvfb did not start"
other=":$(head -n1 "$work/display")"
DISPLAY="$other" xmessage -title Victim victim >"$work/victim.log" 2>&1 &
disown $!
pids+=($!)
wait_for 'DISPLAY=$other xwininfo -root -tree | grep -q "\"Victim\""' ||
  fail "no Victim window: $(cat "$work/victim.log" "$work/xvfb.log")"
printf "winwaitcls('Victim')\r\n" > "$work/wait.bl"
DISPLAY="$other" "$blrun" "$work/wait.bl" > "$work/wait.out" 2>&1 &
waiter=$!
pids+=($waiter)
sleep 0.3 # into its wait: a run that had not got there yet must end the same way
kill -0 "$waiter" 2>/dev/null || fail "winwaitcls did not wait: $(cat "$work/wait.out")"
kill -9 "$doomed"
wait_for '! kill -0 $waiter 2>/dev/null' || fail "winwaitcls goes on without its X server"
grep -q "^BOX .*The connection to the desktop was lost" "$work/wait.out" || fail "no error: $(cat "$work/wait.out")"
echo PASS
