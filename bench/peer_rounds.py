"""Whole processes against their peer tools, in one run: each side of a comparison runs once
per round, the rounds interleaved and each in a shuffled order, so that every side meets the
same machine load; the medians of wall time and CPU time (user + system, from the child's own
resource usage) are reported with the ratio of the first side to each other one. Every run
writes its output to a file, which the comparison's check reads: a side that does not produce
what the others do ends the benchmark.

Used by bench/compare_with_ls_and_cp.py and bench/compare_tree_with_find.py.
"""
import os
import random
import statistics
import sys
import time


def spawn(cmd, env, out_path):
    """Runs cmd with stdout in out_path (stderr discarded); returns (wall, cpu) in seconds."""
    with open(out_path, 'wb') as out, open(os.devnull, 'wb') as null:
        actions = [(os.POSIX_SPAWN_DUP2, out.fileno(), 1), (os.POSIX_SPAWN_DUP2, null.fileno(), 2)]
        start = time.perf_counter()
        pid = os.posix_spawnp(cmd[0], cmd, env, file_actions=actions)
        _, status, usage = os.wait4(pid, 0)
        wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed ({os.waitstatus_to_exitcode(status)}): {' '.join(cmd)}")
    return wall, usage.ru_utime + usage.ru_stime


class Side:
    def __init__(self, name, cmd, prepare=None, repeat=1):
        self.name, self.cmd, self.prepare, self.repeat = name, cmd, prepare, repeat
        self.wall, self.cpu = [], []


def compare(title, sides, check, rounds, env, work):
    """sides: a list of Side, the first the one measured against the others. check(side, out)
    is called after each run with its output file. Returns {name: (wall, cpu)} medians.

    A side with repeat > 1 runs that many times in a row per round (each run checked) and its
    figure is the mean of those runs: for start-ups of a millisecond, whose single runs the
    clock's and the scheduler's noise would swamp."""
    for _ in range(rounds):
        for side in random.sample(sides, len(sides)):
            wall = cpu = 0.0
            for _ in range(side.repeat):
                if side.prepare:
                    side.prepare()
                out = os.path.join(work, 'out-' + side.name.replace(' ', '_').replace('/', '_'))
                w, c = spawn(side.cmd, env, out)
                check(side, out)
                wall, cpu = wall + w, cpu + c
            side.wall.append(wall / side.repeat)
            side.cpu.append(cpu / side.repeat)
    medians = {s.name: (statistics.median(s.wall), statistics.median(s.cpu)) for s in sides}
    first = sides[0].name
    print(f"\n== {title} (medians of {rounds} interleaved rounds)")
    for s in sides:
        w, c = medians[s.name]
        rel = '' if s.name == first else (f"   {first} = {medians[first][0] / w:5.2f}x wall, "
                                          f"{medians[first][1] / c:5.2f}x CPU")
        print(f"  {s.name:16} wall {fmt(w)}   CPU {fmt(c)}{rel}")
    return medians


def fmt(seconds):
    return f"{seconds * 1e3:9.3f} ms" if seconds < 1 else f"{seconds:9.3f} s "


def private_env(work, **extra):
    """An environment of the benchmark's own: home, runtime directory, profile and BL-DLL
    session under work, the C locale (both sides sort and compare bytes)."""
    run = os.path.join(work, 'env', 'run')
    os.makedirs(run, mode=0o700, exist_ok=True)
    env = dict(os.environ, BAYLARK_SESSION='bench%d' % os.getpid(), XDG_RUNTIME_DIR=run,
               HOME=os.path.join(work, 'env'), XDG_CONFIG_HOME=os.path.join(work, 'env', 'config'),
               BAYLARK_WININI=os.path.join(work, 'env', 'win.ini'), LC_ALL='C')
    env.pop('DISPLAY', None)
    env.pop('WAYLAND_DISPLAY', None)
    env.update(extra)
    return env


def installed(build, work):
    """Installs the build into a prefix under work (the programs as a user runs them: their
    library path is the installed one, not the build tree's); returns that prefix."""
    import subprocess
    prefix = os.path.join(work, 'prefix')
    subprocess.run(['cmake', '--install', build, '--prefix', prefix], check=True, stdout=subprocess.DEVNULL)
    return prefix
