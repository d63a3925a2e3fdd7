#!/usr/bin/env bash
# What NewLark, BL-TREE, a message box and the window list show of names a Linux desktop holds,
# compared with the same texts drawn by Qt in the same font (text_reference): accented, NFD,
# CJK, combining marks, an emoji, Latin-1 bytes. The LONG view sorted by SIZE, KIND and DATE
# in Noto Sans Mono, DejaVu Sans Mono and at QT_SCALE_FACTOR=2, the bold copy on the cells of
# the plain text; and a proportional font offered as the fixed one is refused. The fixed font
# is chosen as a user does, through fontconfig's "monospace".
#   utf8_screen.sh NEWLARK BL-RUN BL-TREE TEXT_REFERENCE     (run under tests/support/with-desktop)
set -uo pipefail
newlark="$(realpath "$1")" blrun="$(realpath "$2")" bltree="$(realpath "$3")" reference="$(realpath "$4")"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../support/utf8-names"
c="$DESKTOP_DIR/c"
make_utf8_names "$c"
# Sizes of 8 and 9 digits, whose first digits the emphasis used to miss.
truncate -s 12345678 "$c/EIGHT.DAT"
truncate -s 123456789 "$c/NINE.DAT"
touch -d '1990-11-05 09:07' "$c/EIGHT.DAT" "$c/NINE.DAT"
names=("${utf8_names[@]}" EIGHT.DAT NINE.DAT)
printf '[NewLark]\nBetaWarn=0\n[Drives]\nC=%s\n' "$c" >"$BAYLARK_WININI"
say=$'\xc3\x9cberweisung.pdf \xe4\xb8\xad\xe6\x96\x87.txt Cafe\xcc\x81'
{
  printf "  setdisplay('long', 'size', '')\r\n"
  printf "&View\r\n"
  printf " &Size\r\n  setdisplay('long', 'size', '')\r\n"
  printf " &Kind\r\n  setdisplay('long', 'kind', '')\r\n"
  printf " &Date\r\n  setdisplay('long', 'date', '')\r\n"
  printf " &Message\r\n  message('Baylark', '%s')\r\n" "$say"
} >"$DESKTOP_DIR/UTF8.BLM"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
wait_for() {
  local tenths="$1"; shift
  for _ in $(seq 1 "$tenths"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}
visible_windows() { xdotool search --onlyvisible --class Peanuts24 2>/dev/null | wc -l; }
windows_exactly() { [ "$(visible_windows)" -eq "$1" ]; }
main=""
find_main() {
  local w
  for w in $(xdotool search --onlyvisible --class Peanuts24 2>/dev/null); do
    [ "$(xdotool getwindowname "$w")" = "Baylark Ver 6.8M" ] && { main="$w"; return 0; }
  done
  return 1
}
focus_main() {
  for _ in $(seq 1 50); do
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$main" ] && return 0
    xdotool windowactivate "$main" >/dev/null 2>&1
    sleep 0.2
  done
  fail "the main window never got the focus"
}
key() { xdotool key --clearmodifiers "$@"; sleep 0.4; }
# Uses the fixed font a user chose through fontconfig.
use_monospace() {
  cat >"$DESKTOP_DIR/fonts.conf" <<XML
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <match target="pattern">
    <test name="family"><string>monospace</string></test>
    <edit name="family" mode="prepend" binding="strong"><string>$1</string></edit>
  </match>
</fontconfig>
XML
  export FONTCONFIG_FILE="$DESKTOP_DIR/fonts.conf"
}
# find SHOT TAG ARGS...: every text is in the shot as text_reference draws it.
find_texts() {
  local shot="$1" tag="$2"; shift 2
  local out
  out="$("$reference" "$shot" "$@" 2>/dev/null)" || { fail "$tag: $(grep -a MISSING <<<"$out" | head -5)"; return 1; }
  echo "$tag: $(grep -c FOUND <<<"$out") texts found"
}
# The LONG lines of one sort, each with its emphasis, as text_reference arguments.
long_args() {
  printf 'setdisplay("long", "%s", "")\r\n' "$1" >"$DESKTOP_DIR/sort.bl"
  "$blrun" --drive "C=$c" --print-listing "$DESKTOP_DIR/sort.bl" >"$DESKTOP_DIR/lines.txt"
  mapfile -d '' args < <(python3 "$here/emphasis_args.py" "$1" "$DESKTOP_DIR/lines.txt" "${names[@]}")
}

cd "$DESKTOP_DIR"
run_variant() {
  local offered="$1" expected="$2" scale="$3" tag="$1 x$3"
  use_monospace "$offered"
  export QT_SCALE_FACTOR="$scale"
  "$newlark" UTF8.BLM >"$DESKTOP_DIR/newlark.log" 2>&1 &
  local pid=$!
  wait_for 100 find_main || { fail "$tag: no main window"; kill "$pid"; return; }
  wait_for 100 windows_exactly 1 || fail "$tag: the About box is still up"
  focus_main
  local sort letter
  for sort in size kind date; do
    letter="${sort:0:1}"
    key alt+v; key "$letter"
    sleep 0.5
    import -window "$main" "$DESKTOP_DIR/long-$sort.png" 2>/dev/null
    long_args "$sort"
    # The first line is the cursor's, framed and marked: the others are compared.
    find_texts "$DESKTOP_DIR/long-$sort.png" "$tag LONG by $sort" --family "$expected" "${args[@]:3}"
  done
  if [ "$scale" = 1 ] && [ "$offered" = "$expected" ] && [ -z "${others_done:-}" ]; then
    others_done=1
    check_message_box_and_window_list
  fi
  kill "$pid"; wait "$pid" 2>/dev/null
  unset QT_SCALE_FACTOR
}

check_message_box_and_window_list() {
  key alt+v; key m
  wait_for 50 windows_exactly 2 || fail "no message box"
  sleep 0.5
  import -window root "$DESKTOP_DIR/message.png" 2>/dev/null
  find_texts "$DESKTOP_DIR/message.png" "message box" --app-font --natural "$say"
  key Return
  wait_for 50 windows_exactly 1 || fail "the message box stayed"

  # Two windows titled with names; NewLark's window list (the "-" menu) shows them.
  local titles=($'\xc3\x9cberweisung.pdf' $'\xe4\xb8\xad\xe6\x96\x87 Cafe\xcc\x81 \xf0\x9f\x98\x80') t w
  local clocks=()
  for t in "${titles[@]}"; do
    xclock -geometry 60x60 &
    clocks+=($!)
    wait_for 50 xdotool search --pid "${clocks[-1]}" || fail "no xclock"
    w="$(xdotool search --pid "${clocks[-1]}" 2>/dev/null | tail -1)"
    # The title as a UTF-8 desktop sets it (_NET_WM_NAME of type UTF8_STRING).
    LC_ALL=C.UTF-8 xprop -id "$w" -f _NET_WM_NAME 8u -set _NET_WM_NAME "$t"
  done
  sleep 0.5
  focus_main
  key alt+minus
  sleep 0.5
  import -window root "$DESKTOP_DIR/window-list.png" 2>/dev/null
  find_texts "$DESKTOP_DIR/window-list.png" "window list" --app-font --natural "${titles[@]}"
  key Escape
  kill "${clocks[@]}" 2>/dev/null
}

run_variant "Noto Sans Mono" "Noto Sans Mono" 1
run_variant "DejaVu Sans Mono" "DejaVu Sans Mono" 1
run_variant "Noto Sans Mono" "Noto Sans Mono" 2
# A proportional font offered as the fixed one: NewLark takes the first fixed-pitch fallback.
run_variant "DejaVu Sans" "DejaVu Sans Mono" 1

# BL-TREE: directories named so, in the checked fixed font on their cells.
use_monospace "Noto Sans Mono"
t="$DESKTOP_DIR/t"
tree_names=($'\xc3\x9cberweisung' $'\xe4\xb8\xad\xe6\x96\x87' $'Cafe\xcc\x81' $'\xf0\x9f\x98\x80' $'M\xfcll' $'a\xcc\x8a\xcc\xa3b')
for n in "${tree_names[@]}"; do mkdir -p "$t/$n"; done
"$bltree" --drive "C=$t" >"$DESKTOP_DIR/tree.log" 2>&1 &
tree_pid=$!
wait_for 100 xdotool search --onlyvisible --class BayTree || fail "no BL-TREE window"
sleep 1
tree_window="$(xdotool search --onlyvisible --class BayTree | head -1)"
import -window "$tree_window" "$DESKTOP_DIR/tree.png" 2>/dev/null
find_texts "$DESKTOP_DIR/tree.png" "BL-TREE" --family "Noto Sans Mono" "${tree_names[@]}"
kill "$tree_pid" 2>/dev/null; wait "$tree_pid" 2>/dev/null

if [ -n "${BAYLARK_SHOTS:-}" ]; then cp "$DESKTOP_DIR"/*.png "$BAYLARK_SHOTS"/; fi
if ((failures)); then
  echo "$failures failures"
  exit 1
fi
echo ok
