#!/usr/bin/env bash
# snipcut-md beside the real markdownlint-cli2 and Prettier, as the lock file pins them: under
# the set-up that the README gives (examples/lint), --fix and --write keep every directive of
# every form, and a filled page is a fixed point of lint, format and update, tabs and all; with
# their defaults, each still does what the README warns of. The formatters' output is kept
# byte for byte in tests/markdown/formatters.
# Usage: formatters_test.sh BINDIR SOURCE_DIR   (BINDIR holds snipcut-md)
set -u
bindir=$(cd "$1" && pwd) top=$(cd "$2" && pwd)
fixtures=$top/tests/markdown/formatters
bin=$fixtures/node_modules/.bin
if [ ! -x "$bin/markdownlint-cli2" ] || [ ! -x "$bin/prettier" ]; then
    echo "skipped: needs markdownlint-cli2 and Prettier: npm ci --prefix tests/markdown/formatters"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../support/checks.sh"
md=$bindir/snipcut-md

# Nothing may wait for ever: each run of a formatter has two minutes.
lint() { (cd "$1" && timeout 120 "$bin/markdownlint-cli2" --fix page.md >/dev/null 2>&1); }
format() { (cd "$1" && timeout 120 "$bin/prettier" --write page.md >/dev/null 2>&1); }
directives() { grep -c 'snipcut' "$1/page.md"; }
page() { # DIR SETUP: a work folder with the sources, the page, and the set-up or none
    mkdir -p "$1"
    cp "$fixtures"/sources/* "$1/"
    cp "$fixtures/setup.md" "$1/page.md"
    if [ "$2" = setup ]; then
        cp "$top/examples/lint/.markdownlint-cli2.jsonc" "$top/examples/lint/.prettierrc.json" "$1/"
    else
        # Their defaults, whatever a folder above holds.
        printf '{}\n' >"$1/.markdownlint-cli2.jsonc"
        printf '{}\n' >"$1/.prettierrc.json"
    fi
    (cd "$1" && "$md" page.md)
}

dir=$work/setup
page "$dir" setup
check "the page is filled" test "$(grep -c 'int f' "$dir/page.md")" -eq 3
count=$(directives "$dir")
lint "$dir"
check "markdownlint-cli2 --fix keeps every directive" test "$(directives "$dir")" -eq "$count"
check "and every excerpt" "$md" --check "$dir/page.md"
format "$dir"
check "prettier --write keeps every directive" test "$(directives "$dir")" -eq "$count"
check "and every excerpt, its tabs and its blanks" "$md" --check "$dir/page.md"
cp "$dir/page.md" "$work/formatted.md"
lint "$dir"
format "$dir"
"$md" "$dir/page.md"
check "lint, format and update change nothing more" cmp "$work/formatted.md" "$dir/page.md"
check "what they make of the page" cmp "$fixtures/setup-formatted.md" "$dir/page.md"

# The defaults: markdownlint deletes each labelled directive (MD053) and makes tabs blanks
# (MD010); Prettier formats code it knows; --check then fails, and says which.
dir=$work/defaults
page "$dir" defaults
lint "$dir"
check "markdownlint's default keeps [//] alone, and the info string" test "$(directives "$dir")" -eq 2
said=$("$md" --check "$dir/page.md" 2>&1 >/dev/null)
check "and its tabs, made blanks, are out of date" has "$said" \
    "page.md:7: the excerpt of a.c between // A and // B is out of date"
dir=$work/prettier
page "$dir" defaults
format "$dir"
said=$("$md" --check "$dir/page.md" 2>&1 >/dev/null)
check "Prettier's default formats JavaScript" has "$said" \
    "the excerpt of app.js between // A and // B is out of date"

# The pages the formatters made with their defaults, which the unit tests fill, are still what
# they make.
for name in prettier markdownlint; do
    mkdir -p "$work/$name"
    cp "$fixtures/written.md" "$work/$name/page.md"
    printf '{}\n' >"$work/$name/.markdownlint-cli2.jsonc"
    printf '{}\n' >"$work/$name/.prettierrc.json"
    if [ $name = prettier ]; then format "$work/$name"; else lint "$work/$name"; fi
    check "$name makes $name.md of written.md" cmp "$fixtures/$name.md" "$work/$name/page.md"
done
checks_done
