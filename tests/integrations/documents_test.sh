#!/usr/bin/env bash
# Typesets the example book with snipcut.sty and converts it with snipcut.lua, with the real
# pdflatex and pandoc, and checks the numbered listings and the failures users can meet.
# Usage: documents_test.sh BINDIR STYDIR FILTER EXAMPLES README
#   BINDIR holds snipcut, STYDIR snipcut.sty, FILTER is snipcut.lua, EXAMPLES the examples,
#   README the README, whose latexmk rule is tested.
set -u
if ! kpsewhich import.sty >/dev/null 2>&1; then
    echo "skipped: needs the import package (texlive-latex-extra)"
    exit 77
fi
bindir=$(cd "$1" && pwd) stydir=$(cd "$2" && pwd) filter=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
cp -R "$4" "$work/examples"
readme=$(cd "$(dirname "$5")" && pwd)/$(basename "$5")
rm -rf "$work/examples/out"
export PATH="$bindir:$PATH" TEXINPUTS="$stydir:"
source "$(dirname "$0")/../support/checks.sh"
# Nothing here may wait for ever: an engine that hangs fails its row, with status 124.
for tool in pdflatex xelatex lualatex latexmk pandoc; do
    eval "$tool() { timeout 120 $tool \"\$@\"; }"
done
# The text of a PDF, each run of blanks made one space.
pdftext() { pdftotext -layout "$1" - | tr -s ' ' | sed 's/^ //'; }
# pandoc's native form of a document, on one line, each run of blanks made one space.
native() { pandoc --lua-filter "$filter" -t native "$@" | tr -s ' \n' '  '; }
# What pdflatex said, its wrapped message lines joined.
said() { tr '\n' ' ' <"$1" | sed 's/(snipcut)//g' | tr -s ' '; }
# LaTeX: TEX holds the body of a document; runs it in DIR with FLAGS.
latex() { # DIR FLAGS BODY
    local dir=$1 flags=$2
    # expl3 checks that every variable is declared and assigned as its scope says.
    printf '%s\n' '\RequirePackage[check-declarations]{expl3}\documentclass{article}' '\usepackage{snipcut}' \
        '\lstset{basicstyle=\ttfamily,columns=fullflexible,numbers=left}' \
        '\begin{document}' "$3" '\end{document}' >"$dir/doc.tex"
    rm -f "$dir/doc.pdf"
    (cd "$dir" && pdflatex $flags -interaction=nonstopmode doc.tex >doc.out 2>&1)
}

# One version: the package's, the one its runs are named for, and the programs'.
version=$(snipcut-excerpts --version | cut -d' ' -f2)
check "the package has the programs' version" grep -q "^.ProvidesPackage{snipcut}.[0-9/]* v$version " "$stydir/snipcut.sty"
check "and names its runs for it" grep -qF "version_str { $version }" "$stydir/snipcut.sty"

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

# A directory that make filled: listings keeps the ranges of its lines, numbered as in the source.
latex "$work/examples" "" 'A\snipcutinput[firstline=2,lastline=3]{out/greet-loop}B\snipcutinput[linerange={1,4-}]{out/greet-loop}C'
check "snipcutinput keeps a range of the excerpt's lines" has "$(pdftext "$work/examples/doc.pdf" | grep -v '^$' | tr '\n' '|')" \
    'A|7 for (int i = 1; i < argc; i++)|8 printf("Hello, %s!\n", argv[i]);|B|6 // ...|9 // ...|C'

# A Python source: its own comment marks, numbered as in the source, with # ... elisions; a
# comment given as a key or an attribute, and no excerpt named in the source's comment.
mkdir -p "$work/python"
printf '%s\n' 'import sys' '# BEGIN' 'for a in sys.argv:' '    print(a)' '# END' >"$work/python/greet.py"
printf '%s\n' '-- A' 'select 1;' '-- B' >"$work/python/q.txt"
latex "$work/python" -shell-escape 'P\snipcutlisting{greet.py}{BEGIN}{END}Q\snipcutlisting[comment=--]{q.txt}{A}{B}R\snipcutlisting{greet.py}{X}{Y}'
check "LaTeX: a Python source's # markers" has "$(pdftext "$work/python/doc.pdf" | grep -v '^$' | tr '\n' '|')" \
    'P|2 # ...|3 for a in sys.argv:|4 print(a)|5 # ...|Q|1 -- ...|2 select 1;|3 -- ...|R'
check "LaTeX: no excerpt, named in the source's comment" has "$(said "$work/python/doc.out")" \
    "cutting greet.py failed: no excerpt between # X and # Y in greet.py"
printf '%s\n' '```{.python snipcut="greet.py BEGIN END"}' '```' '' '```{.sql snipcut="q.txt A B" comment="--"}' '```' >"$work/python/doc.md"
tree=$(cd "$work/python" && native doc.md 2>&1)
check "Pandoc: a Python source's # markers" has "$tree" '( "startFrom" , "2" ) ] ) "# ...\nfor a in sys.argv:\n print(a)\n# ..."'
check "Pandoc: a comment given as an attribute" has "$tree" '"-- ...\nselect 1;\n-- ..."'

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
# Words that hold a control sequence, and a % written \%, reach it as the document wrote them.
printf '%s\n' 'x' '% \begin' 'in tex' '% 100% \end{x}' >"$odd/w.tex.txt"
latex "$odd" -shell-escape '\snipcutlisting[comment=\%]{w.tex.txt}{\begin}{100\% \end{x}}'
check "a control sequence and \\% in a word" has "$(pdftext "$odd/doc.pdf" 2>/dev/null)" '3 in tex'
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
check "LaTeX: a missing source fails" test $? -ne 0
check "LaTeX: and says where it looked" has "$(said "$dir/doc.out")" 'cannot find the source nosuch.c: looked relative to the directory LaTeX runs in, in \input@path and in TEXINPUTS'
cp "$work/examples/greet.c" "$dir/"
latex "$dir" "" '\snipcutlisting{greet.c}{BEGIN}{END}'
check "LaTeX: without shell escape it fails" test $? -ne 0
check "LaTeX: and says what to do" has "$(said "$dir/doc.out")" 'needs shell escape to cut greet.c: run LaTeX with -shell-escape, or build once with it and then with the '"'"'frozen'"'"' option'
latex "$dir" -shell-escape '\snipcutlisting{greet.c}{BEGIN^^Jx}{END}'
check "LaTeX: a word with a line end in it is one word" has "$(said "$dir/doc.out")" "no excerpt between // BEGIN\\nx and // END in greet.c"
latex "$dir" "" '\snipcutinput{empty}'
check "LaTeX: a directory without a run fails" test $? -ne 0
check "LaTeX: and says so" has "$(said "$dir/doc.out")" 'empty holds no code.snippet and code.lineno'
printf '%s\n' "// A" "$(head -c 70000 /dev/zero | tr '\0' x)" >"$dir/long.c"
latex "$dir" -shell-escape '\snipcutlisting{long.c}{A}{B}'
check "LaTeX: a line too long fails" test $? -ne 0
check "LaTeX: with snipcut's message" has "$(said "$dir/doc.out")" 'cutting long.c failed: snipcut: token too long'
printf '```{.c snipcut="nosuch.c A B"}\n```\n' >"$dir/missing.md"
out=$(cd "$dir" && pandoc --lua-filter "$filter" -t native missing.md 2>&1)
check "Markdown: a missing source fails" test $? -ne 0
check "Markdown: with snipcut's message, naming the file and line" has "$out" "snipcut.lua: missing.md:1: open nosuch.c: no such file or directory"
printf '```{#two .c snipcut="a.c B"}\n```\n' >"$dir/bad.md"
out=$(cd "$dir" && pandoc --lua-filter "$filter" -t native bad.md 2>&1)
check "Markdown: a malformed attribute fails" test $? -ne 0
check "Markdown: naming the block and the form" has "$out" 'snipcut.lua: bad.md:1 (#two): snipcut="a.c B": expected snipcut="SOURCE START END", found 2 words'


