#!/usr/bin/env python3
"""The npm package's plugins in real site builds, as a site's maintainer sets them up: the
package packed and installed by its name, a site of two pages built by Docusaurus (the remark
plugin, and the Docusaurus plugin that makes pages depend on their sources) and by VitePress
(the markdown-it plugin). The rendered HTML must hold each excerpt as the engine cuts it,
numbered from its source line; a page with a bad fence must fail the build, naming the page
and the fence's line; an edited source must show on the next build (Docusaurus keeps its
pages in a cache from build to build) and in VitePress' dev server.

Usage: sites_test.py PACKAGE_DIR SITES_DIR   (the package as built; the folder of the pinned
site generators, with node_modules installed by npm ci)
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

import site_fixtures
from site_fixtures import (FAILURE, GREET, GREET_SHOWN, PY, SOURCES, TWO_SHOWN, bad_page, check,
                           fetch, free_port, text_of)

TIMEOUT = 280

PAGES = {
    "one.md": """---
title: One
---

# One

```c snipcut="greet.c BEGIN END" title="greet.c"
```
""",
    "two.md": """# Two

Two excerpts of one source, and Python's comments:

```c snipcut="two.c BEGIN END"
```

```python snipcut="f.py BEGIN END" dedent
```
""",
}
SHOWN = {"one": GREET_SHOWN, "two": TWO_SHOWN}
FAILURE = FAILURE + "greet.c"


def run(argv, cwd):
    done = subprocess.run(argv, cwd=cwd, capture_output=True, timeout=TIMEOUT,
                          env=dict(os.environ, CI="true", NO_COLOR="1"))
    return done.returncode, (done.stdout + done.stderr).decode("utf-8", "replace")


def docusaurus_blocks(page):
    """Each code block of a Docusaurus page: its first number and its text."""
    blocks = []
    for start, code in re.findall(r'counter-reset:line-count (\d+)"[^>]*>(.*?)</code>', page, re.S):
        lines = [text_of(line) for line in re.split(r"<br\s*/?>", code)]
        blocks.append((int(start) + 1, "\n".join(lines).rstrip("\n")))
    return blocks


def vitepress_blocks(page):
    """Each code block of a VitePress page: its first number and its text."""
    blocks = []
    for block in re.findall(r'<div class="language-.*?line-numbers-wrapper.*?</div>', page, re.S):
        code = re.search(r"<code>(.*?)</code>", block, re.S).group(1)
        first = re.search(r'class="line-number">(\d+)<', block).group(1)
        blocks.append((int(first), text_of(code).rstrip("\n")))
    return blocks


def write_site(site, pages):
    for name, text in list(SOURCES.items()) + list(pages.items()):
        with open(os.path.join(site, name), "w", encoding="utf-8") as out:
            out.write(text)


def link_packages(site, modules, package):
    """The site's node_modules: the pinned generators, and snipcut as npm installs it."""
    os.makedirs(os.path.join(site, "node_modules"))
    for entry in os.listdir(modules):
        # Not the caches that a site keeps there: each site has its own.
        if entry.startswith(".") and entry != ".bin":
            continue
        os.symlink(os.path.join(modules, entry), os.path.join(site, "node_modules", entry))
    os.symlink(package, os.path.join(site, "node_modules", "snipcut"))


DOCUSAURUS_CONFIG = """import snipcut from "snipcut/remark";

export default {
  title: "Site",
  url: "https://example.org",
  baseUrl: "/",
  onBrokenLinks: "warn",
  presets: [["classic", { docs: { path: "docs", routeBasePath: "/", remarkPlugins: [snipcut] },
    blog: false, pages: false }]],
  plugins: ["snipcut/docusaurus"],
};
"""


