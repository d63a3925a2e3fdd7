#!/usr/bin/env python3
"""Runs the examples of the manual pages and compares what they print with what the pages show.

    run_examples.py --program NAME=PATH... PAGE...

In a page, a literal display (.Bd -literal ... .Ed) whose first line begins with "$ " is a
transcript: each "$ " line is a command, run with /bin/sh in a fresh directory that is the home
directory (so drive C:), and the lines below it up to the next "$ " line are what it must print
on standard output (standard error is not compared: a box goes there too), and it must exit
with status 0 unless it ends in "; echo $?", which shows its status. The files the commands use are the literal displays marked
with a comment line ".\\\" file: NAME" just before them (NAME relative to the home directory);
every file marked so far in the page is there for each transcript. Each program given with
--program (bl-run, bl-tree...) is found under its NAME, the one under test.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

# The only escapes the examples may use; any other backslash in a display is a fault of the page.
ESCAPES = {"\\e": "\\", "\\ ": " ", "\\&": "", "\\(aq": "'", "\\(dq": '"', "\\-": "-"}
ESCAPE_RE = re.compile(r"\\(\(..|.)")


def unescape(line, where):
    def one(m):
        text = m.group(0)
        if text not in ESCAPES:
            raise ValueError(f"{where}: escape {text!r} is not one the examples may use")
        return ESCAPES[text]
    return ESCAPE_RE.sub(one, line)


def displays(path):
    """Yields (line number, marked file name or None, lines) for each literal display."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    marked = None
    i = 0
    while i < len(lines):
        line = lines[i]
        m = re.match(r'^\.\\" file: (.+?)\s*$', line)
        if m:
            marked = m.group(1)
        elif line.startswith(".Bd -literal"):
            start = i + 1
            body = []
            i += 1
            while i < len(lines) and lines[i] != ".Ed":
                body.append(unescape(lines[i], f"{path}:{i + 1}"))
                i += 1
            yield start, marked, body
            marked = None
        elif marked is not None and not line.startswith('.\\"'):
            # Anything between the mark and its display would hide which display is meant.
            raise ValueError(f"{path}:{i + 1}: a file mark not followed by its display")
        i += 1


def transcript(body):
    """Splits a transcript into (command, expected output lines)."""
    steps = []
    for line in body:
        if line.startswith("$ "):
            steps.append((line[2:], []))
        else:
            steps[-1][1].append(line)
    return steps


def run_page(page, bin_dir):
    failures = 0
    count = 0
    files = {}
    for start, marked, body in displays(page):
        if marked:
            files[marked] = "\n".join(body) + "\n"
            continue
        if not body or not body[0].startswith("$ "):
            continue
        work = tempfile.mkdtemp(prefix="baylark-example.")
        try:
            for name, text in files.items():
                target = os.path.join(work, name)
                os.makedirs(os.path.dirname(target), exist_ok=True)
                with open(target, "w", encoding="utf-8", newline="") as f:
                    f.write(text)
            env = dict(os.environ)
            for var in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "BAYLARK_WININI"):
                env.pop(var, None)
            env.update(HOME=work, XDG_CONFIG_HOME=os.path.join(work, ".config"),
                       XDG_CACHE_HOME=os.path.join(work, ".cache"),
                       PATH=bin_dir + os.pathsep + env.get("PATH", ""), LC_ALL="C.UTF-8", TZ="UTC")
            for command, expected in transcript(body):
                count += 1
                shows_status = command.rstrip().endswith("; echo $?")
                done = subprocess.run(["/bin/sh", "-c", command], cwd=work, env=env,
                                      stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
                out = done.stdout.decode("utf-8", "replace").split("\n")
                if out and out[-1] == "":
                    out.pop()
                problems = []
                if out != expected:
                    problems.append("prints:\n" + "\n".join("    " + l for l in out)
                                    + "\n  the page shows:\n" + "\n".join("    " + l for l in expected))
                if done.returncode != 0 and not shows_status:
                    problems.append(f"exit status {done.returncode}")
                if problems:
                    if done.stderr:
                        problems.append("standard error:\n" + done.stderr.decode("utf-8", "replace"))
                    failures += 1
                    print(f"{page}:{start}: $ {command}\n  " + "\n  ".join(problems))
        finally:
            shutil.rmtree(work, ignore_errors=True)
    return count, failures


def main():
    args = sys.argv[1:]
    programs = {}
    while len(args) >= 2 and args[0] == "--program":
        name, _, path = args[1].partition("=")
        programs[name] = os.path.abspath(path)
        args = args[2:]
    if not programs or not args:
        print(__doc__, file=sys.stderr)
        return 2
    bin_dir = tempfile.mkdtemp(prefix="baylark-example-bin.")
    try:
        for name, path in programs.items():
            os.symlink(path, os.path.join(bin_dir, name))
        total = failed = 0
        for page in args:
            try:
                count, failures = run_page(page, bin_dir)
            except ValueError as problem:
                print(problem)
                count, failures = 0, 1
            print(f"{os.path.basename(page)}: {count} example commands, {failures} failed")
            total += count
            failed += failures
    finally:
        shutil.rmtree(bin_dir, ignore_errors=True)
    if total == 0:
        print("no examples found")
        return 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
