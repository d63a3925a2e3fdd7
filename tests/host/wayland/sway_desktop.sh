#!/usr/bin/env bash
# bl-run on sway (run under with-desktop --wayland sway), what only a real session shows:
#
#   sway_desktop.sh input BL-RUN TEST-WINDOW TEST-KEYS   input off takes the keys typed through
#       the compositor's keyboard away from the focused native window, and gives them back
#       when the run ends, or when bl-run dies (the same overlay serves KWin: this part runs
#       there too, under with-desktop --wayland kwin)
#   sway_desktop.sh show BL-RUN                          the show commands of runicon, runzoom
#       and run reach a native program's window; a close sent last in a run reaches it
#   sway_desktop.sh newlark NEWLARK                      NewLark draws through XWayland, lists
#       the native windows, and finds its own main window for the empty key
#   sway_desktop.sh blanker BL-BLNK TEST-KEYS            bl-blnk blanks after the idle time
#       (its black window covers the output, the greeting on it) and wakes on a key typed
#       through the compositor; while a window is full-screen or holds off idleness it waits
#   sway_desktop.sh blanker-native BL-BLNK TEST-KEYS     the same drawn natively (no X server):
#       the black screen is an overlay above everything, seen in the compositor's screenshots
#
# Every effect is read back from the compositor (desktop-probe) or from the window's own log.
set -uo pipefail
part="$1" blrun="$2"
here="$(cd "$(dirname "$0")" && pwd)"
probe="$here/../../support/desktop-probe"
work="$DESKTOP_DIR"

. "$here/../../support/session-checks.sh"

input_part() {
  local test_window="$3" test_keys="$4" log="$work/keys.log"
  : >"$log"
  QT_QPA_PLATFORM=wayland "$test_window" "Marker gate" >/dev/null 2>&1 & local gate=$!
  pids+=($gate)
  "$probe" wait "Marker gate" || return 1
  QT_QPA_PLATFORM=wayland "$test_window" "Keys qt" --keys "$log" >/dev/null 2>&1 & pids+=($!)
  "$probe" wait-flag "Keys qt" active || return 1
  keyboard "$test_keys" || return 1
  logged() { soon grep -q "$1" "$log"; }

  typed abc
  check "1.1 with input on the window gets the keys" logged abc
  # The run switches input off, then waits for the gate window to go.
  # The window logs "+" when it becomes the active window and "-" when it stops being it.
  active_again() { soon bash -c "[[ \"\$(tail -c1 '$log')\" == + ]]"; }
  inactive() { soon bash -c "[[ \"\$(tail -c1 '$log')\" == - ]]"; }
  "$blrun" "$(script 'ignoreinput(1)' 'winwaitcls("Marker gate")')" >"$work/run.out" 2>&1 & local run=$!
  check "1.2 input off takes the keyboard from the window" inactive
  typed def
  sleep 0.3 # what would arrive, arrives at once; this only gives it the time to
  check "1.3 the keys typed meanwhile do not reach it" bash -c "! grep -q def '$log'"
  kill "$gate"
  wait "$run"
  check "1.4 after the run the window has the keyboard again" active_again
  typed ghi
  check "1.5 and gets the keys" logged ghi
  check "1.6 and never got those typed while input was off" bash -c "! grep -q def '$log'"
  check "1.7 the run said nothing of input" bash -c "! grep -q '^INPUT' '$work/run.out'"

  # A run that dies with input off gives it back all the same.
  QT_QPA_PLATFORM=wayland "$test_window" "Marker gate" >/dev/null 2>&1 & gate=$!
  pids+=($gate)
  "$probe" wait "Marker gate" || return 1
  "$blrun" "$(script 'winactivate("Keys qt")')" >/dev/null 2>&1
  active_again || return 1
  "$blrun" "$(script 'ignoreinput(1)' 'winwaitcls("Marker gate")')" >/dev/null 2>&1 & run=$!
  check "2.1 input off again" inactive
  kill -KILL "$run"
  wait "$run" 2>/dev/null
  check "2.2 bl-run killed: the window has the keyboard again" active_again
  typed jkl
  check "2.3 and gets the keys" logged jkl
  exec 7>&-
}

