#!/usr/bin/env bash
# The forms that name an excerpt, filled by snipcut-md and rendered by the real renderers that
# people publish with: cmark-gfm with GitHub's extensions, Python-Markdown with pymdownx (as
# MkDocs and Material use it), kramdown's GFM parser (Jekyll, GitHub Pages), Pandoc's
# markdown reader, and MyST in Sphinx, with warnings as errors (-W), as docs CI builds. Each rendering must show a code block with the excerpt in its language,
# nothing of the directive, and the rest of the page. The directive line must pass in every
# one; the table that follows says which of the other forms does.
# Usage: renderers_test.sh BINDIR SOURCE_DIR   (BINDIR holds snipcut-md)
set -u
bindir=$(cd "$1" && pwd) top=$(cd "$2" && pwd)
if ! /usr/bin/python3 -c 'import markdown, pymdownx, myst_parser, sphinx' 2>/dev/null ||
    ! ruby -e 'require "kramdown"; require "kramdown-parser-gfm"' 2>/dev/null; then
    echo "skipped: needs python3-markdown, python3-pymdownx, python3-myst-parser and ruby-kramdown-parser-gfm"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PATH="$bindir:$PATH"
source "$(dirname "$0")/../support/checks.sh"
cp "$top/examples/greet.c" "$work/"

render() { # RENDERER FILE: the HTML
    case $1 in
    cmark-gfm) cmark-gfm -e table -e autolink -e tagfilter -e strikethrough "$2" ;;
    python-markdown)
        /usr/bin/python3 -c 'import sys, markdown
print(markdown.markdown(open(sys.argv[1]).read(), extensions=["pymdownx.superfences",
    "pymdownx.highlight"], extension_configs={"pymdownx.highlight": {"use_pygments": False}}))' "$2" ;;
    kramdown)
        ruby -e 'require "kramdown"; require "kramdown-parser-gfm"
puts Kramdown::Document.new(File.read(ARGV[0]), input: "GFM").to_html' "$2" ;;
    pandoc) pandoc -f markdown -t html "$2" ;;
    myst) # a page of a Sphinx project, every warning an error
        local project
        project=$(mktemp -d "$work/myst.XXXX")
        printf '%s\n' 'extensions = ["myst_parser"]' 'master_doc = "index"' >"$project/conf.py"
        cp "$2" "$project/index.md"
        /usr/bin/python3 -m sphinx -W -q -b html "$project" "$project/_build" >&2 &&
            cat "$project/_build/index.html" ;;
    esac
}
# The language each renderer marks a C block with.
language() {
    case $1 in
    pandoc) echo 'class="sourceCode c"' ;;
    myst) echo 'class="highlight-c' ;;
    *) echo 'class="language-c' ;;
    esac
}
shows() { # HTML RENDERER: a code block in C with the excerpt, no directive, the page whole
    local text
    text=$(sed 's/<[^>]*>//g' <<<"$1") # highlighters split the code into spans
    grep -qF "$(language "$2")" <<<"$1" && grep -qF 'for (int i = 1; i &lt; argc; i++)' <<<"$text" &&
        ! grep -q 'snipcut' <<<"$text" && grep -qF 'After.' <<<"$text" && grep -qF 'Intro.' <<<"$text"
}

forms=(directive plain brace)
printf 'Intro.\n\n[//]: # (snipcut greet.c BEGIN END)\n```c\n```\n\nAfter.\n' >"$work/directive.md"
printf 'Intro.\n\n```c snipcut="greet.c BEGIN END"\n```\n\nAfter.\n' >"$work/plain.md"
printf 'Intro.\n\n```{.c snipcut="greet.c BEGIN END"}\n```\n\nAfter.\n' >"$work/brace.md"
(cd "$work" && snipcut-md directive.md plain.md brace.md)
check "snipcut-md fills every form" test $? -eq 0
table="| renderer | directive line | plain info string | Pandoc's braces |"$'\n'"|---|---|---|---|"
for renderer in cmark-gfm python-markdown kramdown pandoc myst; do
    row="| $renderer |"
    for form in "${forms[@]}"; do
        html=$(render "$renderer" "$work/$form.md" 2>&1)
        if shows "$html" "$renderer"; then row+=" yes |"; else row+=" no |"; fi
        if [ "$form" = directive ]; then
            check "$renderer shows the directive's block and hides the directive" shows "$html" "$renderer"
        fi
    done
    table+=$'\n'"$row"
done
echo "$table"
# MyST warns of a label used twice on a page, which -W makes an error: each directive of such a
# page takes a label of its own.
printf 'Intro.\n\n[//]: # (snipcut greet.c BEGIN END)\n```c\n```\n\n[//]: # (snipcut greet.c BEGIN END)\n```c\n```\n\nAfter.\n' >"$work/twice.md"
sed '3s|\[//\]|[//loop]|;7s|\[//\]|[//again]|' "$work/twice.md" >"$work/labels.md"
(cd "$work" && snipcut-md twice.md labels.md)
check "snipcut-md fills directives with labels of their own" grep -q 'argv\[i\]' "$work/labels.md"
check "MyST under -W takes two directives with labels of their own" shows "$(render myst "$work/labels.md" 2>&1)" myst
check "and not two with one label" test -z "$(render myst "$work/twice.md" 2>/dev/null)"
checks_done
