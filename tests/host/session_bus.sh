#!/usr/bin/env bash
# The desktop programs without a session bus (run by with-desktop, which leaves
# DBUS_SESSION_BUS_ADDRESS unset): none of them starts a bus of its own (no
# "dbus-launch --autolaunch" is left on this display), bl-blnk says once that its screen-saver
# interface is off, and a program they start gets the environment as it was. With the user's
# bus at $XDG_RUNTIME_DIR/bus, bl-blnk serves the interface there.
#   session_bus.sh NEWLARK BL_TREE BL_BLNK BL_INFO
set -uo pipefail
newlark="$1" tree="$2" blnk="$3" info="$4"
work="$DESKTOP_DIR/session-bus"
mkdir -p "$work/bin" "$work/c"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  # a bus started for this display, by a program that still starts one
  for p in $(launchers); do kill "$p" 2>/dev/null; done
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; for f in "$work"/*.log; do [ -s "$f" ] && { echo "== $f" >&2; cat "$f" >&2; }; done; exit 1; }
wait_for() { local n=$(($1 * 10)); shift; for ((i = 0; i < n; i++)); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done; return 1; }
# Live dbus-launch processes started for this display (another test's are on another one).
launchers() {
  local p
  for p in $(pgrep -u "$(id -u)" -x dbus-launch); do
    [ "$(ps -o stat= -p "$p" | cut -c1)" = Z ] && continue
    tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "DISPLAY=$DISPLAY" && echo "$p"
  done
}
command -v dbus-launch >/dev/null || { echo "SKIP: dbus-launch (dbus-x11) is not installed"; exit 77; }
[ -z "${DBUS_SESSION_BUS_ADDRESS+set}" ] || fail "DBUS_SESSION_BUS_ADDRESS is set"
has_window() { xdotool search --onlyvisible --class "$1"; }

printf '#!/bin/sh\nenv >"%s/child.env"\n' "$work" >"$work/bin/envdump"
chmod +x "$work/bin/envdump"
printf '[NewLark]\nBetaWarn=0\n[Drives]\nC=%s\n' "$work/c" >"$BAYLARK_WININI"
# NewLark's start-up block (in the user's own menu file) starts a program that records its
# environment.
printf '  run("envdump", "")\r\nFile\r\n &Nothing\r\n  x = 1\r\n' >"$XDG_CONFIG_HOME/baylark/BAYLARK.BLM"

# Each program shows its window and is stopped; none leaves a bus behind.
start() { # NAME CLASS COMMAND...
  local name="$1" class="$2"
  shift 2
  (cd "$work/c" && PATH="$work/bin:$PATH" exec "$@") >"$work/$name.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  wait_for 20 has_window "$class" || fail "$name showed no window"
}
stop() { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
start newlark Peanuts24 "$newlark"
wait_for 10 test -s "$work/child.env" || fail "NewLark's start-up block started nothing"
stop
start bl-tree BayTree "$tree"
stop
start bl-blnk BaylarkIsGreat "$blnk" 0
stop
start bl-info BLINFO "$info"
stop
left="$(launchers)"
[ -z "$left" ] || fail "a session bus was started: $(ps -o pid=,args= -p "$left")"

# bl-blnk says once that its D-Bus part is off; the others have nothing to say about it.
[ "$(grep -c 'session bus' "$work/bl-blnk.log")" -eq 1 ] || fail "bl-blnk's notice: $(cat "$work/bl-blnk.log")"
for name in newlark bl-tree bl-info; do
  ! grep -qi 'dbus\|session bus' "$work/$name.log" || fail "$name: $(cat "$work/$name.log")"
done
# What NewLark started did not inherit the address that kept the toolkit off the bus.
! grep -q '^DBUS_SESSION_BUS_ADDRESS' "$work/child.env" || fail "the started program got $(grep DBUS "$work/child.env")"

# The user's own bus at $XDG_RUNTIME_DIR/bus is used without its address being set.
dbus-daemon --session --address="unix:path=$XDG_RUNTIME_DIR/bus" --nofork --nopidfile >"$work/bus.log" 2>&1 &
pids+=($!)
wait_for 10 test -S "$XDG_RUNTIME_DIR/bus" || fail "no user bus"
start bl-blnk-bus BaylarkIsGreat "$blnk" 0
owner() {
  DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus" dbus-send --session --print-reply --dest=org.freedesktop.DBus \
    /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.ScreenSaver 2>/dev/null |
    awk '/uint32/ {print $2}'
}
served() { [ "$(owner)" = "$pid" ]; }
wait_for 10 served || fail "bl-blnk does not serve the screen saver on the user's bus (owner: $(owner))"
! grep -q 'session bus' "$work/bl-blnk-bus.log" || fail "bl-blnk with a bus: $(cat "$work/bl-blnk-bus.log")"
stop
echo "PASS"
