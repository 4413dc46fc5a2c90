#!/usr/bin/env bash
# Checks that every part of a release carries the one version: usage: version_test.sh VERSION
# BINDIR SOURCE_DIR
set -u
version=$1 bindir=$2 top=$3
source "$(dirname "$0")/support/checks.sh"

holds() { grep -qF -- "$2" "$1" || { echo "  $1 lacks: $2"; return 1; }; }
says() { # PROGRAM
    local said
    said=$("$bindir/$1" --version)
    [ "$said" = "$1 $version" ] || { echo "  $1 --version: $said"; return 1; }
}

check "snipcut-excerpts --version" says snipcut-excerpts
if [ -x "$bindir/snipcut-md" ]; then
    check "snipcut-md --version" says snipcut-md
fi
sty=$top/integrations/latex/snipcut.sty
check "the LaTeX package provides it" grep -qE "^\\\\ProvidesPackage\{snipcut\}\[[0-9/]+ v$version " "$sty"
check "the LaTeX package's runs are made by it" holds "$sty" "\\str_const:Nn \\c__snipcut_version_str { $version }"
check "the Pandoc filter names it" holds "$top/integrations/pandoc/snipcut.lua" "-- snipcut.lua $version:"
check "the Sphinx extension names it" holds "$top/integrations/sphinx/snipcut_sphinx.py" "__version__ = \"$version\""
check "the Asciidoctor extension names it" holds "$top/integrations/asciidoctor/snipcut.rb" "VERSION = '$version'"
check "the npm package is it" holds "$top/integrations/npm/package.json" "\"version\": \"$version\""
check "the Python wheel is it" holds "$top/integrations/python/setup.py" "version=\"$version\""
check "the Python package names it" holds "$top/integrations/python/snipcut/__init__.py" "__version__ = \"$version\""
check "the Typst package is it" holds "$top/integrations/typst/typst.toml" "version = \"$version\""
check "the Typst package imports it" holds "$top/integrations/typst/snipcut.typ" "@local/snipcut:$version\""
newest=$(grep -m1 '^## ' "$top/CHANGELOG.md")
check "the changelog's newest section is it" test "${newest%% —*}" = "## $version"
check "the README names its tag" holds "$top/README.md" "such as \`v$version\`"
checks_done
