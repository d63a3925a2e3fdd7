#!/usr/bin/env bash
# bl-blnk and bl-info on a real desktop (run by with-desktop, inside dbus-run-session):
#   blanker_desktop_test.sh PART BL_BLNK BL_INFO BL_RUN PROBE [NEWLARK]
# PART blank:    blanks after the idle time above an xterm, with the greeting; XTEST input
#                wakes it exactly as counted; SC_CLOSE closes it
# PART launcher: one instance only; the clock's double-click starts NewLark, then brings it
#                forth; the right double-click starts BL-INFO, whose dialog closes on OK;
#                NewLark's end closes the blanker
# PART monitors: (a 2048x768 screen) two monitors side by side; the clock sits on the first,
#                every blank covers both and shows the greeting at once on the monitor of
#                NewLark's window, also after one is taken away and plugged in again while
#                blanked (run under openbox and under fluxbox)
# PART takeover: another program serves the screen-saver interface first; once it goes,
#                bl-blnk serves it and honours an inhibition; without NewLark on the path
#                the double-click shows BL-DLL's message, captioned with the program name
# PART hidden:  "bl-blnk -1": no clock on the screen, the same blanking and waking
# PART guard:    a full-screen window or a held screen-saver inhibition keeps the screen
#                until it ends
# One of the blanker's seconds lasts 50 ms here, so its minute is 3 s and a tick of mode 2
# 0.75 s.
set -uo pipefail
part="$1" blnk="$2" info="$3" blrun="$4" probe="$5" newlark="${6:-}"
export BAYLARK_BLNK_SECOND_MS=50
work="$DESKTOP_DIR/blanker"
mkdir -p "$work/bin"
log="$work/log"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  [ -s "$work/newlark.pid" ] && kill "$(cat "$work/newlark.pid")" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- bl-blnk output" >&2; cat "$log" >&2 2>/dev/null
  echo "--- windows" >&2; xwininfo -root -tree 2>/dev/null | grep -v '(has no name)' >&2
  if [ -n "${blnk_pid:-}" ] && kill -0 "$blnk_pid" 2>/dev/null && [ -n "${BLANKER_TEST_STACK:-}" ]; then
    timeout 20 gdb -batch -p "$blnk_pid" -ex 'thread apply all bt' >&2 2>/dev/null
  fi
  exit 1
}
# wait_for SECONDS COMMAND...: retries the command every 0.1 s until it succeeds
wait_for() {
  local limit=$(( $1 * 10 )); shift
  for ((i = 0; i < limit; i++)); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}
clock_id() { xdotool search --classname '^bl-blnk$' 2>/dev/null | while read -r w; do
  xprop -id "$w" WM_NAME 2>/dev/null | grep -q '"Baylark Clock"' && echo "$w"; done | head -n1; }
