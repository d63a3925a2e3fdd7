# Sourced by the desktop session scripts (with $work set to the session's directory): checks
# that print "ok - WHAT" or "not ok - WHAT", waiting, a one-run script file, and one keyboard
# of the compositor for a whole part. Programs started in the background go in pids, and are
# ended when the script exits.
pids=()
session_cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; }
trap session_cleanup EXIT
failures=0
check() {
  local what="$1"; shift
  if "$@"; then echo "ok - $what"; else echo "not ok - $what"; failures=$((failures + 1)); fi
}
# Waits up to 10 s for the condition.
soon() {
  for _ in $(seq 1 200); do "$@" && return 0; sleep 0.05; done
  return 1
}
# Writes the lines as a script for bl-run and prints its path.
script() { printf '%s\r\n' "$@" >"$work/run.bl"; echo "$work/run.bl"; }
# Starts the keyboard TEST-KEYS, fed line by line through descriptor 7 (typed LINE types one).
keyboard() {
  mkfifo "$work/keys.in"
  "$1" <"$work/keys.in" >"$work/keys.out" & pids+=($!)
  exec 7>"$work/keys.in"
  soon grep -q '^ready' "$work/keys.out"
}
typed() { echo "$1" >&7; soon grep -q "^typed $1\$" "$work/keys.out"; }
