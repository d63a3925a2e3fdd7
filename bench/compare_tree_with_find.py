#!/usr/bin/env python3
"""bl-tree --print against find, whole process against whole process, in one run.

Trees of 9, 99 and 899 directories (a file in each leaf), made under /tmp, and a real tree of
the machine that bl-tree shows whole (fewer than 900 directories, at most 64 subdirectories in
one, no links to directories: the first of --real's list that passes): each side lists every
directory of the tree, bl-tree with --print and find with -type d (-xdev and hidden names
pruned for the real tree, as bl-tree never shows them). Both sides' directories are compared
after every run. The programs run as installed (cmake --install into a temporary prefix).

A run of either side takes a millisecond or two, mostly the start of the process: each round
runs each side --repeat times in a row (the mean counts) and the medians of the rounds are
reported.

  bench/compare_tree_with_find.py [--rounds R] [--repeat N] [--sizes 9,99,899]
                                  [--real DIR,DIR...] [--baseline BL_TREE] [BUILD_DIR]
"""
import argparse
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peer_rounds  # noqa: E402

# Directories: top-level ones, each with that many subdirectories.
SHAPES = {9: (3, 2), 99: (9, 10), 899: (29, 30)}
REAL = '/usr/lib/python3,/usr/share/icons,/usr/include'


def make_tree(path, size):
    top, sub = SHAPES[size]
    for i in range(1, top + 1):
        for j in range(1, sub + 1):
            leaf = os.path.join(path, 'D%d' % i, 'S%d' % j)
            os.makedirs(leaf)
            open(os.path.join(leaf, 'file.txt'), 'w').close()


def tree_directories(out):
    """The directories bl-tree printed, as paths relative to the drive's root."""
    dirs = set()
    with open(out, 'rb') as f:
        for line in f.read().decode('utf-8', 'surrogateescape').splitlines():
            if line.startswith('WARNING'):
                return None  # a limit met: not the whole tree
            level, path = line.split(' ', 1)
            if level != '0':
                dirs.add(path[3:].replace('\\', '/'))
    return dirs


def find_directories(out, top):
    dirs = set()
    with open(out, 'rb') as f:
        for line in f.read().decode('utf-8', 'surrogateescape').splitlines():
            if line != top:
                dirs.add(os.path.relpath(line, top))
    return dirs


def main():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    p = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    p.add_argument('--rounds', type=int, default=21)
    p.add_argument('--repeat', type=int, default=20)
    p.add_argument('--sizes', default='9,99,899')
    p.add_argument('--real', default=REAL)
    p.add_argument('--baseline', help='another bl-tree (an earlier build) as a third side')
    p.add_argument('build', nargs='?', default=os.path.join(top, 'build'))
    a = p.parse_args()
    sizes = [int(s) for s in a.sizes.split(',')]
    if any(s not in SHAPES for s in sizes):
        sys.exit(f"sizes are among {sorted(SHAPES)}")
    work = tempfile.mkdtemp(prefix='bl-tree-bench-', dir='/tmp')
    try:
        env = peer_rounds.private_env(work)
        tree = os.path.join(peer_rounds.installed(os.path.abspath(a.build), work), 'bin', 'bl-tree')
        find = shutil.which('find')

        def run_case(title, path, find_args, expected=None):
            def bl_tree(program):
                return [program, '--drive', 'C=' + path, '--print']
            sides = [peer_rounds.Side('bl-tree', bl_tree(tree), repeat=a.repeat)]
            if a.baseline:
                sides.append(peer_rounds.Side('bl-tree before', bl_tree(os.path.abspath(a.baseline)), repeat=a.repeat))
            sides.append(peer_rounds.Side('find', [find, path] + find_args, repeat=a.repeat))
            want = expected

            def check(side, out):
                got = find_directories(out, path) if side.name == 'find' else tree_directories(out)
                if got != want:
                    sys.exit(f"{title}: {side.name} listed {len(got or ())} directories, not the {len(want)} expected")
            return peer_rounds.compare(title, sides, check, a.rounds, env, work)

        for size in sizes:
            path = os.path.join(work, 't%d' % size)
            make_tree(path, size)
            expected = {os.path.relpath(os.path.join(d, n), path) for d, ns, _ in os.walk(path) for n in ns}
            assert len(expected) == size
            run_case(f'a tree of {size} directories', path, ['-type', 'd'], expected)

        real_find = ['-xdev', '-name', '.*', '-prune', '-o', '-type', 'd', '-print']
        for real in a.real.split(','):
            if not os.path.isdir(real):
                continue
            out = os.path.join(work, 'probe')
            peer_rounds.spawn([tree, '--drive', 'C=' + real, '--print'], env, out)
            shown = tree_directories(out)
            peer_rounds.spawn([find, real] + real_find, env, out)
            if shown is not None and shown == find_directories(out, real):
                run_case(f'the real tree {real} ({len(shown)} directories)', real, real_find, shown)
                break
            print(f"\n(the real tree {real} is not shown whole by bl-tree: limits or links; skipped)")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