has_clock() { [ -n "$(clock_id)" ]; }
state() { xprop -id "$1" _NET_WM_STATE 2>/dev/null; }
# blanked: above the others and covering at least the first monitor (with several monitors a
# window manager may drop the full-screen state when the window spans them)
blanked() {
  state "$clock" | grep -q _NET_WM_STATE_ABOVE && [ "$(geometry "$clock" | cut -d' ' -f3)" -ge 1024 ]
}
not_blanked() { ! blanked; }
# geometry ID -> "X Y W H" of the window on the screen
geometry() { xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
  /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'; }
topmost() { xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/, /\n/g' | tail -n1; }
# click_clock BUTTON: a double-click on the clock, raised first so nothing covers it
click_clock() {
  # the window manager may pass over an activation while it is busy: ask until it is done
  clock_on_top() {
    [ "$(printf '0x%x' "$(topmost)")" = "$(printf '0x%x' "$clock")" ] && return 0
    xdotool windowactivate "$clock" 2>/dev/null
    return 1
  }
  wait_for 5 clock_on_top || fail "the clock cannot be raised"
  xdotool mousemove "$cx" "$cy" click --repeat 2 --delay 60 "$1"
}
pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }

# BL-INFO and NewLark are found on PATH, as the clock starts them by name.
ln -sf "$info" "$work/bin/bl-info"
if [ -n "$newlark" ]; then
  ln -sf "$newlark" "$work/bin/newlark"
else
  # until the shell is built: a stand-in registered as NewLark's main window
  printf '#!/bin/sh\necho $$ >"%s/newlark.pid"\nexec "%s" --window Peanuts24 --serve 60 </dev/null >>"%s/newlark.out" 2>&1\n' \
    "$work" "$blrun" "$work" \
    >"$work/bin/newlark"
  chmod +x "$work/bin/newlark"
fi
export PATH="$work/bin:$PATH"
printf '[NewLark]\nBetaWarn=0\n' >"$BAYLARK_WININI"

start_blanker() {
  "$blnk" "$@" >"$log" 2>&1 &
  blnk_pid=$!
  pids+=("$blnk_pid")
  wait_for 10 has_clock || fail "no clock window"
  clock="$(clock_id)"
}

case "$part" in
blank)
  xterm -geometry 80x24+10+10 -title under &
  pids+=($!)
  wait_for 10 xdotool search --name '^under$' || fail "no xterm"
  # a count left in BL-DLL by an earlier blanker does not blank the screen at the first tick
  "$probe" idle 100000
  start_blanker 1
  xprop -id "$clock" WM_CLASS | grep -q '"BaylarkIsGreat"' || fail "clock class"
  read -r x y w h < <(geometry "$clock")
  [ "$w" -gt 100 ] && [ "$h" -lt 40 ] && [ $((x + w)) -eq 1024 ] && [ $((y + h)) -eq 768 ] ||
    fail "clock not in the lower right corner: $x $y $w $h"
  not_blanked || fail "blanked at once"

  # no input for the blanker's minute: blanked within a few ticks of it
  start=$(date +%s%N)
  wait_for 10 blanked || fail "did not blank"
  took=$(( ($(date +%s%N) - start) / 1000000 ))
  [ "$took" -ge 2000 ] || fail "blanked after $took ms, before the idle minute"
  # the fifth tick of 0.75 s after the start; the rest is the test's own polling and load
  [ "$took" -le 6500 ] || fail "blanked only after $took ms, long after the idle minute"
  state "$clock" | grep -q _NET_WM_STATE_ABOVE || fail "not above the others"
  state "$clock" | grep -q _NET_WM_STATE_FULLSCREEN || fail "not full screen"
  covers() { [ "$(geometry "$clock")" = "0 0 1024 768" ]; }
  wait_for 5 covers || fail "does not cover the screen: $(geometry "$clock")"
  [ "$(printf '0x%x' "$(topmost)")" = "$(printf '0x%x' "$clock")" ] || fail "not the topmost window"
  sleep 0.5
  blue_pixels() { convert "$work/blank.png" -fill white +opaque 'srgb(0,0,255)' -fill black -opaque 'srgb(0,0,255)' \
    -negate -format '%[fx:round(mean*w*h)]' info:; }
  # black where the xterm was, and the blue greeting box somewhere
  blank_screen() {
    import -window root "$work/blank.png" && [ -s "$work/blank.png" ] &&
      [ "$(pixel "$work/blank.png" 40 40)" = "srgb(0,0,0)" ] && [ "$(blue_pixels)" -gt 1000 ]
  }
  wait_for 5 blank_screen ||
    fail "not a black screen with the greeting: pixel $(pixel "$work/blank.png" 40 40), $(blue_pixels) blue pixels"

  # a key wakes it at once
  xdotool key shift
  wait_for 10 not_blanked || fail "a key did not wake it"
  restored() { [ "$(geometry "$clock" | cut -d' ' -f3-)" = "$w $h" ]; }
  wait_for 5 restored || fail "clock size not restored: $(geometry "$clock")"

  # dragged by the mouse to another place, it comes back there after the next blank
  read -r x y w h < <(geometry "$clock")
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) mousedown 1 sleep 0.1 mousemove_relative -- -10 -10 sleep 0.1 \
    mousemove 500 300 sleep 0.2 mouseup 1
  moved() { read -r mx my _ < <(geometry "$clock"); [ "$mx" -lt 700 ] && [ "$my" -lt 500 ]; }
  wait_for 5 moved || fail "the clock was not dragged: $(geometry "$clock")"
  dragged="$(geometry "$clock")"

  # blanked again: six mouse moves keep it blank, the seventh wakes it
  wait_for 10 blanked || fail "did not blank again"
  for _ in 1 2 3 4 5 6; do xdotool mousemove_relative -- 1 0; sleep 0.05; done
  sleep 0.5
  blanked || fail "six mouse moves woke it"
  xdotool mousemove_relative -- 1 0
  wait_for 10 not_blanked || fail "the seventh move did not wake it"
  at_dragged_place() { [ "$(geometry "$clock")" = "$dragged" ]; }
  wait_for 5 at_dragged_place || fail "not back where it was dragged: $(geometry "$clock"), not $dragged"

  # SC_CLOSE from NewLark closes it
  wait_for 10 "$probe" close BaylarkIsGreat || fail "could not post SC_CLOSE"
  wait_for 5 bash -c "! kill -0 $blnk_pid" || fail "SC_CLOSE did not close it"
  ;;

