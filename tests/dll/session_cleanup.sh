#!/usr/bin/env bash
# tests/support/isolated and with-desktop remove the shared-memory objects of the sessions they
# made, also that of a program killed inside them, which never left its session.
#   session_cleanup.sh SUPPORT_DIR BL_DLL_PEER
set -uo pipefail
support="$1"
peer="$2"
# Inside the session: a window's program, killed once its object exists; prints the object's
# name and whether it is there.
inside='
record="$XDG_RUNTIME_DIR/baylark/$BAYLARK_SESSION/state"
"$0" serve Peanuts24 "C:\\KILLED" > "$XDG_RUNTIME_DIR/peer.out" &
pid=$!
for _ in $(seq 1 200); do grep -q READY "$XDG_RUNTIME_DIR/peer.out" 2>/dev/null && break; sleep 0.05; done
name="$(head -n1 "$record")"
kill -KILL "$pid"
wait "$pid" 2>/dev/null
[ -e "/dev/shm$name" ] && echo "$name"
true'
failures=0
check() {
  local how="$1" name="$2"
  if [ -z "$name" ]; then
    echo "FAIL: $how: the killed program had no object to leave behind"
    failures=$((failures + 1))
  elif [ -e "/dev/shm$name" ]; then
    echo "FAIL: $how left /dev/shm$name behind"
    rm -f "/dev/shm$name"
    failures=$((failures + 1))
  fi
}
check isolated "$("$support/isolated" bash -c "$inside" "$peer")"
name="$("$support/with-desktop" --wm none -- bash -c "$inside" "$peer")"
status=$?
if [ "$status" -eq 77 ]; then
  echo "with-desktop: no desktop here, only isolated checked"
else
  check with-desktop "$name"
fi
[ "$failures" -eq 0 ]
