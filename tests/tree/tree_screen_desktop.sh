#!/usr/bin/env bash
# BL-TREE on a private desktop (run under with-desktop), as its window shows the tree:
#   tree_screen_desktop.sh BL_TREE BL_RUN
# - a load's warning box stands over the whole new tree: the part of the window beside the box
#   is the same while the box is up as after it has gone;
# - a click below the last line selects and hands over nothing;
# - a directory that exists but cannot be entered (mode 000, for a user who is not root) stays
#   in the tree with a beep and is not handed over; the keys go on past it. As root this part
#   runs as the user nobody through setpriv, and is skipped with a message where that cannot be.
# The screenshots stay in DESKTOP_DIR (with-desktop --keep keeps them).
set -uo pipefail
tree="$(realpath "$1")" run="$(realpath "$2")"
work="$DESKTOP_DIR/tree-screen"
mkdir -p "$work"
pids=()
support="$(cd "$(dirname "$0")/../support" && pwd)"
as_user=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  # The user's own session is no session of with-desktop's: its objects go here, as that user.
  [ -n "${udir:-}" ] && "${as_user[@]}" "$support/remove-session-objects" "$udir" "u${BAYLARK_SESSION}"
  [ -n "${udir:-}" ] && { chmod -R u+rwx "$udir" 2>/dev/null; rm -rf "$udir"; }
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; for f in "$work"/*.log "${udir:-/nonexistent}"/*.log; do [ -s "$f" ] && { echo "== $f" >&2; cat "$f" >&2; }; done; exit 1; }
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
kill "$tree_pid"; wait "$tree_pid" 2>/dev/null

# --- a directory that cannot be entered, as a user who is not root ---------------------------
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  if ! command -v setpriv >/dev/null || ! setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null; then
    echo "SKIP: no unprivileged user to run as (setpriv as nobody failed); the mode-000 directory is not tried"
    echo "PASS"
    exit 0
  fi
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
# A private place of the user's own: home, runtime directory, profile, drive.
udir="$(mktemp -d /tmp/bl-tree-user.XXXXXX)"
mkdir -p "$udir/home" "$udir/run" "$udir/c/Alpha" "$udir/c/Locked/Inner" "$udir/c/Mid" "$udir/c/Zeta"
printf '[NewLark]\nBetaWarn=0\n[Drives]\nC=%s\n' "$udir/c" >"$udir/win.ini"
printf 'there = otherdir()\r\n' >"$udir/ask.bl"
[ ${#as_user[@]} -gt 0 ] && chown -R 65534:65534 "$udir"
chmod 700 "$udir/run"
chmod 000 "$udir/c/Locked"
user_env=(env HOME="$udir/home" XDG_RUNTIME_DIR="$udir/run" XDG_CONFIG_HOME="$udir/home/.config"
  XDG_CACHE_HOME="$udir/home/.cache" BAYLARK_WININI="$udir/win.ini" BAYLARK_SESSION="u${BAYLARK_SESSION}" DISPLAY="$DISPLAY")
as() { "${as_user[@]}" "${user_env[@]}" "$@"; }
as test -x "$udir/c/Locked" && fail "the user can enter the mode-000 directory"
(cd "$udir" && exec "${as_user[@]}" "${user_env[@]}" "$run" --window Peanuts24 --serve 120 >"$udir/peer.log" 2>&1) &
pids+=($!)
wait_for 10 grep -q '^WINDOW Peanuts24' "$udir/peer.log" || fail "the user's stand-in NewLark did not register"
(cd "$udir" && exec "${as_user[@]}" "${user_env[@]}" "$tree" >"$udir/tree.log" 2>&1) &
utree=$!
pids+=($utree)
wait_for 15 window_of BayTree "$utree" || fail "no BayTree window of the user's BL-TREE"
uwin="$(window_of BayTree "$utree")"
wait_for 5 focus "$uwin" || fail "the user's tree window did not get the focus"
# Lines: C:\, Alpha, Locked, Mid, Zeta. Down onto Locked beeps and keeps it; Down again is Mid.
xdotool key --delay 150 Down Down
sleep 0.3
import -window root "$work/locked.png"
xdotool key --delay 150 Return
sleep 0.5
[ "$(exchanges "$udir/peer.log")" -eq 0 ] || fail "the directory that cannot be entered was handed over"
xdotool key --delay 150 Down Return
ask() { (cd "$udir" && as "$run" ask.bl --dump there 2>&1); }
at_mid() { ask | grep -qx 'there=C:\\Mid\\'; }
wait_for 10 at_mid || fail "the line after the locked directory was not Mid: $(ask)"
[ "$(exchanges "$udir/peer.log")" -eq 1 ] || fail "exchanges: $(exchanges "$udir/peer.log")"
echo "PASS"
