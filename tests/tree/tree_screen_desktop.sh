#!/usr/bin/env bash
# BL-TREE on a private desktop (run under with-desktop), as its window shows the tree:
#   tree_screen_desktop.sh BL_TREE BL_RUN
# - a load's warning box stands over the whole new tree: the part of the window beside the box
#   is the same while the box is up as after it has gone;
# - a click below the last line selects and hands over nothing.
# The screenshots stay in DESKTOP_DIR (with-desktop --keep keeps them).
set -uo pipefail
tree="$(realpath "$1")" run="$(realpath "$2")"
work="$DESKTOP_DIR/tree-screen"
mkdir -p "$work"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; for f in "$work"/*.log; do [ -s "$f" ] && { echo "== $f" >&2; cat "$f" >&2; }; done; exit 1; }
wait_for() { local n=$(($1 * 10)); shift; for ((i = 0; i < n; i++)); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done; return 1; }
geometry() { xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
  /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'; }
window_of() { # CLASS PID: the visible window of that class and process
  local w
  for w in $(xdotool search --onlyvisible --class "$1" 2>/dev/null); do
    [ "$(xprop -id "$w" _NET_WM_PID 2>/dev/null | sed -n 's/.* = //p')" = "$2" ] && { echo "$w"; return 0; }
  done
  return 1
}
focus() { xdotool windowactivate --sync "$1" >/dev/null 2>&1; [ "$(xdotool getactivewindow)" = "$1" ]; }
exchanges() { grep -c '^MESSAGE 274 905 1$' "$1" 2>/dev/null || true; }

# --- the warning box and the click below the tree, as the user running the test -------------
mkdir -p "$work/c/Alpha" "$work/c/Beta" "$work/d"
for i in $(seq 10 74); do mkdir -p "$work/d/S$i"; done # one more than a directory may have
printf '[NewLark]\nBetaWarn=0\n[Drives]\nC=%s\nD=%s\n' "$work/c" "$work/d" >"$BAYLARK_WININI"
"$run" --window Peanuts24 --serve 120 >"$work/peer.log" 2>&1 &
pids+=($!)
wait_for 10 grep -q '^WINDOW Peanuts24' "$work/peer.log" || fail "the stand-in NewLark did not register"
"$tree" >"$work/tree.log" 2>&1 &
tree_pid=$!
pids+=($tree_pid)
wait_for 15 window_of BayTree "$tree_pid" || fail "no BayTree window"
win="$(window_of BayTree "$tree_pid")"
wait_for 5 focus "$win" || fail "the tree window did not get the focus"

# A click below the last of the three lines (C:\, Alpha, Beta), where a name would stand.
read -r tx ty tw th < <(geometry "$win")
xdotool mousemove $((tx + 60)) $((ty + th - 20)) click 1
sleep 0.5
import -window root "$work/click-below.png"
[ "$(exchanges "$work/peer.log")" -eq 0 ] || fail "a click below the tree handed a directory over"

# Drive D from the "&Disks" menu: its scan warns of more than 64 subdirectories.
xdotool key alt+d
sleep 0.3
xdotool key d
box_window() { xdotool search --onlyvisible --name '^Error$' | head -n1; }
wait_for 10 box_window || fail "no warning box for drive D"
box="$(box_window)"
sleep 0.5 # whatever the window is to repaint behind the box
import -window root "$work/under-box.png"
read -r bx by bw bh < <(geometry "$box")
# the box's frame stands above its client area
top_extent="$(xprop -id "$box" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | cut -d, -f3 | tr -d ' ')"
by=$((by - ${top_extent:-0}))
# Through XTEST, press and release alike: a release sent to the box that the press closed
# would leave Return held down in the server, repeating.
xdotool windowactivate --sync "$box" >/dev/null 2>&1
xdotool key Return
box_gone() { [ -z "$(box_window)" ]; }
wait_for 5 box_gone || fail "the warning box did not close"
sleep 0.5
import -window root "$work/after-box.png"
wait_for 5 sh -c "xprop -id $win WM_NAME | grep -q 'Tree - D:'" || fail "title: $(xprop -id "$win" WM_NAME)"
# The tree window's part above the box: the same picture with the box up and after it.
read -r tx ty tw th < <(geometry "$win")
[ "$by" -gt $((ty + 40)) ] || fail "the box covers the top of the tree window ($by, window at $ty)"
crop="${tw}x$((by - ty))+${tx}+${ty}"
convert "$work/under-box.png" -crop "$crop" +repage "$work/under-box.crop.png"
convert "$work/after-box.png" -crop "$crop" +repage "$work/after-box.crop.png"
differing="$(compare -metric AE "$work/under-box.crop.png" "$work/after-box.crop.png" null: 2>&1)"
[ "$differing" = "0" ] || fail "the tree behind the warning box is not the tree after it: $differing pixels differ"
echo "PASS"
