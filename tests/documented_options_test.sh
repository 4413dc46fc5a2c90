#!/usr/bin/env bash
# Checks that every option a program's help lists is in its manual page and its bash, zsh and
# fish completions, and that they offer none it lacks: usage: documented_options_test.sh
# BINDIR SOURCE_DIR
set -u
bindir=$1 top=$2
source "$(dirname "$0")/support/checks.sh"

# The names a list of options holds, without their dashes, sorted, one a line.
names() { sed -E 's/^ *-+//' | grep -v '^$' | sort -u; }

same() { # WHAT WANTED GOT
    local missing extra
    missing=$(comm -23 <(echo "$2") <(echo "$3") | tr '\n' ' ')
    extra=$(comm -13 <(echo "$2") <(echo "$3") | tr '\n' ' ')
    [ -n "$missing" ] && echo "  $1 lacks: $missing"
    [ -n "$extra" ] && echo "  $1 has, and the help does not: $extra"
    [ -z "$missing$extra" ]
}

for program in snipcut snipcut-excerpts snipcut-md; do
    [ -x "$bindir/$program" ] || continue
    dir=$top/$program
    # snipcut's help is Go's flag listing, which leaves out -help; the others list --help.
    help=$("$bindir/$program" --help 2>&1 | grep -oE '^  --?[a-z][a-z-]*' | names)
    page=$(grep -E '^\.It Fl ' "$dir/$program.1" | grep -oE 'Fl (\\-)?[a-z][a-z-]*' |
        sed -E 's/^Fl (\\-)?//' | names | grep -vxE 'h|help' || true)
    bash=$(tr '\n' ' ' <"$dir/completions/$program.bash" | grep -oE "compgen -W '[^']*'" |
        grep -oE -- "[ ']--?[a-z][a-z-]*" | tr -d " '" | names)
    zsh=$(grep -oE -- "'(\([^)]*\))?\*?--?[a-z][a-z-]*\[" "$dir/completions/$program.zsh" |
        sed -E "s/^'(\([^)]*\))?\*?//; s/\[$//" | names)
    fish=$(grep -oE -- ' -[lo] [a-z][a-z-]*' "$dir/completions/$program.fish" |
        sed -E 's/^ -[lo] //' | names)
    without_help=$(grep -vxE 'h|help' <<<"$help" || true)
    check "$program has options in its help" test -n "$help"
    check "$program's manual page" same "manual page" "$without_help" "$page"
    check "$program's bash completion" same "bash completion" "$help" "$bash"
    check "$program's zsh completion" same "zsh completion" "$help" "$zsh"
    check "$program's fish completion" same "fish completion" "$help" "$fish"
done
checks_done
