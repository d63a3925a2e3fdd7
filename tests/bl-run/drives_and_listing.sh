#!/usr/bin/env bash
# bl-run with --drive and --print-listing: the drive table is exactly the drives given, the run
# starts on the first drive at its root, and the listing prints as the file list draws it.
set -euo pipefail
blrun="$1"
work="$(mktemp -d /tmp/bl-run-listing-XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/c/Tools" "$work/d"
printf 'twelve bytes' > "$work/c/README.TXT"
printf 'x' > "$work/c/.hidden"
touch -d '2005-01-02 13:07' "$work/c/README.TXT" "$work/c/Tools"
printf 'A = dirget()\r\nfilecopy("README.TXT", "D:\\")\r\nsetdisplay("long", "", "")\r\n' > "$work/run.bl"

out="$("$blrun" --drive "D=$work/d" --drive "C=$work/c" --dump A --print-listing "$work/run.bl")"
expected="A=C:\\
ENTRY  Tools            <DIR>   1/02/05   1:07PM
ENTRY  README   .TXT       12   1/02/05   1:07PM"
if [[ "$out" != "$expected" ]]; then
  diff <(echo "$expected") <(echo "$out") || true
  exit 1
fi
[[ -f "$work/d/README.TXT" ]] || { echo "not copied"; exit 1; }

# A drive outside the table is not online; a drive directory that is missing is refused.
printf 'logdisk("E")\r\n' > "$work/e.bl"
"$blrun" --drive "C=$work/c" "$work/e.bl" | grep -q '^BOX .*LogDisk: Requested drive not online' || { echo "E online"; exit 1; }
if "$blrun" --drive "C=$work/missing" "$work/e.bl" 2>/dev/null; then echo "missing dir accepted"; exit 1; fi

# SHORT entries keep their trailing blanks.
out="$("$blrun" --drive "C=$work/c" --print-listing)"
[[ "$out" == "ENTRY  Tools        
ENTRY  README.TXT   " ]] || { printf '%s\n' "$out" | cat -A; exit 1; }

# Control characters in a name print escaped, wherever they stand in the line; a name of
# plain bytes around them stays as it is.
mkdir -p "$work/ctl"
touch "$work/ctl/$(printf 'a\tb')" "$work/ctl/$(printf 'longer name\x7f')" "$work/ctl/$(printf 'sixteen bytes..\x01x')" \
  "$work/ctl/plain name ~}|"
out="$("$blrun" --drive "C=$work/ctl" --print-listing)"
expected='ENTRY  a\tb          
ENTRY  longer name\x7F 
ENTRY  plain name ~}|
ENTRY  sixteen bytes..\x01x'
[[ "$out" == "$expected" ]] || { diff <(echo "$expected") <(echo "$out") | cat -A; exit 1; }
