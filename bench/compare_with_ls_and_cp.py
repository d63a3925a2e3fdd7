#!/usr/bin/env python3
"""bl-run's listing and "filecopy" against ls, find and cp, whole process against whole
process, in one run (bench/peer_rounds.py: interleaved shuffled rounds, medians, every run's
result checked).

The listing, for each size of --sizes (1,000, 100,000 and 1,000,000 files of mixed names,
extensions and sizes, and 100 directories):
  SHORT by name: `bl-run --print-listing` against `ls -f` (unsorted) and `ls -1` (sorted);
    bl-run's names must be the directory's, directories first, each part in byte order, and
    ls -1's the same names in byte order;
  LONG by date (sizes, dates and times shown): against `ls -l` and `find -printf`.
The copies, on each file system of --file-systems:
  10,000 small files into an empty directory and onto existing copies, against `cp -rp`;
  with --big, one 1 GiB file, against `cp`.
  Before every timed copy the target is made ready and `sync` run, so that the writeback of
  one copy does not land in the time of the next. The copied files are compared with the
  sources.
File systems: `disk` is /tmp's own (ext4 here); `tmpfs` is a tmpfs of the benchmark's own
(mounted when run as root, else /dev/shm); `xfs` is a loop-mounted XFS image under /tmp (root
only: mount needs it; skipped otherwise; made with XFS's defaults, so both sides clone the
1 GiB file there instead of copying its data). All data lives under one temporary directory,
unmounted and removed at the end.

--baseline BL_RUN adds another bl-run (an earlier build) as a side of every comparison;
--utf8 lists 100,000 files under mixed UTF-8 names and under ASCII names of the same bytes,
each against `ls -f` of the same directory: the UTF-8 listing's cost over the ASCII one.

  bench/compare_with_ls_and_cp.py [--rounds R] [--sizes 1000,100000,1000000]
      [--file-systems disk,tmpfs,xfs] [--big] [--baseline BL_RUN] [--listing-only]
      [--copy-only] [--utf8] [BUILD_DIR]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peer_rounds  # noqa: E402
from peer_rounds import Side  # noqa: E402

EXTS = [".txt", ".c", ".h", ".EXE", "", ".markdown", ".o"]
SMALL_FILES = 10000


def make_listing(path, count, name=None):
    """count files of mixed names and sizes and 100 directories; returns their names."""
    os.mkdir(path)
    files, dirs = [], []
    for i in range(count):
        n = name(i) if name else ("file%d_%d%s" % ((i * 7919) % count, i, EXTS[i % 7])).encode()
        fd = os.open(os.path.join(path.encode(), n), os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
        os.ftruncate(fd, (i * 37) % 65536)
        os.close(fd)
        files.append(n)
    for i in range(100):
        n = ("dir\u00e9%d" % i).encode() if name else b"dir%d" % i
        os.mkdir(os.path.join(path.encode(), n))
        dirs.append(n)
    return dirs, files


def entry_names(out):
    """The names of bl-run's ENTRY lines (SHORT: a blank, the name, blanks)."""
    with open(out, 'rb') as f:
        lines = f.read().splitlines()
    if not all(line.startswith(b'ENTRY  ') for line in lines):
        sys.exit(f"{out}: a line that is not an entry")
    return [line[7:].rstrip(b' ') for line in lines]


def lines_of(out):
    with open(out, 'rb') as f:
        return f.read().splitlines()


class FileSystems:
    """The file systems the copies run on, made and removed by the benchmark."""

    def __init__(self, work, names, size_gib):
        self.work, self.places, self.mounts, self.notes = work, {}, [], []
        root = os.geteuid() == 0
        for name in names:
            place = os.path.join(work, 'fs-' + name)
            if name == 'disk':
                os.mkdir(place)
            elif name == 'tmpfs':
                os.mkdir(place)
                if root:
                    self.mount(['-t', 'tmpfs', '-o', 'size=%dg' % (size_gib + 1), 'tmpfs', place])
                elif os.path.isdir('/dev/shm'):
                    place = tempfile.mkdtemp(prefix='bl-compare-', dir='/dev/shm')
                    self.notes.append(place)
                else:
                    print("\n(no tmpfs: /dev/shm is missing; skipped)")
                    continue
            elif name == 'xfs':
                if not root or not shutil.which('mkfs.xfs'):
                    print("\n(xfs: a loop-mounted image needs root and mkfs.xfs (xfsprogs); skipped)")
                    continue
                image = os.path.join(work, 'xfs.img')
                with open(image, 'wb') as f:
                    f.truncate((size_gib + 1) << 30)
                subprocess.run(['mkfs.xfs', '-q', image], check=True)
                os.mkdir(place)
                self.mount(['-o', 'loop', image, place])
            else:
                sys.exit(f"unknown file system {name}: disk, tmpfs or xfs")
            kind = subprocess.run(['stat', '-f', '-c', '%T', place], capture_output=True, text=True).stdout.strip()
            self.places[f"{name} ({kind})"] = place

    def mount(self, args):
        subprocess.run(['mount'] + args, check=True)
        self.mounts.append(args[-1])

    def close(self):
        for place in reversed(self.mounts):
            subprocess.run(['umount', place], check=False)
        for place in self.notes:
            shutil.rmtree(place, ignore_errors=True)


