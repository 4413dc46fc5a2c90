#!/usr/bin/env python3
"""The Python wheel as its users get it: installed with pip into a fresh virtual environment
(offline, with the system's MkDocs and Sphinx beside it), and nothing of snipcut on PATH, so
that the extension and the plugin run the program the wheel holds. A MkDocs site of two pages
with the Material theme: `mkdocs build --strict` shows each excerpt as the engine cuts it,
numbered from its source line (in a list item too); a page with a bad fence fails the strict
build, naming the page and the fence's line; `mkdocs serve` shows an edited source. A Sphinx
project whose conf.py names only the extension builds as well.

Usage: python_test.py WHEEL_DIR   (the folder of the built wheel: build/python/dist)
"""

import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

import site_fixtures
from site_fixtures import FAILURE, GREET, GREET_SHOWN, PY, SOURCES, TWO_SHOWN, bad_page, check, fetch, \
    free_port, text_of

TIMEOUT = 280

PAGES = {
    "index.md": """---
title: One
---

# One

```c snipcut="../src/greet.c BEGIN END" title="greet.c"
```

A fence that only mentions the word stays as it is:

```text title="snipcut"
kept
```
""",
    "two.md": """# Two

Two excerpts of one source, and Python's comments in a list item:

```c snipcut="../src/two.c BEGIN END"
```

- Dedented:

    ```python snipcut="../src/f.py BEGIN END" dedent
    ```
""",
}
SHOWN = {"index.html": GREET_SHOWN + [(None, "kept")], "two/index.html": TWO_SHOWN}
FAILURE = FAILURE + "../src/greet.c"
MKDOCS_YML = """site_name: Site
theme:
  name: material
markdown_extensions:
  - pymdownx.highlight
  - pymdownx.superfences
plugins:
  - snipcut
"""

def mkdocs_blocks(page):
    """Each code block of a page as pymdownx.highlight renders it: its first number, or None
    where it numbers none, and its text."""
    blocks = []
    for block in re.findall(r'<div class="highlight">(.*?)</code></pre></div>', page, re.S):
        first = re.search(r'<span class="normal">\s*(\d+)</span>', block)
        code = block.rsplit("<code>", 1)[-1]
        blocks.append((int(first.group(1)) if first else None, text_of(code).rstrip("\n")))
    return blocks


def write(folder, files):
    for name, text in files.items():
        with open(os.path.join(folder, name), "w", encoding="utf-8") as out:
            out.write(text)


def mkdocs(work, python, env):
    site = os.path.join(work, "site")
    docs = os.path.join(site, "docs")
    sources = os.path.join(site, "src")
    os.makedirs(docs)
    os.makedirs(sources)
    # The sources outside the docs, which the server would not watch by itself.
    write(docs, PAGES)
    write(sources, SOURCES)
    write(site, {"mkdocs.yml": MKDOCS_YML})
    build = [python, "-m", "mkdocs", "build", "--strict"]
    done = subprocess.run(build, cwd=site, env=env, capture_output=True, text=True,
                          timeout=TIMEOUT)
    check("mkdocs build --strict builds the site", done.returncode == 0, done.stderr)
    for name, blocks in SHOWN.items():
        path = os.path.join(site, "site", name)
        page = open(path, encoding="utf-8").read() if os.path.exists(path) else ""
        check("MkDocs shows the excerpts of %s, numbered from their source lines" % name,
              mkdocs_blocks(page) == blocks, "%r\nnot\n%r" % (mkdocs_blocks(page), blocks))
    # The dev server rebuilds a page when a source it shows changes.
    port = free_port()
    server = subprocess.Popen([python, "-m", "mkdocs", "serve", "-a", "127.0.0.1:%d" % port],
                              cwd=site, env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        url = "http://127.0.0.1:%d/two/" % port
        first = fetch(url, "return", 60)
        write(sources, {"f.py": PY.replace("return 2", "return 42")})
        second = fetch(url, ">42<", 30)
        check("mkdocs serve shows an edited source", "return" in first and ">42<" in second,
              second[-2000:])
    finally:
        os.killpg(server.pid, 15)
        server.wait(timeout=30)
    write(docs, {"bad.md": bad_page("../src/greet.c")})
    done = subprocess.run(build, cwd=site, env=env, capture_output=True, text=True,
                          timeout=TIMEOUT)
    said = done.stdout + done.stderr
    check("a bad fence fails the strict build, naming the page, its line and the engine's reason",
          done.returncode != 0 and re.search(r"bad\.md:7: " + re.escape(FAILURE), said), said)


def sphinx(work, python, env):
    project = os.path.join(work, "sphinx")
    os.makedirs(project)
    write(project, {"conf.py": 'extensions = ["snipcut_sphinx"]\n', "greet.c": GREET,
                    "index.rst": "Loop\n====\n\n.. snipcut:: greet.c BEGIN END\n"
                                 "   :language: c\n"})
    done = subprocess.run([python, "-m", "sphinx", "-W", "-q", "-b", "html", project,
                           os.path.join(project, "out")], env=env, capture_output=True,
                          text=True, timeout=TIMEOUT)
    out = os.path.join(project, "out", "index.html")
    page = open(out, encoding="utf-8").read() if os.path.exists(out) else ""
    check("Sphinx builds with the wheel's extension and program alone",
          done.returncode == 0 and "argc" in text_of(page), done.stderr)


def main():
    wheels = glob.glob(os.path.join(sys.argv[1], "snipcut-*.whl"))
    mkdocs_program = shutil.which("mkdocs")
    if not wheels or not mkdocs_program:
        print("skipped: needs the wheel (python3-setuptools, python3-wheel) and MkDocs with "
              "Material and pymdownx: apt-get install -y mkdocs mkdocs-material python3-pymdownx")
        return 77
    # The Python that runs the system's MkDocs, whose packages the environment sees.
    with open(mkdocs_program, "rb") as script:
        system_python = script.readline()[2:].decode().strip().split()[0]
    work = tempfile.mkdtemp()
    try:
        venv = os.path.join(work, "venv")
        subprocess.run([system_python, "-m", "venv", "--system-site-packages", venv], check=True,
                       timeout=TIMEOUT)
        python = os.path.join(venv, "bin", "python")
        installed = subprocess.run([python, "-m", "pip", "install", "--no-index", "--no-deps",
                                    "--quiet", wheels[0]], capture_output=True, text=True,
                                   timeout=TIMEOUT)
        check("pip installs the wheel offline", installed.returncode == 0, installed.stderr)
        env = {k: v for k, v in os.environ.items() if k not in ("SNIPCUT_EXCERPTS", "PYTHONPATH")}
        env.update(PATH=os.path.join(venv, "bin") + os.pathsep + "/usr/bin:/bin",
                   PYTHONDONTWRITEBYTECODE="1", NO_COLOR="1")
        on_path = shutil.which("snipcut-excerpts", path=env["PATH"])
        check("nothing of snipcut is on PATH, but the wheel's", on_path is None, on_path or "")
        mkdocs(work, python, env)
        sphinx(work, python, env)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    failed = site_fixtures.failed
    print("all passed" if failed == 0 else "%d failed" % failed)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
