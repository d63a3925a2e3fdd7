#!/usr/bin/env bash
# CPU use of bl-blnk on a private desktop: over one minute of the clock without input (clock
# mode 2, and mode 1 redrawing every second), then over one minute blanked, and the time from
# starting bl-info to its dialog being on the screen. About two and a half minutes.
#   bench/blanker_cpu.sh [BUILD_DIR]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$top/build}" && pwd)"
# BLANKER_BENCH=info measures bl-info's start alone.
if [ "${INSIDE_DESKTOP:-}" != 1 ]; then
  INSIDE_DESKTOP=1 exec "$top/tests/support/with-desktop" -- "$0" "$build"
fi
blnk="$build/apps/bl-blnk/bl-blnk" info="$build/apps/bl-info/bl-info"
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
# percent of one core that PID used over SECONDS
measure() {
  local pid=$1 seconds=$2 a b
  a=$(ticks "$pid"); sleep "$seconds"; b=$(ticks "$pid")
  awk -v d=$((b - a)) -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.3f%% of one core (%d ticks in %d s)\n", 100 * d / hz / s, d, s }'
}

if [ "${BLANKER_BENCH:-}" != info ]; then
printf '[NewLark]\nDspType=1\n' >"$BAYLARK_WININI"
BAYLARK_SESSION="${BAYLARK_SESSION}s1" "$blnk" 0 & seconds_pid=$!
sleep 2
echo "clock mode 1 (redrawn every second), idle: $(measure $seconds_pid 60)"
kill $seconds_pid; wait $seconds_pid 2>/dev/null || true

printf '[NewLark]\nDspType=2\n' >"$BAYLARK_WININI"
"$blnk" 1 & pid=$!
sleep 2
echo "clock mode 2, idle:                        $(measure $pid 55)"
for _ in $(seq 1 100); do
  xprop -name "Baylark Clock" _NET_WM_STATE 2>/dev/null | grep -q FULLSCREEN && break
  sleep 0.5
done
xprop -name "Baylark Clock" _NET_WM_STATE | grep -q FULLSCREEN || { echo "did not blank" >&2; exit 1; }
echo "blanked (greeting moved each minute):      $(measure $pid 61)"
kill $pid; wait $pid 2>/dev/null || true
fi

times=()
for _ in 1 2 3 4 5; do
  s=$(date +%s%N)
  "$info" & ipid=$!
  for _ in $(seq 1 1000); do
    xdotool search --onlyvisible --limit 1 --class '^BLINFO$' >/dev/null 2>&1 && break
    sleep 0.005
  done
  e=$(date +%s%N)
  times+=($(( (e - s) / 1000000 )))
  kill $ipid; wait $ipid 2>/dev/null || true
done
echo "bl-info start to dialog shown: ${times[*]} ms (5 runs)"
