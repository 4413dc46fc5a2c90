"""snipcut for Python hosts: the engine program, run as every host runs it.

The program is the choice of whoever runs the build, never a document's: the environment
variable SNIPCUT_EXCERPTS, else snipcut-excerpts on PATH, else the one this package holds.
"""

import json
import os
import shutil
import subprocess

__version__ = "1.5.0"

# Long enough for any page; a program that never answers must not hold the build.
TIMEOUT_SECONDS = 120


def program():
    """The snipcut-excerpts to run."""
    held = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bin", "snipcut-excerpts")
    return (os.environ.get("SNIPCUT_EXCERPTS") or shutil.which("snipcut-excerpts")
            or (held if os.access(held, os.X_OK) else "snipcut-excerpts"))


def _request(number, words):
    return "snipcut-excerpts request %d\n%d\n%send %d\n" % (
        number, len(words), "".join(word + "\n" for word in words), number)


def cut_all(requests, folder=None):
    """The engine's JSON answer to each request, a list of the words of a cut (such as
    ["--fence", INFO]), in one run of the program in `folder` (where relative sources are
    found, and named so in messages); a failure is {"error": MESSAGE}. No word may hold a line
    end: its request fails, alone."""
    if not requests:
        return []
    runner = program()
    text = "".join(_request(i + 1, ["--json", "--require-excerpt"] + words)
                   for i, words in enumerate(requests))
    try:
        # On a timeout, run() kills the program before it raises.
        done = subprocess.run([runner, "--time-limit", str(TIMEOUT_SECONDS), "--batch"],
                              input=text.encode("utf-8"), capture_output=True, cwd=folder,
                              timeout=TIMEOUT_SECONDS + 10, check=False)
    except (OSError, subprocess.TimeoutExpired) as failure:
        return [{"error": "%s could not run: %s" % (runner, failure)}] * len(requests)
    answers, answer = {}, None
    for line in done.stdout.decode("utf-8", "replace").split("\n"):
        if line.startswith("snipcut-excerpts ready "):
            if answer is not None:
                answers[line.rsplit(" ", 1)[1]] = answer
            answer = None
        elif line:
            try:
                answer = json.loads(line)
            except ValueError:
                answer = None
    said = done.stderr.decode("utf-8", "replace").strip() or "no answer"
    return [answers.get(str(i + 1), {"error": "%s gave no answer: %s" % (runner, said)})
            for i in range(len(requests))]
