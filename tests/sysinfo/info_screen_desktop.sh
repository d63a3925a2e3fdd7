#!/usr/bin/env bash
# bl-info on a private desktop of 2048x768 (run under with-desktop): --print shows the screen
# figures the dialog shows, those of the toolkit's primary screen: with two monitors the one
# RandR marks primary, else the first, not the whole root window; the dialog stands centred on
# that monitor.
#   info_screen_desktop.sh BL_INFO
set -uo pipefail
info="$1"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
wait_for() { local n=$(($1 * 10)); shift; for ((i = 0; i < n; i++)); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done; return 1; }
field() { printf '%s\n' "$printed" | awk -v id="$1" '$1 == id { sub(/^[^ ]+ ?/, ""); print; exit }'; }
geometry() { xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
  /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'; }

# name | monitors set up (xrandr --setmonitor arguments, ";" between) | width height | the
# monitor's left and right edge, where the dialog's centre stands
cases=(
  "one screen||2048 768|0 2048"
  "two, none primary|L 1024/270x768/203+0+0 screen;R 1024/270x600/160+1024+0 none|1024 768|0 1024"
  "two, the second primary|L 1024/270x768/203+0+0 screen;*R 1024/270x600/160+1024+0 none|1024 600|1024 2048"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name monitors size edges <<<"$c"
  for m in $(xrandr --listmonitors | awk 'NR > 1 {print $2}' | tr -d '+*'); do
    [ "$m" = screen ] || xrandr --delmonitor "$m" >/dev/null 2>&1
  done
  IFS=';' read -r -a list <<<"$monitors"
  for m in "${list[@]}"; do
    [ -n "$m" ] || continue
    # shellcheck disable=SC2086
    xrandr --setmonitor $m >/dev/null || fail "$name: xrandr --setmonitor $m"
  done
  printed="$("$info" --print)" || fail "$name: bl-info --print failed"
  [ "$(field 208) $(field 209)" = "$size" ] || fail "$name: --print shows $(field 208) x $(field 209), not $size"
  # The dialog: centred on the same monitor.
  "$info" >/dev/null 2>&1 &
  pid=$!
  pids+=("$pid")
  dialog() { xdotool search --onlyvisible --class '^BLINFO$' | head -n1; }
  wait_for 15 dialog || fail "$name: no dialog"
  d="$(dialog)"
  sleep 0.5 # centred once framed
  read -r x y w h < <(geometry "$d")
  read -r left right <<<"$edges"
  centre=$((x + w / 2))
  [ "$centre" -ge "$left" ] && [ "$centre" -lt "$right" ] ||
    fail "$name: the dialog's centre $centre is not on the monitor $left..$right"
  kill "$pid"; wait "$pid" 2>/dev/null
done
echo "PASS"
