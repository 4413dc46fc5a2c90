#!/usr/bin/env bash
# The hook for the pre-commit framework, from this project's own hook file, with the real
# pre-commit and git.
# Usage: precommit_hook_test.sh BINDIR SOURCE_DIR   (BINDIR holds snipcut-md)
set -u
bindir=$(cd "$1" && pwd) top=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PATH="$bindir:$PATH"
source "$(dirname "$0")/../support/checks.sh"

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
git -C "$user" add . && git -C "$user" -c user.name=t -c user.email=t@t commit -qm current
# A commit of the source alone: no Markdown among its files.
sed -i 's/Hello/Hi/' "$user/greet.c"
git -C "$user" add greet.c
(cd "$user" && pre-commit try-repo "$repo" snipcut-md >"$work/hook" 2>&1)
check "a commit that changes only the source fails" test $? -ne 0
check "naming the block" grep -qF 'doc.md:1: the excerpt of greet.c' "$work/hook"
(cd "$user" && pre-commit try-repo "$repo" snipcut-md-update >"$work/hook" 2>&1)
check "the update hook mends the document" grep -q Hi "$user/doc.md"

checks_done
