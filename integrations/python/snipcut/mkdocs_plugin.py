"""snipcut for MkDocs (plugins: [snipcut]): a code fence whose info string names an excerpt,

    ```c snipcut="greet.c BEGIN END" dedent
    ```

is filled when the page is read, a fence for each part of each excerpt, numbered from its
source line as pymdownx.highlight numbers one (linenums="N"). The source is found from the
page's folder and watched by `mkdocs serve`; a failure is a warning that names the page and
the fence's line, which `mkdocs build --strict` makes fail the build.

In mkdocs.yml:

    markdown_extensions: [pymdownx.highlight, pymdownx.superfences]
    plugins:
      - snipcut:
          settings: {dedent: true}      # the site's defaults; a fence's own win
"""

import logging
import os
import re

from mkdocs.config import config_options
from mkdocs.plugins import BasePlugin

from . import cut_all

log = logging.getLogger("mkdocs.plugins.snipcut")

# What the engine answers for an info string without a snipcut attribute: a fence of another's,
# which only mentions the word.
_NAMES_NOTHING = "the info string names no excerpt"

# A fence as Python-Markdown's fences write one: its indent, its run of ` or ~, its info.
_OPENING = re.compile(r"^(?P<indent>[ ]*)(?P<fence>`{3,}|~{3,})(?P<info>[^`\n]*?)[ \t]*$")


def _written(value):
    """A setting of mkdocs.yml as a document writes it: YAML's true is yes."""
    if isinstance(value, bool):
        return "yes" if value else "no"
    return str(value)


def _fences(lines):
    """Each fence whose info string names snipcut: its first and last line, indent, fence
    and info string; a fence left open runs to the end, as Python-Markdown leaves it."""
    at = 0
    while at < len(lines):
        opening = _OPENING.match(lines[at])
        if not opening:
            at += 1
            continue
        indent, fence = opening.group("indent"), opening.group("fence")
        closing = re.compile(r"^%s%s{%d,}[ \t]*$" % (indent, re.escape(fence[0]), len(fence)))
        end = next((i for i in range(at + 1, len(lines)) if closing.match(lines[i])), None)
        if "snipcut" in opening.group("info"):
            yield at, end, indent, fence, opening.group("info").strip()
        at = (end if end is not None else len(lines)) + 1


def _numbered(rest, line):
    """The info string of a fence of the excerpt's part, numbered from `line`."""
    if line is None or re.search(r"(^|\s)linenums=", rest):
        return rest
    return (rest + " " if rest else "") + 'linenums="%d"' % line


class SnipcutPlugin(BasePlugin):
    config_scheme = (("settings", config_options.Type(dict, default={})),)

    def on_config(self, config):
        self._sources = {}
        self._server = None
        return config

    def _watch(self, path):
        if path not in self._sources and self._server is not None:
            self._server.watch(path)
        self._sources[path] = True

    def on_page_markdown(self, markdown, page, config, files):
        lines = markdown.split("\n")
        found = list(_fences(lines))
        if not found:
            return markdown
        path = page.file.abs_src_path
        folder = os.path.dirname(path)
        defaults = []
        for name, value in self.config["settings"].items():
            defaults += ["--set", "%s=%s" % (name, _written(value))]
        answers = cut_all([defaults + ["--fence", info] for _, _, _, _, info in found], folder)
        before = _lines_before(path, markdown)
        shown = []
        kept = 0
        for (first, last, indent, fence, info), answer in zip(found, answers):
            where = "%s:%d" % (page.file.src_path, first + 1 + before)
            source = answer.get("source")
            if source:
                self._watch(os.path.normpath(os.path.join(folder, source)))
            shown += lines[kept:first]
            kept = (last if last is not None else len(lines) - 1) + 1
            if answer.get("error", "").startswith(_NAMES_NOTHING):
                shown += lines[first:kept]
                continue
            if "error" in answer:
                log.warning("%s: %s", where, answer["error"])
                shown += lines[first:kept]
                continue
            for warning in answer["warnings"]:
                log.warning("%s: %s", where, warning)
            for excerpt in answer["excerpts"]:
                for part in excerpt["parts"]:
                    line = part["line"] if answer["numbers"] else None
                    shown.append(indent + fence + _numbered(answer["rest"], line))
                    shown += [indent + text if text else text
                              for text in part["text"].split("\n")[:-1]]
                    shown.append(indent + fence)
        shown += lines[kept:]
        return "\n".join(shown)

    def on_serve(self, server, config, builder):
        self._server = server
        for path in self._sources:
            server.watch(path)
        return server


def _lines_before(path, markdown):
    """How many lines of the page come before what MkDocs hands on: its front matter."""
    try:
        with open(path, encoding="utf-8-sig") as page:
            text = page.read().replace("\r\n", "\n")
    except OSError:
        return 0
    return text[: len(text) - len(markdown)].count("\n") if text.endswith(markdown) else 0
