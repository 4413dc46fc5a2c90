#!/usr/bin/env bash
# Checks what the bash completion offers: usage: completion_test.sh COMPLETION_FILE
set -u
source "$1"
work=$(mktemp -d) && cd "$work" || exit 1
trap 'rm -rf "$work"' EXIT
touch alpha.c 'beta file.c'
failures=0

# expect WORDS... -- EXPECTED...: completes the last word of WORDS.
expect() {
    local words=() want=()
    while [ "$1" != -- ]; do words+=("$1"); shift; done
    shift
    want=("$@")
    COMP_WORDS=("${words[@]}")
    COMP_CWORD=$((${#words[@]} - 1))
    _snipcut
    if [ "${COMPREPLY[*]}" != "${want[*]}" ]; then
        echo "completing '${words[*]}': got '${COMPREPLY[*]}', want '${want[*]}'"
        failures=$((failures + 1))
    fi
}

expect snipcut -fi -- -file
expect snipcut -s -- -start
expect snipcut - -- -start -end -file
expect snipcut "" -- -start -end -file
expect snipcut -start B -e -- -end
expect snipcut -file al -- alpha.c
expect snipcut --file be -- 'beta file.c'
expect snipcut -start "" --
expect snipcut -end E -x --

rm -f alpha.c 'beta file.c'
echo "$((9 - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