show_part() {
  # Each started program's first window gets the show command, as soon as it appears.
  "$blrun" "$(script "runicon('foot', '-T \"Iconic foot\" sleep 60')")" >"$work/run.out" 2>&1
  check "1.1 runicon: the foot is minimized" "$probe" wait-flag "Iconic foot" minimized
  "$blrun" "$(script "runzoom('foot', '-T \"Zoomed foot\" sleep 60')")" >"$work/run.out" 2>&1
  check "1.2 runzoom: the foot fills its output" "$probe" wait-flag "Zoomed foot" fullscreen
  check "1.3 and it is the output's whole size" bash -c "'$probe' get 'Zoomed foot' | cut -f3 | grep -qx '0,0,1280,800'"
  "$blrun" "$(script "winclose('Zoomed foot')" "run('foot', '-T \"Normal foot\" sleep 60')")" >"$work/run.out" 2>&1
  check "1.4 run: the foot is shown" "$probe" wait-flag "Normal foot" shown
  check "1.5 and neither minimized" "$probe" wait-flag "Normal foot" minimized not
  check "1.6 nor full-screen" "$probe" wait-flag "Normal foot" fullscreen not
  for t in "Iconic foot" "Normal foot"; do swaymsg "[title=\"$t\"] kill" >/dev/null; done

  # A close sent as the last thing a run does still reaches the window: the compositor drops
  # what it has not read when it sees the connection end. Five windows, each closed as soon as
  # it appears.
  local k closed=0
  for k in 1 2 3 4 5; do
    foot -T "Closed foot $k" sleep 60 >/dev/null 2>&1 & local p=$!
    pids+=($p)
    "$probe" wait "Closed foot $k" || continue
    "$blrun" "$(script "winclose('Closed foot $k')")" >/dev/null 2>&1
    soon bash -c "! kill -0 $p 2>/dev/null" && closed=$((closed + 1))
  done
  check "2.1 winclose at the end of a run closes the window each time" [ "$closed" -eq 5 ]
}

newlark_part() {
  local newlark="$2" c="$work/c"
  mkdir -p "$c"
  printf '[NewLark]\nBetaWarn=0\n[Drives]\nC=%s\n' "$c" >"$BAYLARK_WININI"
  # The start-up block places the main window by the empty key and lists the windows.
  printf "  winplace(0, 0, 500, 500, '')\r\n  iniwrite('Test', 'Listed', itemizewin(''))\r\n&Test\r\n &Nothing\r\n  x = 1\r\n" \
    >"$c/TEST.BLM"
  foot -T "Other foot" sleep 600 >/dev/null 2>&1 & pids+=($!)
  "$probe" wait "Other foot" || return 1
  (cd "$c" && exec "$newlark" TEST.BLM) >"$work/newlark.log" 2>&1 & pids+=($!)
  main_line() { "$probe" list | awk -F'\t' '$2 == "Peanuts24"' | head -n1; }
  check "1.1 NewLark's window is an X client's (its class Peanuts24)" soon bash -c "[ -n \"\$('$probe' list | awk -F'\\t' '\$2 == \"Peanuts24\"')\" ]"
  listed() { grep -q '^Listed=' "$BAYLARK_WININI"; }
  check "1.2 the start-up block ran" soon listed
  check "1.3 its window list holds the native foot" grep -q '^Listed=.*Other foot' "$BAYLARK_WININI"
  check "1.4 the empty key placed NewLark's own window" bash -c "'$probe' list | awk -F'\\t' '\$2 == \"Peanuts24\" {print \$3}' | grep -qx '0,0,640,400'"
}

