# Helpers of NewLark's desktop tests (sourced): waiting on conditions, the focus, keys, what
# the X server holds of a window (client area, frame), shots and where two shots differ.
# Every wait is for a condition, with a bounded number of tries.

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# wait_for TENTHS COMMAND...: until the command succeeds, at most TENTHS tenths of a second.
wait_for() {
  local tenths="$1"; shift
  for _ in $(seq 1 "$tenths"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

# Gives a window the focus, asking the window manager again until it is the active window.
focus() {
  for _ in $(seq 1 50); do
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return 0
    xdotool windowactivate "$1" >/dev/null 2>&1
    sleep 0.2
  done
  fail "window $1 never got the focus"
}
key() { xdotool key --clearmodifiers "$@"; sleep 0.3; }

# A window's client area on the screen: sets X, Y, WIDTH, HEIGHT (xdotool's own answer is off
# by the frame under some window managers, xwininfo's is not).
geometry() {
  local info
  X=0 Y=0 WIDTH=0 HEIGHT=0
  # xwininfo without a window would wait for a click.
  [ -n "$1" ] || return 1
  info="$(xwininfo -id "$1" 2>/dev/null)" || return 1
  X=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
  Y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
  WIDTH=$(sed -n 's/^ *Width: *//p' <<<"$info")
  HEIGHT=$(sed -n 's/^ *Height: *//p' <<<"$info")
}
# A window's frame on the screen: the client area widened by _NET_FRAME_EXTENTS. Sets FX, FY,
# FW, FH and CAPTION (the top extent).
frame_of() {
  local l=0 r=0 t=0 b=0 ext
  geometry "$1" || return 1
  ext="$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ',')"
  [ -n "$ext" ] && read -r l r t b <<<"$ext"
  FX=$((X - l)); FY=$((Y - t)); FW=$((WIDTH + l + r)); FH=$((HEIGHT + t + b)); CAPTION=$t
}
is_popup() { xwininfo -id "$1" 2>/dev/null | grep -q 'Override Redirect State: yes'; }
gone() { ! xdotool search --onlyvisible --name '' 2>/dev/null | grep -qx "$1"; }

# shot NAME [WINDOW]: the screen (or one window) into $shots/NAME.png.
shot() { import -window "${2:-root}" "$shots/$1.png" 2>/dev/null; }
# The part where two shots differ, as "WIDTHxHEIGHT+X+Y" (empty when they are the same).
difference() {
  convert "$shots/$1.png" "$shots/$2.png" -compose difference -composite -threshold 0 -format '%@' info: 2>/dev/null |
    grep -v '^0x0'
}
