"""snipcut_sphinx: a Sphinx directive that shows the excerpts snipcut cuts out of a source.

    .. snipcut:: PATH START END
       :language: python

shows every excerpt of PATH between its START and END marker lines as a code block numbered
from its source line, both marker lines rewritten to elisions. PATH is found as
literalinclude finds it: relative to the document, or from the source directory with a
leading /. In MyST it is ```{snipcut} PATH START END``` with :option: lines.

Options: :language:, :dedent: (remove the indentation each excerpt's lines share, tabs
expanded to :tab-width:, 8), :tab-width:, :caption:, :name:, :class:, :emphasize-lines: (in
source line numbers), :linenos: (the default) and :no-linenos:, :markers: (no leaves out the
marker lines), :comment: (the comment that marks beside //; by default the source
language's), :strict: (an excerpt without its end marker is an error).

snipcut-excerpts cuts; the program is the one that the person running Sphinx chose, never the
document's: the environment variable SNIPCUT_EXCERPTS, or snipcut-excerpts on PATH. Enable
with extensions = ["snipcut_sphinx"], the directory of this file on sys.path.
"""

import os
import subprocess

from docutils import nodes
from docutils.parsers.rst import directives
from sphinx.directives.code import container_wrapper
from sphinx.util import logging
from sphinx.util.docutils import SphinxDirective

__version__ = "1.2.0"

logger = logging.getLogger(__name__)

# Long enough for any source; a program that never answers must not hold the build.
TIMEOUT_SECONDS = 120


def _yes(value):
    if value is None or value.strip().lower() in ("", "yes", "true", "1", "on"):
        return True
    if value.strip().lower() in ("no", "false", "0", "off"):
        return False
    raise ValueError("expected yes or no, not %r" % value)


def _lines(value):
    numbers = set()
    for item in filter(None, value.replace(" ", "").split(",")):
        low, _, high = item.partition("-")
        numbers.update(range(int(low), int(high or low) + 1))
    return numbers


class Cut:
    """What snipcut-excerpts answered for one cut: each excerpt's first source line and text,
    its warning, or its failure."""

    def __init__(self, output):
        self.excerpts, self.warning, self.error = [], None, None
        index, _, text = output.partition("\nend\n")
        lines = text.split("\n")
        for line in index.split("\n")[1:]:
            kind, _, rest = line.partition(" ")
            if kind == "excerpt":
                source_line, first, last, _ = rest.split(" ")
                body = lines[int(first) - 1 : int(last)]
                self.excerpts.append((int(source_line), "\n".join(body)))
            elif kind == "warning":
                self.warning = rest
            elif kind == "error":
                self.error = rest
        if not index.startswith("snipcut-excerpts 2") and self.error is None:
            self.error = "gave no index: " + output.strip()


def cut(arguments):
    program = os.environ.get("SNIPCUT_EXCERPTS") or "snipcut-excerpts"
    try:
        done = subprocess.run(
            [program, "--with-text"] + arguments,
            capture_output=True,
            timeout=TIMEOUT_SECONDS,
            check=False,
        )
    except (OSError, subprocess.TimeoutExpired) as failure:
        return Cut("snipcut-excerpts 2\nerror %s could not run: %s\nend\n" % (program, failure))
    output = done.stdout.decode("utf-8", "surrogateescape")
    if not output:
        message = done.stderr.decode("utf-8", "replace").strip() or "no answer"
        output = "snipcut-excerpts 2\nerror %s: %s\nend\n" % (program, message)
    return Cut(output)


class SnipcutDirective(SphinxDirective):
    has_content = False
    required_arguments = 3
    optional_arguments = 0
    option_spec = {
        "language": directives.unchanged_required,
        "dedent": directives.unchanged,
        "tab-width": directives.positive_int,
        "caption": directives.unchanged,
        "name": directives.unchanged,
        "class": directives.class_option,
        "emphasize-lines": directives.unchanged_required,
        "linenos": directives.flag,
        "no-linenos": directives.flag,
        "markers": directives.unchanged,
        "comment": directives.unchanged_required,
        "strict": directives.flag,
    }

    def fail(self, message):
        logger.warning("snipcut: %s", message, location=(self.env.docname, self.lineno))
        return []

    def run(self):
        path, start, end = self.arguments
        relative, absolute = self.env.relfn2path(path)
        self.env.note_dependency(relative)
        words = []
        try:
            if "dedent" in self.options:
                words += ["--dedent", "--tab-size=%d" % self.options.get("tab-width", 8)]
            if not _yes(self.options.get("markers")):
                words.append("--no-markers")
            emphasized = _lines(self.options.get("emphasize-lines", ""))
        except ValueError as problem:
            return self.fail(str(problem))
        if "strict" in self.options:
            words.append("--strict")
        if "comment" in self.options:
            words.append("--comment=" + self.options["comment"])
        answer = cut(words + ["--", absolute, start, end])
        if answer.error:
            return self.fail("%s: %s" % (path, answer.error))
        if not answer.excerpts:
            return self.fail("%s: no excerpt between its marker lines of %s and %s" % (path, start, end))
        if answer.warning:
            logger.warning("snipcut: %s", answer.warning, location=(self.env.docname, self.lineno))
        numbered = "no-linenos" not in self.options
        blocks = []
        for source_line, text in answer.excerpts:
            block = nodes.literal_block(text, text)
            block["language"] = self.options.get("language", "default")
            block["linenos"] = numbered
            block["classes"] += self.options.get("class", [])
            shown = range(source_line, source_line + text.count("\n") + 1)
            block["highlight_args"] = {
                "linenostart": source_line,
                "hl_lines": [n - source_line + 1 for n in shown if n in emphasized],
            }
            self.set_source_info(block)
            blocks.append(block)
        first = blocks[0]
        if "caption" in self.options:
            first = container_wrapper(self, first, self.options["caption"] or path)
            blocks[0] = first
        self.add_name(first)
        return blocks


def setup(app):
    app.add_directive("snipcut", SnipcutDirective)
    return {"version": __version__, "parallel_read_safe": True, "parallel_write_safe": True}