# One of the blanker's seconds lasts 20 ms here: its minute is 1.2 s, a tick of mode 2 0.3 s.
blanker_part() {
  local blnk="$2" test_keys="$3" clock="Baylark Clock"
  export BAYLARK_BLNK_SECOND_MS=20
  foot -T "Busy foot" sleep 600 >/dev/null 2>&1 & pids+=($!)
  "$probe" wait "Busy foot" || return 1
  keyboard "$test_keys" || return 1
  "$blnk" 1 >"$work/blnk.log" 2>&1 & pids+=($!)
  "$probe" wait "$clock" || { cat "$work/blnk.log"; return 1; }
  blanked() { "$probe" wait-flag "$clock" fullscreen; }
  awake() { "$probe" wait-flag "$clock" fullscreen not; }
  # Not blanked for this long (past twice the idle time), looked at every 0.1 s.
  stays_awake() {
    for _ in $(seq 1 40); do
      [[ " $("$probe" get "$clock" | cut -f4) " == *" fullscreen "* ]] && return 1
      sleep 0.1
    done
  }

  check "1.1 bl-blnk blanks after the idle time" blanked
  check "1.2 the black window covers the output" bash -c "'$probe' get '$clock' | cut -f3 | grep -qx '0,0,1280,800'"
  grim "$work/blanked.png"
  # Black around the blue greeting box.
  check "1.3 the screen is black" bash -c "[ \"\$(convert '$work/blanked.png' -format '%[pixel:p{1,1}]' info:)\" = 'srgb(0,0,0)' ]"
  check "1.4 the greeting box is on it" bash -c "convert '$work/blanked.png' -fill white +opaque 'rgb(0,0,255)' -format '%[fx:mean<1]' info: | grep -qx 1"
  echo a >&7
  check "1.5 a key typed wakes it" awake

  swaymsg '[title="Busy foot"] fullscreen enable' >/dev/null
  check "2.1 while another window is full-screen it waits" stays_awake
  swaymsg '[title="Busy foot"] fullscreen disable' >/dev/null
  check "2.2 and blanks once it is not" blanked
  echo b >&7
  awake
  swaymsg '[title="Busy foot"] inhibit_idle open' >/dev/null
  check "3.1 while a window holds off idleness it waits" stays_awake
  swaymsg '[title="Busy foot"] inhibit_idle none' >/dev/null
  check "3.2 and blanks once it does not" blanked
  exec 7>&-
}

# Drawn natively there is no window of the compositor's to look at: its screenshots tell.
blanker_native_part() {
  local blnk="$2" test_keys="$3" shot="$work/shot.png"
  export BAYLARK_BLNK_SECOND_MS=20
  foot -T "Busy foot" sleep 600 >/dev/null 2>&1 & pids+=($!)
  "$probe" wait "Busy foot" || return 1
  keyboard "$test_keys" || return 1
  # The corner pixel of the output, and whether the blue greeting box is anywhere.
  corner() { grim "$shot" 2>/dev/null && convert "$shot" -format '%[pixel:p{1,1}]' info:; }
  black_with_greeting() {
    [ "$(corner)" = "srgb(0,0,0)" ] &&
      convert "$shot" -fill white +opaque 'rgb(0,0,255)' -format '%[fx:mean<1]' info: | grep -qx 1
  }
  not_black() { [ "$(corner)" != "srgb(0,0,0)" ]; }
  env -u DISPLAY QT_QPA_PLATFORM=wayland "$blnk" 1 >"$work/blnk.log" 2>&1 & pids+=($!)
  check "1.1 the clock is a native window" "$probe" wait "Baylark Clock"
  check "1.2 bl-blnk blanks after the idle time: black, with the greeting" soon black_with_greeting
  cp "$shot" "$work/blanked-native.png"
  echo a >&7
  check "1.3 a key typed wakes it" soon not_black
  exec 7>&-
}

# A part that cannot set itself up (a window that never came) fails too.
case "$part" in
  input | blanker-native | show | blanker | newlark)
    "${part//-/_}_part" "$@" || { echo "not ok - the $part part could not be set up"; failures=$((failures + 1)); } ;;
  *) echo "sway_desktop: unknown part $part" >&2; exit 2 ;;
esac
[ "$failures" -eq 0 ] || { echo "$failures failed"; "$probe" list >&2; exit 1; }
