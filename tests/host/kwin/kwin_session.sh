#!/usr/bin/env bash
# What only a real KDE session shows (run under with-desktop --wayland kwin, BAYLARK_TEST_KEYS
# set, so that the tests' keyboard may type through KWin's fake input):
#
#   kwin_session.sh blanker BL-BLNK TEST-KEYS TEST-WINDOW   bl-blnk blanks after the idle time
#       (its black window full screen), wakes on a key typed through the compositor, and never
#       blanks while keys are typed into a native window
#   kwin_session.sh newlark NEWLARK TEST-WINDOW          NewLark draws through XWayland, lists the
#       native windows, and finds its own main window for the empty key
#
# Every effect is read back from the compositor (desktop-probe) or from the window's own log.
# (Input off on KWin is tests/host/wayland's sway_desktop.sh input, the activity source its
# wlr_desktop_test's Activity cases: the same Wayland code serves both compositors.)
set -uo pipefail
part="$1"
here="$(cd "$(dirname "$0")" && pwd)"
probe="$here/../../support/desktop-probe"
work="$DESKTOP_DIR"
export BAYLARK_DESKTOP=kde QT_QPA_PLATFORM=wayland

. "$here/../../support/session-checks.sh"

# One of the blanker's seconds lasts 20 ms here: its minute is 1.2 s.
blanker_part() {
  local blnk="$2" test_keys="$3" test_window="$4" clock="Baylark Clock"
  export BAYLARK_BLNK_SECOND_MS=20
  keyboard "$test_keys" || return 1
  # Drawn through XWayland, as it draws where there is an X server.
  env -u QT_QPA_PLATFORM "$blnk" 1 >"$work/blnk.log" 2>&1 & pids+=($!)
  "$probe" wait "$clock" || { cat "$work/blnk.log"; return 1; }
  check "1.1 bl-blnk blanks after the idle time" "$probe" wait-flag "$clock" fullscreen
  check "1.2 the black window covers the output" bash -c "'$probe' get '$clock' | cut -f3 | grep -qx '0,0,1280,800'"
  # What it draws, as XWayland holds it: black around the blue greeting box.
  local shot="$work/blanked.png"
  import -window "$(xdotool search --name "$clock" | head -n1)" "$shot" 2>/dev/null
  check "1.3 the screen is black" bash -c "[ \"\$(convert '$shot' -format '%[pixel:p{1,1}]' info:)\" = 'srgb(0,0,0)' ]"
  check "1.4 the greeting box is on it" bash -c "convert '$shot' -fill white +opaque 'rgb(0,0,255)' -format '%[fx:mean<1]' info: | grep -qx 1"
  typed a
  check "1.5 a key typed wakes it" "$probe" wait-flag "$clock" fullscreen not

  # Typing into a native window, a key every 0.3 s for three times the idle time.
  "$test_window" "Typing qt" --keys "$work/typing.log" >/dev/null 2>&1 & pids+=($!)
  "$probe" wait-flag "Typing qt" active || return 1
  typing_keeps_it_awake() {
    # Looked at before each key: a blank meanwhile would still be there (only a key wakes it).
    for _ in $(seq 1 12); do
      [[ " $("$probe" get "$clock" | cut -f4) " == *" fullscreen "* ]] && return 1
      typed x || return 1
      sleep 0.3
    done
  }
  check "2.1 while keys are typed into a native window it never blanks" typing_keeps_it_awake
  check "2.2 the window got them" bash -c "[ \"\$(tr -cd x <'$work/typing.log' | wc -c)\" -eq 12 ]"
  check "2.3 once the typing stops it blanks" "$probe" wait-flag "$clock" fullscreen
  exec 7>&-
}

newlark_part() {
  local newlark="$2" test_window="$3" c="$work/c"
  mkdir -p "$c"
  printf '[NewLark]\nBetaWarn=0\n[Drives]\nC=%s\n' "$c" >"$BAYLARK_WININI"
  # The start-up block places the main window by the empty key and lists the windows.
  printf "  winplace(0, 0, 500, 500, '')\r\n  iniwrite('Test', 'Listed', itemizewin(''))\r\n&Test\r\n &Nothing\r\n  x = 1\r\n" \
    >"$c/TEST.BLM"
  "$test_window" "Other qt" >/dev/null 2>&1 & pids+=($!)
  "$probe" wait "Other qt" || return 1
  (cd "$c" && exec env -u QT_QPA_PLATFORM "$newlark" TEST.BLM) >"$work/newlark.log" 2>&1 & pids+=($!)
  # KWin writes an X client's class in lower case.
  main_rect() { "$probe" list | awk -F'\t' '$2 == "peanuts24" {print $3}' | head -n1; }
  check "1.1 NewLark's window is an X client's (its class Peanuts24)" soon bash -c "[ -n \"\$('$probe' list | awk -F'\\t' '\$2 == \"peanuts24\"')\" ]"
  listed() { grep -q '^Listed=' "$BAYLARK_WININI"; }
  check "1.2 the start-up block ran" soon listed
  check "1.3 its window list holds the native window" grep -q '^Listed=.*Other qt' "$BAYLARK_WININI"
  check "1.4 the empty key placed NewLark's own window" soon bash -c "[ \"\$('$probe' list | awk -F'\\t' '\$2 == \"peanuts24\" {print \$3}')\" = 0,0,640,400 ]"
}

# A part that cannot set itself up fails too.
case "$part" in
  blanker) blanker_part "$@" || { echo "not ok - the blanker part could not be set up"; failures=$((failures + 1)); } ;;
  newlark) newlark_part "$@" || { echo "not ok - the newlark part could not be set up"; failures=$((failures + 1)); } ;;
  *) echo "kwin_session.sh: no part $part" >&2; exit 2 ;;
esac
[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
exit 0
