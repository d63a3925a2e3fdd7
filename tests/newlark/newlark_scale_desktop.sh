#!/usr/bin/env bash
# NewLark at QT_SCALE_FACTOR=2 on a small screen (run under with-desktop --screen 1280x800x24):
# its main window's first size and every box it shows (the About box, an error box, the
# script dialogs, a display box of long lines, the DEBUG dialog), frame included, stand inside
# the area of the screen that panels leave free (_NET_WORKAREA), as the X server holds them.
#   newlark_scale_desktop.sh NEWLARK
set -uo pipefail
newlark="$1"
export QT_SCALE_FACTOR=2
shots="$DESKTOP_DIR"
c="$DESKTOP_DIR/c"
mkdir -p "$c"
printf 'first line\r\nsecond line\r\n' >"$c/LINES.TXT"
printf '[NewLark]\nBetaWarn=0\n[Drives]\nC=%s\n' "$c" >"$BAYLARK_WININI"
{
  printf "&Box\r\n"
  printf " &Error\r\n  x = strsub('short', 10, 2)\r\n"
  printf " &Ask\r\n  a = askline('Ask', 'Your name?', 'friend')\r\n"
  printf " &Pick\r\n  p = itemselect('Pick', 'one|two|three', '|')\r\n"
  printf " &Text\r\n  t = textbox('Text', 'C:\\\\LINES.TXT')\r\n"
  printf " &Display\r\n  w = 'A line of the display box that is far wider than the screen. '\r\n"
  printf "  display(15, 'Wide', strcat(w, w, w, w))\r\n"
  printf " &Message\r\n  message('A message box whose caption is long enough to fill the caption bar', 'Hello')\r\n"
  printf " De&bug\r\n  debug(1)\r\n  x = 1\r\n"
} >"$c/SCALE.BLM"

. "$(cd "$(dirname "$0")" && pwd)/desktop_helpers.sh"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done; }
trap cleanup EXIT

# The free area of the current desktop: AREA_X AREA_Y AREA_W AREA_H.
read -r AREA_X AREA_Y AREA_W AREA_H < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g' | cut -d' ' -f1-4)
[ -n "${AREA_H:-}" ] || read -r AREA_W AREA_H < <(xdotool getdisplaygeometry)
AREA_X=${AREA_X:-0}; AREA_Y=${AREA_Y:-0}
# inside NAME WINDOW: the window's frame lies within the free area.
inside() {
  frame_of "$2" || { fail "$1: no window"; return; }
  if [ "$FX" -lt "$AREA_X" ] || [ "$FY" -lt "$AREA_Y" ] || [ $((FX + FW)) -gt $((AREA_X + AREA_W)) ] ||
    [ $((FY + FH)) -gt $((AREA_Y + AREA_H)) ]; then
    fail "$1 stands at ${FX},${FY} ${FW}x${FH}, outside the free area ${AREA_X},${AREA_Y} ${AREA_W}x${AREA_H}"
  fi
  import -window root "$shots/scale-$1.png" 2>/dev/null
}
windows() { xdotool search --onlyvisible --class "$1" 2>/dev/null; }
main_window() {
  local w
  for w in $(windows Peanuts24); do [ "$(xdotool getwindowname "$w")" = "Baylark Ver 6.8M" ] && { echo "$w"; return 0; }; done
  return 1
}
# A visible window of the class other than the main window and the drop-downs.
a_box() {
  local w
  for w in $(windows "$1"); do
    [ "$w" = "${main:-}" ] && continue
    is_popup "$w" && continue
    echo "$w"; return 0
  done
  return 1
}
# The About box is frameless (override-redirect or not): the one other visible Peanuts24 window.
about_box() {
  local w
  for w in $(windows Peanuts24); do
    [ "$(xdotool getwindowname "$w")" = "Baylark Ver 6.8M" ] && continue
    echo "$w"; return 0
  done
  return 1
}
cd "$c"
"$newlark" SCALE.BLM >"$DESKTOP_DIR/newlark.log" 2>&1 &
pids+=($!)
wait_for 100 about_box || fail "no About box at start"
about="$(about_box)"
[ -n "$about" ] && inside about "$about"
wait_for 100 main_window || { echo "FAIL: no main window"; cat "$DESKTOP_DIR/newlark.log"; exit 1; }
main="$(main_window)"
[ -n "$about" ] && { wait_for 100 gone "$about" || fail "the About box did not go"; }
inside main "$main"

# box ITEM-KEY NAME CLASS CLOSE-KEY: chooses the item, checks its box, closes it with the key.
box() {
  focus "$main"
  key alt+b; key "$1"
  local w=""
  for _ in $(seq 1 100); do w="$(a_box "$3")" && break; sleep 0.1; done
  [ -n "$w" ] || { fail "$2: no box"; return; }
  sleep 0.5 # framed and placed
  inside "$2" "$w"
  focus "$w"
  key "$4"
  wait_for 50 gone "$w" || { fail "$2 did not close"; xdotool windowclose "$w" 2>/dev/null; }
}
box e error Peanuts24 Return
box a askline Peanuts24 Return
box p itemselect Peanuts24 Return
box t textbox Peanuts24 Return
box d display Cashews25 x
box m message Peanuts24 Return
box b debug Peanuts24 Escape

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s); screenshots in $shots"; cat "$DESKTOP_DIR/newlark.log"; exit 1
fi
echo "all checks passed"