# Job names and document names that a shell would read as commands, or as more than one word.
dir="$work/names"
mkdir -p "$dir"
cp "$work/examples/greet.c" "$dir/"
printf '%s\n' 'kept' >"$dir/code.snippet"
body='\snipcutlisting{greet.c}{BEGIN}{END}'
for job in 'a$(touch pwned)b' 'e`touch pwned`' "it's" 'thesis(1)' 'a&b' 'my doc'; do
    latex "$dir" -shell-escape "$body"
    (cd "$dir" && pdflatex -shell-escape "-jobname=$job" -interaction=nonstopmode doc.tex >/dev/null 2>&1)
    check "job name $job typesets" has "$(pdftext "$dir/$job.pdf" 2>/dev/null)" '7 for (int i = 1; i < argc; i++)'
done
# LaTeX itself cannot read back the .aux of a job name with braces: that one only must run nothing.
(cd "$dir" && pdflatex -shell-escape '-jobname=c;touch${IFS}pwned;d' -interaction=nonstopmode doc.tex >/dev/null 2>&1)
printf '%s\n' '\documentclass{article}' '\usepackage{snipcut}' '\lstset{numbers=left}' \
    '\begin{document}' "$body" '\end{document}' >"$dir/f\`touch pwned\`.tex"
(cd "$dir" && pdflatex -shell-escape -interaction=nonstopmode "f\`touch pwned\`.tex" >/dev/null 2>&1)
check "a document named with a command typesets" test -s "$dir/f\`touch pwned\`.pdf"
check "no job name runs a command" test ! -e "$dir/pwned" -a ! -e "$work/pwned"
check "no run touches the document's own code.snippet" test "$(cat "$dir/code.snippet")" = kept
check "nor leaves code.lineno beside it" test ! -e "$dir/code.lineno"

# Every typeset number is the source's: line ranges, several excerpts, dedent.
dir="$work/numbers"
mkdir -p "$dir"
two=('a' '// X' 'one' '// Y' 'b' 'c' '    // X' '    two' '        three' '    // Y' 'd')
printf '%s\n' "${two[@]}" >"$dir/two.c"
cp "$work/examples/greet.c" "$dir/"
latex "$dir" -shell-escape 'R1\snipcutlisting[firstline=2,lastline=3]{greet.c}{BEGIN}{END}
R2\snipcutlisting[linerange={2-2,4-}]{greet.c}{BEGIN}{END}
R3\snipcutlisting{two.c}{X}{Y}
R4\snipcutlisting[dedent,firstline=2,lastline=3]{two.c}{X}{Y}'
text=$(pdftext "$dir/doc.pdf" 2>/dev/null | grep -v '^$' | tr '\n' '|')
check "firstline and lastline are counted in" has "$text" 'R1|7 for (int i = 1; i < argc; i++)|8 printf("Hello, %s!\n", argv[i]);|R2'
check "each range of linerange keeps its numbers" has "$text" 'R2|7 for (int i = 1; i < argc; i++)|9 // ...|R3'
check "each excerpt is numbered from its own line" has "$text" 'R3|2 // ...|3 one|4 // ...|7 // ...|8 two|9 three|10 // ...|R4'
check "dedent strips each excerpt's common indentation" has "$(cat "$dir"/doc.snipcut/*/code.snippet)" '// ...
two
    three
// ...'
check "dedent keeps the numbers, and ranges count each excerpt's lines" has "$text" 'R4|3 one|4 // ...|8 two|9 three|'

# A misspelt end word: a warning that names the document line and the source; with strict, an
# error, and the next listing still typeset.
latex "$dir" -shell-escape 'M\snipcutlisting{two.c}{X}{Z}'
check "a missing end marker passes" test $? -eq 0
check "with a warning naming the source, the marker and the line" has "$(said "$dir/doc.out")" \
    "Package snipcut Warning: no end marker // Z follows the excerpt of two.c that starts at its line 2: it runs to the end of the file on line 5"
latex "$dir" -shell-escape '\snipcutset{strict}\snipcutlisting{two.c}{X}{Z}\snipcutlisting{nosuch.c}{A}{B}AFTER\snipcutlisting{greet.c}{BEGIN}{END}'
check "strict makes it an error" test $? -ne 0
check "naming it" has "$(said "$dir/doc.out")" "Package snipcut Error: cutting two.c failed: no end marker // Z follows the excerpt of two.c"
check "every failure is reported in one pass" has "$(said "$dir/doc.out")" 'cannot find the source nosuch.c'
check "and the rest is typeset" has "$(pdftext "$dir/doc.pdf" 2>/dev/null)" '7 for (int i = 1; i < argc; i++)'
latex "$dir" -shell-escape '\snipcutlisting{}{A}{B}'
check "an empty source is named as such" has "$(said "$dir/doc.out")" '\snipcutlisting needs a source file: its first argument is empty'
latex "$dir" -shell-escape '\snipcutlisting[program=./nosuch-snipcut]{greet.c}{BEGIN}{END}'
check "a program that is missing is reported" has "$(said "$dir/doc.out")" 'cutting greet.c failed: sh: 1: exec: ./nosuch-snipcut: not found'

