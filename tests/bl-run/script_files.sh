#!/usr/bin/env bash
# bl-run's script file and menu file as a user writes them on Linux: a file without CR runs line
# by line, a file holding CR is taken byte for byte; a script that is not a regular file of at
# most 16 MiB is refused with exit 2 and one line on standard error; an unusable session name is
# refused; the listing is refreshed after each menu command.
set -uo pipefail
blrun="$1"
work="$(mktemp -d /tmp/bl-run-files-XXXXXX)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Unix line ends: three lines, run one after another.
printf 'a = 1\nb = a + 1\nc = b + 1\n' > "$work/unix.bl"
out="$("$blrun" --dump a,b,c "$work/unix.bl")" || fail "unix script exit"
[[ "$out" == $'a=1\nb=2\nc=3' ]] || fail "unix script: $out"
# One CR anywhere: the rules of the system, so the LF stays inside the first line.
printf 'a = 1\nb = 2\r\nc = 3\r\n' > "$work/mixed.bl"
out="$("$blrun" --dump b,c "$work/mixed.bl")" || fail "mixed script exit"
[[ "$out" == $'BOX Expression continues past expected end. | a = 1b = 2 | OK -> OK\nb=<undefined>\nc=<undefined>' ]] ||
  fail "mixed script: $out"

# Not a regular file, or too large: exit 2 with one line.
mkfifo "$work/pipe"
truncate -s $((16 * 1024 * 1024 + 1)) "$work/huge.bl"
for bad in "$work" /dev/zero "$work/pipe" "$work/huge.bl" "$work/missing.bl"; do
  timeout 10 "$blrun" "$bad" > "$work/out" 2> "$work/err"
  status=$?
  [[ $status == 2 ]] || fail "$bad: exit $status"
  [[ $(wc -l < "$work/err") == 1 ]] || fail "$bad: $(cat "$work/err")"
  [[ ! -s "$work/out" ]] || fail "$bad: printed $(cat "$work/out")"
done
truncate -s $((16 * 1024 * 1024)) "$work/limit.bl"
timeout 20 "$blrun" "$work/limit.bl" > /dev/null 2>&1 || fail "a script of exactly 16 MiB was refused"
# Standard input is bounded the same way.
timeout 10 "$blrun" - < /dev/zero > /dev/null 2> "$work/err"
[[ $? == 2 ]] || fail "endless standard input"

# An unusable session name is refused, never replaced by the user's own session.
for session in . "$(printf 'x%.0s' {1..41})" 'a/b'; do
  BAYLARK_SESSION="$session" "$blrun" "$work/unix.bl" > /dev/null 2> "$work/err"
  [[ $? == 2 ]] || fail "session '$session' accepted"
  grep -q BAYLARK_SESSION "$work/err" || fail "session '$session': $(cat "$work/err")"
done

# Texts are UTF-8: a script that is not was written on the original platform and runs as
# Windows-1252 read into UTF-8; a UTF-8 script runs as it is.
printf "a = 'Gr\xfc\xdf \x80'\n" > "$work/cp1252.bl"
out="$("$blrun" --dump a "$work/cp1252.bl")" || fail "cp1252 script exit"
[[ "$out" == $'a=Gr\xc3\xbc\xc3\x9f \xe2\x82\xac' ]] || fail "cp1252 script: $out"
printf "a = 'Gr\xc3\xbc\xc3\x9f \xe4\xb8\xad'\n" > "$work/utf8.bl"
out="$("$blrun" --dump a "$work/utf8.bl")" || fail "utf8 script exit"
[[ "$out" == $'a=Gr\xc3\xbc\xc3\x9f \xe4\xb8\xad' ]] || fail "utf8 script: $out"

# A menu file with Unix line ends: the bar, the start-up block and the items all work.
mkdir -p "$work/c"
printf '  started = 1\n&File\n &First\n  first = 1\n &Second\n  second = currentfile()\n' > "$work/unix.blm"
out="$("$blrun" --drive "C=$work/c" --menu "$work/unix.blm" --startup --item 5000 --item 5001 --print-menu --dump started,first)"
expected="started=1
first=1
TITLE &File
ITEM 5000 &First
ITEM 5001 &Second"
[[ "$out" == "$expected" ]] || { diff <(echo "$expected") <(echo "$out"); fail "unix menu"; }

# An empty menu file or one with comments only: the start-up shows no box.
: > "$work/empty.blm"
printf '; nothing\n\n; here\n' > "$work/comments.blm"
for m in empty comments; do
  out="$("$blrun" --drive "C=$work/c" --menu "$work/$m.blm" --startup)"
  [[ -z "$out" ]] || fail "$m menu at start-up: $out"
done

# The refresh after each menu command: the listing of the current directory is read again, so
# the second item sees the file the first one made.
printf 'x' > "$work/c/SOURCE.TXT"
printf '&File\r\n &Copy\r\n  filecopy("C:\\SOURCE.TXT", "C:\\MADE.TXT")\r\n &See\r\n  n = itemizefile("")\r\n' > "$work/refresh.blm"
out="$("$blrun" --drive "C=$work/c" --menu "$work/refresh.blm" --item 5000 --item 5001 --dump n)"
[[ "$out" == *MADE.TXT* ]] || fail "no refresh between items: $out"
echo ok
