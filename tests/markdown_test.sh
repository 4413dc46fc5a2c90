#!/usr/bin/env bash
# snipcut-md on whole documents: the README with its code blocks turned into directives, and
# the hook for the pre-commit framework, with the real pre-commit.
# Usage: markdown_test.sh BINDIR SOURCE_DIR   (BINDIR holds snipcut-md, SOURCE_DIR the project)
set -u
bindir=$(cd "$1" && pwd) top=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PATH="$bindir:$PATH"
source "$(dirname "$0")/checks.sh"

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

# The pre-commit hook, from this project's own hook file.
if command -v pre-commit >/dev/null && command -v git >/dev/null; then
    repo="$work/hooks" user="$work/user"
    mkdir -p "$repo" "$user"
    cp "$top/.pre-commit-hooks.yaml" "$repo/"
    git -C "$repo" init -q && git -C "$repo" add . &&
        git -C "$repo" -c user.name=t -c user.email=t@t commit -qm hooks
    cp "$top/examples/greet.c" "$user/"
    printf '%s\n' '```c snipcut="greet.c BEGIN END"' 'stale' '```' >"$user/doc.md"
    git -C "$user" init -q && git -C "$user" add .
    export PRE_COMMIT_HOME="$work/cache"
    (cd "$user" && pre-commit try-repo "$repo" snipcut-md --all-files >"$work/hook" 2>&1)
    check "the hook fails on a stale excerpt" test $? -ne 0
    check "naming it" grep -qF 'doc.md:1: the excerpt of greet.c between // BEGIN and // END is out of date' "$work/hook"
    (cd "$user" && snipcut-md doc.md && pre-commit try-repo "$repo" snipcut-md --all-files >"$work/hook" 2>&1)
    check "and passes once it is current" test $? -eq 0
else
    echo "skipped: the pre-commit hook needs pre-commit and git"
fi

checks_done