# Inside other commands' arguments, and in beamer frames that are not fragile.
latex "$dir" -shell-escape '\newcommand\csnip[3]{\snipcutlisting[language=C]{#1}{#2}{#3}}
\fbox{\parbox{8cm}{\csnip{greet.c}{BEGIN}{END}}}'
check "in a wrapper macro and in \fbox{\parbox}" has "$(pdftext "$dir/doc.pdf" 2>/dev/null)" '7 for (int i = 1; i < argc; i++)'
printf '%s\n' '\documentclass{beamer}' '\usepackage{snipcut}' '\lstset{numbers=left,basicstyle=\ttfamily\small,columns=fullflexible}' \
    '\begin{document}' '\begin{frame}{Loop}' '\snipcutlisting{greet.c}{BEGIN}{END}' \
    '\only<2>{\snipcutlisting[firstline=2]{two.c}{X}{Y}}' '\end{frame}' '\end{document}' >"$dir/slides.tex"
(cd "$dir" && pdflatex -shell-escape -interaction=nonstopmode -halt-on-error slides.tex >slides.said 2>&1)
check "beamer without fragile typesets" test $? -eq 0
text=$(pdftext "$dir/slides.pdf" 2>/dev/null)
check "beamer: the frame's listing" has "$text" '7 for (int i = 1; i < argc; i++)'
check "beamer: the listing in \only<2>" has "$text" '3 one'

# Sources are found as \lstinputlisting finds them, and named as the document names them.
mkdir -p "$dir/src" "$dir/elsewhere"
printf '%s\n' '// A' 'in src' '// B' >"$dir/src/s.c"
printf '%s\n' '// A' 'through TEXINPUTS' '// B' >"$dir/elsewhere/t.c"
latex "$dir" -shell-escape '{\lstset{inputpath=src}\snipcutlisting{s.c}{A}{B}}
\snipcutlisting[title=NAME:\lstname]{t.c}{A}{B}'
text=$(pdftext "$dir/doc.pdf" 2>/dev/null)
check "inputpath finds the source, not the package's files" has "$text" '2 in src'
(cd "$dir" && TEXINPUTS="$dir/elsewhere:$TEXINPUTS" pdflatex -shell-escape -interaction=nonstopmode doc.tex >doc.out 2>&1)
text=$(pdftext "$dir/doc.pdf" 2>/dev/null)
check "a source found through TEXINPUTS" has "$text" '2 through TEXINPUTS'
check "\lstname is the source" has "$text" 'NAME:t.c'
# A source's name with listings' special characters, in the list of listings of a later pass.
printf '%s\n' x '// A' 'y' '// B' >"$dir/a_b\$c#d.c"
latex "$dir" -shell-escape '\lstlistoflistings\snipcutlisting{a_b$c#d.c}{A}{B}'
latex "$dir" -shell-escape '\lstlistoflistings\snipcutlisting{a_b$c#d.c}{A}{B}'
check "a name with _, \$ and # in the list of listings, from a second pass" test $? -eq 0
check "reads as the name" has "$(cat "$dir/doc.lol")" '{a\textunderscore b\textdollar c\#d.c}'

# Runs only when something changed; runs of listings that went are removed.
printf '%s\n' '#!/bin/sh' 'echo run >>"$COUNT"' 'exec snipcut-excerpts "$@"' >"$dir/counting"
chmod +x "$dir/counting"
export COUNT="$dir/count"
rm -rf "$dir/doc.snipcut" "$COUNT"
body='\snipcutset{program=./counting}\snipcutlisting{greet.c}{BEGIN}{END}\snipcutlisting{two.c}{X}{Y}'
latex "$dir" -shell-escape "$body"
first=$(wc -l <"$COUNT")
latex "$dir" -shell-escape "$body"
check "a later pass runs nothing" test "$(wc -l <"$COUNT")" = "$first"
sed -i 's/one/uno/' "$dir/two.c"
latex "$dir" -shell-escape "$body"
check "a source edit runs that listing again" has "$(pdftext "$dir/doc.pdf")" '3 uno'
latex "$dir" -shell-escape '\snipcutset{program=./counting}\snipcutlisting{greet.c}{BEGIN}{END}'
check "the run of a removed listing goes" test "$(ls "$dir/doc.snipcut" | wc -l)" = 1
# One program cuts all of a pass's listings, asked through a file that goes with it.
rm -rf "$dir/doc.snipcut" "$COUNT"
latex "$dir" -shell-escape '\snipcutset{program=./counting}\snipcutlisting{greet.c}{BEGIN}{END}S\snipcutlisting{two.c}{X}{Y}T\snipcutlisting{two.c}{Y}{X}'
check "a first pass starts the program once" test "$(wc -l <"$COUNT")" = 1
check "and typesets every listing" has "$(pdftext "$dir/doc.pdf" | tr '\n' '|')" '9 // ...|S|2 // ...|3 uno|4 // ...|7 // ...|8 two|9 three|10 // ...|T|4 // ...|5 b|'
requests() { ls "$dir" | grep '\.[0-9]*\.request$'; }
check "and leaves no request file" test -z "$(requests)"
latex "$dir" "-shell-escape -halt-on-error" '\snipcutset{program=./counting}\snipcutlisting{greet.c}{Y}{X}\undefined'
for _ in 1 2 3 4 5 6; do [ -n "$(requests)" ] && sleep 0.5; done
check "a pass that stops leaves no program serving" test -z "$(requests)"
# A program set anew serves the listings after it.
rm -rf "$dir/doc.snipcut" "$COUNT"
latex "$dir" -shell-escape '\snipcutlisting{greet.c}{BEGIN}{END}\snipcutset{program=./counting}\snipcutlisting{two.c}{X}{Y}'
check "a program set after the first cut cuts what follows" test "$(cat "$COUNT")" = run
# An empty word is a word like any other: the listings after it are their own.
latex "$dir" -shell-escape '\snipcutlisting{two.c}{}{Y}S\snipcutlisting{two.c}{X}{}T\snipcutlisting{greet.c}{BEGIN}{END}'
check "an empty word fails its own listing" has "$(said "$dir/doc.out")" "cutting two.c failed: no excerpt between // and // Y in two.c"
check "an empty end word runs to the end" has "$(said "$dir/doc.out")" "no end marker // follows the excerpt of two.c that starts at its line 2"
check "the listings after them show what they ask for" has "$(pdftext "$dir/doc.pdf" | tr '\n' '|')" 'S|2 // ...|3 uno|'
check "the listing after them too" has "$(pdftext "$dir/doc.pdf" | tr '\n' '|')" 'T|6 // ...|7 for (int i = 1; i < argc; i++)|'
# A server killed between two listings, or one that crashes: TeX finds its pipe at its end and
# cuts the listings left a run each.
printf '%s\n' 'for f in doc.snipcut.*.request; do p=${f%.request}; kill -"$1" "${p##*.}"; done' >"$dir/kill-server"
for signal in KILL TERM HUP SEGV; do
    rm -rf "$dir/doc.snipcut"
    latex "$dir" -shell-escape '\snipcutlisting{greet.c}{BEGIN}{END}S\immediate\write18{sh kill-server '"$signal"'}\snipcutlisting{two.c}{X}{Y}T\snipcutlisting{two.c}{Y}{X}'
    check "TeX goes on past a server killed by SIG$signal" test $? -ne 124
    check "and cuts the rest a run each ($signal)" has "$(pdftext "$dir/doc.pdf" | tr '\n' '|')" 'S|2 // ...|3 uno|4 // ...|7 // ...|8 two|9 three|10 // ...|T|4 // ...|5 b|'
