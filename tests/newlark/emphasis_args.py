#!/usr/bin/env python3
# For the on-screen text tests: reads the LONG entry lines bl-run printed ("ENTRY <text>") and
# the names of the directory, and writes, NUL-separated, for each line up to 60 columns wide,
# the arguments of text_reference that find it with its sort key's field emphasised:
# "--bold A-B" (display columns, from Python's own Unicode data) before the line, or "--plain"
# where nothing is emphasised.
#   emphasis_args.py SORT LINES_FILE NAME...      SORT: size, kind or date
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from display_columns import columns as width, text as chars  # noqa: E402

sort, lines_file, names = sys.argv[1], sys.argv[2], [n.encode("utf-8", "surrogateescape") for n in sys.argv[3:]]


def shown_as(name):
    # The name's part of the line: root and extension in their columns, or the name whole.
    root, dot, ext = name.partition(b".")
    if width(chars(root)) <= 8 and width(chars(dot + ext)) <= 4:
        r = chars(root)
        return " " + r + " " * (9 - width(r)) + chars(dot + ext), True
    return " " + chars(name), False


out = []
for raw in open(lines_file, "rb").read().split(b"\n"):
    if not raw.startswith(b"ENTRY "):
        continue
    line = chars(raw[6:])
    if width(line) > 60:
        continue  # wider than the window shows
    date_at = line.index("11/05/90")
    head = line[:date_at].rstrip()
    size_at = head.rindex(" ") + 1
    bold = None
    if sort == "size":
        first = width(head[:size_at])
        bold = (first, first + width(head[size_at:]) - 1)
    elif sort == "date":
        first = width(line[:date_at])
        bold = (first, width(line) - 1)
    else:
        best = None
        for name in names:
            text, fits = shown_as(name)
            if line.startswith(text) and (best is None or len(text) > len(best[0])):
                best = (text, fits, name)
        if best is None:
            sys.exit(f"no name for {line!r}")
        text, fits, name = best
        if fits:
            bold = (10, 13)
        else:
            n = chars(name)
            dot = n.find(".", 1)
            if dot > 0 and dot + 1 < len(n):
                # The key is the 3 bytes after the dot: the dot and every character they touch.
                bdot = len(n[:dot].encode("utf-8", "surrogateescape"))
                end = bdot + 1
                while end < len(name) and end < bdot + 4:
                    end += len(chars(name[end:])[0].encode("utf-8", "surrogateescape"))
                first = 1 + width(n[:dot])
                bold = (first, first + width(chars(name[bdot:end])) - 1)
    if bold:
        out += ["--bold", f"{bold[0]}-{bold[1]}"]
    else:
        out += ["--plain"]
    out.append(raw[6:].decode("utf-8", "surrogateescape"))
sys.stdout.buffer.write(b"\0".join(x.encode("utf-8", "surrogateescape") for x in out))
