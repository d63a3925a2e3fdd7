#!/usr/bin/env bash
# NewLark as a user meets it, on a real X desktop with real input (XTEST through xdotool),
# checked by what the X server holds: a click on a title opens its drop-down and leaves it
# open, a click on an item chooses it, press-drag-release still works; a drop-down taller than
# the screen stays on it and all its items are reached by mouse and keys; the file list's
# scroll-bar thumb drags; ".." leads out of an empty directory; a menu file that fails to load
# still leaves the browser listing; in the pick-lists the first Down lands on the first line,
# the DEBUG dialog takes a typed variable name, and an error box shows its caption whole.
#   newlark_use_desktop.sh NEWLARK              (run under tests/support/with-desktop)
set -uo pipefail
newlark="$1"
here="$(cd "$(dirname "$0")" && pwd)"
shots="$DESKTOP_DIR"
c="$DESKTOP_DIR/c"
mkdir -p "$c/EMPTY" "$c/OTHER"
for n in $(seq -w 1 1500); do : >"$c/F$n.TXT"; done
printf 'x\r\n' >"$c/OTHER/ONE.TXT"
printf 'first\r\nsecond\r\n' >"$c/OTHER/LINES.TXT"
printf '[NewLark]\nBetaWarn=0\n[Drives]\nC=%s\n' "$c" >"$BAYLARK_WININI"
{
  printf "&Test\r\n"
  printf " &Where\r\n  iniwrite('Test', 'Cur', currentfile())\r\n"
  printf " &Path\r\n  iniwrite('Test', 'Dir', dirget())\r\n"
  printf " P&ick\r\n  p = itemselect('Pick', 'one|two|three', '|')\r\n  iniwrite('Test', 'Pick', p)\r\n"
  printf " &Lines\r\n  t = textbox('Lines', 'C:\\\\OTHER\\\\LINES.TXT')\r\n  iniwrite('Test', 'Line', t)\r\n"
  printf " &Debug\r\n  debug(1)\r\n  answer = 42\r\n  iniwrite('Test', 'Debugged', answer)\r\n"
  printf " &Error\r\n  x = strsub('short', 10, 2)\r\n"
  printf "&Long\r\n"
  for n in $(seq 1 50); do printf " Item %d\r\n  iniwrite('Test', 'Long', '%d')\r\n" "$n" "$n"; done
} >"$c/TEST.BLM"

. "$here/desktop_helpers.sh"
ini_value() { sed -n "s/^$1=//p" "$BAYLARK_WININI" | tr -d '\r' | tail -n1; }
ini_is() { [ "$(ini_value "$1")" = "$2" ]; }
forget() { sed -i "/^$1=/d" "$BAYLARK_WININI"; }
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done; }
trap cleanup EXIT

# The screen's size.
read -r screen_w screen_h < <(xdotool getdisplaygeometry)
# The open drop-down: NewLark's mapped pop-up (override-redirect) window; one at a time.
dropdown() {
  local w
  for w in $(xdotool search --onlyvisible --class Peanuts24 2>/dev/null); do
    is_popup "$w" && { echo "$w"; return 0; }
  done
  return 1
}
has_dropdown() { [ -n "$(dropdown)" ]; }
no_dropdown() { [ -z "$(dropdown)" ]; }
# The main window of a NewLark process: the visible Peanuts24 window titled as NewLark.
main_of() {
  local w
  for w in $(xdotool search --onlyvisible --class Peanuts24 2>/dev/null); do
    [ "$(xdotool getwindowname "$w")" = "Baylark Ver 6.8M" ] || continue
    xprop -id "$w" _NET_WM_PID | grep -q "= $1\$" && { echo "$w"; return 0; }
  done
  return 1
}
# The cursor cell of the file list in a main window: Space toggles its mark (drawn inverted),
# and toggles it back. Sets CELL_X, CELL_Y (its middle, on the screen) and CELL_H; false when
# nothing changed (an empty list).
cursor_cell() {
  shot cell-before "$1"; key space; shot cell-after "$1"; key space
  local box w h x y
  box="$(difference cell-before cell-after)"
  [ -n "$box" ] || return 1
  IFS='x+' read -r w h x y <<<"$box"
  geometry "$1"
  CELL_X=$((X + x + w / 2)); CELL_Y=$((Y + y + h / 2)); CELL_H=$h
}