done
check "a later pass removes what a killed server left" test -z "$(requests)"
# A server that says it serves and goes.
printf '%s\n' '#!/bin/sh' '[ "$1" = --serve ] || exec snipcut-excerpts "$@"' \
    'printf "snipcut-excerpts serve 2\ngone.request\nsnipcut-excerpts ready %s\n" "$3"' >"$dir/going"
chmod +x "$dir/going"
rm -rf "$dir/doc.snipcut"
latex "$dir" -shell-escape '\snipcutset{program=./going}\snipcutlisting{greet.c}{BEGIN}{END}S\snipcutlisting{two.c}{X}{Y}'
check "a server that goes leaves its listings to runs of their own" has "$(pdftext "$dir/doc.pdf" | tr '\n' '|')" '9 // ...|S|2 // ...|3 uno|'
# A rebuild right after a failed pass, whose server may still be ending, and two builds of one
# job at once: each pass has its own server, and every build ends.
for i in $(seq 300); do printf '\\snipcutlisting{two.c}{X}{Y}\n'; done >"$dir/many.tex"
latex "$dir" "-shell-escape -halt-on-error" '\input{many}\input{no-such-file}'
sed -i 's/uno/eins/' "$dir/two.c"
latex "$dir" -shell-escape '\input{many}'
check "a rebuild right after a failed pass ends" test $? -ne 124
check "and shows the source as it is now" has "$(pdftext "$dir/doc.pdf")" '3 eins'
sed -i 's/eins/uno/' "$dir/two.c"
for build in one two; do
    (cd "$dir" && timeout 120 pdflatex -shell-escape -interaction=nonstopmode doc.tex >$build.out 2>&1
        echo $? >$build.status) &
done
wait
check "two builds of one job at once both end" test "$(cat "$dir/one.status" "$dir/two.status" | grep -c 124)" = 0
check "and neither reads the other's answers" test -z "$(grep -l "can't find file" "$dir/one.out" "$dir/two.out")"
check "a build after them shows the source" has "$(latex "$dir" -shell-escape '\input{many}'; pdftext "$dir/doc.pdf")" '3 uno'

# Keys in any combination, and those that take no value.
latex "$dir" -shell-escape '\snipcutlisting[numbers=none,tabsize=8]{two.c}{X}{Y}\snipcutlisting[tabsize=4,dedent,numbers=none]{two.c}{X}{Y}\snipcutlisting[float]{two.c}{X}{Y}'
check "package keys before listings keys" test $? -eq 0
check "with no error" test -z "$(grep '^!' "$dir/doc.log")"
# Line ranges count each excerpt's lines, so that each keeps its own.
printf '%s\n' 'a' '// P' 'p1' 'p2' '// Q' 'b' '// P' 'p3' 'p4' '// Q' >"$dir/pairs.c"
latex "$dir" -shell-escape '\snipcutlisting[firstline=2,lastline=2]{pairs.c}{P}{Q}L\snipcutlisting[linerange={3-}]{pairs.c}{P}{Q}'
check "firstline and lastline count each excerpt's lines" has "$(pdftext "$dir/doc.pdf" | grep -v '^$' | tr '\n' '|')" '3 p1|8 p3|L|4 p2|5 // ...|9 p4|10 // ...|'
# A listing's own inputpath, as \lstinputlisting takes it.
mkdir -p "$dir/ip"
printf '%s\n' '// X' 'in ip' '// Y' >"$dir/ip/two.c"
latex "$dir" -shell-escape '\snipcutlisting[inputpath=ip]{two.c}{X}{Y}'
check "a listing's own inputpath finds its source" has "$(pdftext "$dir/doc.pdf")" '2 in ip'
# A document that no longer loads the package reads the .aux it left.
latex "$dir" -shell-escape '\snipcutlisting{two.c}{X}{Y}'
printf '%s\n' '\documentclass{article}' '\begin{document}' 'plain' '\end{document}' >"$dir/doc.tex"
(cd "$dir" && pdflatex -interaction=nonstopmode doc.tex >doc.out 2>&1)
check "the package dropped, the .aux still reads" test $? -eq 0

# frozen: the kept runs without shell escape, and a clear stop where one is missing or stale.
latex "$dir" -shell-escape '\snipcutlisting{greet.c}{BEGIN}{END}\snipcutlisting[dedent]{two.c}{X}{Y}'
pdftext "$dir/doc.pdf" >"$dir/escaped.txt"
latex "$dir" -no-shell-escape '\snipcutset{frozen}\snipcutlisting{greet.c}{BEGIN}{END}\snipcutlisting[dedent]{two.c}{X}{Y}'
check "frozen builds without shell escape" test $? -eq 0
check "to the same text" test "$(pdftext "$dir/doc.pdf")" = "$(cat "$dir/escaped.txt")"
printf '%s\n' '// more' >>"$dir/two.c"
latex "$dir" -no-shell-escape '\snipcutset{frozen}\snipcutlisting[dedent]{two.c}{X}{Y}\snipcutlisting{greet.c}{A}{B}'
check "frozen stops on a stale run" test $? -ne 0
check "saying the source changed" has "$(said "$dir/doc.out")" "frozen: no kept run cuts '// X' and '// Y' out of two.c as it is now"
check "and on a missing one" has "$(said "$dir/doc.out")" "frozen: no kept run cuts '// A' and '// B' out of greet.c"

