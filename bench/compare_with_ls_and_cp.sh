#!/usr/bin/env bash
# Compares bl-run with its peer tools, whole process against whole process, in one run:
#   the listing of a directory of 100,000 files (`bl-run --print-listing`, sorted by name)
#     against `ls -f`, `ls -l` and `find DIR -maxdepth 1 -printf '%f %s %t\n'`;
#   "filecopy" of 10,000 small files into an empty directory against `cp -rp`;
#   with --big, "filecopy" of a 1 GiB file against `cp`.
# --baseline BL_RUN adds another bl-run (an earlier build) as a side of every comparison, so a
# change is measured before and after in the same interleaved rounds; --listing-only leaves
# out the copies. A second listing case shows the LONG view (sizes, dates and times), sorted by
# date, against `ls -l` and `find -printf`.
# Each side runs in interleaved rounds (shuffled order) and the medians of CPU time (user +
# system) and wall time are reported; every side writes its output to a file, which is checked
# (entry counts, copied contents). All data lives under one temporary directory in /tmp,
# removed at the end.
# --utf8 instead lists the 100,000 files twice, once under mixed UTF-8 names (accented, NFD,
# CJK, an emoji) and once under ASCII names of the same bytes, each side against `ls -f` of the
# same directory, SHORT by name and LONG by date: the UTF-8 listing's cost over the ASCII one.
# Usage: bench/compare_with_ls_and_cp.sh [--rounds R] [--big] [--baseline BL_RUN] [--listing-only] [--utf8] [BUILD_DIR]
#        (default BUILD_DIR: build)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
exec python3 - "$top" "$@" <<'PY'
import os, random, shutil, statistics, subprocess, sys, tempfile, time

top = sys.argv[1]
args = sys.argv[2:]
rounds, big, build, baseline, listing_only, utf8 = 7, False, os.path.join(top, 'build'), None, False, False
while args:
    a = args.pop(0)
    if a == '--rounds':
        rounds = int(args.pop(0))
    elif a == '--big':
        big = True
    elif a == '--baseline':
        baseline = os.path.abspath(args.pop(0))
        if not os.access(baseline, os.X_OK):
            sys.exit(f"missing {baseline}")
    elif a == '--listing-only':
        listing_only = True
    elif a == '--utf8':
        utf8 = True
    else:
        build = a
blrun = os.path.join(build, 'apps', 'bl-run', 'bl-run')
if not os.access(blrun, os.X_OK):
    sys.exit(f"missing {blrun}")

work = tempfile.mkdtemp(prefix='bl-compare-', dir='/tmp')
os.makedirs(os.path.join(work, 'env', 'run'), mode=0o700)
env = dict(os.environ, BAYLARK_SESSION='compare-%d' % os.getpid(), XDG_RUNTIME_DIR=os.path.join(work, 'env', 'run'),
           HOME=os.path.join(work, 'env'), XDG_CONFIG_HOME=os.path.join(work, 'env', 'config'),
           BAYLARK_WININI=os.path.join(work, 'env', 'win.ini'), LC_ALL='C')


def run(cmd, out_path, prepare=None):
    """Runs one whole process with its output in a file; returns (cpu, wall)."""
    if prepare:
        prepare()
    with open(out_path, 'wb') as out:
        t0 = time.perf_counter()
        p = subprocess.Popen(cmd, stdout=out, stderr=subprocess.DEVNULL, env=env)
        _, status, usage = os.wait4(p.pid, 0)
        wall = time.perf_counter() - t0
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed: {' '.join(cmd)}")
    return usage.ru_utime + usage.ru_stime, wall


def compare(title, sides, check):
    """sides: name -> (command, prepare); runs them interleaved and prints the medians."""
    cpu = {k: [] for k in sides}
    wall = {k: [] for k in sides}
    for _ in range(rounds):
        for name in random.sample(list(sides), len(sides)):
            cmd, prepare = sides[name]
            out = os.path.join(work, 'out-' + name.replace(' ', '_'))
            c, w = run(cmd, out, prepare)
            check(name, out)
            cpu[name].append(c)
            wall[name].append(w)
    first = next(iter(sides))
    print(f"\n== {title} (medians of {rounds} interleaved rounds)")
    for name in sides:
        c, w = statistics.median(cpu[name]), statistics.median(wall[name])
        rel = '' if name == first else (f"   bl-run = {statistics.median(wall[first]) / w:5.2f}x wall, "
                                        f"{statistics.median(cpu[first]) / c:5.2f}x CPU")
        print(f"  {name:12} wall {w * 1e3:8.1f} ms   CPU {c * 1e3:8.1f} ms{rel}")
    return {name: (statistics.median(cpu[name]), statistics.median(wall[name])) for name in sides}


