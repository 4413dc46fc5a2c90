"""snipcut_sphinx: a Sphinx directive that shows the excerpts snipcut cuts out of a source.

    .. snipcut:: PATH START END
       :language: python

shows every excerpt of PATH between its START and END marker lines as a code block numbered
from its source line, both marker lines rewritten to elisions. PATH is found as
literalinclude finds it: relative to the document, or from the source directory with a
leading /; a path or a word with blanks is quoted ('my dir/a.c'). In MyST it is
```{snipcut} PATH START END``` with :option: lines.

Sphinx's own options: :language:, :caption:, :name:, :class:, :emphasize-lines: (in source
line numbers), :linenos: (the default) and :no-linenos:. Every other option is a setting of
snipcut's, read by snipcut-excerpts as written, as every host's are: :dedent:, :tab-width:
(or :tabsize:), :markers: no, :strict:, :comment:, :firstline:, :lastline:, :linerange:,
:numbers:; an option that is none is its error. Each part of an excerpt that the line ranges
keep is a code block.

snipcut-excerpts cuts; the program is the one that the person running Sphinx chose, never the
document's: the environment variable SNIPCUT_EXCERPTS, or snipcut-excerpts on PATH, or the
one that the Python wheel holds beside this file. Enable with extensions = ["snipcut_sphinx"],
the directory of this file on sys.path (as the wheel and the Debian package put it).
"""

import json
import os
import shutil
import subprocess

from docutils import nodes
from docutils.parsers.rst import directives
from sphinx.directives.code import container_wrapper
from sphinx.util import logging
from sphinx.util.docutils import SphinxDirective

__version__ = "1.5.0"

logger = logging.getLogger(__name__)

# Long enough for any source; a program that never answers must not hold the build.
TIMEOUT_SECONDS = 120


def _lines(value):
    numbers = set()
    for item in filter(None, value.replace(" ", "").split(",")):
        low, _, high = item.partition("-")
        numbers.update(range(int(low), int(high or low) + 1))
    return numbers


def cut(arguments):
    """What snipcut-excerpts answers for one cut, as its JSON: the excerpts, or its error."""
    program = os.environ.get("SNIPCUT_EXCERPTS") or shutil.which("snipcut-excerpts")
    if not program:
        # Installed from the wheel, the extension has the wheel's program beside it.
        try:
            from snipcut import program as held
        except ImportError:
            held = None
        program = held() if held else "snipcut-excerpts"
    try:
        # On a timeout, run() kills the program before it raises.
        done = subprocess.run(
            [program, "--json", "--require-excerpt"] + arguments,
            capture_output=True,
            timeout=TIMEOUT_SECONDS,
            check=False,
        )
    except (OSError, subprocess.TimeoutExpired) as failure:
        return {"error": "%s could not run: %s" % (program, failure)}
    try:
        return json.loads(done.stdout.decode("utf-8", "replace"))
    except ValueError:
        said = done.stderr.decode("utf-8", "replace").strip() or "no answer"
        return {"error": "%s gave no answer: %s" % (program, said)}


class _Settings(dict):
    """Sphinx's own options, and as a setting for the program every other name."""

    def __missing__(self, name):
        return directives.unchanged

    def __contains__(self, name):
        return True

    def get(self, name, default=None):
        return self[name]


class SnipcutDirective(SphinxDirective):
    has_content = False
    # PATH START END, split as the program splits them: a word with blanks in quotes.
    required_arguments = 1
    optional_arguments = 0
    final_argument_whitespace = True
    option_spec = _Settings(
        {
            "language": directives.unchanged_required,
            "caption": directives.unchanged,
            "name": directives.unchanged,
            "class": directives.class_option,
            "emphasize-lines": directives.unchanged_required,
            "linenos": directives.flag,
            "no-linenos": directives.flag,
        }
    )
    own = ("language", "caption", "name", "class", "emphasize-lines", "linenos", "no-linenos")

    def warn(self, message):
        logger.warning("snipcut: %s", message, location=(self.env.docname, self.lineno))

    def fail(self, message):
        self.warn(message)
        return []

    def run(self):
        # As literalinclude finds a path: from the document's directory, or from the source
        # directory with a leading /.
        words = self.arguments[0]
        rooted = words.startswith("/")
        base = self.env.srcdir if rooted else os.path.dirname(self.env.doc2path(self.env.docname))
        try:
            emphasized = _lines(self.options.get("emphasize-lines", ""))
        except ValueError as problem:
            return self.fail("emphasize-lines: %s" % problem)
        arguments = ["--from", str(base), "--words", words[1:] if rooted else words]
        for name, value in self.options.items():
            if name not in self.own:
                arguments += ["--set", "%s=%s" % (name, value or "")]
        if "no-linenos" in self.options:
            arguments += ["--set", "numbers=no"]
        answer = cut(arguments)
        if "error" in answer:
            return self.fail(answer["error"])
        self.env.note_dependency(answer["source"])
        path = os.path.relpath(answer["source"], base)
        for warning in answer["warnings"]:
            self.warn(warning)
        blocks, unshown = [], set(emphasized)
        for excerpt in answer["excerpts"]:
            for part in excerpt["parts"]:
                text = part["text"][:-1] if part["text"].endswith("\n") else part["text"]
                block = nodes.literal_block(text, text)
                block["language"] = self.options.get("language", "default")
                block["linenos"] = answer["numbers"]
                block["classes"] += self.options.get("class", [])
                first = part["line"]
                shown = range(first, first + part["lines"])
                unshown.difference_update(shown)
                block["highlight_args"] = {
                    "linenostart": first,
                    "hl_lines": [n - first + 1 for n in shown if n in emphasized],
                }
                self.set_source_info(block)
                blocks.append(block)
        if unshown:
            lines = ", ".join(str(n) for n in sorted(unshown))
            self.warn("emphasize-lines: %s: not shown (the lines are the source's)" % lines)
        if not blocks:
            return []
        first = blocks[0]
        if "caption" in self.options:
            first = container_wrapper(self, first, self.options["caption"] or path)
            blocks[0] = first
        self.add_name(first)
        return blocks


def setup(app):
    app.add_directive("snipcut", SnipcutDirective)
    return {"version": __version__, "parallel_read_safe": True, "parallel_write_safe": True}
