"""What the site builds' tests share: the sources their pages cut, the page that fails, and
the checks, the page fetches and the text of rendered code."""

import html
import re
import socket
import time
import urllib.request

GREET = """#include <stdio.h>

/* Prints a greeting for each name given on the command line. */
int main(int argc, char **argv)
{
    // BEGIN
    for (int i = 1; i < argc; i++)
        printf("Hello, %s!\\n", argv[i]);
    // END
    return 0;
}
"""
TWO = """#include <stdio.h>

// BEGIN
int main(void) {
    puts("hello");
// END
    return 0;
// BEGIN
}
// END
"""
PY = """x = 1


def f():
    # BEGIN
    return 2
    # END
"""
SOURCES = {"greet.c": GREET, "two.c": TWO, "f.py": PY}
# What the pages show: the excerpt of greet.c, and those of two.c and f.py (dedented).
GREET_SHOWN = [(6, "    // ...\n    for (int i = 1; i < argc; i++)\n"
                   "        printf(\"Hello, %s!\\n\", argv[i]);\n    // ...")]
TWO_SHOWN = [(3, "// ...\nint main(void) {\n    puts(\"hello\");\n// ..."), (8, "// ...\n}\n// ..."),
             (5, "# ...\nreturn 2\n# ...")]


def bad_page(source):
    """A page whose fence, on its line 7 after the front matter, names no excerpt."""
    return "---\ntitle: Bad\n---\n\n# Bad\n\n```c snipcut=\"%s NOSUCH END\"\n```\n" % source


FAILURE = "no excerpt between // NOSUCH and // END in "

failed = 0


def check(what, ok, detail=""):
    global failed
    if ok:
        print("ok: " + what)
    else:
        failed += 1
        print("FAILED: %s\n%s" % (what, detail))


def text_of(markup):
    return html.unescape(re.sub(r"<[^>]*>", "", markup))


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def fetch(url, wanted, within, headers=None):
    """The page at `url` once it holds `wanted`, or what it last held after `within` s."""
    got, deadline = "", time.monotonic() + within
    while time.monotonic() < deadline:
        try:
            request = urllib.request.Request(url, headers=headers or {})
            with urllib.request.urlopen(request, timeout=10) as answer:
                got = answer.read().decode("utf-8", "replace")
            if wanted in got:
                break
        except OSError:
            pass
        time.sleep(0.5)
    return got
