#!/usr/bin/env bash
# bl-run on a compositor with a window service inside it (run by with-desktop --wayland ROW):
# the run functions' show commands reach a started program's first window, native and
# XWayland alike (runicon, runzoom, runhide, run), a window function acts on what the
# compositor holds, and on GNOME without Baylark's extension bl-run says how to enable it.
# Everything is read back through the tests' own probe, never through bl-run.
#   compositor_runs.sh kwin|gnome|gnome-without BL_RUN TEST_WINDOW PROBE
set -uo pipefail
row="$1" blrun="$2" window="$3" probe="$4"
work="$DESKTOP_DIR/runs"
mkdir -p "$work"
compositor="${row%-without}"
fail() { echo "FAIL ($row): $*" >&2; "$probe" "$compositor" state >&2; exit 1; }
# The desktop bl-run is to use: KWin's is KDE's.
case "$compositor" in kwin) export BAYLARK_DESKTOP=kde ;; *) export BAYLARK_DESKTOP="$compositor" ;; esac
export QT_QPA_PLATFORM=wayland
# The programs bl-run started, by the process the compositor gives their windows: each is
# ended at the end, whatever happened.
started() { "$probe" "$compositor" state 2>/dev/null | awk -F'\t' '$1 ~ /^Run / {print $3}' | sort -u; }
trap 'for p in $(started); do kill "$p" 2>/dev/null; done' EXIT

# The flags the probe sees on the window of that title, after waiting for it to be there.
flags_of() {
  "$probe" "$compositor" wait "$1" || return 1
  "$probe" "$compositor" state | awk -F'\t' -v t="$1" '$1 == t {print $5}'
}
# Waits until the window's flags hold WORD (or lack it, with !WORD), for 10 s at most.
flags_reach() {
  local title="$1" want="$2" f
  for _ in $(seq 1 200); do
    f="$(flags_of "$title")" || return 1
    case "$want" in
      !*) [[ " $f " != *" ${want#!} "* ]] && return 0 ;;
      *) [[ " $f " == *" $want "* ]] && return 0 ;;
    esac
    sleep 0.05
  done
  return 1
}

if [ "$row" = gnome-without ]; then
  printf "error(@off)\r\na = itemizewin('')\r\nwinclose('Run')\r\ne = LastError\r\n" >"$work/without.bl"
  "$blrun" --dump a,e "$work/without.bl" >"$work/out" 2>"$work/err" || fail "bl-run failed"
  grep -qx 'a=' "$work/out" || fail "windows were listed: $(cat "$work/out")"
  grep -qx 'e=1039' "$work/out" || fail "winclose did not warn: $(cat "$work/out")"
  grep -q 'gnome-extensions enable baylark-windows@baylark' "$work/err" || fail "no word of the extension: $(cat "$work/err")"
  [ "$(grep -c extension "$work/err")" -eq 1 ] || fail "told more than once: $(cat "$work/err")"
  exit 0
fi

# Each run function, with the state its window must reach.
cases=(
  "runicon|Run icon|minimized"
  "runzoom|Run zoomed|maximized"
  "runhide|Run hidden|minimized"
  "run|Run normal|!minimized"
)
for c in "${cases[@]}"; do
  IFS='|' read -r fn title want <<<"$c"
  printf "%s('%s', '\"%s\"')\r\n" "$fn" "$window" "$title" >"$work/start.bl"
  "$blrun" "$work/start.bl" >"$work/out" 2>&1 || fail "$fn: bl-run failed: $(cat "$work/out")"
  flags_reach "$title" "$want" || fail "$fn: '$title' is not $want"
done
# A hidden window stays findable and is shown again.
printf "a = itemizewin('')\r\nwinshow('Run hidden')\r\ne = LastError\r\n" >"$work/show.bl"
"$blrun" --dump a,e "$work/show.bl" >"$work/out" 2>&1 || fail "winshow: bl-run failed"
grep -q 'Run hidden' "$work/out" || fail "the hidden window is not listed: $(cat "$work/out")"
grep -qx 'e=0' "$work/out" || fail "winshow warned: $(cat "$work/out")"
flags_reach "Run hidden" "!minimized" || fail "winshow did not show 'Run hidden'"
# An XWayland program, iconized as it starts.
printf "runicon('xterm', '-T \"Run term\"')\r\n" >"$work/term.bl"
"$blrun" "$work/term.bl" >"$work/out" 2>&1 || fail "runicon xterm: bl-run failed"
flags_reach "Run term" minimized || fail "'Run term' is not minimized"
exit 0
