#!/usr/bin/env bash
# snipcut-md --check prints a diff of each stale file that git apply and patch -p1 turn into
# exactly what an update writes: several blocks that change length, a block quote, a fence
# made longer, CRLF line ends, a last line without a line feed, blocks close together, lone
# CR line ends (one line to diff), two blocks in one such line, a block of many thousand lines,
# a last line of text without a line feed, and a block that shrinks at the end of such a file.
# Usage: markdown_diff_test.sh BINDIR   (BINDIR holds snipcut-md)
set -u
bindir=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PATH="$bindir:$PATH"
source "$(dirname "$0")/../support/checks.sh"

mkdir -p "$work/doc"
printf '%s\n' 'x' '// A' 'one' 'two' '// B' '// C' '```' '// D' >"$work/doc/s.c"
printf '%s\n' '# Title' '' 'Text.' '' '```c snipcut="s.c A B"' 'old' '```' '' 'More.' '' \
    '[//]: # (snipcut s.c C D)' '```' '```' '' '> quoted' '>' '> ```c snipcut="s.c A B"' \
    '> ```' >"$work/doc/many.md"
printf '# T\r\n\r\n```c snipcut="s.c A B"\r\nold\r\n```\r\ntail\r\n' >"$work/doc/crlf.md"
printf '```c snipcut="s.c A B"\n```\n```c snipcut="s.c A B"\n```' >"$work/doc/close.md"
printf '# T\r\r```c snipcut="s.c A B"\r```\r\n```c snipcut="s.c C D"\n```\n' >"$work/doc/cr.md"
printf '# T\r\r```c snipcut="s.c A B"\r```\r\rtext\r\r```c snipcut="s.c A B"\rold\r```\r' >"$work/doc/crs.md"
{ echo '// A'; seq 20000; echo '// B'; } >"$work/doc/big.c"
printf '```c snipcut="big.c A B"\n1\n2\n```\n\ntext\n' >"$work/doc/big.md"
printf 'a\n\n```c snipcut="s.c A B"\n```\ntail' >"$work/doc/tail.md"
# A block that shrinks in a document whose last line, the closing fence, has no line feed.
printf '```c snipcut="s.c A B"\n1\n2\n3\n4\n5\n```' >"$work/doc/shrinks.md"
for doc in many crlf close cr crs big tail shrinks; do
    rm -rf "$work/want" "$work/patch" "$work/git"
    cp -R "$work/doc" "$work/want"
    (cd "$work/want" && snipcut-md "$doc.md")
    (cd "$work/doc" && snipcut-md --check "$doc.md" >"$work/$doc.diff" 2>"$work/$doc.said")
    check "$doc: --check fails" test $? -eq 1
    check "$doc: and names the stale blocks" grep -q "^$doc.md:[0-9]*: the excerpt of [a-z]*.c" "$work/$doc.said"
    cp -R "$work/doc" "$work/patch"
    (cd "$work/patch" && patch -s -p1 <"$work/$doc.diff")
    check "$doc: patch -p1 applies the diff" cmp -s "$work/patch/$doc.md" "$work/want/$doc.md"
    cp -R "$work/doc" "$work/git"
    (cd "$work/git" && git init -q && git apply "$work/$doc.diff")
    check "$doc: git apply applies it" cmp -s "$work/git/$doc.md" "$work/want/$doc.md"
done
checks_done
