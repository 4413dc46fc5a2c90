#!/usr/bin/env bash
# Typesets the example book with snipcut.sty and converts it with snipcut.lua, with the real
# pdflatex and pandoc, and checks the numbered listings and the failures users can meet.
# Usage: documents_test.sh BINDIR STYDIR FILTER EXAMPLES
#   BINDIR holds snipcut, STYDIR snipcut.sty, FILTER is snipcut.lua, EXAMPLES the examples.
set -u
bindir=$(cd "$1" && pwd) stydir=$(cd "$2" && pwd) filter=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$4" "$work/examples"
rm -rf "$work/examples/out"
export PATH="$bindir:$PATH" TEXINPUTS="$stydir:"
passed=0 failed=0

check() { # NAME CONDITION...
    local name=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        echo "FAILED: $name"
        failed=$((failed + 1))
    fi
}
# The text of a PDF, each run of blanks made one space.
pdftext() { pdftotext -layout "$1" - | tr -s ' ' | sed 's/^ //'; }
# pandoc's native form of a document, on one line, each run of blanks made one space.
native() { pandoc --lua-filter "$filter" -t native "$@" | tr -s ' \n' '  '; }
has() { grep -qF -- "$2" <<<"$1" || { echo "  missing: $2"; return 1; }; }
# What pdflatex said, its wrapped message lines joined.
said() { tr '\n' ' ' <"$1" | sed 's/(snipcut)//g' | tr -s ' '; }
# LaTeX: TEX holds the body of a document; runs it in DIR with FLAGS.
latex() { # DIR FLAGS BODY
    local dir=$1 flags=$2
    printf '%s\n' '\documentclass{article}' '\usepackage{snipcut}' \
        '\lstset{basicstyle=\ttfamily,columns=fullflexible,numbers=left}' \
        '\begin{document}' "$3" '\end{document}' >"$dir/doc.tex"
    rm -f "$dir/doc.pdf"
    (cd "$dir" && pdflatex $flags -interaction=nonstopmode -halt-on-error doc.tex >doc.out 2>&1)
}

# The book, with one excerpt cut by make beforehand.
make -s -C "$work/examples" SNIPCUT="$bindir/snipcut" >/dev/null
(cd "$work/examples/book" && pdflatex -shell-escape -interaction=nonstopmode -halt-on-error book.tex >/dev/null 2>&1)
check "the book typesets" test -f "$work/examples/book/book.pdf"
text=$(pdftext "$work/examples/book/book.pdf" 2>/dev/null)
for line in '6 // ...' '7 for (int i = 1; i < argc; i++)' '8 printf("Hello, %s!\n", argv[i]);' \
    '9 // ...' '7 // ...' '8 double area(struct circle c)' '12 // ...' '14 // ...' \
    '15 double perimeter(struct circle c)' '17 return 2 * M_PI * c.radius;' '19 // ...'; do
    check "the book shows '$line'" has "$text" "$line"
done

(cd "$work/examples/book" && native book.md >"$work/book.native" 2>&1)
tree=$(cat "$work/book.native")
check "the filter numbers the loop" has "$tree" \
    'CodeBlock ( "" , [ "c" , "numberLines" ] , [ ( "startFrom" , "6" ) ] ) " // ...\n for (int i = 1; i < argc; i++)\n printf(\"Hello, %s!\\n\", argv[i]);\n // ..."'
check "the filter keeps the identifier and numbers the perimeter" has "$tree" \
    'CodeBlock ( "perimeter" , [ "c" , "numberLines" ] , [ ( "startFrom" , "14" ) ] )'
check "no snipcut attribute is left" test "$(grep -c '"snipcut"' "$work/book.native")" = 0

