#!/bin/sh
# The extraction as a user might write it in awk: ASCII trimming, one count, buffered output.
# Usage: awk-extract.sh START END FILE
exec awk -v s="// $1" -v e="// $2" '
{ sub(/\r$/, ""); t = $0; gsub(/^[ \t]+|[ \t]+$/, "", t) }
!copying && t == s {
    if (!counted++) printf "%d", NR - 1 > "code.lineno"
    line = $0; sub(s, "// ...", line); print line > "code.snippet"; copying = 1; next
}
copying && t == e { line = $0; sub(e, "// ...", line); print line > "code.snippet"; copying = 0; next }
copying { print > "code.snippet" }
END { printf "" > "code.lineno"; printf "" > "code.snippet" }' "$3"
