#!/usr/bin/env bash
# bl-run says where an error happened: each error box also goes to standard error as
# "FILE:LINE: <code> <text>" (for a menu file its own line; "FILE: ..." for an error of no
# line), the transcript's box lines stay as they were, and --strict makes the exit status 1
# when an error stopped a run, the menu or an item (a warning answered OK, or "exit", does not).
#   error_places.sh BL_RUN
set -uo pipefail
blrun="$(realpath "$1")"
work="$(mktemp -d /tmp/bl-run-places-XXXXXX)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cd "$work"

# Scripts: CR LF lines; LF lines with a blank and a comment line; a comment line of 300
# characters whose rest is read as a line of its own, still the file's first line.
printf 'a = 1\r\nb = 2\r\nc = 1/0\r\nd = 4\r\n' >crlf.bl
printf 'a = 1\n\n; a note\nx = strsub("abc", 9, 1)\ny = 2\n' >unix.bl
{ printf ';'; printf 'x%.0s' {1..300}; printf '\r\nok = 1\r\n'; } >long.bl
printf 'error(2)\r\nwinclose("no such window")\r\nz = 1\r\n' >warning.bl
printf 'a = 1\r\nexecute x = 1/0\r\ny = 2\r\n' >execute.bl
printf 'a = 1\r\nexit\r\nb = 1/0\r\n' >exit.bl
# Menu files: an item failing on the file's seventh line; a bar that breaks at line 2.
printf '  started = 1\r\nFile\r\n &One\r\n  a = 1\r\n &Two\r\n  b = 1\r\n  c = 1/0\r\n' >MENU.BLM
printf 'File\r\nEdit\r\n &X\r\n  a = 1\r\n' >BAD.BLM

# name | expected status with --strict | arguments, one per "|"-separated field after it.
# The expected standard error is in the file NAME.err below.
cases=(
  "crlf|1|crlf.bl"
  "unix|1|unix.bl"
  "long|1|long.bl"
  "warning-ok|0|--answer|ok|warning.bl"
  "warning-cancel|1|--answer|cancel|warning.bl"
  "execute-ok|0|--answer|ok|execute.bl"
  "execute-cancel|1|--answer|cancel|execute.bl"
  "exit|0|exit.bl"
  "stdin|1|-"
  "menu-item|1|--menu|MENU.BLM|--startup|--item|5000|--item|5001"
  "menu-parse|1|--menu|BAD.BLM"
  "menu-missing|1|--menu|NONE.BLM|--item|5000"
)
printf 'crlf.bl:3: 3062 Attempt to divide by zero\n' >crlf.err
printf 'unix.bl:4: 3059 Illegal Bounds for STRSUB function\n' >unix.err
printf 'long.bl:1: 3055 Variable name over 30 chars. Too Long\n' >long.err
printf 'warning.bl:2: 1039 WinClose: Window not found\n' | tee warning-ok.err >warning-cancel.err
printf 'execute.bl:2: 3062 Attempt to divide by zero\n' | tee execute-ok.err >execute-cancel.err
: >exit.err
printf -- '-:3: 3062 Attempt to divide by zero\n' >stdin.err
printf 'MENU.BLM:7: 3062 Attempt to divide by zero\n' >menu-item.err
printf 'BAD.BLM:2: 519 Drop down menu line needed after main menu line\nBAD.BLM:2: 502 Unexpected menu line.  Out of sequence.\n' \
  >menu-parse.err
printf 'NONE.BLM: 504 Menu file file open error.  BAYLARK.BLM does not exist?\\r\\nSee documentation about BAYLARK.MNU->BAYLARK.BLM conversion utility.\nNONE.BLM: 529 Menu load failure.  Menu invalid.  Try reloading menu\n' \
  >menu-missing.err

for c in "${cases[@]}"; do
  IFS='|' read -r -a fields <<<"$c"
  name="${fields[0]}" strict_status="${fields[1]}" args=("${fields[@]:2}")
  # Without --strict: status 0 and the error lines; the transcript is the same with it.
  "$blrun" "${args[@]}" <crlf.bl >plain.out 2>plain.err
  status=$?
  [ "$status" -eq 0 ] || fail "$name: exit status $status without --strict"
  diff -u "$name.err" plain.err || fail "$name: standard error"
  "$blrun" --strict "${args[@]}" <crlf.bl >strict.out 2>strict.err
  status=$?
  [ "$status" -eq "$strict_status" ] || fail "$name: exit status $status with --strict, expected $strict_status"
  diff -u plain.out strict.out || fail "$name: --strict changed the transcript"
  diff -u "$name.err" strict.err || fail "$name: standard error with --strict"
  # Every line on standard error stands for a box line of the transcript.
  [ "$(grep -c '^BOX ' plain.out)" -ge "$(wc -l <plain.err)" ] || fail "$name: more error lines than boxes"
done

# The box lines themselves are as they always were.
"$blrun" crlf.bl 2>/dev/null >out
[ "$(cat out)" = "BOX Attempt to divide by zero | c = 1/0 | OK -> OK" ] || fail "transcript: $(cat out)"
echo "PASS"
