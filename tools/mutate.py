#!/usr/bin/env python3
"""One-token changes to the lines a change wrote, and whether the tests notice them.

Each mutant changes one token of a line added since BASE (an operator, a constant, a
character of a string, a condition turned): the build is brought up to date, which rebuilds
the unit and relinks what links it, and the tests whose programs were relinked (or that run
them) are run, each within a time bound, so that a change that makes the code wait for ever
counts as caught. Survivors are listed with their line; those judged equivalent in
tools/mutants-judged.txt are listed with the reason given there. A tool for people, run
before a release: it changes a source file at a time and always puts it back.

Usage: tools/mutate.py [--base REV] [--build DIR] [--sample N] [--seed S] [--timeout SECONDS]
                       [PATH...]
  SECONDS bounds each mutant's tests in all (120); past it they are ended, and it is a hang.
  PATH limits the files to mutate (default: lib, snipcut, snipcut-excerpts, snipcut-md and the
  Typst plugin); BASE defaults to the newest tag; DIR (default build) must be configured.
"""

import argparse
import json
import os
import random
import re
import signal
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
UNITS = ["lib", "snipcut", "snipcut-excerpts", "snipcut-md", "integrations/typst/plugin"]

# Each operator: a pattern and what its match becomes. A line gets one mutant per match.
OPERATORS = [
    (r" == ", " != "), (r" != ", " == "), (r" <= ", " < "), (r" >= ", " > "),
    (r" < ", " <= "), (r" > ", " >= "), (r" && ", " || "), (r" \|\| ", " && "),
    (r" \+ ", " - "), (r" - ", " + "), (r"\btrue\b", "false"), (r"\bfalse\b", "true"),
    (r"\(!", "("), (r"(?<![\w.])(\d+)(?![\w.])", lambda m: str(int(m.group(1)) + 1)),
    (r'"([a-z])', lambda m: '"' + m.group(1).upper()),
    (r"\+\+", "--"), (r"\bbreak;", "continue;"),
]


def run(args, **kw):
    return subprocess.run(args, cwd=ROOT, capture_output=True, text=True, **kw)


def added_lines(base, paths):
    """(file, line number) of each line added since `base` in the C++ sources of `paths`."""
    diff = run(["git", "diff", "--unified=0", base, "--", *paths]).stdout
    found, name, number = [], None, 0
    for line in diff.splitlines():
        if line.startswith("+++ "):
            name = line[6:] if line.startswith("+++ b/") else None
        elif line.startswith("@@"):
            number = int(re.search(r"\+(\d+)", line).group(1))
        elif line.startswith("+") and name and name.endswith((".cpp", ".hpp")):
            text = line[1:].strip()
            if text and not text.startswith(("//", "#", "///")):
                found.append((name, number))
            number += 1
    return found


def mutants(name, number):
    lines = open(os.path.join(ROOT, name)).read().split("\n")
    text = lines[number - 1]
    code = text.split("//")[0] if '"' not in text else text
    for pattern, replacement in OPERATORS:
        for match in re.finditer(pattern, code):
            new = replacement(match) if callable(replacement) else replacement
            yield text[:match.start()] + new + text[match.end():]


def programs(build):
    """Each built executable, with its modification time."""
    found = {}
    for top, _, files in os.walk(build):
        for file in files:
            path = os.path.join(top, file)
            if os.access(path, os.X_OK) and "CMakeFiles" not in path and not file.endswith(".sh"):
                found[path] = os.stat(path).st_mtime_ns
    return found


def tests_of(build):
    shown = run(["ctest", "--test-dir", build, "--show-only=json-v1"]).stdout
    return [(test["name"], test.get("command", [])) for test in json.loads(shown)["tests"]]


def test(build, names, bound):
    """Runs the tests `names` within `bound` seconds in all: their status, and whether they
    ran past it (then every process of theirs is ended)."""
    tests = subprocess.Popen(
        ["ctest", "--test-dir", build, "-j", str(os.cpu_count()), "-R",
         "^(" + "|".join(re.escape(n) for n in names) + ")$"],
        cwd=ROOT, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        return tests.wait(timeout=bound), False
    except subprocess.TimeoutExpired:
        os.killpg(tests.pid, signal.SIGKILL)
        tests.wait()
        return 1, True


def judged():
    """What tools/mutants-judged.txt says of survivors: FILE | LINE'S TEXT | MUTANT | WHY."""
    path = os.path.join(ROOT, "tools", "mutants-judged.txt")
    said = {}
    if os.path.exists(path):
        for line in open(path):
            if line.strip() and not line.startswith("#"):
                name, before, after, why = [part.strip() for part in line.split(" | ", 3)]
                said[(name, before, after)] = why
    return said


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--base", default=None)
    parser.add_argument("--build", default="build")
    parser.add_argument("--sample", type=int, default=40)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--timeout", type=int, default=120)
    parser.add_argument("paths", nargs="*", default=UNITS)
    args = parser.parse_args()
    base = args.base or run(["git", "describe", "--tags", "--abbrev=0"]).stdout.strip()
    build = os.path.join(ROOT, args.build)
    candidates = [(name, number, mutant) for name, number in added_lines(base, args.paths)
                  for mutant in mutants(name, number)]
    random.Random(args.seed).shuffle(candidates)
    sample = candidates[:args.sample]
    print(f"{len(candidates)} mutants of the lines added since {base}; {len(sample)} of them, "
          f"seed {args.seed}")
    tests = tests_of(build)
    said = judged()
    counts = {"caught": 0, "hang": 0, "survived": 0, "equivalent": 0, "unbuilt": 0}
    for name, number, mutant in sample:
        path = os.path.join(ROOT, name)
        original = open(path).read()
        lines = original.split("\n")
        before = lines[number - 1].strip()
        lines[number - 1] = mutant
        where = f"{name}:{number}: {before}  ->  {mutant.strip()}"
        old = programs(build)
        try:
            open(path, "w").write("\n".join(lines))
            built = run(["cmake", "--build", build, "-j", str(os.cpu_count())])
            if built.returncode != 0:
                counts["unbuilt"] += 1
                print(f"unbuilt   {where}")
                continue
            new = programs(build)
            relinked = {p for p, t in new.items() if old.get(p) != t}
            # A program that users run is run by tests of every kind, by a path of their
            # own: every test then; otherwise the test programs that were relinked.
            tools = any(not p.startswith(os.path.join(build, "tests") + os.sep) for p in relinked)
            names = [t for t, command in tests
                     if tools or (command and command[0] in relinked)]
            if not names:
                counts["survived"] += 1
                print(f"survived  {where}  (no test runs what it changes)")
                continue
            started = time.time()
            status, timed_out = test(build, names, args.timeout)
            seconds = time.time() - started
            if status != 0:
                kind = "hang" if timed_out else "caught"
                counts[kind] += 1
                print(f"{kind:9} {where}  ({len(names)} tests, {seconds:.0f} s)")
            elif (name, before, mutant.strip()) in said:
                counts["equivalent"] += 1
                print(f"equivalent {where}: {said[(name, before, mutant.strip())]}")
            else:
                counts["survived"] += 1
                print(f"survived  {where}  ({len(names)} tests)")
        finally:
            open(path, "w").write(original)
    run(["cmake", "--build", build, "-j", str(os.cpu_count())])
    print(", ".join(f"{count} {kind}" for kind, count in counts.items()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