cd "$c"
"$newlark" TEST.BLM >"$DESKTOP_DIR/newlark.log" 2>&1 &
pid=$!
pids+=("$pid")
wait_for 100 main_of "$pid" || { echo "FAIL: no main window"; cat "$DESKTOP_DIR/newlark.log"; exit 1; }
main="$(main_of "$pid")"
# The About box goes after 3.5 s.
alone() { [ "$(xdotool search --onlyvisible --class Peanuts24 | wc -l)" -eq 1 ]; }
wait_for 100 alone || fail "the About box did not go"
focus "$main"

# ---- a click on a title -------------------------------------------------------------------
# Where the titles stand: each drop-down opens at its title's left edge, below it.
key alt+t
wait_for 20 has_dropdown || fail "Alt+T opened no drop-down"
geometry "$(dropdown)"; test_x=$X; test_y=$Y
key Escape
wait_for 20 no_dropdown || fail "Escape did not close the drop-down"
key alt+l
wait_for 20 has_dropdown || fail "Alt+L opened no drop-down"
geometry "$(dropdown)"; long_x=$X; long_y=$Y
key Escape
wait_for 20 no_dropdown || fail "Escape did not close the drop-down"

# A plain click: the drop-down opens and stays open.
xdotool mousemove $((test_x + 12)) $((test_y - 10)) click 1
wait_for 20 has_dropdown || fail "a click on the title 'Test' opened no drop-down"
sleep 0.8
has_dropdown || fail "the drop-down opened by a click closed again by itself"
shot click-open
# A click on an item chooses it.
forget Cur
xdotool mousemove $((test_x + 30)) $((test_y + 12)) click 1
wait_for 50 grep -q '^Cur=' "$BAYLARK_WININI" || fail "a click on 'Where' ran nothing"
wait_for 20 no_dropdown || fail "the drop-down stayed open after its item was chosen"
# A click on the open title closes it again.
xdotool mousemove $((test_x + 12)) $((test_y - 10)) click 1
wait_for 20 has_dropdown || fail "a second click on 'Test' opened nothing"
xdotool click 1
wait_for 20 no_dropdown || fail "a click on the title of the open drop-down left it open"
# Press on the title, drag to the second item, release there: it runs.
forget Dir
xdotool mousemove $((test_x + 12)) $((test_y - 10)) mousedown 1
sleep 0.3
xdotool mousemove $((test_x + 30)) $((test_y + 20)); sleep 0.1
xdotool mousemove $((test_x + 30)) $((test_y + 35)); sleep 0.2
xdotool mouseup 1
wait_for 50 grep -q '^Dir=' "$BAYLARK_WININI" || fail "press, drag to 'Path' and release ran nothing"
[ "$(ini_value Dir)" = 'C:\' ] || fail "Path wrote '$(ini_value Dir)'"

# ---- a drop-down taller than the screen ---------------------------------------------------
# Each part stops at its first fault, so that keys meant for a drop-down never reach the list.
open_long() {
  xdotool mousemove $((long_x + 12)) $((long_y - 10)) click 1
  wait_for 20 has_dropdown && sleep 0.3 && has_dropdown
}
tall_drop_down() {
  # Opened from the keyboard, it stands on the screen and Up from the first item wraps to the
  # last one.
  key alt+l
  wait_for 20 has_dropdown || { fail "Alt+L opened no drop-down"; return; }
  local tall
  tall="$(dropdown)"
  geometry "$tall"
  shot long-open
  if [ "$Y" -lt 0 ] || [ $((Y + HEIGHT)) -gt "$screen_h" ] || [ $((X + WIDTH)) -gt "$screen_w" ]; then
    fail "the drop-down of 50 items stands at ${X},${Y} ${WIDTH}x${HEIGHT}, off the ${screen_w}x${screen_h} screen"
  fi
  key Up; key Return
  wait_for 50 ini_is Long 50 || fail "Up and Return in the tall drop-down chose '$(ini_value Long)', not Item 50"
  # By mouse: resting on the lower arrow scrolls to the end; then the last item is clicked.
  forget Long
  open_long || { fail "a click on 'Long' left no drop-down open the second time"; return; }
  tall="$(dropdown)"
  geometry "$tall"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 4))
  still() { shot s1 "$tall"; sleep 0.3; shot s2 "$tall"; [ -z "$(difference s1 s2)" ]; }
  wait_for 30 still || fail "the drop-down kept moving"
  shot long-scrolled
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 24)); sleep 0.2
  xdotool click 1
  wait_for 50 ini_is Long 50 || fail "the last item of the tall drop-down could not be clicked ('$(ini_value Long)')"
  if has_dropdown; then key Escape; fi
}
tall_drop_down

