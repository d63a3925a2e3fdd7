#!/usr/bin/env bash
# bl-run on a real X desktop (run under with-desktop): the show commands of runicon, runzoom and
# runhide reach the started program's first window; input off grabs the display so that another
# program cannot, a run that fails releases the grab, and a grab held elsewhere is reported.
set -uo pipefail
blrun="$1"
work="$(mktemp -d /tmp/bl-run-x11-XXXXXX)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# The window whose title is exactly $1, or nothing.
window_of() { wmctrl -l | awk -v t="$1" '{ $1=$1; id=$1; $1=""; $2=""; $3=""; sub(/^ +/, ""); if ($0 == t) print id }' | head -1; }
state_of() { xprop -id "$1" _NET_WM_STATE 2>/dev/null; }
wait_for() { for _ in $(seq 1 100); do eval "$1" && return 0; sleep 0.05; done; return 1; }

# runicon comes up minimised, runzoom maximised, runhide hidden (started, but never shown).
printf "runicon('xterm', '-T Iconic')\r\nrunzoom('xterm', '-T Zoomed')\r\nrunhide('xterm', '-T Hiding')\r\n" > "$work/run.bl"
(cd "$work" && "$blrun" "$work/run.bl") > "$work/out.txt" 2>&1 || fail "bl-run: $(cat "$work/out.txt")"
wait_for '[ -n "$(window_of Iconic)" ]' || fail "no Iconic window"
icon="$(window_of Iconic)"
zoom="$(window_of Zoomed)"
for w in $icon $zoom; do pids+=("$(xprop -id "$w" _NET_WM_PID | awk '{print $3}')"); done
hidden="$(xwininfo -root -tree | awk '/"Hiding"/ {print $1; exit}')"
[ -n "$hidden" ] || fail "the hidden xterm has no window"
pids+=("$(xprop -id "$hidden" _NET_WM_PID | awk '{print $3}')")
wait_for 'state_of $icon | grep -q _NET_WM_STATE_HIDDEN' || fail "Iconic not minimised: $(state_of "$icon")"
wait_for 'state_of $zoom | grep -q _NET_WM_STATE_MAXIMIZED_HORZ' || fail "Zoomed not maximised: $(state_of "$zoom")"
xwininfo -id "$hidden" | grep -q IsUnMapped || fail "Hiding is shown: $(xwininfo -id "$hidden" | grep -i map) $(xwininfo -root -tree | grep -B3 Hiding) $(cat "$work/out.txt")"
[ -z "$(window_of Hiding)" ] || fail "Hiding is managed"

# Input off: while one run holds the grab, another program cannot have it, and says so.
xterm -T Holder -geometry 20x2+600+600 & pids+=($!)
wait_for '[ -n "$(window_of Holder)" ]' || fail "no Holder window"
printf "ignoreinput(1)\r\nwinwaitcls('Holder')\r\n" > "$work/hold.bl"
printf "a = ignoreinput(1)\r\n" > "$work/try.bl"
"$blrun" --timeout 1.5 "$work/hold.bl" > "$work/hold.txt" 2>&1 &
holder=$!
sleep 0.5
out="$("$blrun" --dump a "$work/try.bl" 2>&1)"
[[ "$out" == *"INPUT input stays on: the keyboard cannot be grabbed, another program holds it"* ]] || fail "grab not held: $out"
wait "$holder"
grep -q '^INPUT' "$work/hold.txt" && fail "holder had no grab: $(cat "$work/hold.txt")"

# A run that ends by terminate leaves input on while the program goes on.
printf "ignoreinput(1)\r\nterminate(1, '', '')\r\nignoreinput(1)\r\n" > "$work/end.bl"
"$blrun" --window BaylarkTest --serve 2 "$work/end.bl" > "$work/end.txt" 2>&1 &
ender=$!
sleep 0.5
kill -0 "$ender" 2>/dev/null || fail "the ending run is gone: $(cat "$work/end.txt")"
out="$("$blrun" --dump a "$work/try.bl" 2>&1)"
[[ "$out" == "a=0" ]] || fail "grab kept after the run: $out"
kill "$ender" 2>/dev/null
wait "$ender" 2>/dev/null
echo PASS
