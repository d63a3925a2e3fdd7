#!/usr/bin/env bash
# NewLark's start: the time from starting the program to the first painted main window with
# the demo menu, and its resident memory after start, on a private X desktop; then the file
# list's scroll steps through 100,000 entries. Not run by the tests.
#   bench/newlark_start.sh [BUILD_DIR] [RUNS]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$top/build}" && pwd)"
runs="${2:-10}"
if [ -z "${NEWLARK_BENCH_INSIDE:-}" ]; then
  NEWLARK_BENCH_INSIDE=1 exec "$top/tests/support/with-desktop" -- "$0" "$build" "$runs"
fi
c="$DESKTOP_DIR/c"
mkdir -p "$c"
for i in $(seq 1 200); do : >"$c/FILE$i.TXT"; done
printf '[NewLark]\nBetaWarn=0\n[Drives]\nC=%s\n' "$c" >"$BAYLARK_WININI"
cp "$top/demo/BAYLARK.BLM" "$c/"
cd "$c"
times=()
for run in $(seq 1 "$runs"); do
  log="$DESKTOP_DIR/start$run.log"
  start=$(date +%s%N)
  BAYLARK_REPORT_FIRST_PAINT=1 "$build/apps/newlark/newlark" BAYLARK.BLM 2>"$log" &
  pid=$!
  for _ in $(seq 1 100); do grep -q FIRSTPAINT "$log" 2>/dev/null && break; sleep 0.05; done
  painted=$(sed -n 's/^FIRSTPAINT //p' "$log")
  times+=($(((painted - start) / 1000000)))
  if [ "$run" -eq 1 ]; then
    sleep 4.5 # the About box and the start-up block
    rss=$(sed -n 's/^VmRSS:[[:space:]]*//p' "/proc/$pid/status")
  fi
  kill "$pid"; wait "$pid" 2>/dev/null || true
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "start to first painted window (ms, $runs runs): median ${sorted[$((runs / 2))]}, min ${sorted[0]}, max ${sorted[$((runs - 1))]}"
echo "resident memory after start: $rss"
"$build/bench/file_list_scroll_bench" --benchmark_min_time=0.5s 2>/dev/null | grep -E "BM_|Benchmark"
