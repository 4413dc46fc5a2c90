#!/usr/bin/env bash
# snipcut-md on whole documents: the README with its code blocks turned into directives.
# Usage: markdown_test.sh BINDIR SOURCE_DIR   (BINDIR holds snipcut-md, SOURCE_DIR the project)
set -u
bindir=$(cd "$1" && pwd) top=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PATH="$bindir:$PATH"
source "$(dirname "$0")/../support/checks.sh"

# The project's own README shows a real excerpt: it must be current.
snipcut-md --check "$top/README.md" >"$work/said" 2>&1
check "the README's excerpts are current" test $? -eq 0
cat "$work/said"

# A copy of the README, each C block a directive on the example, beside a copy of it.
mkdir -p "$work/copy/examples"
cp "$top/examples/greet.c" "$work/copy/examples/"
sed 's/^```c$/```c snipcut="examples\/greet.c BEGIN END"/' "$top/README.md" >"$work/copy/README.md"
blocks=$(grep -c '^```c snipcut=' "$work/copy/README.md")
check "the copy has directives" test "$blocks" -ge 2
(cd "$work/copy" && snipcut-md README.md)
check "snipcut-md fills them" test $? -eq 0
cp "$work/copy/README.md" "$work/filled.md"
touch -d '2000-01-01' "$work/copy/README.md"
(cd "$work/copy" && snipcut-md README.md)
check "a second run changes nothing" cmp -s "$work/copy/README.md" "$work/filled.md"
check "nor writes the file" test "$(stat -c %Y "$work/copy/README.md")" = "$(date -d 2000-01-01 +%s)"
(cd "$work/copy" && snipcut-md --check README.md)
check "--check passes" test $? -eq 0
sed -i 's/Hello/Howdy/' "$work/copy/examples/greet.c"
out=$(cd "$work/copy" && snipcut-md --check README.md)
check "--check fails after a source edit" test $? -eq 1
check "with a diff" grep -qF '+        printf("Howdy, %s!\n", argv[i]);' <<<"$out"
check "and changes nothing" cmp -s "$work/copy/README.md" "$work/filled.md"

checks_done
