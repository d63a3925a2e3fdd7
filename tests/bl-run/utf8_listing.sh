#!/usr/bin/env bash
# bl-run --print-listing over names a Linux desktop holds: SHORT and LONG entries keep their
# columns in display columns (wide characters two, combining marks none, a byte that is not
# UTF-8 one), checked against Python's own Unicode data.
set -euo pipefail
blrun="$1"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../support/utf8-names"
work="$(mktemp -d /tmp/bl-run-utf8-XXXXXX)"
trap 'rm -rf "$work"' EXIT
make_utf8_names "$work/c"
printf 'setdisplay("long", "", "")\r\n' > "$work/long.bl"
printf 'setdisplay("long", "size", "")\r\n' > "$work/size.bl"
"$blrun" --drive "C=$work/c" --print-listing > "$work/short.out"
"$blrun" --drive "C=$work/c" --print-listing "$work/long.bl" > "$work/long.out"
"$blrun" --drive "C=$work/c" --print-listing "$work/size.bl" > "$work/size.out"

# A few lines exactly: the CJK root takes 4 of the 8 root columns, the NFD name 4.
grep -qxF "ENTRY  $(printf '\xe4\xb8\xad\xe6\x96\x87')     .txt      333  11/05/90   9:07AM" "$work/long.out" \
  || { cat "$work/long.out"; echo "CJK line"; exit 1; }
grep -qxF "ENTRY  $(printf 'Cafe\xcc\x81')     .txt      222  11/05/90   9:07AM" "$work/long.out" \
  || { echo "NFD line"; exit 1; }
grep -qxF "ENTRY  $(printf 'M\xfcll')     .txt      777  11/05/90   9:07AM" "$work/long.out" \
  || { echo "Latin-1 line"; exit 1; }
grep -qxF "ENTRY  one.txt two.txt      1443  11/05/90   9:07AM" "$work/long.out" || { echo "list name"; exit 1; }

python3 - "$work" "$here/../support" "${utf8_names[@]}" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
from display_columns import columns
work, names = sys.argv[1], [n.encode("utf-8", "surrogateescape") for n in sys.argv[3:]]

def entries(kind):
    with open(f"{work}/{kind}.out", "rb") as f:
        lines = [l.rstrip(b"\n") for l in f]
    assert all(l.startswith(b"ENTRY ") for l in lines), lines
    return [l[6:] for l in lines]

failures = []
def check(ok, what):
    if not ok:
        failures.append(what)

short = entries("short")
check(sorted(e.strip() for e in short) == sorted(n.strip() for n in names), "SHORT lists every name once")
for e in short:
    name = e[1:].rstrip(b" ") if not e.endswith(b"trailing ") else b"trailing "
    check(columns(e) == max(14, 1 + columns(name)), f"SHORT width of {e!r}")

for kind in ("long", "size"):
    for e in entries(kind):
        text = e.decode("utf-8", "surrogateescape")
        date_at = text.index("11/05/90")
        head = e[: len(text[:date_at].encode("utf-8", "surrogateescape"))]
        # The size (or <DIR>) ends two columns before the date; the date and time end the line.
        check(text.endswith("11/05/90   9:07AM"), f"{kind}: time at the end of {e!r}")
        digits = head.rstrip(b" ").split(b" ")[-1]
        check(columns(head) - columns(head.rstrip(b" ")) == 2, f"{kind}: two blanks before the date in {e!r}")
        name = head[1:].rsplit(b" " + digits, 1)[0].rstrip(b" ")
        root, dot, ext = name.partition(b".")
        fits = columns(root) <= 8 and columns(dot + ext) <= 4 and b" " not in name
        if fits:
            check(columns(head) == 25, f"{kind}: an 8.3 name keeps the date on column 25: {e!r}")
            if ext:
                check(columns(e[: e.index(b"." + ext)]) == 10, f"{kind}: extension on column 10 in {e!r}")
        else:
            check(columns(head) >= 25, f"{kind}: a whole name widens the line: {e!r}")
            check(b" " + digits in head and not head.startswith(b" " + name + digits), f"{kind}: name and size apart: {e!r}")

sizes = [int(e.split()[-3]) for e in entries("size") if b"<DIR>" not in e]
check(sizes == sorted(sizes, reverse=True), "SIZE order: largest first")
if failures:
    print("\n".join(failures))
    sys.exit(1)
PY
echo ok