# Words and paths with characters special to TeX, to the shell and to Markdown.
odd="$work/a dir with 'quotes' & \$signs"
mkdir -p "$odd"
printf '%s\n' 'x' '// LOOP_START' 'odd % # \ ~ $ " &' '// LOOP_END' "// it's" 'inner' "// it's" >"$odd/f 1.c"
latex "$odd" -shell-escape '\snipcutlisting{f 1.c}{LOOP_START}{LOOP_END}\snipcutlisting{f 1.c}{it'"'"'s}{it'"'"'s}'
text=$(pdftext "$odd/doc.pdf" 2>/dev/null)
check "TeX specials reach snipcut: the listing" has "$text" '3 odd % # \ ~ $ " &'
check "a quote in a word reaches snipcut" has "$text" '6 inner'
latex "$odd" -shell-escape "\\snipcutlisting{f 1.c}{x; touch $work/pwned-tex}{\$(touch $work/pwned-tex)\`touch $work/pwned-tex\`}"
latex "$odd" -shell-escape "\\snipcutlisting{f 1.c}{x'; touch $work/pwned-tex; '}{B}"
check "nothing in a word runs a command (LaTeX)" test ! -e "$work/pwned-tex"
printf '```{.c snipcut="%s"}\n```\n' "'f 1.c' LOOP_START LOOP_END" >"$odd/a.md"
tree=$(cd "$odd" && native a.md 2>&1)
check "a quoted path with blanks (Markdown)" has "$tree" '( "startFrom" , "2" ) ] ) "// ...\nodd % # \\ ~ $ \" &\n// ..."'
printf '```{.c snipcut="%s"}\n```\n' "'f 1.c' 'x; touch $work/pwned-md' '\$(touch $work/pwned-md)'" >"$odd/b.md"
(cd "$odd" && pandoc --lua-filter "$filter" -t native b.md >/dev/null 2>&1)
check "nothing in a word runs a command (Markdown)" test ! -e "$work/pwned-md"

# Failures stop the document with snipcut's message and a failing status.
dir="$work/fail"
mkdir -p "$dir/empty"
latex "$dir" -shell-escape '\snipcutlisting{nosuch.c}{A}{B}'
check "LaTeX: a missing source fails" test $? -ne 0 -a ! -e "$dir/doc.pdf"
check "LaTeX: snipcut's message" has "$(said "$dir/doc.out")" 'open nosuch.c: no such file or directory'
latex "$dir" "" '\snipcutlisting{nosuch.c}{A}{B}'
check "LaTeX: without shell escape it fails" test $? -ne 0
check "LaTeX: and says what to do" has "$(said "$dir/doc.out")" 'run LaTeX with -shell-escape, or run snipcut yourself and use \snipcutinput'
latex "$dir" "" '\snipcutinput{empty}'
check "LaTeX: a directory without a run fails" test $? -ne 0
check "LaTeX: and says so" has "$(said "$dir/doc.out")" 'empty holds no code.snippet and code.lineno'
printf '%s\n' "// A" "$(head -c 70000 /dev/zero | tr '\0' x)" >"$dir/long.c"
latex "$dir" -shell-escape '\snipcutlisting{long.c}{A}{B}'
check "LaTeX: a line too long fails" test $? -ne 0
check "LaTeX: with snipcut's message" has "$(said "$dir/doc.out")" 'snipcut -file long.c failed: snipcut: token too long'
printf '```{.c snipcut="nosuch.c A B"}\n```\n' >"$dir/missing.md"
out=$(cd "$dir" && pandoc --lua-filter "$filter" -t native missing.md 2>&1)
check "Markdown: a missing source fails" test $? -ne 0
check "Markdown: with snipcut's message" has "$out" 'code block 1 with snipcut="nosuch.c A B": open nosuch.c: no such file or directory'
printf '```{#two .c snipcut="a.c B"}\n```\n' >"$dir/bad.md"
out=$(cd "$dir" && pandoc --lua-filter "$filter" -t native bad.md 2>&1)
check "Markdown: a malformed attribute fails" test $? -ne 0
check "Markdown: naming the block and the form" has "$out" 'code block 1 (#two) with snipcut="a.c B": expected snipcut="SOURCE START END"'

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
