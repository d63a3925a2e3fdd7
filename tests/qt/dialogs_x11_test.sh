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
# The window's client area on the screen: X Y WIDTH HEIGHT.
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
    /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print x, y, w, h }'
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

# Starts the gallery's box KIND, waits for its window TITLE, presses KEY there (XTEST) and
# checks the answer the gallery prints.
answer_box() {
  local kind="$1" title="$2" key="$3" expected="$4" pid win answer
  "$gallery" "$kind" >"$out/$kind" &
  pid=$!
  win="$(find_window "$title")" || { kill $pid; fail "no $kind box"; }
  xdotool windowactivate --sync "$win" 2>/dev/null
  xdotool key "$key"
  answer="$(answer_of $pid "$kind")"
  [ "$answer" = "$expected" ] || fail "$kind box answered '$answer'"
}

# A message box: caption, then Enter presses its default button.
answer_box message "Baylark message" Return "ANSWER message OK"
# An OK/Cancel box answered with Escape.
answer_box pause "Pause" Escape "ANSWER pause CANCEL"
# A Yes/No/Cancel box answered with the underlined letter of No, without Alt.
answer_box askyesno "Question" n "ANSWER askyesno NO"

# The display box: class, title, centred on the screen, closed by a character key.
"$gallery" display 15 >"$out/display" &
pid=$!
win="$(find_window "Baylark")" || { kill $pid; fail "no display box"; }
class="$(xprop -id "$win" WM_CLASS)"
case "$class" in
  *'"dialog_gallery", "Cashews25"'*) ;;
  *) kill $pid; fail "display box class: $class" ;;
esac
title="$(xprop -id "$win" _NET_WM_NAME)"
case "$title" in
  *'"Baylark"'*) ;;
  *) kill $pid; fail "display box title: $title" ;;
esac
sleep 0.3 # the box centres its frame once the window manager has framed it
read -r sw sh < <(xdpyinfo 2>/dev/null | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
read -r X Y WIDTH HEIGHT < <(geometry "$win")
read -r left right top bottom < <(xprop -id "$win" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
# The frame keeps its size and stands in the middle of the screen (integer division).
fx=$((X - left)); fy=$((Y - top)); fw=$((WIDTH + left + right)); fh=$((HEIGHT + top + bottom))
[ "$fx,$fy" = "$(((sw - fw) / 2)),$(((sh - fh) / 2))" ] || { kill $pid; fail "display box frame at $fx,$fy ($fw x $fh on $sw x $sh)"; }
xdotool windowactivate --sync "$win" 2>/dev/null
xdotool key x
answer="$(answer_of $pid display)"
[ "$answer" = "ANSWER display CLOSED" ] || fail "display box: '$answer'"
# The DEBUG dialog opens at the bottom-left of the screen; moved and answered with Next,
# it opens again where it was left.
"$gallery" debug-twice >"$out/debug-twice" &
pid=$!
win="$(find_window "DEBUG")" || { kill $pid; fail "no DEBUG dialog"; }
sleep 0.3
read -r left _ top bottom < <(xprop -id "$win" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
read -r X Y WIDTH HEIGHT < <(geometry "$win")
[ $((X - ${left:-0})) -eq 0 ] || { kill $pid; fail "DEBUG frame starts at x=$((X - left))"; }
[ $((Y + HEIGHT + ${bottom:-0})) -eq "$sh" ] || { kill $pid; fail "DEBUG frame ends at y=$((Y + HEIGHT + bottom)) of $sh"; }
xdotool windowmove --sync "$win" 200 150 2>/dev/null || xdotool windowmove "$win" 200 150
sleep 0.2
read -r X Y WIDTH HEIGHT < <(geometry "$win")
moved_x=$X; moved_y=$Y
xdotool windowactivate --sync "$win" 2>/dev/null
xdotool key Return
for _ in $(seq 1 100); do
  win2="$(xdotool search --onlyvisible --name '^DEBUG$' 2>/dev/null | grep -vx "$win" | head -n1)"
  [ -n "$win2" ] && break
  sleep 0.05
done
[ -n "$win2" ] || { kill $pid; fail "no second DEBUG dialog"; }
sleep 0.3
read -r X Y WIDTH HEIGHT < <(geometry "$win2")
[ "$X,$Y" = "$moved_x,$moved_y" ] || { kill $pid; fail "second DEBUG dialog at $X,$Y, left at $moved_x,$moved_y"; }
xdotool windowactivate --sync "$win2" 2>/dev/null
xdotool key Escape
answer="$(answer_of $pid debug-twice)"
case "$answer" in
  "ANSWER debug-twice NEXT "*" CANCEL "*) ;;
  *) fail "DEBUG dialogs: '$answer'" ;;
esac

# The clipboard with another program (xclip): the script's Latin-1 text reaches it as UTF-8,
# its UTF-8 text reaches the script as Latin-1 ("?" for what Latin-1 cannot hold), and a
# picture is data that is not text.
if command -v xclip >/dev/null; then
  "$gallery" clip-put 10 >"$out/clip-put" &
  pid=$!
  for _ in $(seq 1 100); do grep -q READY "$out/clip-put" && break; sleep 0.05; done
  got="$(timeout 5 xclip -selection clipboard -o -target UTF8_STRING | od -An -tx1 | tr -d ' \n')"
  want="$(printf 'Gr\xc3\xbc\xc3\x9f Gott \xc2\xa9 1\r\n2' | od -An -tx1 | tr -d ' \n')"
  kill $pid 2>/dev/null; wait $pid 2>/dev/null
  [ "$got" = "$want" ] || fail "clipboard to xclip: $got, wanted $want"

  printf 'na\xc3\xafve \xe2\x82\xac 5' >"$out/utf8.txt"
  xclip -quiet -selection clipboard -i "$out/utf8.txt" 2>/dev/null &
  xpid=$!
  sleep 0.3
  answer="$(timeout 10 "$gallery" clip-get)"
  kill $xpid 2>/dev/null; wait $xpid 2>/dev/null
  [ "$answer" = "ANSWER clip-get TEXT $(printf 'na\xefve ? 5' | od -An -tx1 | tr -d ' \n')" ] || fail "clipboard from xclip: '$answer'"

  printf '\x89PNG\r\n\x1a\n' >"$out/picture.png"
  xclip -quiet -selection clipboard -t image/png -i "$out/picture.png" 2>/dev/null &
  xpid=$!
  sleep 0.3
  answer="$(timeout 10 "$gallery" clip-get)"
  kill $xpid 2>/dev/null; wait $xpid 2>/dev/null
  [ "$answer" = "ANSWER clip-get OTHER" ] || fail "a picture on the clipboard: '$answer'"
fi
echo "dialogs on X11: ok"
