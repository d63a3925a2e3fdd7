#!/bin/sh
# The layer check: the project's own folders pass it; an include of a folder above fails it and
# names the file and the header; an include of a folder below passes.
# Usage: layers_test.sh CMAKE SOURCE_DIR
set -u
cmake=$1
source_dir=$2
check=$source_dir/cmake/check_layers.cmake
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$cmake" -DSOURCE_DIR="$source_dir" -P "$check" >"$work/out" 2>&1 || { cat "$work/out"; fail "the project's folders do not pass"; }

mkdir -p "$work/tree/script" "$work/tree/library" "$work/tree/browser"
printf '#include "platform/x.h"\n#include "script/y.h"\n' >"$work/tree/script/ok.h"
printf '#include "shell/run_hooks.h"\n' >"$work/tree/browser/below.cpp"
"$cmake" -DSOURCE_DIR="$work/tree" -P "$check" >"$work/out" 2>&1 || { cat "$work/out"; fail "includes of lower folders were refused"; }

printf '#include <string>\n  #  include "library/catalogue.h"\n' >"$work/tree/script/up.cpp"
if "$cmake" -DSOURCE_DIR="$work/tree" -DSTAMP="$work/stamp" -P "$check" >"$work/out" 2>&1; then
  fail "an include of a higher folder passed"
fi
grep -q 'script/up.cpp includes library/catalogue.h' "$work/out" || { cat "$work/out"; fail "the crossing is not named"; }
[ ! -e "$work/stamp" ] || fail "a failed check left its stamp"
echo "ok"
