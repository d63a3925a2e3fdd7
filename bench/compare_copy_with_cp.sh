#!/usr/bin/env bash
# compare_copy_with_cp.sh [BUILD_DIR] [N]: "filecopy" of N small files (default 10,000) through
# bl-run against "cp -rp", into an empty directory and onto existing copies, in one run. Each
# figure is the best of three runs; the data lives under /tmp and is removed at the end.
set -euo pipefail
build="${1:-build}"
n="${2:-10000}"
blrun="$build/apps/bl-run/bl-run"
work="$(mktemp -d /tmp/bl-copy-bench-XXXXXX)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/home/.config"
export BAYLARK_WININI="$work/win.ini" BAYLARK_SESSION="bench$$"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
mkdir -p "$work/src"
for ((i = 0; i < n; i++)); do printf 'file %d\n' "$i" > "$work/src/f$i.txt"; done
printf 'filecopy("C:\\*.*", "D:\\")\r\n' > "$work/copy.bl"

best() { # best of three: best CMD... (prints seconds)
  local b=""
  for _ in 1 2 3; do
    "$prepare"
    local s e
    s=$(date +%s.%N); "$@" > /dev/null; e=$(date +%s.%N)
    b=$(echo "$s $e $b" | awk '{t=$2-$1; if ($3=="" || t<$3) print t; else print $3}')
  done
  echo "$b"
}
empty() { rm -rf "$work/dst"; mkdir "$work/dst"; sync; }
existing() { [ -d "$work/dst" ] && [ "$(ls "$work/dst" | wc -l)" = "$n" ] || { empty; cp -rp "$work/src/." "$work/dst/"; }; }
bl_copy() { "$blrun" --drive "C=$work/src" --drive "D=$work/dst" --dump LastError "$work/copy.bl"; }
cp_copy() { cp -rp "$work/src/." "$work/dst/"; }

out="$(empty; bl_copy)"
[[ "$out" == "LastError=0" && $(ls "$work/dst" | wc -l) == "$n" ]] || { echo "filecopy failed: $out"; exit 1; }

prepare=empty;    bl_empty=$(best bl_copy);  cp_empty=$(best cp_copy)
prepare=existing; bl_exist=$(best bl_copy);  cp_exist=$(best cp_copy)
printf '%d files into an empty directory:  filecopy %.3f s, cp -rp %.3f s, ratio %.2f\n' "$n" "$bl_empty" "$cp_empty" \
  "$(echo "$bl_empty $cp_empty" | awk '{print $1/$2}')"
printf '%d files onto existing copies:     filecopy %.3f s, cp -rp %.3f s, ratio %.2f\n' "$n" "$bl_exist" "$cp_exist" \
  "$(echo "$bl_exist $cp_exist" | awk '{print $1/$2}')"
