#!/usr/bin/env bash
# BL-TREE on a private desktop (run under with-desktop): its window carries the class BayTree,
# choosing a directory with the keyboard changes a running NewLark's directory, and without a
# NewLark BL-TREE starts one in the directory chosen.
#   tree_desktop.sh BL_TREE BL_RUN [NEWLARK]
# Without NEWLARK the NewLark is played by bl-run as a Peanuts24 window, and the program
# started is a stand-in that records where it was started.
set -uo pipefail
tree="$1"; run="$2"; newlark="${3:-}"
work="$(mktemp -d "${TMPDIR:-/tmp}/bl-tree-desktop.XXXXXX")"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; for f in "$work"/*.log; do [ -f "$f" ] && { echo "== $f" >&2; cat "$f" >&2; }; done; exit 1; }
# wait_for SECONDS COMMAND...: until the command succeeds, at most SECONDS.
wait_for() { local n=$(($1 * 10)); shift; for ((i = 0; i < n; i++)); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done; return 1; }

drive="$work/drive"
mkdir -p "$drive/Alpha" "$drive/Beta/Inner"
printf '[NewLark]\nBetaWarn=0\n[Drives]\nC=%s\n' "$drive" >"$BAYLARK_WININI"
# NewLark's menu file, found beside the profile file.
printf 'Tree\r\n &Nothing\r\n  x = 1\r\n' >"$(dirname "$BAYLARK_WININI")/BAYLARK.BLM"
# NewLark's main window, once its About box has gone.
newlark_ready() {
  local main="" n=0 w
  for w in $(xdotool search --onlyvisible --class Peanuts24 2>/dev/null); do
    n=$((n + 1))
    [ "$(xdotool getwindowname "$w")" = "Baylark Ver 6.8M" ] && main=$w
  done
  [ -n "$main" ] && [ "$n" -eq 1 ]
}

# NewLark: the real one, or bl-run answering as its main window.
if [ -n "$newlark" ]; then
  "$newlark" >"$work/newlark.log" 2>&1 &
  pids+=($!)
  wait_for 20 newlark_ready || fail "NewLark did not show its main window"
else
  "$run" --window Peanuts24 --serve 60 >"$work/peer.log" 2>&1 &
  pids+=($!)
  wait_for 10 grep -q '^WINDOW Peanuts24' "$work/peer.log" || fail "the stand-in NewLark did not register"
fi
peer=${pids[0]}

# The program IGNITEBAYLARK finds when no NewLark runs.
mkdir -p "$work/bin"
if [ -n "$newlark" ]; then
  ln -s "$newlark" "$work/bin/newlark"
else
  printf '#!/bin/sh\npwd >"%s"\n' "$work/started" >"$work/bin/newlark"
  chmod +x "$work/bin/newlark"
fi

PATH="$work/bin:$PATH" "$tree" >"$work/tree.log" 2>&1 &
tree_pid=$!
pids+=($tree_pid)
wait_for 15 xdotool search --class BayTree || fail "no BayTree window"
win=$(xdotool search --class BayTree | head -n1)
wait_for 5 sh -c "xprop -id $win WM_NAME | grep -q 'Tree - C:'" || fail "title: $(xprop -id "$win" WM_NAME)"
xprop -id "$win" WM_CLASS | grep -q '"BayTree"' || fail "class: $(xprop -id "$win" WM_CLASS)"

# A second start only brings the first forth.
timeout 10 "$tree" >"$work/second.log" 2>&1 || fail "a second BL-TREE did not end by itself"
[ "$(xdotool search --class BayTree | wc -l)" -eq 1 ] || fail "two BayTree windows"

# Lines: C:\, Alpha, Beta, Inner. Two lines down and Enter hands Beta over.
xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true
wait_for 5 sh -c "[ \"\$(xdotool getactivewindow)\" = $win ]" || fail "the tree window did not get the focus"
xdotool key Down Down Return
# The directory chosen, where a NewLark that BL-TREE starts begins (BL-TREE's own working
# directory stays where it was: programs start in the current directory through posix_spawn).
beta="$(cd "$drive/Beta" && pwd -P)"

# The NewLark's directory, as another program reads it with "otherdir".
printf 'there = otherdir()\r\n' >"$work/ask.bl"
ask() { "$run" "$work/ask.bl" --dump there 2>&1; }
wait_for 10 sh -c "'$run' '$work/ask.bl' --dump there | grep -qx 'there=C:\\\\Beta\\\\'" || fail "NewLark's directory: $(ask)"
if [ -z "$newlark" ]; then
  grep -q '^MESSAGE 274 905 1$' "$work/peer.log" || fail "no directory exchange with lParam 1"
fi

# Without NewLark, Enter starts it, in the directory chosen.
kill "$peer"; wait "$peer" 2>/dev/null
xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true
xdotool key Return
if [ -n "$newlark" ]; then
  wait_for 20 xdotool search --class Peanuts24 || fail "BL-TREE did not start NewLark"
  started=$(xdotool search --class Peanuts24 | head -n1)
  pid=$(xprop -id "$started" _NET_WM_PID | sed -n 's/.* = //p')
  [ -n "$pid" ] && pids+=("$pid")
  [ "$(ps -o ppid= -p "$pid" | tr -d ' ')" = "$tree_pid" ] || fail "NewLark was not started by BL-TREE"
  [ "$(readlink "/proc/$pid/cwd")" = "$beta" ] || fail "NewLark started in $(readlink "/proc/$pid/cwd")"
  # And it shows that directory: its browser's drive and directory, as another program reads them.
  wait_for 10 sh -c "'$run' '$work/ask.bl' --dump there | grep -qx 'there=C:\\\\Beta\\\\'" ||
    fail "the NewLark BL-TREE started shows $(ask)"
else
  wait_for 10 test -s "$work/started" || fail "BL-TREE did not start NewLark"
  [ "$(cat "$work/started")" = "$beta" ] || fail "NewLark started in $(cat "$work/started")"
fi
# A BL-TREE started right after the previous one died comes up, also while the dead one is a
# zombie that its parent has not reaped yet (kill(pid, 0) still finds it): here the parent is
# a launcher that never reaps.
tree_window_of() {
  local w
  for w in $(xdotool search --onlyvisible --class BayTree 2>/dev/null); do
    [ "$(xprop -id "$w" _NET_WM_PID 2>/dev/null | sed -n 's/.* = //p')" = "$1" ] && return 0
  done
  return 1
}
kill "$tree_pid"; wait "$tree_pid" 2>/dev/null
sh -c '"$0" >"$1" 2>&1 & echo $! >"$2"; exec sleep 60' "$tree" "$work/first.log" "$work/first.pid" &
pids+=($!)
wait_for 10 test -s "$work/first.pid" || fail "the launcher did not start BL-TREE"
first=$(cat "$work/first.pid")
wait_for 15 tree_window_of "$first" || fail "no BayTree window of the launched BL-TREE"
kill -9 "$first"
zombie() { [ "$(ps -o stat= -p "$first" | cut -c1)" = Z ]; }
wait_for 5 zombie || fail "the killed BL-TREE is not a zombie: $(ps -o stat= -p "$first")"
"$tree" >"$work/again.log" 2>&1 &
again=$!
pids+=($again)
wait_for 15 tree_window_of "$again" || fail "a BL-TREE started right after the previous one died showed no window"
# and it is the one a further start brings forth, the dead one's entry beside it or not
timeout 10 "$tree" >"$work/third.log" 2>&1 || fail "a further BL-TREE did not end by itself"
[ "$(xdotool search --onlyvisible --class BayTree | wc -l)" -eq 1 ] || fail "two BayTree windows"
echo "PASS"