def utf8_comparison():
    """The same 100,000 files under ASCII and under mixed UTF-8 names, interleaved."""
    exts = [".txt", ".c", ".h", ".EXE", "", ".markdown", ".o"]
    # Prefixes of each kind a Linux desktop holds, against an ASCII one.
    prefixes = ["\u00dcber", "Cafe\u0301", "\u4e2d\u6587", "\U0001F600x", "file"]
    dirs = {'ascii': os.path.join(work, 'ascii'), 'utf8': os.path.join(work, 'utf8')}
    # An ASCII name holds as many bytes as its UTF-8 twin (each byte of a UTF-8 sequence an
    # "x"), so that both directories and listings are the same size and only the names' kind
    # differs.
    def as_ascii(name):
        return bytes(b if b < 0x80 else 0x78 for b in name)

    for kind, d in dirs.items():
        os.mkdir(d)
        for i in range(100000):
            name = ("%s%d_%d%s" % (prefixes[i % len(prefixes)], (i * 7919) % 100000, i, exts[i % 7])).encode('utf-8')
            with open(os.path.join(d.encode(), name if kind == 'utf8' else as_ascii(name)), "wb") as f:
                f.truncate((i * 37) % 65536)
        for i in range(100):
            name = ("dir\u00e9%d" % i).encode('utf-8')
            os.mkdir(os.path.join(d.encode(), name if kind == 'utf8' else as_ascii(name)))

    def check(name, out):
        with open(out, 'rb') as f:
            lines = f.read().splitlines()
        want = 100100 + (2 if name.startswith('ls') else 0)
        if len(lines) != want:
            sys.exit(f"{name}: {len(lines)} lines, expected {want}")

    long_script = os.path.join(work, 'long.bl')
    with open(long_script, 'w', newline='') as f:
        f.write('setdisplay("long", "date", "")\r\n')
    for title, extra in (('SHORT by name', []), ('LONG by date', [long_script])):
        sides = {}
        for kind, d in dirs.items():
            sides['bl-run ' + kind] = ([blrun, '--drive', 'C=' + d] + extra + ['--print-listing'], None)
            sides['ls -f ' + kind] = (['ls', '-f', d], None)
        medians = compare(f'listing: 100,000 files, {title}, ASCII and UTF-8 names', sides, check)
        ours = medians['bl-run utf8'][1] / medians['bl-run ascii'][1]
        theirs = medians['ls -f utf8'][1] / medians['ls -f ascii'][1]
        print(f"  UTF-8 names against ASCII: bl-run {100 * (ours - 1):+.1f}% wall "
              f"({100 * (medians['bl-run utf8'][0] / medians['bl-run ascii'][0] - 1):+.1f}% CPU), "
              f"ls -f {100 * (theirs - 1):+.1f}% wall")


