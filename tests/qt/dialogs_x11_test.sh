#!/usr/bin/env bash
# On a real X desktop (run under with-desktop): a message box and the display box show with
# their titles, the display box carries the X11 class "Cashews25" and is centred, and both
# are answered with real key presses (XTEST).
set -uo pipefail
gallery="$1"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Every wait below is for a condition, with a generous limit: a loaded machine is slow to
# start a program, map its window and frame it.
# wait_for TENTHS COMMAND...: retries the command every 0.1 s until it succeeds.
wait_for() {
  local limit="$1" i; shift
  for ((i = 0; i < limit; i++)); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}
# Waits at most 20 s for a window with this exact title; prints its id.
find_window() {
  local id
  for _ in $(seq 1 200); do
    id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)"
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  return 1
}
# Gives the window the focus, asking the window manager again until it is the active window
# (at most 10 s), so that the keys pressed next reach it.
focus() {
  for _ in $(seq 1 50); do
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return 0
    xdotool windowactivate "$1" 2>/dev/null
    sleep 0.2
  done
  return 1
}
# The window's client area on the screen: X Y WIDTH HEIGHT.
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
    /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print x, y, w, h }'
}
# Waits at most 20 s for the gallery to end; prints its answer.
answer_of() {
  for _ in $(seq 1 200); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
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
  focus "$win" || { kill $pid; fail "the $kind box never got the focus"; }
  xdotool key --clearmodifiers "$key"
  answer="$(answer_of $pid "$kind")"
  [ "$answer" = "$expected" ] || fail "$kind box answered '$answer'"
}

# A message box: caption, then Enter presses its default button.
answer_box message "Baylark message" Return "ANSWER message OK"
# An OK/Cancel box answered with Escape.
answer_box pause "Pause" Escape "ANSWER pause CANCEL"
# A Yes/No/Cancel box answered with the underlined letter of No, without Alt.
answer_box askyesno "Question" n "ANSWER askyesno NO"