# ---- the file list's scroll-bar thumb -----------------------------------------------------
thumb() {
  focus "$main"
  key BackSpace; sleep 0.5; key Home
  cursor_cell "$main" || { fail "no cursor cell in the file list"; return; }
  local first_x=$CELL_X first_y=$CELL_Y step shown number
  geometry "$main"
  # The thumb stands at the left end of the bar along the window's bottom edge; it is dragged
  # to the right end and let go there.
  local bar_y=$((Y + HEIGHT - 7))
  xdotool mousemove $((X + 30)) "$bar_y" mousedown 1
  for step in $(seq 1 8); do xdotool mousemove $((X + 30 + step * (WIDTH - 60) / 8)) "$bar_y"; sleep 0.05; done
  sleep 0.3
  shot thumb-held
  xdotool mouseup 1
  sleep 0.5
  shot thumb-dropped
  # The first cell now holds an entry of the last columns.
  xdotool mousemove "$first_x" "$first_y" click 1
  forget Cur
  key alt+t; key w
  wait_for 50 grep -q '^Cur=' "$BAYLARK_WININI" || { fail "Test > Where wrote nothing after the scroll"; return; }
  shown="$(ini_value Cur)"
  number="${shown#F}"; number="${number%.TXT}"
  if ! [[ "$number" =~ ^[0-9]+$ ]] || [ $((10#$number)) -lt 900 ]; then
    fail "after dragging the thumb to the end the first cell shows '$shown'"
  fi
}
thumb

# ---- ".." out of an empty directory -------------------------------------------------------
focus "$main"
key Home; key Return # EMPTY, the first directory
sleep 0.5
forget Dir
key alt+t; key p
wait_for 50 ini_is Dir 'C:\EMPTY\' || fail "Enter on EMPTY went to '$(ini_value Dir)'"
shot empty
if cursor_cell "$main"; then
  # ".." stands below ".": a double-click on it climbs out.
  xdotool mousemove "$CELL_X" $((CELL_Y + CELL_H)) click --repeat 2 --delay 80 1
  sleep 0.8
  forget Dir
  key alt+t; key p
  wait_for 50 ini_is Dir 'C:\' || fail "a double-click on '..' in EMPTY led to '$(ini_value Dir)'"
else
  fail "the empty directory lists nothing, not even '..'"
fi

# ---- the boxes: keys, focus and caption ---------------------------------------------------
# The box a menu item opened: a framed Peanuts24 window of NewLark other than the main one.
box_of() {
  local w
  for w in $(xdotool search --onlyvisible --class Peanuts24 2>/dev/null); do
    [ "$w" = "$main" ] && continue
    is_popup "$w" && continue
    xprop -id "$w" _NET_WM_PID | grep -q "= $pid\$" && { echo "$w"; return 0; }
  done
  return 1
}
# open_box LETTER: chooses Test > LETTER and waits for its box; sets BOX.
open_box() {
  BOX=""
  focus "$main"
  key alt+t; key "$1"
  for _ in $(seq 1 100); do BOX="$(box_of)" && break; sleep 0.1; done
  [ -n "$BOX" ] || { fail "Test > $1 showed no box"; return 1; }
  sleep 0.3
  focus "$BOX"
}
close_box() { wait_for 50 gone "$BOX" || { fail "a box did not close"; xdotool windowclose "$BOX" 2>/dev/null; }; }

# The first Down lands on the first line, in itemselect and in textbox.
forget Pick
if open_box i; then key Down; key Return; close_box; fi
wait_for 50 ini_is Pick one || fail "Down and Enter in itemselect picked '$(ini_value Pick)', not 'one'"
forget Line
if open_box l; then key Down; key Return; close_box; fi
wait_for 50 ini_is Line first || fail "Down and Enter in textbox picked '$(ini_value Line)', not 'first'"

# The DEBUG dialog opens with the focus in the variable's field: what is typed shows there.
if open_box d; then
  shot debug-before "$BOX"
  xdotool type --delay 30 answer; sleep 0.3
  shot debug-typed "$BOX"
  [ -n "$(difference debug-before debug-typed)" ] || fail "a name typed into the DEBUG dialog went nowhere"
  key Escape
  close_box
fi

# The caption of the error box "Illegal Bounds for STRSUB function" shows whole: the title's
# text drawn in the box's caption is the one drawn in a wide window with the same title (a cut
# title, "Illegal Bounds f... STRSUB function", may be as wide, but it is other text).
# caption_text WINDOW NAME: the title's text as the window manager draws it in the caption, into
# $shots/NAME.png: the part of the caption that changes when the title is made blank.
caption_text() {
  local title box
  title="$(xdotool getwindowname "$1")"
  frame_of "$1"
  [ "$CAPTION" -gt 0 ] || return 1
  focus "$1"; sleep 0.3
  shot "$2-titled"
  xdotool set_window --name " " "$1"; sleep 0.5
  shot "$2-blank"
  xdotool set_window --name "$title" "$1"
  convert "$shots/$2-titled.png" -crop "${FW}x${CAPTION}+${FX}+${FY}" +repage "$shots/$2-titled.png"
  convert "$shots/$2-blank.png" -crop "${FW}x${CAPTION}+${FX}+${FY}" +repage "$shots/$2-blank.png"
  box="$(difference "$2-titled" "$2-blank")"
  [ -n "$box" ] || return 1
  convert "$shots/$2-titled.png" -crop "$box" +repage -colorspace Gray "$shots/$2.png"
}
if open_box e; then
  caption="$(xdotool getwindowname "$BOX")"
  [ "$caption" = "Illegal Bounds for STRSUB function" ] || fail "the error box's caption is '$caption'"
  shot error-box
  caption_text "$BOX" error-caption || fail "no caption text in the error box"
  xterm -T "$caption" -geometry 160x4+0+0 &
  xterm_pid=$!
  pids+=("$xterm_pid")
  reference=""
  for _ in $(seq 1 100); do reference="$(xdotool search --onlyvisible --name "^$caption\$" | grep -vx "$BOX" | head -n1)"; [ -n "$reference" ] && break; sleep 0.1; done
  if [ -n "$reference" ] && caption_text "$reference" reference-caption; then
    in_box="$(identify -format '%wx%h' "$shots/error-caption.png")"
    whole="$(identify -format '%wx%h' "$shots/reference-caption.png")"
    # The same size, and no more than a few pixels drawn otherwise (the shading of the caption).
    differing="$(compare -metric AE -fuzz 10% "$shots/error-caption.png" "$shots/reference-caption.png" null: 2>&1 | cut -d' ' -f1)"
    if [ "$in_box" != "$whole" ] || ! [[ "$differing" =~ ^[0-9]+$ ]] || [ "$differing" -gt 20 ]; then
      fail "the error box's caption text ($in_box) is not its whole title ($whole, $differing pixels differ): it is cut"
    fi
  else
    fail "no reference window for the caption"
  fi
  kill "$xterm_pid" 2>/dev/null
  focus "$BOX"; key Return
  close_box
fi

# ---- a menu file that fails to load -------------------------------------------------------
cd "$c/OTHER"
"$newlark" MISSING.BLM >"$DESKTOP_DIR/missing.log" 2>&1 &
pid2=$!
pids+=("$pid2")
wait_for 100 main_of "$pid2" || fail "no main window for the missing menu"
second="$(main_of "$pid2")"
# Its boxes (the menu not found, then 529 for the start-up command) are answered.
boxes_of() {
  local w
  for w in $(xdotool search --onlyvisible --class Peanuts24 2>/dev/null); do
    [ "$w" = "$main" ] || [ "$w" = "$second" ] && continue
    xprop -id "$w" _NET_WM_PID | grep -q "= $pid2\$" && echo "$w"
  done
}
answered=0
for _ in 1 2 3; do
  box=""
  for _ in $(seq 1 50); do box="$(boxes_of | head -n1)"; [ -n "$box" ] && break; sleep 0.1; done
  [ -n "$box" ] || break
  [ "$answered" -eq 0 ] && shot missing-box
  focus "$box"; key Return
  answered=$((answered + 1))
  wait_for 30 gone "$box" || fail "a box of the missing menu did not close"
done
[ "$answered" -ge 2 ] || fail "the missing menu showed $answered boxes, not its message and 529"
focus "$second"
sleep 0.3
shot missing-listing
cursor_cell "$second" || fail "with its menu file missing, NewLark lists nothing"

kill "$pid2" 2>/dev/null
if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s); screenshots in $shots"; cat "$DESKTOP_DIR/newlark.log"; exit 1
fi
echo "all checks passed"