# Every engine typesets the same text, from one run of the program a listing.
dir="$work/engines"
mkdir -p "$dir"
cp "$work/examples/greet.c" "$dir/"
body='\snipcutlisting{greet.c}{BEGIN}{END}'
latex "$dir" -shell-escape "$body"
pdftext "$dir/doc.pdf" >"$dir/pdflatex.txt"
for engine in xelatex lualatex; do
    rm -rf "$dir/doc.snipcut" "$dir/doc.snipcut.keep"
    (cd "$dir" && $engine -shell-escape -interaction=nonstopmode doc.tex >doc.out 2>&1)
    check "$engine typesets" test $? -eq 0
    check "$engine gives pdflatex's text" test "$(pdftext "$dir/doc.pdf")" = "$(cat "$dir/pdflatex.txt")"
done

# The source is the file TeX finds: beside an \import'ed file first, through TEXINPUTS as TeX
# looks there; a path may be made with macros.
dir="$work/find"
mkdir -p "$dir/chap" "$dir/lib" "$dir/src"
printf '%s\n' '// A' 'top' '// B' >"$dir/a.c"
printf '%s\n' '// A' 'chapter' '// B' >"$dir/chap/a.c"
printf '%s\n' '// A' 'lib' '// B' >"$dir/lib/b.c"
printf '%s\n' '// A' 'lib c' '// B' >"$dir/lib/c.c"
printf '%s\n' '// A' 'top c' '// B' >"$dir/c.c"
printf '%s\n' '// A' 'made' '// B' >"$dir/src/m.c"
printf '%s\n' 'C\snipcutlisting{a.c}{A}{B}' >"$dir/chap/ch.tex"
printf '%s\n' '\documentclass{article}' '\usepackage{snipcut}' '\usepackage{import}' \
    '\lstset{numbers=left}' '\newcommand\codedir{src}' '\begin{document}' \
    'T\snipcutlisting{a.c}{A}{B}' '\subimport{chap/}{ch}' 'L\snipcutlisting{b.c}{A}{B}' \
    'M\snipcutlisting{\codedir/m.c}{A}{B}' 'S\snipcutlisting{c.c}{A}{B}' \
    'P\lstinputlisting{c.c}' '\end{document}' >"$dir/doc.tex"
(cd "$dir" && TEXINPUTS="./lib:$TEXINPUTS" pdflatex -shell-escape -interaction=nonstopmode doc.tex >doc.out 2>&1)
text=$(pdftext "$dir/doc.pdf" 2>/dev/null | grep -v '^$' | tr '\n' '|')
check "the top file's own source" has "$text" '|2 top|'
check "\subimport cuts the file beside the chapter" has "$text" '|2 chapter|'
check "a source found through TEXINPUTS=./lib:" has "$text" '|2 lib|'
check "a path made with a macro" has "$text" '|2 made|'
shown=$(sed -n 's/.*|S|1 [^|]*|2 \([^|]*\)|.*/\1/p' <<<"$text")
check "the file \lstinputlisting shows is the one cut" has "$text" "P|1 // A|2 $shown|"

# Keys: listings' in \snipcutset and as package options, a name of the document's own, the
# marker lines left out, a tab-aware dedent, one float for several excerpts.
dir="$work/keys"
mkdir -p "$dir"
printf '%s\n' '// X' 'one' '// Y' 'between' '// X' 'two' '// Y' >"$dir/two.c"
printf '\t// X\n    \tfirst\n        second\n\t// Y\n' >"$dir/tabs.c"
# Code escaped to LaTeX asks for files of its own: LaTeX answers, not the listing's shortcut.
printf '%s\n' '// X' '@\IfFileExists{nosuch.tex}{FOUND}{ABSENT}@' '@\input{inc}@' '// Y' >"$dir/esc.c"
printf '%s\n' 'INCLUDED' >"$dir/inc.tex"
printf '%s\n' '\documentclass{article}' '\usepackage[numbers=left,frame=single]{snipcut}' \
    '\snipcutset{basicstyle=\ttfamily,columns=fullflexible}' '\begin{document}' \
    'N\snipcutlisting[name=given,title=NAME:\lstname]{two.c}{X}{Y}' \
    'I\snipcutlisting[markers=false]{two.c}{X}{Y}' \
    'D\snipcutlisting[dedent]{tabs.c}{X}{Y}' \
    'F\snipcutlisting[float=h,caption={Both}]{two.c}{X}{Y}' \
    'E\snipcutlisting[escapechar=@]{esc.c}{X}{Y}' 'AFTER:\IfFileExists{esc.c}{FOUND}{ABSENT}' \
    '\end{document}' >"$dir/doc.tex"
(cd "$dir" && pdflatex -shell-escape -interaction=nonstopmode doc.tex >doc.out 2>&1)
check "listings keys as package options and in \snipcutset" test $? -eq 0
text=$(pdftext "$dir/doc.pdf" 2>/dev/null | grep -v '^$' | tr '\n' '|')
check "a name of the document's own wins" has "$text" 'NAME:given'
check "markers=false leaves out the marker lines" has "$text" 'I|2 one|6 two|'
check "dedent expands tabs first" has "$(cat "$dir"/doc.snipcut/*/code.snippet)" $'// ...\nfirst\nsecond\n// ...'
check "a float of two excerpts is one float" test "$(grep -o 'Listing [0-9]*: Both' <<<"$text" | wc -l)" = 1
check "holding both" has "$text" 'Listing 1: Both|1 // ...|2 one|3 // ...|5 // ...|6 two|7 // ...|'
check "escaped code finds its own files" has "$text" '2 ABSENT|3 INCLUDED|'
check "and so does the text after the listing" has "$text" '|AFTER:FOUND|'
latex "$dir" -shell-escape '\snipcutset{outdir=~/runs}\snipcutlisting{two.c}{X}{Y}'
check "outdir=~ is refused" has "$(said "$dir/doc.out")" 'outdir=~/runs: give the directory as -output-directory got it'
check "and makes no directory named ~" test ! -e "$dir/~"