# askline typed into with real keys (xdotool type): accented letters and CJK come back as the
# script's UTF-8 bytes. The letters the keymap lacks are put on spare keys before the dialog
# starts: xdotool would otherwise map each one for its key press only and map it back at once,
# and a program that reads the new map a little late (a loaded machine) finds the key empty.
xmodmap -e "keycode 93 = udiaeresis" -e "keycode 97 = U4E2D" -e "keycode 103 = U6587"
"$gallery" askline >"$out/askline" &
pid=$!
win="$(find_window "Baylark: Information Request")" || { kill $pid; fail "no askline dialog"; }
focus "$win" || { kill $pid; fail "the askline dialog never got the focus"; }
xdotool key --clearmodifiers ctrl+a BackSpace
typed=$'M\xc3\xbcll \xe4\xb8\xad\xe6\x96\x87'
xdotool type --delay 50 "$typed"
sleep 0.3
xdotool key --clearmodifiers Return
answer="$(answer_of $pid askline)"
[ "$answer" = "ANSWER askline OK $(printf '%s' "$typed" | od -An -tx1 | tr -d ' \n')" ] || fail "askline typed: '$answer'"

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
read -r sw sh < <(xdpyinfo 2>/dev/null | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
# The frame keeps its size and stands in the middle of the screen (integer division), once
# the window manager has framed the box and the box has centred its frame.
frame_centred() {
  read -r X Y WIDTH HEIGHT < <(geometry "$win")
  read -r left right top bottom < <(xprop -id "$win" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  fx=$((X - ${left:-0})); fy=$((Y - ${top:-0})); fw=$((WIDTH + ${left:-0} + ${right:-0})); fh=$((HEIGHT + ${top:-0} + ${bottom:-0}))
  [ -n "${left:-}" ] && [ "$fx,$fy" = "$(((sw - fw) / 2)),$(((sh - fh) / 2))" ]
}
wait_for 100 frame_centred || { frame_centred; kill $pid; fail "display box frame at $fx,$fy ($fw x $fh on $sw x $sh)"; }
focus "$win" || { kill $pid; fail "the display box never got the focus"; }
xdotool key x
answer="$(answer_of $pid display)"
[ "$answer" = "ANSWER display CLOSED" ] || fail "display box: '$answer'"
# The DEBUG dialog opens at the bottom-left of the screen; moved and answered with Next,
# it opens again where it was left.
"$gallery" debug-twice >"$out/debug-twice" &
pid=$!
win="$(find_window "DEBUG")" || { kill $pid; fail "no DEBUG dialog"; }
# Once framed, its frame starts at the left edge and ends on the bottom of the screen.
at_bottom_left() {
  read -r left _ top bottom < <(xprop -id "$win" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  read -r X Y WIDTH HEIGHT < <(geometry "$win")
  [ -n "${left:-}" ] && [ $((X - left)) -eq 0 ] && [ $((Y + HEIGHT + bottom)) -eq "$sh" ]
}
wait_for 100 at_bottom_left ||
  { at_bottom_left; kill $pid; fail "DEBUG frame from x=$((X - ${left:-0})) to y=$((Y + HEIGHT + ${bottom:-0})) of $sh"; }
read -r X0 Y0 _ < <(geometry "$win")
xdotool windowmove "$win" 200 150
# moved, and the window manager done with it: the same place twice in a row
moved_and_still() {
  read -r X Y _ < <(geometry "$win")
  [ "$X,$Y" != "$X0,$Y0" ] || return 1
  sleep 0.2
  [ "$(geometry "$win" | cut -d' ' -f1,2)" = "$X $Y" ]
}
wait_for 100 moved_and_still || { kill $pid; fail "the DEBUG dialog did not move from $X0,$Y0"; }
moved_x=$X; moved_y=$Y
focus "$win" || { kill $pid; fail "the DEBUG dialog never got the focus"; }
xdotool key Return
second_debug() { win2="$(xdotool search --onlyvisible --name '^DEBUG$' 2>/dev/null | grep -vx "$win" | head -n1)"; [ -n "$win2" ]; }
wait_for 200 second_debug || { kill $pid; fail "no second DEBUG dialog"; }
second_debug
where_left() { read -r X Y _ < <(geometry "$win2"); [ "$X,$Y" = "$moved_x,$moved_y" ]; }
wait_for 100 where_left || { where_left; kill $pid; fail "second DEBUG dialog at $X,$Y, left at $moved_x,$moved_y"; }
focus "$win2" || { kill $pid; fail "the second DEBUG dialog never got the focus"; }
xdotool key Escape
answer="$(answer_of $pid debug-twice)"
case "$answer" in
  "ANSWER debug-twice NEXT "*" CANCEL "*) ;;
  *) fail "DEBUG dialogs: '$answer'" ;;
esac

# The clipboard with another program (xclip): UTF-8 both ways, the script's bytes unchanged,
# and a picture is data that is not text.
if command -v xclip >/dev/null; then
  "$gallery" clip-put 10 >"$out/clip-put" &
  pid=$!
  wait_for 200 grep -q READY "$out/clip-put" || fail "the gallery did not take the clipboard"
  got="$(timeout 10 xclip -selection clipboard -o -target UTF8_STRING | od -An -tx1 | tr -d ' \n')"
  want="$(printf 'Gr\xc3\xbc\xc3\x9f Gott \xc2\xa9 \xe4\xb8\xad\xe6\x96\x87 \xf0\x9f\x98\x80 1\r\n2' | od -An -tx1 | tr -d ' \n')"
  kill $pid 2>/dev/null; wait $pid 2>/dev/null
  [ "$got" = "$want" ] || fail "clipboard to xclip: $got, wanted $want"

  printf 'na\xc3\xafve \xe2\x82\xac 5 \xe4\xb8\xad' >"$out/utf8.txt"
  xclip -quiet -selection clipboard -i "$out/utf8.txt" 2>/dev/null &
  xpid=$!
  # xclip holds the clipboard once it offers its text
  offers() { timeout 5 xclip -selection clipboard -o -t TARGETS | grep -qx "$1"; }
  wait_for 200 offers UTF8_STRING || fail "xclip did not take the clipboard"
  answer="$(timeout 10 "$gallery" clip-get)"
  kill $xpid 2>/dev/null; wait $xpid 2>/dev/null
  [ "$answer" = "ANSWER clip-get TEXT $(od -An -tx1 "$out/utf8.txt" | tr -d ' \n')" ] || fail "clipboard from xclip: '$answer'"

  printf '\x89PNG\r\n\x1a\n' >"$out/picture.png"
  xclip -quiet -selection clipboard -t image/png -i "$out/picture.png" 2>/dev/null &
  xpid=$!
  wait_for 200 offers image/png || fail "xclip did not take the clipboard with the picture"
  answer="$(timeout 10 "$gallery" clip-get)"
  kill $xpid 2>/dev/null; wait $xpid 2>/dev/null
  [ "$answer" = "ANSWER clip-get OTHER" ] || fail "a picture on the clipboard: '$answer'"
fi
echo "dialogs on X11: ok"
