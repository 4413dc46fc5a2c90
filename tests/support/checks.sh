# Sourced by the shell tests: `check NAME CONDITION...` counts a condition that holds, and
# names one that does not; `checks_done` prints the closing line and gives the status; `has
# TEXT PART` is a condition, that TEXT holds PART.
passed=0 failed=0

check() { # NAME CONDITION...
    local name=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        echo "FAILED: $name"
        failed=$((failed + 1))
    fi
}

checks_done() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}

has() { # TEXT PART
    grep -qF -- "$2" <<<"$1" || { echo "  missing: $2"; return 1; }
}