launcher)
  start_blanker 0
  # a second instance ends at once
  start=$(date +%s%N)
  timeout 10 "$blnk" 5 || fail "second instance failed"
  [ $(( ($(date +%s%N) - start) / 1000000 )) -lt 3000 ] || fail "second instance did not end at once"
  [ "$(xdotool search --classname '^bl-blnk$' | while read -r w; do xprop -id "$w" WM_NAME; done |
      grep -c 'Baylark Clock')" -eq 1 ] || fail "two clocks"

  read -r x y w h < <(geometry "$clock")
  cx=$((x + w / 2)) cy=$((y + h / 2))
  if [ -n "$newlark" ]; then
    # a menu of its own, so that NewLark opens no message box
    printf 'File\r\n Nothing\r\n  a = 1\r\n' >"$(dirname "$BAYLARK_WININI")/BAYLARK.BLM"
    # another window above it, for the clock to bring it forth from under
    xterm -geometry 100x40+0+0 -title cover &
    pids+=($!)
  fi
  click_clock 1
  # NewLark's main window is known through BL-DLL (the stand-in has none on the screen)
  newlark_count() { "$probe" count Peanuts24; }
  one_newlark() { [ "$(newlark_count)" -eq 1 ]; }
  wait_for 15 one_newlark || fail "double-click did not start NewLark"
  click_clock 1
  if [ -z "$newlark" ]; then
    wait_for 5 grep -q "^MESSAGE 274 $((0xF120)) " "$work/newlark.out" || fail "second double-click did not bring NewLark forth"
  else
    top_newlark() { xprop -id "$(topmost)" WM_CLASS | grep -q '"Peanuts24"'; }
    wait_for 5 top_newlark ||
      fail "second double-click did not bring NewLark forth"
  fi
  sleep 1
  one_newlark || fail "a second NewLark was started"
  if [ -n "$newlark" ]; then
    # NewLark's About box goes after 3.5 s
    one_shell_window() { [ "$(xdotool search --onlyvisible --class '^Peanuts24$' | wc -l)" -eq 1 ]; }
    wait_for 10 one_shell_window || fail "NewLark's About box stays"
    xdotool search --name '^cover$' windowactivate --sync windowraise >/dev/null 2>&1
    top_newlark && fail "NewLark still on top under the xterm"
    click_clock 1
    wait_for 5 top_newlark || fail "double-click did not bring NewLark forth from under the xterm"
  fi

  # right double-click: BL-INFO, its dialog closing on OK; the clock mode goes round to where it was
  click_clock 3
  wait_for 15 xdotool search --class '^BLINFO$' || fail "right double-click did not start BL-INFO"
  dialog="$(xdotool search --class '^BLINFO$' | while read -r d; do
    xprop -id "$d" WM_NAME | grep -q '"Baylark Ver 6.8M"' && echo "$d"; done | head -n1)"
  [ -n "$dialog" ] || fail "no dialog titled Baylark Ver 6.8M"
  info_pid="$(xprop -id "$dialog" _NET_WM_PID | awk '{print $3}')"
  # a second BL-INFO ends at once without a second dialog
  start=$(date +%s%N)
  timeout 10 "$info" || fail "second bl-info failed"
  [ $(( ($(date +%s%N) - start) / 1000000 )) -lt 3000 ] || fail "second bl-info did not end at once"
  [ "$(xdotool search --onlyvisible --class '^BLINFO$' | wc -l)" -eq 1 ] || fail "two BL-INFO dialogs"
  # centred on the screen
  read -r dx dy dw dh < <(geometry "$dialog")
  [ $(( (1024 - dw) / 2 - dx )) -le 2 ] && [ $(( dx - (1024 - dw) / 2 )) -le 2 ] || fail "dialog not centred: $dx $dy $dw $dh"
  xdotool windowactivate --sync "$dialog" 2>/dev/null || true
  xdotool key --window "$dialog" Return
  wait_for 5 bash -c "! kill -0 $info_pid 2>/dev/null" || fail "BL-INFO did not close on OK"

  # NewLark's end closes the blanker: the shell posts SC_CLOSE when its last window goes
  if [ -n "$newlark" ]; then
    wmctrl -x -c Peanuts24
  else
    "$probe" close BaylarkIsGreat
  fi
  wait_for 10 bash -c "! kill -0 $blnk_pid" || fail "the blanker did not close with NewLark"
  ;;

