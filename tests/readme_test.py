#!/usr/bin/env python3
"""The README's examples as a reader runs them: each command that the README shows with its
output (an indented `build/...` line, then a plain fenced block) prints that output, the
worked example writes the code.snippet and code.lineno shown, and the table of options says
what the usage says. A change of output fails here
instead of staling the README.

Usage: readme_test.py BINDIR SOURCE_DIR   (BINDIR holds the programs)
"""

import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile


def fenced_after(lines, at):
    """The info string and the text of the first fenced block from line `at` on, and the line
    after it; None where prose comes first."""
    while at < len(lines) and not lines[at].strip():
        at += 1
    if at >= len(lines) or not lines[at].startswith("```"):
        return None
    info, end = lines[at][3:].strip(), at + 1
    while end < len(lines) and lines[end] != "```":
        end += 1
    return info, "".join(line + "\n" for line in lines[at + 1:end]), end + 1


def main():
    bindir, top = (os.path.abspath(arg) for arg in sys.argv[1:3])
    lines = open(os.path.join(top, "README.md"), encoding="utf-8").read().split("\n")
    passed = failed = 0

    def check(name, want, got):
        nonlocal passed, failed
        if want == got:
            passed += 1
        else:
            failed += 1
            print(f"FAILED: {name}\n  the README shows:\n{want}\n  the program prints:\n{got}")

    work = tempfile.mkdtemp()
    try:
        # Where the README's commands run: a copy of the examples, as a clone has them.
        shutil.copytree(os.path.join(top, "examples"), os.path.join(work, "examples"))
        os.symlink(bindir, os.path.join(work, "build"))
        # Each indented command of the build, then the plain block of what it prints.
        for at, line in enumerate(lines):
            if not (line.startswith("    build/") and (at == 0 or not lines[at - 1].strip())):
                continue
            after = fenced_after(lines, at + 1)
            if after is None or after[0] != "":
                continue
            command = shlex.split(line.strip())
            ran = subprocess.run(command, cwd=work, capture_output=True, text=True, timeout=60)
            check(line.strip(), after[1], ran.stdout)
        # The worked example: what code.snippet and code.lineno hold.
        example = next(i for i, line in enumerate(lines) if line.startswith("`build/snipcut -start"))
        command = re.search(r"`(build/snipcut [^`]*)`", lines[example]).group(1)
        subprocess.run(shlex.split(command), cwd=work, check=True, timeout=60)
        snippet = fenced_after(lines, example + 2)
        check("the worked example's code.snippet", snippet[1],
              open(os.path.join(work, "code.snippet")).read())
        told = next(i for i in range(snippet[2], len(lines)) if "`code.lineno`" in lines[i])
        lineno = fenced_after(lines, told + 1)
        check("the worked example's code.lineno", lineno[1].rstrip("\n"),
              open(os.path.join(work, "code.lineno")).read())
        # The table of options: each as the usage names and tells it.
        usage = subprocess.run([os.path.join(bindir, "snipcut"), "-h"], capture_output=True,
                               text=True, timeout=60).stderr
        options = next(i for i, line in enumerate(lines) if line == "## Options")
        for line in lines[options:]:
            row = re.match(r"\| `-(\w+) \w+` \| (.*) \|$", line)
            if row:
                told = re.search(r"^  -" + row.group(1) + r" string\n\s*(.*)$", usage, re.M)
                check("the option -" + row.group(1), row.group(2), told.group(1) if told else usage)
            elif line.startswith("## ") and line != "## Options":
                break
    finally:
        shutil.rmtree(work)
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 and passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
