#!/usr/bin/env bash
# Screenshots of every dialog on a private X desktop, to look at them:
#   tests/qt/dialog_shots.sh [BUILD_DIR] [OUT_DIR]     (default build, build/dialog-shots)
# Each dialog is shown by dialog_gallery and saved trimmed to OUT_DIR/KIND.png.
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$top/build}"
out="${2:-$build/dialog-shots}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
exec "$top/tests/support/with-desktop" --screen 800x600x24 -- bash -c '
  gallery="$1"; out="$2"
  for kind in message pause askyesno error askline textbox itemselect display debug; do
    "$gallery" "$kind" 15 >/dev/null &
    pid=$!
    sleep 0.8
    import -window root "$out/$kind.full.png"
    kill "$pid"; wait "$pid" 2>/dev/null || true
    convert "$out/$kind.full.png" -trim +repage "$out/$kind.png" && rm -f "$out/$kind.full.png"
    echo "$out/$kind.png"
  done' _ "$build/tests/qt/dialog_gallery" "$out"
