#!/usr/bin/env bash
# Every Baylark program refuses a BAYLARK_SESSION it cannot use, with exit 2 and a message that
# names it, before it reaches any shared state: session_refused.sh PROGRAM...
set -uo pipefail
for program in "$@"; do
  for session in . "$(printf 'x%.0s' {1..41})" 'a b'; do
    out="$(BAYLARK_SESSION="$session" timeout 20 "$program" 2>&1 < /dev/null)"
    status=$?
    [[ $status == 2 ]] || { echo "FAIL: $program with '$session': exit $status: $out"; exit 1; }
    [[ "$out" == *BAYLARK_SESSION* ]] || { echo "FAIL: $program with '$session': $out"; exit 1; }
  done
done
echo ok
