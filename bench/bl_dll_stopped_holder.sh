#!/usr/bin/env bash
# The cost of a stopped holder of BL-DLL's shared-state lock: the time of an empty script's
# bl-run (with --window, so that it registers and unregisters a window) with and without a
# holder stopped while it holds the lock. Usage: bench/bl_dll_stopped_holder.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build="${1:-build}"
runs="${2:-20}"
blrun="$build/apps/bl-run/bl-run"
peer="$build/tests/dll/bl-dll-peer"
work="$(mktemp -d)"
trap 'kill -CONT "${holder:-0}" 2>/dev/null; kill "${holder:-0}" 2>/dev/null; rm -rf "$work"; rm -f /dev/shm/baylark-$(id -u)-bench$$*' EXIT
export XDG_RUNTIME_DIR="$work" BAYLARK_SESSION="bench$$" HOME="$work" XDG_CONFIG_HOME="$work" BAYLARK_WININI="$work/win.ini"
: > "$work/empty.bl"

time_runs() {
    local start end
    start=$(date +%s.%N)
    for ((i = 0; i < runs; i++)); do "$blrun" "$@" "$work/empty.bl" > /dev/null 2>&1 || true; done
    end=$(date +%s.%N)
    echo "scale=4; ($end - $start) / $runs" | bc
}

plain=$(time_runs)
plain_window=$(time_runs --window BayTree)
"$peer" hold > "$work/hold.out" &
holder=$!
for ((i = 0; i < 100; i++)); do grep -q LOCKED "$work/hold.out" && break; sleep 0.05; done
kill -STOP "$holder"
stopped=$(time_runs)
stopped_window=$(time_runs --window BayTree)
echo "empty script:               ${plain} s without, ${stopped} s with a stopped holder"
echo "empty script with --window: ${plain_window} s without, ${stopped_window} s with a stopped holder"
