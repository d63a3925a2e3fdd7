#!/usr/bin/env bash
# On a real X desktop (run under with-desktop): a message box and the display box show with
# their titles, the display box carries the X11 class "Cashews25" and is centred, and both
# are answered with real key presses (XTEST).
set -uo pipefail
gallery="$1"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Waits at most 5 s for a window with this exact title; prints its id.
find_window() {
  local id
  for _ in $(seq 1 100); do
    id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)"
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.05
  done
  return 1
}
# Waits at most 5 s for the gallery to end; prints its answer.
answer_of() {
  for _ in $(seq 1 100); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$1" 2>/dev/null && { kill "$1"; fail "$2 did not close"; }
  wait "$1"
  cat "$out/$2"
}

# A message box: caption, then Enter presses its default button.
"$gallery" message >"$out/message" &
pid=$!
win="$(find_window "Baylark message")" || { kill $pid; fail "no message box"; }
xdotool windowactivate --sync "$win" 2>/dev/null
xdotool key --window "$win" --clearmodifiers Return 2>/dev/null || xdotool key Return
answer="$(answer_of $pid message)"
[ "$answer" = "ANSWER message OK" ] || fail "message box answered '$answer'"

# An OK/Cancel box answered with Escape.
"$gallery" pause >"$out/pause" &
pid=$!
win="$(find_window "Pause")" || { kill $pid; fail "no pause box"; }
xdotool windowactivate --sync "$win" 2>/dev/null
xdotool key Escape
answer="$(answer_of $pid pause)"
[ "$answer" = "ANSWER pause CANCEL" ] || fail "pause box answered '$answer'"

# The display box: class, title, centred on the screen, closed by a character key.
"$gallery" display 15 >"$out/display" &
pid=$!
win="$(find_window "Baylark")" || { kill $pid; fail "no display box"; }
class="$(xprop -id "$win" WM_CLASS)"
case "$class" in
  *'"Cashews25", "Cashews25"'*) ;;
  *) kill $pid; fail "display box class: $class" ;;
esac
title="$(xprop -id "$win" _NET_WM_NAME)"
case "$title" in
  *'"Baylark"'*) ;;
  *) kill $pid; fail "display box title: $title" ;;
esac
sleep 0.3 # the box centres its frame once the window manager has framed it
read -r sw sh < <(xdpyinfo 2>/dev/null | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
eval "$(xdotool getwindowgeometry --shell "$win")"
# The client area's middle lies within the caption's height of the screen's middle.
cx=$((X + WIDTH / 2)); cy=$((Y + HEIGHT / 2))
if [ -n "${sw:-}" ]; then
  [ $((cx - sw / 2)) -le 2 ] && [ $((sw / 2 - cx)) -le 2 ] || { kill $pid; fail "not centred across: $cx of $sw"; }
  [ $((cy - sh / 2)) -le 30 ] && [ $((sh / 2 - cy)) -le 30 ] || { kill $pid; fail "not centred down: $cy of $sh"; }
fi
xdotool windowactivate --sync "$win" 2>/dev/null
xdotool key x
answer="$(answer_of $pid display)"
[ "$answer" = "ANSWER display CLOSED" ] || fail "display box: '$answer'"
echo "dialogs on X11: ok"
