#!/usr/bin/env bash
# The file functions on names a Linux desktop holds, through bl-run on real files: every name of
# the fixture (accented NFC and NFD, CJK, combining marks, an emoji, a byte that is not UTF-8,
# blanks inside and at the end, 255 bytes, a name equal to a list of two others) is found,
# sized, copied, moved, renamed and deleted, written as it is and in double quotes, and nothing
# else is touched; itemizefile's list goes back to filecopy and filedelete whole; letter case is
# ignored by Unicode's simple case folding and "?" takes one character. And the window functions
# on a simulated desktop of UTF-8 titles.
set -euo pipefail
blrun="$1"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d /tmp/bl-run-names-XXXXXX)"
trap 'rm -rf "$work"' EXIT
python3 - "$blrun" "$here/../support/utf8-names" "$work" <<'PY'
import os, subprocess, sys

blrun, fixture, work = sys.argv[1], sys.argv[2], sys.argv[3]
failures = []

def check(ok, what):
    if not ok:
        failures.append(what)

def make(top):
    """A fresh fixture in top/c and an empty top/d; the fixture's names (bytes) in order."""
    out = subprocess.run(["bash", "-c", 'source "$1"; make_utf8_names "$2"; printf "%s\\0" "${utf8_names[@]}"',
                          "-", fixture, os.path.join(top, "c")], check=True, capture_output=True).stdout
    os.makedirs(os.path.join(top, "d"))
    return out.split(b"\0")[:-1]

def listing(path):
    return sorted(os.listdir(os.fsencode(path)))

def run(top, lines, answers=(), dump=()):
    """Runs the script lines; the dumped variables by name (bytes)."""
    script = os.path.join(top, "run.bl")
    with open(script, "wb") as f:
        f.write(b"".join(l.encode() + b"\r\n" for l in lines))
    args = [blrun, "--drive", "C=" + os.path.join(top, "c"), "--drive", "D=" + os.path.join(top, "d")]
    for a in answers:
        args += ["--answer", b"text=" + a]
    args += ["--dump", ",".join(list(dump) + ["LastError"]), script]
    out = subprocess.run(args, check=True, capture_output=True).stdout
    values = {}
    for line in out.split(b"\n"):
        if b"=" in line and not line.startswith(b"ASKLINE"):
            k, v = line.split(b"=", 1)
            values[k.decode()] = v
    return values

def quoted(name):
    """The name in double quotes; as it is when that passes the 256 bytes a typed answer holds
    (the 255-byte name holds no blank: it needs none)."""
    q = b'"' + name.replace(b'"', b'""') + b'"'
    return q if len(q) <= 256 else name

def prefixed(prefix, name):
    """prefix + name, or for the 255-byte name the name with its start replaced by prefix."""
    return prefix + name if len(prefix) + len(name) <= 255 else prefix + name[len(prefix):]

ASK = ['n = askline("name", "", "")', 'q = askline("quoted", "", "")', 't = askline("target", "", "")']

