#!/usr/bin/env bash
# Compares the listing and "filecopy" with their peer tools in one run:
#   DirRead + DirSort of 100,000 files (each sort order) against `ls -f` and `ls -l`;
#   "filecopy" of a 1 GiB file (through bl-run) against `cp`.
# All data lives in one temporary directory under /tmp, removed on exit.
# Usage: bench/compare_with_ls_and_cp.sh [BUILD_DIR]   (default: build)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$top/build}"
bench="$build/bench/listing_bench"
blrun="$build/apps/bl-run/bl-run"
for f in "$bench" "$blrun"; do
  [[ -x "$f" ]] || { echo "missing $f (build with -DBAYLARK_BENCH=ON)" >&2; exit 2; }
done

work="$(mktemp -d /tmp/bl-compare-XXXXXX)"
trap 'rm -rf "$work"' EXIT
runs=5

# The best of several runs of a command, in milliseconds.
best_ms() {
  local best=""
  for _ in $(seq "$runs"); do
    local t0 t1 ms
    t0=$(date +%s%N); "$@" >/dev/null; t1=$(date +%s%N)
    ms=$(( (t1 - t0) / 1000000 ))
    if [[ -z "$best" || "$ms" -lt "$best" ]]; then best=$ms; fi
  done
  echo "$best"
}

echo "== listing: 100,000 files"
mkdir "$work/list"
python3 - "$work/list" <<'PY'
import os, sys
d = sys.argv[1]
exts = [".txt", ".c", ".h", ".EXE", "", ".markdown", ".o"]
for i in range(100000):
    with open(os.path.join(d, "file%d_%d%s" % ((i * 7919) % 100000, i, exts[i % 7])), "wb") as f:
        f.truncate((i * 37) % 65536)
for i in range(100):
    os.mkdir(os.path.join(d, "dir%d" % i))
PY
ls_f=$(best_ms ls -f "$work/list")
ls_l=$(best_ms ls -l "$work/list")
echo "ls -f: ${ls_f} ms   ls -l: ${ls_l} ms   (best of $runs)"
BL_BENCH_DIR="$work/list" "$bench" --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
  --benchmark_format=csv 2>/dev/null | awk -F, -v f="$ls_f" -v l="$ls_l" '
  /_min"?,|_median"?,/ || /_mean/ {
    if ($1 ~ /_median/) {
      name=$1; gsub(/"/, "", name); ms=$3
      printf "%-40s %8.1f ms  = %.2f x ls -f, %.2f x ls -l\n", name, ms, ms / f, ms / l
    }
  }'

echo "== copy: 1 GiB file"
mkdir "$work/src" "$work/dst"
dd if=/dev/urandom of="$work/src/BIG.DAT" bs=1M count=1024 status=none
cp_ms=$(best_ms cp "$work/src/BIG.DAT" "$work/dst/CP.DAT")
printf 'filecopy("C:\\BIG.DAT", "D:\\BL.DAT")\r\nE = LastError\r\n' > "$work/copy.bl"
bl_ms=$(best_ms "$blrun" --drive "C=$work/src" --drive "D=$work/dst" --dump E "$work/copy.bl")
"$blrun" --drive "C=$work/src" --drive "D=$work/dst" --dump E "$work/copy.bl" | grep -q '^E=0$' || { echo "filecopy failed" >&2; exit 1; }
cmp -s "$work/src/BIG.DAT" "$work/dst/BL.DAT" || { echo "copy differs" >&2; exit 1; }
echo "cp: ${cp_ms} ms   filecopy: ${bl_ms} ms   = $(awk -v a="$bl_ms" -v b="$cp_ms" 'BEGIN{printf "%.2f", a/b}') x cp   (best of $runs)"
