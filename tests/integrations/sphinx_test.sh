#!/usr/bin/env bash
# The Sphinx directive with the real sphinx-build: both excerpts of a source with their source
# numbers and elisions in reST and in MyST, an emphasized source line, a rebuild after the
# source changes, a missing source failing -W with the page and line, and -j 4.
# Usage: sphinx_test.sh BINDIR EXTENSION_DIR   (BINDIR holds snipcut-excerpts)
set -u
bindir=$(cd "$1" && pwd) extension=$(cd "$2" && pwd)
# The Python that runs sphinx-build must have MyST-Parser too.
python=$(sed -n '1s/^#! *//p' "$(command -v sphinx-build)")
if ! ${python:-python3} -c 'import myst_parser' 2>/dev/null; then
    echo "skipped: needs MyST-Parser (python3-myst-parser) for sphinx-build"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../support/checks.sh"
export SNIPCUT_EXCERPTS="$bindir/snipcut-excerpts" SNIPCUT_SPHINX="$extension"
# A page's text, its tags gone, each code line as "NUMBER TEXT".
text() { sed -e 's/<[^>]*>//g' -e 's/&quot;/"/g' -e 's/&lt;/</g' -e 's/&gt;/>/g' -e 's/&amp;/\&/g' "$1" |
    tr -s ' ' | tr '\n' '|'; }
build() { (cd "$work" && sphinx-build -q -W "$@" -b html docs out >"$work/said" 2>&1); }

mkdir -p "$work/docs"
printf '%s\n' 'import sys' '# BEGIN' 'for a in sys.argv:' '    print(a)' '# END' 'x = 1' \
    '# BEGIN' 'print("two")' '# END' >"$work/greet.py"
printf '%s\n' 'import os, sys' 'sys.path.insert(0, os.environ["SNIPCUT_SPHINX"])' \
    'extensions = ["snipcut_sphinx", "myst_parser"]' 'project = "t"' >"$work/docs/conf.py"
printf '%s\n' 'Title' '=====' '' '.. toctree::' '' '   page' '' \
    '.. snipcut:: ../greet.py BEGIN END' '   :language: python' '   :caption: The loop' \
    '   :emphasize-lines: 3' >"$work/docs/index.rst"
printf '%s\n' '# Page' '' '```{snipcut} /../greet.py BEGIN END' ':language: python' '```' >"$work/docs/page.md"

build
check "reST and MyST build with -W" test $? -eq 0
index=$(text "$work/out/index.html")
check "reST: both excerpts, each numbered from its source line, with elisions" has "$index" \
    'The loop¶|2# ...|3for a in sys.argv:|4 print(a)|5# ...'
check "reST: the second one" has "$index" '7# ...|8print("two")|9# ...'
check "reST: the emphasized line is source line 3" grep -q 'class="hll"><span class="linenos">3' "$work/out/index.html"
check "MyST: both excerpts, numbered, with a path from the source directory" has "$(text "$work/out/page.html")" \
    '2# ...|3for a in sys.argv:|4 print(a)|5# ...|||7# ...|8print("two")|9# ...'

# The source is a dependency of both pages: an edit shows on the next, incremental, build.
sed -i 's/print("two")/print("three")/' "$work/greet.py"
build
check "an edited source is shown after an incremental build" has "$(text "$work/out/page.html")" '8print("three")'

build -j 4 -E
check "a parallel build" test $? -eq 0

printf '%s\n' '' 'Missing' '=======' '' '.. snipcut:: nosuch.py A B' >>"$work/docs/index.rst"
build
check "a missing source fails -W" test $? -ne 0
check "naming the page and line and the reason" has "$(cat "$work/said")" \
    "docs/index.rst:16:snipcut: open $work/docs/nosuch.py: no such file or directory"
# A path with a blank, in quotes, in MyST; a line to emphasize that the excerpt does not show.
mkdir -p "$work/my dir"
cp "$work/greet.py" "$work/my dir/g.py"
printf '%s\n' '# Page' '' "\`\`\`{snipcut} '../my dir/g.py' BEGIN END" ':emphasize-lines: 3, 6' '```' \
    >"$work/docs/page.md"
sed -i '/^Missing$/,$d' "$work/docs/index.rst"
build
check "a path with a blank, in quotes" has "$(text "$work/out/page.html")" '3for a in sys.argv:'
check "a line not shown is warned of" has "$(cat "$work/said")" \
    "docs/page.md:3:snipcut: emphasize-lines: 6: not shown (the lines are the source's)"

# A program that never answers is killed at the bound, and the build goes on.
printf '#!/bin/sh\necho $$ >"%s/hung"\nexec sleep 60\n' "$work" >"$work/hangs"
chmod +x "$work/hangs"
said=$(SNIPCUT_EXCERPTS="$work/hangs" timeout 30 ${python:-python3} -c \
    'import sys; sys.path.insert(0, sys.argv[1]); import snipcut_sphinx as s; s.TIMEOUT_SECONDS = 1; print(s.cut(["a.c", "A", "B"])["error"])' \
    "$extension" 2>&1)
check "a program past its bound is named" has "$said" "timed out after 1 seconds"
check "and is gone" test -n "$(cat "$work/hung")" -a ! -d "/proc/$(cat "$work/hung")"
checks_done
