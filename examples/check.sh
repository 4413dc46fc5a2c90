#!/bin/sh
# Runs the example Makefile in parallel and compares every excerpt with the expected one.
# Usage: check.sh PATH_TO_SNIPCUT
set -eu
if [ $# -ne 1 ]; then
    echo "usage: $0 PATH_TO_SNIPCUT" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
# make runs in this directory: a relative path to the tool is made absolute first.
case $1 in
/*) tool=$1 ;;
*/*) tool=$PWD/$1 ;;
*) tool=$1 ;;
esac
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
make -s -C "$here" -j4 SNIPCUT="$tool" OUT="$out"
passed=0 failed=0
for expected in "$here"/expected/*.snippet; do
    name=$(basename "$expected" .snippet)
    if cmp -s "$expected" "$out/$name/code.snippet" &&
        cmp -s "$here/expected/$name.lineno" "$out/$name/code.lineno"; then
        passed=$((passed + 1))
    else
        echo "excerpt $name differs"
        failed=$((failed + 1))
    fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