def main():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    p = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    p.add_argument('--rounds', type=int, default=7)
    p.add_argument('--sizes', default='1000,100000,1000000')
    p.add_argument('--file-systems', default='disk,tmpfs,xfs')
    p.add_argument('--big', action='store_true')
    p.add_argument('--baseline', help='another bl-run (an earlier build) as a side of every comparison')
    p.add_argument('--listing-only', action='store_true')
    p.add_argument('--copy-only', action='store_true')
    p.add_argument('--utf8', action='store_true')
    p.add_argument('build', nargs='?', default=os.path.join(top, 'build'))
    a = p.parse_args()
    work = tempfile.mkdtemp(prefix='bl-compare-', dir='/tmp')
    systems = None
    try:
        env = peer_rounds.private_env(work)
        blrun = os.path.join(peer_rounds.installed(os.path.abspath(a.build), work), 'bin', 'bl-run')
        programs = {'bl-run': blrun}
        if a.baseline:
            programs['bl-run before'] = os.path.abspath(a.baseline)
        long_script = os.path.join(work, 'long.bl')
        with open(long_script, 'w', newline='') as f:
            f.write('setdisplay("long", "date", "")\r\n')

        def ours(directory, extra=()):
            return [Side(name, [program, '--drive', 'C=' + directory, *extra, '--print-listing'])
                    for name, program in programs.items()]

        if a.utf8:
            utf8_comparison(work, env, a.rounds, ours, long_script)
            return
        if not a.copy_only:
            for size in (int(s) for s in a.sizes.split(',')):
                listing_comparison(work, env, a.rounds, ours, long_script, size)
        if not a.listing_only:
            systems = FileSystems(work, a.file_systems.split(','), 3 if a.big else 1)
            for title, place in systems.places.items():
                copy_comparison(place, title, env, a.rounds, programs, a.big, work)
    finally:
        if systems:
            systems.close()
        shutil.rmtree(work, ignore_errors=True)


def listing_comparison(work, env, rounds, ours, long_script, size):
    path = os.path.join(work, 'list%d' % size)
    dirs, files = make_listing(path, size)
    names = set(dirs) | set(files)
    bl_order = sorted(dirs) + sorted(files)
    ls_order = sorted(names)

    def check(side, out):
        if side.name.startswith('bl-run'):
            got = entry_names(out)
            if got != bl_order:
                sys.exit(f"{side.name}: {len(got)} entries, not the {len(bl_order)} in order")
        elif side.name == 'ls -f':
            got = set(lines_of(out)) - {b'.', b'..'}
            if got != names:
                sys.exit(f"ls -f: {len(got)} names, not {len(names)}")
        elif lines_of(out) != ls_order:
            sys.exit(f"{side.name}: not the {len(ls_order)} names in order")

    peer_rounds.compare(f'listing: {size:,} files, SHORT by name', ours(path) + [
        Side('ls -f', ['ls', '-f', path]),
        Side('ls -1', ['ls', '-1', path]),
    ], check, rounds, env, work)

    def check_long(side, out):
        lines = lines_of(out)
        want = len(names) + (0 if side.name.startswith('bl-run') else 1)
        if len(lines) != want:
            sys.exit(f"{side.name}: {len(lines)} lines, expected {want}")

    peer_rounds.compare(f'listing: {size:,} files, LONG by date', ours(path, [long_script]) + [
        Side('ls -l', ['ls', '-l', path]),
        Side('find -printf', ['find', path, '-maxdepth', '1', '-printf', '%f %s %t\\n']),
    ], check_long, rounds, env, work)
    shutil.rmtree(path)


def utf8_comparison(work, env, rounds, ours, long_script):
    """The same 100,000 files under ASCII and under mixed UTF-8 names, interleaved."""
    # Prefixes of each kind a Linux desktop holds, against an ASCII one.
    prefixes = ["\u00dcber", "Cafe\u0301", "\u4e2d\u6587", "\U0001F600x", "file"]

    def utf8_name(i):
        return ("%s%d_%d%s" % (prefixes[i % len(prefixes)], (i * 7919) % 100000, i, EXTS[i % 7])).encode()

    # An ASCII name holds as many bytes as its UTF-8 twin (each byte of a UTF-8 sequence an
    # "x"), so that both directories and listings are the same size and only the names' kind
    # differs.
    def ascii_name(i):
        return bytes(b if b < 0x80 else 0x78 for b in utf8_name(i))

    dirs = {'ascii': os.path.join(work, 'ascii'), 'utf8': os.path.join(work, 'utf8')}
    made = {kind: make_listing(d, 100000, utf8_name if kind == 'utf8' else ascii_name) for kind, d in dirs.items()}

    def check(side, out):
        want = 100100 + (2 if side.name.startswith('ls') else 0)
        if len(lines_of(out)) != want:
            sys.exit(f"{side.name}: {len(lines_of(out))} lines, expected {want}")

    for title, extra in (('SHORT by name', []), ('LONG by date', [long_script])):
        sides = []
        for kind, d in dirs.items():
            for side in ours(d, extra):
                side.name += ' ' + kind
                sides.append(side)
            sides.append(Side('ls -f ' + kind, ['ls', '-f', d]))
        medians = peer_rounds.compare(f'listing: 100,000 files, {title}, ASCII and UTF-8 names', sides, check,
                                      rounds, env, work)
        ours_wall = medians['bl-run utf8'][0] / medians['bl-run ascii'][0]
        ours_cpu = medians['bl-run utf8'][1] / medians['bl-run ascii'][1]
        theirs = medians['ls -f utf8'][0] / medians['ls -f ascii'][0]
        print(f"  UTF-8 names against ASCII: bl-run {100 * (ours_wall - 1):+.1f}% wall "
              f"({100 * (ours_cpu - 1):+.1f}% CPU), ls -f {100 * (theirs - 1):+.1f}% wall")
    del made


