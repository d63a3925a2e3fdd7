#!/usr/bin/env bash
# bl-tree --print against find: a tree of 899 directories, timed for both in the same run,
# and a real large tree (default /usr) that stops at 900 nodes.
#   bench/compare_tree_with_find.sh [BUILD_DIR] [RUNS] [LARGE_TREE]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$top/build}"
runs="${2:-200}"
large="${3:-/usr}"
tree="$build/apps/bl-tree/bl-tree"
[ -x "$tree" ] || { echo "no $tree: build first" >&2; exit 2; }

data="$(mktemp -d "${TMPDIR:-/tmp}/bl-tree-bench.XXXXXX")"
trap 'rm -rf "$data"' EXIT
export HOME="$data" XDG_CONFIG_HOME="$data/config" BAYLARK_WININI="$data/win.ini"
# 29 directories of 30 subdirectories each: 899 directories, a file in each subdirectory.
for i in $(seq 1 29); do
  for j in $(seq 1 30); do mkdir -p "$data/t/D$i/S$j"; : >"$data/t/D$i/S$j/file.txt"; done
done
dirs=$(find "$data/t" -mindepth 1 -type d | wc -l)
[ "$dirs" -eq 899 ] || { echo "made $dirs directories, not 899" >&2; exit 1; }
lines=$("$tree" --drive "C=$data/t" --print | wc -l)

# Interleaved rounds, so that both meet the same machine load; the best round of each counts.
seconds() { local s e; s=$(date +%s%N); "$@" >/dev/null; e=$(date +%s%N); echo $((e - s)); }
round() { # command... -> nanoseconds for $runs runs
  local s e i; s=$(date +%s%N); for ((i = 0; i < runs; i++)); do "$@" >/dev/null; done; e=$(date +%s%N); echo $((e - s))
}
best_tree=""; best_find=""
for r in 1 2 3 4 5; do
  t=$(round "$tree" --drive "C=$data/t" --print)
  f=$(round find "$data/t" -type d)
  [ -z "$best_tree" ] || [ "$t" -lt "$best_tree" ] && best_tree=$t
  [ -z "$best_find" ] || [ "$f" -lt "$best_find" ] && best_find=$f
done
echo "tree of $dirs directories ($lines lines printed), $runs runs, best of 5 rounds:"
awk -v t="$best_tree" -v f="$best_find" -v n="$runs" 'BEGIN {
  printf "  bl-tree --print   %8.3f ms per run\n", t / n / 1e6
  printf "  find -type d      %8.3f ms per run\n", f / n / 1e6
  printf "  ratio             %8.2f x find\n", t / f }'

if [ -d "$large" ]; then
  ns=$(seconds "$tree" --drive "C=$large" --print)
  out=$("$tree" --drive "C=$large" --print)
  echo "real tree $large: $(grep -vc '^WARNING' <<<"$out") lines, $(grep -c '^WARNING' <<<"$out") warnings, $(awk -v t="$ns" 'BEGIN{printf "%.3f", t/1e6}') ms"
  fns=$(seconds find "$large" -xdev -type d)
  echo "  (find $large -xdev -type d over the whole tree, $(find "$large" -xdev -type d | wc -l) directories: $(awk -v t="$fns" 'BEGIN{printf "%.3f", t/1e6}') ms)"
fi
