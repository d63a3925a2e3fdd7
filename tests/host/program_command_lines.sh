#!/usr/bin/env bash
# Every program's command line, on a private desktop (run by with-desktop):
#   program_command_lines.sh NEWLARK BL_RUN BL_TREE BL_BLNK BL_INFO
# --help and --version answer on standard output with status 0 and start nothing; an unknown
# option ends with status 2 and one line; without a display (none named, or one that does not
# answer) each desktop program says so in one line and ends with status 2; bl-run takes the
# GNU forms; NewLark's own arguments (a menu file, a document opened through its
# association) still work, also after "--".
set -uo pipefail
newlark="$1" run="$2" tree="$3" blnk="$4" info="$5"
work="$DESKTOP_DIR/command-lines"
mkdir -p "$work/bin" "$work/c"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; for f in "$work"/*.err "$work"/*.log; do [ -s "$f" ] && { echo "== $f" >&2; cat "$f" >&2; }; done; exit 1; }
wait_for() { local n=$(($1 * 10)); shift; for ((i = 0; i < n; i++)); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done; return 1; }
lines() { [ -s "$1" ] && wc -l <"$1" || echo 0; }

programs=("newlark:$newlark" "bl-run:$run" "bl-tree:$tree" "bl-blnk:$blnk" "bl-info:$info")

# --help, --version and an unknown option, for every program. Each ends by itself (a program
# that showed a window or started its clock instead would run into the time limit).
for entry in "${programs[@]}"; do
  name="${entry%%:*}" prog="${entry#*:}"
  timeout 10 "$prog" --help >"$work/out" 2>"$work/help.err"
  rc=$?
  [ "$rc" -eq 0 ] || fail "$name --help: exit status $rc"
  head -n1 "$work/out" | grep -q "^Usage: $name" || fail "$name --help: $(head -n1 "$work/out")"
  grep -q -- '--version' "$work/out" || fail "$name --help does not name --version"
  [ ! -s "$work/help.err" ] || fail "$name --help wrote to standard error"
  timeout 10 "$prog" --version >"$work/out" 2>"$work/version.err"
  rc=$?
  [ "$rc" -eq 0 ] || fail "$name --version: exit status $rc"
  [ "$(lines "$work/out")" -eq 1 ] && grep -Eq "^$name \(Baylark\) [0-9]+\.[0-9]+" "$work/out" ||
    fail "$name --version: $(cat "$work/out")"
  timeout 10 "$prog" --bogus >"$work/out" 2>"$work/bogus.err"
  rc=$?
  [ "$rc" -eq 2 ] || fail "$name --bogus: exit status $rc"
  [ ! -s "$work/out" ] && [ "$(cat "$work/bogus.err")" = "$name: unknown option --bogus" ] ||
    fail "$name --bogus: $(cat "$work/out" "$work/bogus.err")"
done
rm -f "$work"/*.err

# Without a display: one line and status 2, whether no display is named or the one named does
# not answer (a display number no server has).
for entry in "newlark:$newlark" "bl-tree:$tree" "bl-blnk:$blnk" "bl-info:$info"; do
  name="${entry%%:*}" prog="${entry#*:}"
  for display in "" ":$((4000 + RANDOM % 1000))"; do
    if [ -z "$display" ]; then
      env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$prog" >"$work/out" 2>"$work/nodisplay.err"
    else
      env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" timeout 20 "$prog" >"$work/out" 2>"$work/nodisplay.err"
    fi
    rc=$?
    [ "$rc" -eq 2 ] || fail "$name without a display (DISPLAY='$display'): exit status $rc"
    [ "$(lines "$work/nodisplay.err")" -eq 1 ] && grep -q "^$name: .*display" "$work/nodisplay.err" ||
      fail "$name without a display (DISPLAY='$display'): $(cat "$work/nodisplay.err")"
    [ -z "$display" ] || grep -q "$display" "$work/nodisplay.err" || fail "$name does not name $display"
  done
done
rm -f "$work"/*.err

# bl-run: a value joined by "=", and "--" before a script whose name starts with "-".
printf 'x = 7\r\n' >"$work/c/-odd.bl"
out="$(cd "$work/c" && "$run" --drive="C=$work/c" --dump=x -- -odd.bl 2>&1)" || fail "bl-run GNU forms: $out"
[ "$out" = "x=7" ] || fail "bl-run GNU forms: $out"
out="$(cd "$work/c" && "$run" --drive "C=$work/c" --print-listing --answer=ok -- - </dev/null 2>&1)" ||
  fail "bl-run -- -: $out"
printf '%s\n' "$out" | grep -q '^ENTRY .*-odd\.bl' || fail "bl-run --drive=C=DIR listing: $out"

# NewLark: a document is opened through its association and NewLark comes up as an icon, also
# when the document's name starts with "-" and follows "--"; a menu file given after "--" is
# loaded (its start-up block runs).
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >>"%s/opened"\n' "$work" >"$work/bin/opener"
chmod +x "$work/bin/opener"
printf '[NewLark]\nBetaWarn=0\n[Drives]\nC=%s\n[Extensions]\ntxt=opener ^.txt\n' "$work/c" >"$BAYLARK_WININI"
printf 'notes\n' >"$work/c/NOTES.TXT"
printf 'dash\n' >"$work/c/-DASH.TXT"
printf "  iniwrite('Test', 'Loaded', 'MINE.BLM')\r\nFile\r\n &Nothing\r\n  x = 1\r\n" >"$work/c/MINE.BLM"
iconic_newlark() {
  local w
  for w in $(xdotool search --class Peanuts24 2>/dev/null); do
    xprop -id "$w" WM_STATE 2>/dev/null | grep -q 'window state: Iconic' && return 0
  done
  return 1
}
stop_newlark() { kill "$1" 2>/dev/null; wait "$1" 2>/dev/null; }
for doc in NOTES.TXT -DASH.TXT; do
  rm -f "$work/opened"
  args=("$doc")
  [ "${doc:0:1}" = "-" ] && args=(-- "$doc")
  (cd "$work/c" && PATH="$work/bin:$PATH" exec "$newlark" "${args[@]}") >"$work/newlark.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  wait_for 20 test -s "$work/opened" || fail "newlark ${args[*]}: the document was not opened"
  [ "$(cat "$work/opened")" = "$work/c/$doc" ] || fail "newlark ${args[*]} opened: $(cat "$work/opened")"
  wait_for 20 iconic_newlark || fail "newlark ${args[*]}: NewLark did not come up as an icon"
  stop_newlark "$pid"
done
(cd "$work/c" && exec "$newlark" -- MINE.BLM) >"$work/newlark.log" 2>&1 &
pid=$!
pids+=("$pid")
wait_for 20 grep -q '^Loaded=MINE.BLM' "$BAYLARK_WININI" || fail "newlark -- MINE.BLM: the menu file was not loaded"
stop_newlark "$pid"
echo "PASS"
