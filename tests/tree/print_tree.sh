#!/usr/bin/env bash
# bl-tree --print: the lines of a drive's tree, the warnings after them, the drive chosen by
# letter or the first of the table, and status 2 for a drive that does not exist.
#   print_tree.sh BL_TREE
set -uo pipefail
tree="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/bl-tree-print.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" BAYLARK_WININI="$work/win.ini"
mkdir -p "$HOME"
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/c/A.B" "$work/c/A/Sub" "$work/c/.hidden" "$work/d"
: >"$work/c/file.txt"
for i in $(seq 100 164); do mkdir "$work/d/N$i"; done

out=$("$tree" --drive "C=$work/c" --drive "D=$work/d" --print) || fail "status $?"
expected=$'0 C:\\\n1 C:\\A\n2 C:\\A\\Sub\n1 C:\\A.B'
[ "$out" = "$expected" ] || fail "drive C printed:"$'\n'"$out"

out=$("$tree" --drive "C=$work/c" --drive "D=$work/d" --print d:) || fail "status $?"
[ "$(grep -c '^1 D:\\N' <<<"$out")" -eq 64 ] || fail "drive D lines: $(grep -c '^1 D:' <<<"$out")"
[ "$(tail -n1 <<<"$out")" = 'WARNING More than 64 subdirectories in one directory!\r\nTree may not work properly!' ] ||
  fail "last line: $(tail -n1 <<<"$out")"

# Without --drive: the profile's drives.
printf '[Drives]\nE=%s\n' "$work/c" >"$BAYLARK_WININI"
[ "$("$tree" --print | head -n2 | tail -n1)" = '1 E:\A' ] || fail "profile drive: $("$tree" --print)"

"$tree" --drive "C=$work/c" --print Q: >/dev/null 2>"$work/err"
[ $? -eq 2 ] || fail "a missing drive gave status $?"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "message: $(cat "$work/err")"
"$tree" --drive "C=$work/missing" --print >/dev/null 2>&1
[ $? -eq 2 ] || fail "a missing directory gave status $?"
echo PASS