files = None
for case, (lines, target) in enumerate([
    (["e = fileexist(n)", "eq = fileexist(q)", "s = filesize(n)", "sq = filesize(q)", "l = filelocate(q)", "ll = strlen(l)"], None),
    (['filecopy(n, "D:\\")'], None),
    (["filecopy(q, t)"], lambda n: quoted(b"D:\\" + prefixed(b"copy of ", n[:240]))),
    (['filemove(n, "D:\\")'], None),
    (["filemove(q, t)"], lambda n: quoted(b"D:\\" + prefixed(b"moved ", n[:240]))),
    (["filerename(n, t)"], lambda n: quoted(prefixed(b"renamed ", n))),
    (["filedelete(n)"], None),
    (["filedelete(q)"], None),
]):
    top = os.path.join(work, f"case{case}")
    os.makedirs(top)
    names = make(top)
    files = [n for n in names if not os.path.isdir(os.path.join(os.fsencode(top), b"c", n))]
    for i, name in enumerate(files):
        shown = name.decode("utf-8", "backslashreplace")
        c, d = os.path.join(os.fsencode(top), b"c"), os.path.join(os.fsencode(top), b"d")
        before = listing(c)
        size = (names.index(name) + 1) * 111
        v = run(top, ASK + lines, [name, quoted(name), target(name) if target else b""],
                ["e", "eq", "s", "sq", "l", "ll"] if case == 0 else [])
        check(v.get("LastError") == b"0", f"{lines} {shown}: LastError {v.get('LastError')}")
        after_c, after_d = listing(c), listing(d)
        others = [x for x in before if x != name]
        if case == 0:
            check(v["e"] == b"1" and v["eq"] == b"1", f"fileexist {shown}")
            check(v["s"] == str(size).encode() and v["sq"] == str(size).encode(), f"filesize {shown}: {v['s']} {v['sq']}")
            # --dump shows the first 256 bytes of a text; the length tells the rest is there.
            located = b"C:\\" + name
            check(v["l"] == located[:256] and v["ll"] == str(len(located)).encode(), f"filelocate {shown}: {v['l']!r}")
            check(after_c == before, f"nothing changed by {shown}")
        elif lines[0].startswith("filecopy"):
            made = name if case == 1 else prefixed(b"copy of ", name[:240])
            check(after_c == before, f"copy of {shown} changed C")
            check(made in after_d and os.path.getsize(os.path.join(d, made)) == size, f"copy of {shown} in D")
            for x in after_d:
                os.unlink(os.path.join(d, x))
        elif lines[0].startswith("filemove"):
            made = name if case == 3 else prefixed(b"moved ", name[:240])
            check(after_c == others, f"move of {shown}: C holds {after_c}")
            check(after_d == [made] and os.path.getsize(os.path.join(d, made)) == size, f"move of {shown} in D")
            os.rename(os.path.join(d, made), os.path.join(c, name))
        elif lines[0].startswith("filerename"):
            renamed = prefixed(b"renamed ", name)
            check(after_c == sorted(others + [renamed]), f"rename of {shown}: C holds {after_c}")
            os.rename(os.path.join(c, renamed), os.path.join(c, name))
        else:
            check(after_c == others, f"{lines[0]} of {shown} left {after_c}")
            with open(os.path.join(c, name), "wb") as f:
                f.write(b"\0" * size)

# itemizefile's list, handed back whole: the same files and nothing else.
top = os.path.join(work, "itemize")
os.makedirs(top)
names = make(top)
c, d = os.path.join(os.fsencode(top), b"c"), os.path.join(os.fsencode(top), b"d")
v = run(top, ['r = itemizefile("*.*")', 'filecopy(r, "D:\\")', "filedelete(r)", 'x = itemizedir("*.*")'], dump=["x"])
check(v.get("LastError") == b"0", f"itemize round trip: LastError {v.get('LastError')}")
check(listing(c) == [b"\xc3\x84rger"], f"filedelete of the list left {listing(c)}")
check(listing(d) == sorted(files), f"filecopy of the list made {listing(d)}")
check(v["x"] == b"\xc3\x84rger ", f"itemizedir: {v['x']!r}")

# Letter case by simple case folding, "?" one character; every call on a fresh fixture.
for lines, dump, want, gone in [
    (['s = filesize("\xfcBERWEISUNG.PDF")'], "s", b"111", []),
    (['s = filesize("CAFE\u0301.TXT")'], "s", b"222", []),
    (['s = filesize("CAF\xc9.TXT")'], "LastError", b"3112", []),      # NFC is not NFD
    (['filedelete("??.TXT")'], None, None, ["\u4e2d\u6587.txt"]),
    (['filedelete("?.PNG")'], None, None, ["\U0001F600.png"]),
    (['filedelete("A??B.TXT")'], None, None, ["a\u030a\u0323b.txt"]),  # a letter and two marks
    (['filedelete("M?LL.TXT")'], None, None, [b"M\xfcll.txt"]),        # one byte that is no character
    (['dirchange("\xe4RGER")', "s = dirget()"], "s", "C:\\\u00c4rger\\".encode(), []),
]:
    top = os.path.join(work, f"fold{len(os.listdir(work))}")
    os.makedirs(top)
    make(top)
    c = os.path.join(os.fsencode(top), b"c")
    before = listing(c)
    v = run(top, lines, dump=[dump] if dump and dump != "LastError" else [])
    if dump:
        check(v.get(dump) == want, f"{lines}: {v.get(dump)!r}")
    gone = [g if isinstance(g, bytes) else g.encode() for g in gone]
    check(listing(c) == [x for x in before if x not in gone], f"{lines} left {listing(c)}")