guard)
  # The clock with seconds ticks every 50 ms here. A hold shorter than the idle minute (3 s),
  # begun just after input: once it ends, the whole minute runs again from the last tick that
  # saw it held, so the blank comes no sooner than 2.95 s after the end. (Counted on through
  # the hold, it came about 1 s after it.)
  printf '[NewLark]\nBetaWarn=0\nDspType=1\n' >"$BAYLARK_WININI"
  whole_idle_time_ran() {
    local took=$(( ($(date +%s%N) - released) / 1000000 ))
    [ "$took" -ge 2500 ] || fail "blanked $took ms after $1 ended, before the whole idle time"
  }
  xterm -title full &
  pids+=($!)
  wait_for 10 xdotool search --name '^full$' || fail "no xterm"
  start_blanker 1
  wmctrl -r full -b add,fullscreen
  wait_for 5 bash -c "xprop -id $(xdotool search --name '^full$' | head -n1) _NET_WM_STATE | grep -q FULLSCREEN" ||
    fail "xterm not full screen"
  sleep 4.5 # the blanker's minute and two ticks
  not_blanked || fail "blanked over a full-screen window"
  wmctrl -r full -b remove,fullscreen
  wait_for 10 blanked || fail "not re-armed after the full-screen window"
  xdotool key shift
  wait_for 10 not_blanked || fail "key did not wake"
  # a short one
  wmctrl -r full -b add,fullscreen
  sleep 2
  released=$(date +%s%N)
  wmctrl -r full -b remove,fullscreen
  wait_for 10 blanked || fail "not re-armed after a short full-screen time"
  whole_idle_time_ran "a short full-screen time"
  xdotool key shift
  wait_for 10 not_blanked || fail "key did not wake"

  # a program holding an inhibition on the session bus
  coproc HOLDER { "$probe" inhibit; }
  pids+=("$HOLDER_PID")
  read -r -t 10 line <&"${HOLDER[0]}" || fail "no answer from the screen-saver service"
  case "$line" in COOKIE*) ;; *) fail "Inhibit: $line" ;; esac
  sleep 4.5
  not_blanked || fail "blanked while an inhibition is held"
  echo release >&"${HOLDER[1]}"
  read -r -t 5 line <&"${HOLDER[0]}"
  wait_for 10 blanked || fail "not re-armed after the inhibition ended"
  xdotool key shift
  wait_for 10 not_blanked || fail "key did not wake"
  # a short one, ended by UnInhibit
  mkfifo "$work/short.in"
  "$probe" inhibit <"$work/short.in" >"$work/short.out" &
  pids+=($!)
  exec 6>"$work/short.in"
  wait_for 10 grep -q COOKIE "$work/short.out" || fail "no short inhibition"
  sleep 2
  released=$(date +%s%N)
  echo release >&6
  wait_for 5 grep -q RELEASED "$work/short.out" || fail "the short inhibition was not released"
  wait_for 10 blanked || fail "not re-armed after a short inhibition"
  whole_idle_time_ran "a short inhibition"
  exec 6>&-
  xdotool key shift
  wait_for 10 not_blanked || fail "key did not wake"

  # a holder that dies without UnInhibit (a player that crashed) does not keep the screen
  mkfifo "$work/holder2.in"
  "$probe" inhibit <"$work/holder2.in" >"$work/holder2.out" &
  holder2=$!
  pids+=("$holder2")
  exec 7>"$work/holder2.in" # its input stays open, so it holds on until killed
  wait_for 10 grep -q COOKIE "$work/holder2.out" || fail "no second inhibition"
  sleep 4.5
  not_blanked || fail "blanked while the second inhibition is held"
  kill -9 "$holder2"
  exec 7>&-
  wait_for 10 blanked || fail "an inhibition outlived the program that held it"
  ;;