def copy_comparison(place, title, env, rounds, programs, big, work):
    src = os.path.join(place, 'src')
    os.mkdir(src)
    for i in range(SMALL_FILES):
        with open(os.path.join(src, 'F%05d.DAT' % i), 'wb') as f:
            f.write(os.urandom(100 + i % 900))
    names = sorted(os.listdir(src))
    script = os.path.join(work, 'copy.bl')
    with open(script, 'w', newline='') as f:
        f.write('filecopy("C:\\*.*", "D:\\")\r\nE = LastError\r\n')
    targets = {name: os.path.join(place, 'dst-' + name.replace(' ', '-')) for name in list(programs) + ['cp -rp']}

    def empty(target):
        def prepare():
            shutil.rmtree(target, ignore_errors=True)
            os.mkdir(target)
            os.sync()
        return prepare

    def existing(target):
        def prepare():
            if not os.path.isdir(target) or len(os.listdir(target)) != len(names):
                empty(target)()
                subprocess.run(['cp', '-rp', src + '/.', target], check=True)
            os.sync()
        return prepare

    def check(side, out):
        target = targets[side.name]
        if side.name.startswith('bl-run'):
            with open(out) as f:
                if 'E=0' not in f.read().split():
                    sys.exit(f"{side.name}: filecopy failed")
        got = sorted(os.listdir(target))
        if got != names:
            sys.exit(f"{side.name}: {len(got)} files copied, not {len(names)}")
        for n in names[::97]:
            with open(os.path.join(src, n), 'rb') as x, open(os.path.join(target, n), 'rb') as y:
                if x.read() != y.read():
                    sys.exit(f"{side.name}: {n} differs")

    def sides(prepare):
        out = [Side(name, [program, '--drive', 'C=' + src, '--drive', 'D=' + targets[name], '--dump', 'E', script],
                    prepare(targets[name])) for name, program in programs.items()]
        return out + [Side('cp -rp', ['cp', '-rp', src + '/.', targets['cp -rp']], prepare(targets['cp -rp']))]

    peer_rounds.compare(f'copy on {title}: {SMALL_FILES:,} small files into an empty directory', sides(empty),
                        check, rounds, env, work)
    peer_rounds.compare(f'copy on {title}: {SMALL_FILES:,} small files onto existing copies', sides(existing),
                        check, rounds, env, work)
    for target in targets.values():
        shutil.rmtree(target, ignore_errors=True)
    shutil.rmtree(src)
    if big:
        big_copy(place, title, env, rounds, programs, work)


def big_copy(place, title, env, rounds, programs, work):
    bsrc, bdst = os.path.join(place, 'bsrc'), os.path.join(place, 'bdst')
    os.mkdir(bsrc)
    os.mkdir(bdst)
    source = os.path.join(bsrc, 'BIG.DAT')
    with open(source, 'wb') as f:
        for _ in range(1024):
            f.write(os.urandom(1 << 20))
    targets = {name: os.path.join(bdst, 'T%d.DAT' % i) for i, name in enumerate(list(programs) + ['cp'])}

    def prepare(target):
        def run():
            if os.path.exists(target):
                os.remove(target)
            os.sync()
        return run

    def check(side, out):
        if subprocess.run(['cmp', '-s', source, targets[side.name]]).returncode != 0:
            sys.exit(f"{side.name}: the copy differs")
        os.remove(targets[side.name])  # room for the next side's copy

    sides = []
    for name, program in programs.items():
        script = os.path.join(work, 'big-%s.bl' % name.replace(' ', '-'))
        with open(script, 'w', newline='') as f:
            f.write('filecopy("C:\\BIG.DAT", "D:\\%s")\r\nE = LastError\r\n' % os.path.basename(targets[name]))
        sides.append(Side(name, [program, '--drive', 'C=' + bsrc, '--drive', 'D=' + bdst, '--dump', 'E', script],
                          prepare(targets[name])))
    sides.append(Side('cp', ['cp', source, targets['cp']], prepare(targets['cp'])))
    peer_rounds.compare(f'copy on {title}: one 1 GiB file', sides, check, rounds, env, work)
    shutil.rmtree(bsrc)
    shutil.rmtree(bdst)


if __name__ == '__main__':
    main()