# The tidy removes only runs it made, follows no link, and keeps the runs of files that
# \includeonly leaves out.
dir="$work/tidy"
mkdir -p "$dir/elsewhere"
cp "$work/examples/greet.c" "$dir/"
printf '%s\n' '// X' 'one' '// Y' >"$dir/two.c"
printf '%s\n' '\snipcutlisting{two.c}{X}{Y}' >"$dir/ch1.tex"
printf '%s\n' '\snipcutlisting{greet.c}{BEGIN}{END}' >"$dir/ch2.tex"
book() { # INCLUDEONLY
    printf '%s\n' '\documentclass{article}' '\usepackage{snipcut}' "\\includeonly{$1}" \
        '\begin{document}' '\include{ch1}' '\include{ch2}' '\end{document}' >"$dir/book.tex"
    (cd "$dir" && pdflatex -shell-escape -interaction=nonstopmode book.tex >book.out 2>&1)
}
book ch1,ch2
check "two runs" test "$(ls "$dir/book.snipcut" | wc -l)" = 2
printf '%s\n' 'mine' >"$dir/book.snipcut/notes.txt"
book ch1
check "\includeonly keeps the runs of the files it leaves out" test "$(ls -d "$dir"/book.snipcut/*/ | wc -l)" = 2
check "and a file of the user's" test -f "$dir/book.snipcut/notes.txt"
# The document without the package still reads the .aux of the file it leaves out.
printf '%s\n' '\documentclass{article}' '\usepackage{listings}' '\includeonly{ch1}' \
    '\begin{document}' '\include{ch1}' '\include{ch2}' '\end{document}' >"$dir/without.tex"
printf '%s\n' 'Text.' >"$dir/ch1.tex"
(cd "$dir" && pdflatex -interaction=nonstopmode without.tex >without.out 2>&1)
check "a document that dropped the package ends" test $? -eq 0
printf '%s\n' '\snipcutlisting{two.c}{X}{Y}' >"$dir/ch1.tex"
book ch1,ch2
printf '%s\n' '\documentclass{article}' '\usepackage{snipcut}' '\begin{document}' \
    '\snipcutlisting{two.c}{X}{Y}' '\end{document}' >"$dir/book.tex"
(cd "$dir" && pdflatex -shell-escape -interaction=nonstopmode book.tex >book.out 2>&1)
check "a listing that went loses its run" test "$(ls -d "$dir"/book.snipcut/*/ | wc -l)" = 1
mv "$dir/book.snipcut" "$dir/elsewhere/runs"
ln -s elsewhere/runs "$dir/book.snipcut"
mkdir -p "$dir/elsewhere/runs/not-ours"
printf '%s\n' '\documentclass{article}' '\usepackage{snipcut}' '\begin{document}' \
    '\snipcutlisting{greet.c}{BEGIN}{END}' '\end{document}' >"$dir/book.tex"
(cd "$dir" && pdflatex -shell-escape -interaction=nonstopmode book.tex >book.out 2>&1)
check "a linked run directory is not tidied" test "$(ls -d "$dir"/elsewhere/runs/*/ | wc -l)" = 3