def docusaurus(work, modules, package):
    site = os.path.join(work, "docusaurus")
    docs = os.path.join(site, "docs")
    os.makedirs(docs)
    link_packages(site, modules, package)
    write_site(docs, PAGES)
    with open(os.path.join(site, "docusaurus.config.mjs"), "w") as out:
        out.write(DOCUSAURUS_CONFIG)
    with open(os.path.join(site, "package.json"), "w") as out:
        out.write('{"name": "site", "private": true}\n')
    build = [os.path.join(site, "node_modules", ".bin", "docusaurus"), "build"]
    status, said = run(build, site)
    check("docusaurus build builds the site", status == 0, said)
    for name, blocks in SHOWN.items():
        path = os.path.join(site, "build", name, "index.html")
        page = open(path, encoding="utf-8").read() if os.path.exists(path) else ""
        check("Docusaurus shows the excerpts of %s, numbered from their source lines" % name,
              docusaurus_blocks(page) == blocks, "%r\nnot\n%r" % (docusaurus_blocks(page), blocks))
    # An edit of a source shows on the next build, which takes the rest from its cache.
    with open(os.path.join(docs, "greet.c"), "w") as out:
        out.write(GREET.replace("Hello", "Howdy"))
    status, said = run(build, site)
    path = os.path.join(site, "build", "one", "index.html")
    page = open(path, encoding="utf-8").read() if os.path.exists(path) else ""
    check("an edited source shows on the next build", status == 0 and
          "Howdy" in "".join(text for _, text in docusaurus_blocks(page)), said)
    write_site(docs, {"bad.md": bad_page("greet.c")})
    status, said = run(build, site)
    check("a bad fence fails the build, naming the page, its line and the engine's reason",
          status != 0 and re.search(r"MDX compilation failed for file \S*docs/bad\.md", said)
          and ("Cause: line 7: " + FAILURE) in said, said)


VITEPRESS_CONFIG = """import snipcut from "snipcut/markdown-it";

export default { title: "Site", markdown: { config: (md) => md.use(snipcut) } };
"""


def vitepress_dev(site):
    """In the dev server, an edit of a source shows on the page that includes it."""
    port = free_port()
    vitepress = os.path.join(site, "node_modules", ".bin", "vitepress")
    server = subprocess.Popen([vitepress, "dev", "--port", str(port), "--strictPort"], cwd=site,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              start_new_session=True)
    try:
        url = "http://127.0.0.1:%d/two.md?import" % port
        script = {"Sec-Fetch-Dest": "script"}
        first = fetch(url, "return", 60, script)
        with open(os.path.join(site, "f.py"), "w") as out:
            out.write(PY.replace("return 2", "return 42"))
        second = fetch(url, "42", 30, script)
        check("vitepress dev shows an edited source", "return" in first and
              re.search(r"return</span>.*?42", second) is not None, second[-2000:])
    finally:
        os.killpg(server.pid, 15)
        server.wait(timeout=30)


def vitepress(work, modules, package):
    site = os.path.join(work, "vitepress")
    os.makedirs(os.path.join(site, ".vitepress"))
    link_packages(site, modules, package)
    write_site(site, PAGES)
    with open(os.path.join(site, ".vitepress", "config.mjs"), "w") as out:
        out.write(VITEPRESS_CONFIG)
    build = [os.path.join(site, "node_modules", ".bin", "vitepress"), "build"]
    status, said = run(build, site)
    check("vitepress build builds the site", status == 0, said)
    for name, blocks in SHOWN.items():
        path = os.path.join(site, ".vitepress", "dist", name + ".html")
        page = open(path, encoding="utf-8").read() if os.path.exists(path) else ""
        check("VitePress shows the excerpts of %s, numbered from their source lines" % name,
              vitepress_blocks(page) == blocks, "%r\nnot\n%r" % (vitepress_blocks(page), blocks))
    vitepress_dev(site)
    write_site(site, {"bad.md": bad_page("greet.c")})
    status, said = run(build, site)
    check("a bad fence fails the build, naming the page, its line and the engine's reason",
          status != 0 and re.search(r"\S*/bad\.md:7: " + re.escape(FAILURE), said), said)


def main():
    package_dir, sites = (os.path.abspath(arg) for arg in sys.argv[1:3])
    modules = os.path.join(sites, "node_modules")
    if not os.path.isdir(os.path.join(modules, "vitepress")):
        print("skipped: needs the site generators: npm ci --prefix tests/integrations/sites")
        return 77
    work = tempfile.mkdtemp()
    try:
        # The package as npm installs it: packed, then unpacked where a site finds it by name.
        packed = subprocess.run(["npm", "pack", "--silent", package_dir], cwd=work, timeout=120,
                                capture_output=True, text=True,
                                env=dict(os.environ, npm_config_cache=os.path.join(work, "cache")))
        tarball = os.path.join(work, packed.stdout.strip())
        subprocess.run(["tar", "-xzf", tarball, "-C", work], check=True, timeout=60)
        package = os.path.join(work, "package")
        docusaurus(work, modules, package)
        vitepress(work, modules, package)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    failed = site_fixtures.failed
    print("all passed" if failed == 0 else "%d failed" % failed)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
