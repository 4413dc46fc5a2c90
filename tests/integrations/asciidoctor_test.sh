#!/usr/bin/env bash
# The Asciidoctor extension with the real asciidoctor and rouge: both excerpts of a source with
# their source numbers and elisions, the title on the first, the block's attributes, and
# failures as errors naming the document's file and line.
# Usage: asciidoctor_test.sh BINDIR EXTENSION   (BINDIR holds snipcut-excerpts)
set -u
bindir=$(cd "$1" && pwd) extension=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
if ! ruby -e 'require "rouge"' 2>/dev/null; then
    echo "skipped: needs rouge (ruby-rouge), which numbers the listings"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../support/checks.sh"
export SNIPCUT_EXCERPTS="$bindir/snipcut-excerpts"
# The page's text, each run of tags one |.
text() { sed -e 's/<[^>]*>/|/g' -e 's/&quot;/"/g' -e 's/&lt;/</g' -e 's/&gt;/>/g' -e 's/&amp;/\&/g' "$1" |
    tr '\n' '|' | tr -s '|'; }
convert() { (cd "$work" && asciidoctor --failure-level=WARN -r "$extension" "$@" >"$work/said" 2>&1); }

mkdir -p "$work/src"
printf '%s\n' 'import sys' '# BEGIN' 'for a in sys.argv:' '    print(a)' '# END' 'x = 1' \
    '# BEGIN' 'print("two")' '# END' >"$work/src/greet.py"
printf '%s\n' '-- A' '  select 1;' '-- B' >"$work/src/q.txt"
printf '%s\n' '= Doc' ':source-highlighter: rouge' '' '.The loop' \
    'snipcut::src/greet.py[BEGIN,END,lang=python]' '' \
    'snipcut::src/q.txt[A,B,comment=--,dedent,markers=false,nolinenums]' >"$work/doc.adoc"
convert doc.adoc
check "converts without a warning" test $? -eq 0
page=$(text "$work/doc.html")
check "both excerpts, each numbered from its source line, with elisions" has "$page" \
    '|The loop|2|3|4|5|# ...|for| |a| |in| |sys|.|argv|:|'
check "the second one" has "$page" '|7|8|9|# ...|print|(|"two"|)|'
check "the block's attributes: a comment, dedent, no markers, no numbers" has "$page" '|select 1;|'
check "the title on the first listing alone" test "$(grep -c 'The loop' "$work/doc.html")" -eq 1
# One run of the program cuts every macro of the document.
printf '#!/bin/sh\necho "$*" >>"%s/runs"\nexec "%s" "$@"\n' "$work" "$bindir/snipcut-excerpts" >"$work/counting"
chmod +x "$work/counting"
SNIPCUT_EXCERPTS="$work/counting" convert doc.adoc
check "one run, a batch, for the document's two macros" test "$(cat "$work/runs")" = "--batch"

printf '%s\n' '= Doc' '' 'Text.' '' 'snipcut::src/nosuch.py[A,B]' '' 'snipcut::src/greet.py[BEGIN,NEVER,strict]' >"$work/bad.adoc"
convert bad.adoc
check "failures fail the conversion" test $? -ne 0
check "naming the file, the line and the reason" has "$(cat "$work/said")" \
    "asciidoctor: ERROR: bad.adoc: line 5: snipcut: src/nosuch.py: open $work/src/nosuch.py: no such file or directory"
check "strict: an excerpt without its end marker" has "$(cat "$work/said")" \
    "asciidoctor: ERROR: bad.adoc: line 7: snipcut: src/greet.py: no end marker # NEVER follows the excerpt of $work/src/greet.py that starts at its line 2"
# Asciidoctor reads list items, delimited blocks, includes and table cells each with a reader of
# its own: every error names the macro's own line.
printf '%s\n' 'Para.' '' '* item' '+' 'snipcut::src/no3.c[A,B]' >"$work/sub.adoc"
printf '%s\n' '= Doc' '' '* item' '+' 'snipcut::src/no1.c[A,B]' '' '====' 'Text.' '' \
    'snipcut::src/no2.c[A,B]' '====' '' 'include::sub.adoc[]' '' '|===' 'a|' \
    '[#x]' '.Title' 'snipcut::src/no4.c[A,B]' '|===' >"$work/nested.adoc"
convert nested.adoc
for at in "nested.adoc: line 5: snipcut: src/no1.c" "nested.adoc: line 10: snipcut: src/no2.c" \
    "sub.adoc: line 5: snipcut: src/no3.c" "nested.adoc: line 19: snipcut: src/no4.c"; do
    check "the line of a macro in a list, a block, an include or a cell: $at" has "$(cat "$work/said")" \
        "asciidoctor: ERROR: $at: open"
done
# An id names the first listing for references, and callouts in the source are the list's.
printf '%s\n' 'x' '// A' 'int a; // <1>' '// B' >"$work/src/call.c"
printf '%s\n' '= Doc' '' 'See <<loop>>.' '' '[#loop]' '.The loop' 'snipcut::src/call.c[A,B,lang=c]' \
    '<1> The variable.' >"$work/refs.adoc"
for backend in html5 docbook5; do
    convert -b $backend refs.adoc
    check "ids and callouts, $backend: no warning" test $? -eq 0
done
check "a reference to the listing's id" has "$(cat "$work/refs.html")" 'href="#loop">The loop</a>'
check "the callout, numbered" has "$(cat "$work/refs.html")" '<b class="conum">(1)</b>'
check "DocBook's callout, joined to its mark" has "$(cat "$work/refs.xml")" '<callout arearefs="CO1-1">'
printf '%s\n' '= Doc' '' 'snipcut::src/call.c[A]' >"$work/half.adoc"
convert half.adoc
check "a macro without its end word fails" test $? -ne 0
check "and says so" has "$(cat "$work/said")" \
    "asciidoctor: ERROR: half.adoc: line 3: snipcut: src/call.c: give the start word and the end word, snipcut::src/call.c[START,END]"

# A program that never answers is killed at the bound, and the build goes on.
printf '#!/bin/sh\necho $$ >"%s/hung"\nexec sleep 60\n' "$work" >"$work/hangs"
chmod +x "$work/hangs"
said=$(SNIPCUT_EXCERPTS="$work/hangs" timeout 30 ruby -r "$extension" -e \
    'Snipcut.send(:remove_const, :TIMEOUT_SECONDS); Snipcut::TIMEOUT_SECONDS = 1; puts Snipcut.cut(["a.c", "A", "B"])["error"]' 2>&1)
check "a program past its bound is named" has "$said" "did not answer within 1 s and was stopped"
check "and is gone" test -n "$(cat "$work/hung")" -a ! -d "/proc/$(cat "$work/hung")"
checks_done