takeover)
  mkfifo "$work/owner.in"
  "$probe" own <"$work/owner.in" >"$work/owner.out" &
  owner=$!
  pids+=("$owner")
  exec 8>"$work/owner.in"
  wait_for 10 grep -q OWNED "$work/owner.out" || fail "the other screen saver did not start"
  start_blanker 5
  kill "$owner"
  exec 8>&-
  # the name is free: bl-blnk takes it, and an inhibition reaches it
  coproc HOLDER { "$probe" inhibit; }
  pids+=("$HOLDER_PID")
  for _ in $(seq 1 50); do
    read -r -t 10 line <&"${HOLDER[0]}" || break
    case "$line" in COOKIE*) break ;; esac
  done
  case "${line:-}" in COOKIE*) ;; *) fail "bl-blnk did not take over the screen-saver interface" ;; esac
  owner_pid="$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.ScreenSaver | awk '/uint32/ {print $2}')"
  [ "$owner_pid" = "$blnk_pid" ] || fail "the interface is served by $owner_pid, not bl-blnk ($blnk_pid)"

  rm -f "$work/bin/newlark" # the blanker looks it up on its PATH, which holds bin
  read -r x y w h < <(geometry "$clock")
  cx=$((x + w / 2)) cy=$((y + h / 2))
  click_clock 1
  notice() { xdotool search --onlyvisible --name '^NEWLARK\.EXE$'; }
  wait_for 10 notice || fail "no message that NewLark cannot be found"
  box="$(notice | head -n1)"
  xprop -id "$box" WM_CLASS | grep -q '"BaylarkIsGreat"' || fail "the message is not the blanker's"
  xdotool windowactivate --sync "$box" 2>/dev/null || true
  xdotool key --window "$box" Return
  gone() { ! notice; }
  wait_for 5 gone || fail "the message did not close on OK"
  ;;
hidden)
  start_blanker -1
  mapped() { xwininfo -id "$clock" | grep -q 'Map State: IsViewable'; }
  unmapped() { ! mapped; }
  unmapped || fail "the clock is shown"
  wait_for 10 blanked || fail "did not blank"
  mapped || fail "blanked but not shown"
  state "$clock" | grep -q _NET_WM_STATE_FULLSCREEN || fail "not full screen"
  xdotool key shift
  wait_for 10 unmapped || fail "a key did not hide it again"
  wait_for 10 blanked || fail "did not blank a second time"
  xdotool key shift
  wait_for 10 unmapped || fail "a key did not hide it again"
  ;;