try:
    if utf8:
        utf8_comparison()
        sys.exit(0)
    # The listing: 100,000 files of mixed names, extensions and sizes, and 100 directories.
    listing = os.path.join(work, 'list')
    os.mkdir(listing)
    exts = [".txt", ".c", ".h", ".EXE", "", ".markdown", ".o"]
    for i in range(100000):
        with open(os.path.join(listing, "file%d_%d%s" % ((i * 7919) % 100000, i, exts[i % 7])), "wb") as f:
            f.truncate((i * 37) % 65536)
    for i in range(100):
        os.mkdir(os.path.join(listing, "dir%d" % i))
    entries = 100100

    def check_listing(name, out):
        with open(out, 'rb') as f:
            lines = f.read().splitlines()
        ours = name.startswith('bl-run')
        want = entries if ours else {'ls -f': entries + 2, 'ls -l': entries + 1, 'find -printf': entries + 1}[name]
        if len(lines) != want:
            sys.exit(f"{name}: {len(lines)} lines, expected {want}")
        if ours and not all(l.startswith(b'ENTRY ') for l in lines):
            sys.exit(f"{name}: a line that is not an entry")
        if ours:
            # Both builds print the same listing.
            with open(out, 'rb') as f:
                text = f.read()
            first = outputs.setdefault(current_case[0], text)
            if text != first:
                sys.exit(f"{name}: the listing differs from the other bl-run's")

    outputs = {}
    current_case = ['short']

    def ours(extra):
        sides = {'bl-run': ([blrun, '--drive', 'C=' + listing] + extra + ['--print-listing'], None)}
        if baseline:
            sides['bl-run before'] = ([baseline, '--drive', 'C=' + listing] + extra + ['--print-listing'], None)
        return sides

    compare('listing: 100,000 files, by name', {
        **ours([]),
        'ls -f': (['ls', '-f', listing], None),
        'ls -l': (['ls', '-l', listing], None),
        'find -printf': (['find', listing, '-maxdepth', '1', '-printf', '%f %s %t\\n'], None),
    }, check_listing)

    # The LONG view sorted by date: every entry's size, date and time are shown.
    current_case[0] = 'long'
    long_script = os.path.join(work, 'long.bl')
    with open(long_script, 'w', newline='') as f:
        f.write('setdisplay("long", "date", "")\r\n')
    compare('listing: 100,000 files, LONG view by date', {
        **ours([long_script]),
        'ls -l': (['ls', '-l', listing], None),
        'find -printf': (['find', listing, '-maxdepth', '1', '-printf', '%f %s %t\\n'], None),
    }, check_listing)
    if listing_only:
        sys.exit(0)

    # Many small files into an empty directory.
    src = os.path.join(work, 'src')
    os.mkdir(src)
    for i in range(10000):
        with open(os.path.join(src, 'F%05d.DAT' % i), 'wb') as f:
            f.write(os.urandom(100 + i % 900))
    script = os.path.join(work, 'copy.bl')
    with open(script, 'w', newline='') as f:
        f.write('filecopy("C:\\*.*", "D:\\")\r\nE = LastError\r\n')
    targets = {'bl-run': os.path.join(work, 'dst-bl'), 'cp -rp': os.path.join(work, 'dst-cp')}

    def fresh(path):
        def prepare():
            shutil.rmtree(path, ignore_errors=True)
            os.mkdir(path)
        return prepare

    def check_copy(name, out):
        dst = targets[name]
        if name.startswith('bl-run'):
            with open(out) as f:
                if 'E=0' not in f.read().split():
                    sys.exit("filecopy failed")
        names = sorted(os.listdir(dst))
        if names != sorted(os.listdir(src)):
            sys.exit(f"{name}: {len(names)} files copied")
        for n in names[::997]:
            with open(os.path.join(src, n), 'rb') as a, open(os.path.join(dst, n), 'rb') as b:
                if a.read() != b.read():
                    sys.exit(f"{name}: {n} differs")

    copy_sides = {'bl-run': ([blrun, '--drive', 'C=' + src, '--drive', 'D=' + targets['bl-run'], '--dump', 'E', script],
                             fresh(targets['bl-run']))}
    if baseline:
        targets['bl-run before'] = os.path.join(work, 'dst-before')
        copy_sides['bl-run before'] = ([baseline, '--drive', 'C=' + src, '--drive', 'D=' + targets['bl-run before'],
                                        '--dump', 'E', script], fresh(targets['bl-run before']))
    compare('copy: 10,000 small files into an empty directory', {
        **copy_sides,
        'cp -rp': (['cp', '-rp', src + '/.', targets['cp -rp']], fresh(targets['cp -rp'])),
    }, check_copy)

    if big:
        bsrc, bdst = os.path.join(work, 'bsrc'), os.path.join(work, 'bdst')
        os.mkdir(bsrc)
        os.mkdir(bdst)
        subprocess.run(['dd', 'if=/dev/urandom', 'of=' + os.path.join(bsrc, 'BIG.DAT'), 'bs=1M', 'count=1024',
                        'status=none'], check=True)
        bscript = os.path.join(work, 'big.bl')
        with open(bscript, 'w', newline='') as f:
            f.write('filecopy("C:\\BIG.DAT", "D:\\BL.DAT")\r\nE = LastError\r\n')

        def check_big(name, out):
            target = os.path.join(bdst, 'BL.DAT' if name == 'bl-run' else 'CP.DAT')
            if subprocess.run(['cmp', '-s', os.path.join(bsrc, 'BIG.DAT'), target]).returncode != 0:
                sys.exit(f"{name}: the copy differs")

        compare('copy: one 1 GiB file', {
            'bl-run': ([blrun, '--drive', 'C=' + bsrc, '--drive', 'D=' + bdst, '--dump', 'E', bscript], None),
            'cp': (['cp', os.path.join(bsrc, 'BIG.DAT'), os.path.join(bdst, 'CP.DAT')], None),
        }, check_big)
finally:
    shutil.rmtree(work, ignore_errors=True)
PY
