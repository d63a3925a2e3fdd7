#!/usr/bin/env bash
# An idle NewLark on a real desktop comes over to a fresh shared object once another program
# found its object damaged and replaced it: a directory exchange with it still reaches it
# instead of falling back to the asker's own directory.
#   newlark_replaced_state.sh NEWLARK BL-RUN      (run under tests/support/with-desktop)
set -uo pipefail
newlark="$1"
blrun="$2"
c="$DESKTOP_DIR/c"
d="$DESKTOP_DIR/d"
mkdir -p "$c" "$d"
printf '[NewLark]\nBetaWarn=0\n[Drives]\nC=%s\n' "$c" >"$BAYLARK_WININI"
printf '&Test\r\n &Nothing\r\n  x = 1\r\n' >"$c/TEST.BLM"
printf 'd = otherdir()\r\n' >"$DESKTOP_DIR/ask.bl"
# The asker's own directory is D:\, NewLark's C:\.
other_dir() { timeout 10 "$blrun" --drive "D=$d" --dump d "$DESKTOP_DIR/ask.bl" | sed -n 's/^d=//p'; }
answers_from_newlark() { [ "$(other_dir)" = 'C:\' ]; }
wait_for() {
  local tenths="$1"; shift
  for _ in $(seq 1 "$tenths"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

cd "$c"
"$newlark" TEST.BLM >"$DESKTOP_DIR/newlark.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null' EXIT
wait_for 100 answers_from_newlark || { echo "FAIL: NewLark never answered: $(other_dir)"; cat "$DESKTOP_DIR/newlark.log"; exit 1; }

record="$XDG_RUNTIME_DIR/baylark/$BAYLARK_SESSION/state"
object="/dev/shm$(head -n1 "$record")"
before="$(stat -c %i "$object")"
printf 'not a sound header here' | dd of="$object" conv=notrunc status=none
# The first asker finds the damage and replaces the object; NewLark, idle, is told and
# registers again at its next turn.
if ! wait_for 50 answers_from_newlark; then
  echo "FAIL: after the object was replaced the exchange gave '$(other_dir)', not NewLark's C:\\"
  exit 1
fi
after="$(stat -c %i "/dev/shm$(head -n1 "$record")")"
[ "$before" != "$after" ] || { echo "FAIL: the damaged object was not replaced"; exit 1; }
echo "all checks passed"