monitors)
  xrandr --setmonitor L 1024/270x768/203+0+0 screen >/dev/null || fail "xrandr L"
  xrandr --setmonitor R 1024/270x768/203+1024+0 none >/dev/null || fail "xrandr R"
  # a window of NewLark's class on the second monitor
  xterm -class Peanuts24 -geometry 40x10+1200+100 -title shell &
  pids+=($!)
  wait_for 10 xdotool search --name '^shell$' || fail "no window of class Peanuts24"
  start_blanker 1
  read -r x y w h < <(geometry "$clock")
  [ $((x + w)) -eq 1024 ] && [ $((y + h)) -eq 768 ] || fail "clock not in the first monitor's corner: $x $y $w $h"
  covers_all() { [ "$(geometry "$clock")" = "0 0 2048 768" ]; }
  # The monitor left is covered: exactly under openbox, which fits the window to the monitors
  # as they are; fluxbox leaves a full-screen window as large as it was, which still covers it.
  covers_one() {
    local x y w h
    read -r x y w h < <(geometry "$clock")
    if wmctrl -m | grep -qi '^Name: *openbox'; then [ "$x $y $w $h" = "0 0 1024 768" ]
    else [ "$x" -le 0 ] && [ "$y" -le 0 ] && [ $((x + w)) -ge 1024 ] && [ $((y + h)) -ge 768 ]; fi
  }
  blue_in() { convert "$work/two.png" -crop "$1" +repage -fill white +opaque 'srgb(0,0,255)' -fill black \
    -opaque 'srgb(0,0,255)' -negate -format '%[fx:round(mean*w*h)]' info:; }
  greeting_right() {
    import -window root "$work/two.png" || return 1
    [ "$(blue_in 1024x768+1024+0)" -gt 1000 ] && [ "$(blue_in 1024x768+0+0)" -eq 0 ]
  }
  # Every blank covers both monitors and shows the greeting at once, on NewLark's monitor: well
  # within the first blank minute (3 s), after which the box moves anyway. Woken by a key, by
  # the seventh mouse move, by a key again.
  for wake in key mouse key; do
    wait_for 10 blanked || fail "did not blank ($wake)"
    wait_for 1 covers_all || fail "does not cover both monitors: $(geometry "$clock") (before waking by $wake)"
    wait_for 1 greeting_right || fail "greeting not at once on NewLark's monitor (before waking by $wake): \
$(blue_in 1024x768+0+0) blue pixels left, $(blue_in 1024x768+1024+0) right"
    cp "$work/two.png" "$work/blank-$wake.png"
    if [ "$wake" = key ]; then
      xdotool key shift
    else
      for _ in 1 2 3 4 5 6 7; do xdotool mousemove_relative -- 1 0; sleep 0.05; done
    fi
    wait_for 10 not_blanked || fail "did not wake by $wake"
  done
  wait_for 10 blanked || fail "did not blank"
  wait_for 1 covers_all || fail "does not cover both monitors: $(geometry "$clock")"
  xrandr --delmonitor R >/dev/null
  wait_for 5 covers_one || fail "the monitor left is not covered: $(geometry "$clock")"
  xrandr --setmonitor R 1024/270x768/203+1024+0 none >/dev/null
  wait_for 5 covers_all || fail "the monitor plugged in is not covered: $(geometry "$clock")"
  state "$clock" | grep -q _NET_WM_STATE_ABOVE || fail "not above the others"
  xdotool key shift
  wait_for 10 not_blanked || fail "a key did not wake it"
  ;;
*) echo "unknown part $part" >&2; exit 2 ;;
esac
echo "blanker desktop test $part: ok"