# The window functions on the simulated desktop with titles in UTF-8: a key is the start of a
# title byte for byte and letter case counts, as the system compares titles; NFC and NFD
# titles are two titles; a title of bytes that are not UTF-8 is found again by the same bytes.
desk = os.path.join(work, "desk.txt")
with open(desk, "wb") as f:
    f.write("screen 640 480\n"
            'window "Grüße aus Köln" class=XTerm visible sizable rect=0,0,300,200\n'
            'window "grüße klein" class=XTerm visible sizable\n'
            'window "中文 窗口" class=XTerm visible sizable\n'
            'window "😀 Emoji" visible\n'
            'window "Café NFC" visible\n'
            'window "Cafe\u0301 NFD" visible\n'
            'window "Überweisung.pdf – Viewer" visible active\n'.encode())

def desktop_run(lines, answers=()):
    script = os.path.join(work, "win.bl")
    with open(script, "wb") as f:
        f.write(b"".join(l.encode() + b"\r\n" for l in lines))
    args = [blrun, "--desktop", desk, "--print-desktop", "--dump", "t,a,LastError"]
    for a in answers:
        args += ["--answer", b"text=" + a]
    return subprocess.run(args + [script], check=True, capture_output=True, env=dict(os.environ, DISPLAY="")).stdout

out = desktop_run(['winclose("Grüße")', 'winiconize("grüße")', 'winzoom("中文")', 'winhide("😀")', 'winclose("Cafe")',
                   'winclose("Café")', 'wintitle("Überweisung", "Überweisung.pdf – 中文")', 't = itemizewin("")',
                   "a = wingetact()"])
want = """POST Grüße aus Köln | CLOSE
POST grüße klein | MINIMIZE
POST 中文 窗口 | MAXIMIZE
POST Cafe\u0301 NFD | CLOSE
POST Café NFC | CLOSE
t=中文 窗口\\tgrüße klein\\t😀 Emoji\\tÜberweisung.pdf – 中文\\tBaylark Ver 6.8M\\t
a=中文 窗口
LastError=0
DESKTOP simulated
WINDOW 中文 窗口 | XTerm | 0,0,640,480 | visible maximized active
WINDOW grüße klein | XTerm | 0,0,200,100 | visible minimized
WINDOW 😀 Emoji |  | 0,0,200,100 | hidden
WINDOW Überweisung.pdf – 中文 |  | 0,0,200,100 | visible
WINDOW Baylark Ver 6.8M | Peanuts24 | 0,0,320,240 | visible main
""".encode()
check(out == want, "window functions on UTF-8 titles:\n" + out.decode("utf-8", "backslashreplace"))
for key in ["GRÜSSE", "grÜße aus", "Gruße"]:
    out = desktop_run([f'winclose("{key}")'])
    check(out.startswith(f"BOX WinClose: Window not found | winclose(\"{key}\")".encode()) and b"POST" not in out,
          f"winclose({key}) found a window")
# Keys of raw bytes, typed: the start of a character's bytes matches as the bytes do, and a
# title of bytes that are not UTF-8 is set and found again by them.
out = desktop_run(['k = askline("key", "", "")', "winclose(k)"], [b"Gr\xc3"])
check(b"POST Gr\xc3\xbc\xc3\x9fe aus K\xc3\xb6ln | CLOSE\n" in out, "a key ending inside a character")
out = desktop_run(['k = askline("key", "", "")', 'wintitle("中文", k)', "winiconize(k)", "t = itemizewin(\"\")"], [b"M\xfcll \xff"])
check(b"POST M\xfcll \xff | MINIMIZE\n" in out and b"t=Gr" in out and b"M\xfcll \xff\\t" in out,
      "a title of bytes that are not UTF-8: " + out.decode("utf-8", "backslashreplace"))

if failures:
    print("\n".join(failures))
    sys.exit(1)
PY
echo ok