# A kept run cut short is named as such.
dir="$work/kept"
mkdir -p "$dir"
cp "$work/examples/greet.c" "$dir/"
latex "$dir" -shell-escape '\snipcutlisting{greet.c}{BEGIN}{END}'
for index in "$dir"/doc.snipcut/*/excerpts; do head -n 2 "$index" >"$index.short" && mv "$index.short" "$index"; done
latex "$dir" -no-shell-escape '\snipcutset{frozen}\snipcutlisting{greet.c}{BEGIN}{END}'
check "a kept run cut short stops a frozen build" test $? -ne 0
check "saying it cannot be read" has "$(said "$dir/doc.out")" 'cannot be read (cut short)'
latex "$dir" -shell-escape '\snipcutlisting{greet.c}{BEGIN}{END}'
check "and is cut again with shell escape" has "$(pdftext "$dir/doc.pdf")" '7 for (int i = 1; i < argc; i++)'

# latexmk sees the source, reruns after an edit, and cleans up with the documented rule.
dir="$work/latexmk"
mkdir -p "$dir"
cp "$work/examples/greet.c" "$dir/"
latex "$dir" -shell-escape '\snipcutlisting{greet.c}{BEGIN}{END}'
sed -n '/^# snipcut keeps/,/^END/p' "$readme" >"$dir/latexmkrc"
check "the README's latexmkrc rule is found" test -s "$dir/latexmkrc"
(cd "$dir" && latexmk -pdf -pdflatex='pdflatex -shell-escape -interaction=nonstopmode %O %S' doc.tex >/dev/null 2>&1)
check "latexmk records the source" grep -q '^INPUT .*greet.c$' "$dir/doc.fls"
# A new size as well: latexmk takes a file of the same size and second as unchanged.
sed -i 's/Hello/Good day/' "$dir/greet.c"
(cd "$dir" && latexmk -pdf -pdflatex='pdflatex -shell-escape -interaction=nonstopmode %O %S' doc.tex >"$dir/latexmk.out" 2>&1)
check "latexmk reruns after a source edit" has "$(pdftext "$dir/doc.pdf")" 'Good day'
check "and settles in one pass" test "$(grep -c '^Run number' "$dir/latexmk.out")" = 1
(cd "$dir" && latexmk -c doc.tex >/dev/null 2>&1)
check "latexmk -c removes the runs" test ! -e "$dir/doc.snipcut" -a ! -e "$dir/doc.snipcut.keep" -a ! -e "$dir/doc.snipcut.request"

# An output directory: nothing new in the source tree; a run directory that cannot be made.
dir="$work/outdir"
mkdir -p "$dir/tree" "$dir/build"
cp "$work/examples/greet.c" "$dir/tree/"
printf '%s\n' '\documentclass{article}' '\usepackage{snipcut}' '\lstset{basicstyle=\ttfamily,columns=fullflexible,numbers=left}' \
    '\snipcutset{outdir=../build}' '\begin{document}' '\snipcutlisting{greet.c}{BEGIN}{END}' '\end{document}' >"$dir/tree/doc.tex"
before=$(ls -A "$dir/tree")
(cd "$dir/tree" && pdflatex -shell-escape -interaction=nonstopmode -output-directory=../build doc.tex >"$dir/out" 2>&1)
check "an output directory holds the runs" has "$(pdftext "$dir/build/doc.pdf" 2>/dev/null)" '7 for (int i = 1; i < argc; i++)'
check "and the source tree gains nothing" test "$(ls -A "$dir/tree")" = "$before"
sed 's/outdir=..\/build/outdir=..\/build\/doc.pdf/' "$dir/tree/doc.tex" >"$dir/tree/nowhere.tex"
(cd "$dir/tree" && pdflatex -shell-escape -interaction=nonstopmode -output-directory=../build nowhere.tex >"$dir/out" 2>&1)
check "a run directory that cannot be made says why" has "$(said "$dir/build/nowhere.log")" \
    "cutting greet.c failed: mkdir ../build/doc.pdf/nowhere.snipcut/"

# Without outdir, TeX Live before 2024 tells no program where -output-directory is: the
# listings are cut a run each into the working directory, kept from pass to pass (nothing can
# tell which to remove), and fed to frozen.
mkdir -p "$dir/plain/build"
cp "$work/examples/greet.c" "$dir/plain/"
printf '%s\n' '\documentclass{article}' '\usepackage{snipcut}' '\lstset{basicstyle=\ttfamily,columns=fullflexible,numbers=left}' \
    '\begin{document}' '\snipcutlisting[program=../counting]{greet.c}{BEGIN}{END}' '\end{document}' >"$dir/plain/doc.tex"
printf '%s\n' '#!/bin/sh' 'echo run >>count' 'exec snipcut-excerpts "$@"' >"$dir/counting"
chmod +x "$dir/counting"
unplaced() { (cd "$dir/plain" && env -u TEXMF_OUTPUT_DIRECTORY pdflatex -shell-escape -interaction=nonstopmode -output-directory=build doc.tex >out 2>&1); }
unplaced
check "-output-directory without outdir typesets" has "$(pdftext "$dir/plain/build/doc.pdf" 2>/dev/null)" '7 for (int i = 1; i < argc; i++)'
check "and says why the cuts are runs of their own" has "$(said "$dir/plain/build/doc.log")" 'With -output-directory, give it as outdir too'
unplaced
check "and a later pass runs nothing" test "$(grep -c run "$dir/plain/count")" = 2
rm -f "$dir/plain/build/doc.pdf"
(cd "$dir/plain" && pdflatex -interaction=nonstopmode -output-directory=build '\PassOptionsToPackage{frozen}{snipcut}\input{doc}' >out 2>&1)
check "and frozen typesets the kept runs" has "$(pdftext "$dir/plain/build/doc.pdf" 2>/dev/null)" '7 for (int i = 1; i < argc; i++)'
# An output directory named unquoted by TeX Live's variable is neither split nor a pattern.
mkdir -p "$dir/pattern/out[1]" "$dir/pattern/out1"
cp "$work/examples/greet.c" "$dir/pattern/"
cp "$dir/plain/doc.tex" "$dir/pattern/"
sed -i 's/program=..\/counting//' "$dir/pattern/doc.tex"
(cd "$dir/pattern" && TEXMF_OUTPUT_DIRECTORY='out[1]' pdflatex -shell-escape -interaction=nonstopmode '-output-directory=out[1]' doc.tex >out 2>&1)
check "TEXMF_OUTPUT_DIRECTORY is one word, as it is" test -d "$dir/pattern/out[1]/doc.snipcut" -a ! -e "$dir/pattern/out1/doc.snipcut"
# Set by hand, without -output-directory, it names no directory TeX writes to: the runs go
# beside the .aux all the same.
rm -rf "$dir/pattern/out[1]/doc.snipcut" "$dir/pattern/out[1]/doc.aux"
(cd "$dir/pattern" && TEXMF_OUTPUT_DIRECTORY='out[1]' pdflatex -shell-escape -interaction=nonstopmode doc.tex >out 2>&1)
check "TEXMF_OUTPUT_DIRECTORY set by hand: the document typesets" has "$(pdftext "$dir/pattern/doc.pdf" 2>/dev/null)" '7 for (int i = 1; i < argc; i++)'
check "with its runs beside the .aux" test -d "$dir/pattern/doc.snipcut" -a ! -e "$dir/pattern/out[1]/doc.snipcut"

# The Pandoc filter: every excerpt its own block and number, the block's own settings, paths
# from the Markdown file, failures named by file and line, nothing left behind.
dir="$work/filter"
mkdir -p "$dir/docs" "$dir/tmp"
printf '%s\n' "${two[@]}" >"$dir/docs/two.c"
cp "$work/examples/greet.c" "$dir/docs/"
printf '%s\n' '---' 'snipcut-dedent: true' '---' '' '```{#t .c snipcut="two.c X Y" startFrom="100"}' 'stale' '```' \
    '' '```{.c snipcut="greet.c BEGIN END" numbers="false" dedent="false"}' '```' '' \
    '```{.c snipcut="two.c X Z"}' '```' >"$dir/docs/a.md"
tree=$(cd "$dir" && TMPDIR="$dir/tmp" native docs/a.md 2>"$dir/err")
err=$(cat "$dir/err")
check "filter: the block's own startFrom wins" has "$tree" 'CodeBlock ( "t" , [ "c" , "numberLines" ] , [ ( "startFrom" , "100" ) ] ) "// ...\none\n// ..."'
check "filter: each excerpt is a block numbered from its own line, dedented" has "$tree" 'CodeBlock ( "" , [ "c" , "numberLines" ] , [ ( "startFrom" , "7" ) ] ) "// ...\ntwo\n three\n// ..."'
check "filter: numbers=false numbers nothing" has "$tree" 'CodeBlock ( "" , [ "c" ] , [] ) " // ...'
check "filter: text written in the block is not replaced silently" has "$err" 'snipcut.lua: docs/a.md:5 (#t): warning: the text written in the block is replaced by the excerpt that snipcut="two.c X Y" names'
check "filter: a missing end marker is a warning" has "$err" 'snipcut.lua: docs/a.md:12: warning: no end marker // Z follows the excerpt of docs/two.c that starts at its line 2: it runs to the end of the file'
printf '%s\n' '# t' '' '```{.c snipcut="two.c X Z" strict=""}' '```' >"$dir/docs/strict.md"
out=$(cd "$dir" && TMPDIR="$dir/tmp" native docs/strict.md 2>&1)
check "filter: strict fails" has "$out" 'snipcut.lua: docs/strict.md:3: no end marker // Z follows the excerpt of docs/two.c'
printf '%s\n' '# t' '' '- item' '' '  ```{.c snipcut="two.c NOPE Z"}' '  ```' >"$dir/docs/item.md"
out=$(cd "$dir" && native docs/item.md 2>&1)
check "filter: a block in a list item is named by its own line" has "$out" 'snipcut.lua: docs/item.md:5: no excerpt'
printf '%s\n' '```{.c snipcut="nosuch.c X Y"}' '```' >"$dir/docs/missing.md"
out=$(cd "$dir" && TMPDIR="$dir/tmp" native docs/missing.md 2>&1)
check "filter: says where it looked" has "$out" "snipcut.lua: docs/missing.md:1: open docs/nosuch.c: no such file or directory"
printf '%s\n' "\`\`\`{.c snipcut=\"'two.c X Y\"}" '```' >"$dir/docs/quote.md"
out=$(cd "$dir" && TMPDIR="$dir/tmp" native docs/quote.md 2>&1)
check "filter: an unclosed quote is named" has "$out" "snipcut.lua: docs/quote.md:1: snipcut=\"'two.c X Y\": the quote ' is never closed"
check "filter: failures leave no temporary directory" test -z "$(ls -A "$dir/tmp")"
printf '%s\n' '---' 'snipcut-program: ./nosuch-snipcut' '---' '```{.c snipcut="two.c X Y"}' '```' >"$dir/docs/program.md"
out=$(cd "$dir" && native docs/program.md 2>&1)
check "filter: the document does not choose the program" has "$out" 'snipcut-program in the metadata is ignored'
check "filter: and the block is cut all the same" has "$out" '"// ...\none\n// ..."'
printf '%s\n' '#!/bin/sh' 'echo run >>"$COUNT"' 'exec snipcut-excerpts "$@"' >"$dir/counting"
chmod +x "$dir/counting"
rm -f "$COUNT"
out=$(cd "$dir" && SNIPCUT_EXCERPTS=./counting native docs/a.md 2>&1)
check "filter: SNIPCUT_EXCERPTS names it, relative to the working directory, run once for all blocks" test "$(wc -l <"$COUNT")" = 1
printf '%s\n' '#!/bin/sh' 'exit 3' >"$dir/silent"
chmod +x "$dir/silent"
out=$(cd "$dir" && SNIPCUT_EXCERPTS=./silent native docs/program.md 2>&1)
check "filter: a program that fails without a word is named" has "$out" "docs/program.md:4: $dir/silent failed with status 3"

# Several input files: each block's file and line come from Pandoc's own reading of each file,
# and every failing block is told in one run.
mkdir -p "$dir/a" "$dir/b"
printf '%s\n' '// X' 'in a' '// Y' >"$dir/a/s.c"
printf '%s\n' '// X' 'in b' '// Y' >"$dir/b/s.c"
printf '%s\n' 'Write `snipcut="s.c X Y"` in a block.' '' '```{.c snipcut="s.c X Y"}' '```' >"$dir/a/one.md"
printf '%s\n' '# Two' '' '```{.c snipcut="s.c X Y"}' '```' >"$dir/b/two.md"
out=$(cd "$dir" && native a/one.md b/two.md 2>&1)
check "filter: several files, each block's source beside its file" has "$out" '"// ...\nin a\n// ..." , Header 1 ( "two" , [] , [] ) [ Str "Two" ] , CodeBlock ( "" , [ "c" , "numberLines" ] , [ ( "startFrom" , "1" ) ] ) "// ...\nin b\n// ..."'
printf '%s\n' 'Prose' '' '```{.c snipcut="s.c X Y"}' '```' '' '```{.c snipcut="nosuch.c X Y"}' '```' >"$dir/a/three.md"
printf '%s\n' '# Four' '' '```{.c snipcut="gone.c X Y"}' '```' >"$dir/b/four.md"
out=$(cd "$dir" && native a/three.md b/four.md 2>&1)
check "filter: the first failure, named by its file and line" has "$out" 'snipcut.lua: a/three.md:6: open '
check "filter: and the second, in another file" has "$out" 'snipcut.lua: b/four.md:3: open '
(cd "$dir" && pandoc --lua-filter "$filter" -t native a/three.md b/four.md >/dev/null 2>&1)
check "filter: and pandoc fails" test $? -ne 0
# Standard input among the files holds the blocks that the others do not; the reader that
# Pandoc was given decides which blocks each file holds, and where no reader tells, the filter
# says so.
out=$(cd "$dir" && sed 's/s\.c/a\/s.c/' a/one.md | pandoc --lua-filter "$filter" -t native - b/two.md 2>&1 | tr -s ' \n' '  ')
check "filter: standard input first, from the working directory, then a file" has "$out" '"// ...\nin a\n// ..." , Header 1 ( "two" , [] , [] ) [ Str "Two" ] , CodeBlock ( "" , [ "c" , "numberLines" ] , [ ( "startFrom" , "1" ) ] ) "// ...\nin b\n// ..."'
printf '%s\n' '<div>' '' '```{.c snipcut="s.c X Y"}' '```' '</div>' >"$dir/a/div.md"
out=$(cd "$dir" && pandoc --lua-filter "$filter" -f commonmark_x -t native a/div.md b/two.md 2>&1 | tr -s ' \n' '  ')
check "filter: each block's file as the reader given to pandoc reads it" has "$out" '"// ...\nin a\n// ..." , RawBlock (Format "html") "</div>\n" , Header 1 ( "two" , [] , [] ) [ Str "Two" ] , CodeBlock ( "" , [ "c" , "numberLines" ] , [ ( "startFrom" , "1" ) ] ) "// ...\nin b\n// ..."'
out=$(cd "$dir" && pandoc --lua-filter "$filter" -f markdown-native_divs-markdown_in_html_blocks -t native a/div.md b/two.md 2>&1)
check "filter: where no reader tells, it says so" has "$out" 'snipcut.lua: snipcut="s.c X Y": cannot tell which input file holds this block'
(cd "$dir/a" && pandoc --lua-filter "$filter" -f markdown-native_divs-markdown_in_html_blocks -t native div.md one.md >/dev/null 2>&1)
check "filter: but inputs in one directory need no telling" test $? -eq 0
# Two readers that both make the document's blocks, split between the files otherwise
# (markdown reads a fence in a <div> and none after text in a quote; commonmark_x the other
# way), cannot tell either: the one that pandoc was given is not told to the filter.
printf '%s\n' '```{.c snipcut="s.c X Y"}' '```' '' '<div>' '```{.c snipcut="s.c X Y"}' '```' '</div>' \
    >"$dir/a/two-ways.md"
printf '%s\n' 'text' '> ```{.c snipcut="s.c X Y"}' '> ```' >"$dir/b/two-ways.md"
for reader in markdown commonmark_x; do
    out=$(cd "$dir" && pandoc --lua-filter "$filter" -f $reader -t native a/two-ways.md b/two-ways.md 2>&1)
    check "filter: two readers, two ways ($reader)" has "$out" \
        'cannot tell which input file holds this block, whose source is found from that file'"'"'s directory: the readers that the filter knows split the blocks between the inputs in more than one way'
done
checks_done
