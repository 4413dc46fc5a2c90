#!/usr/bin/env bash
# Times snipcut-md --check on a README of N blocks (default 1,000) and on N small files of one
# block each, all current, and a run that refreshes all N blocks of the README.
# Usage: bench/markdown.sh [N]   (needs hyperfine, cmake, libcmark-dev)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
count=${1:-1000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S "$root" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DSNIPCUT_TESTS=OFF >/dev/null
cmake --build "$work/build" -j >/dev/null
md="$work/build/snipcut-md"
cd "$work"
mkdir -p src docs
# Each block its own source of 40 lines, its excerpt at lines 11 to 30.
for i in $(seq "$count"); do
  { seq 10; echo '// BEGIN'; seq 18 | sed 's/^/    x = /'; echo '// END'; seq 10; } >"src/s$i.c"
  printf '# Part %d\n\nSome text.\n\n```c snipcut="src/s%d.c BEGIN END"\n```\n\n' "$i" "$i" >>stale.md
  printf '```c snipcut="../src/s%d.c BEGIN END"\n```\n' "$i" >"docs/d$i.md"
done
cp stale.md README.md
"$md" README.md docs/*.md
# One --prepare for each command, in order: only the last starts from stale blocks.
hyperfine --warmup 2 --runs "${RUNS:-10}" --export-markdown markdown.md \
  --prepare true -n "check: one README of $count blocks" "$md --check README.md" \
  --prepare true -n "check: $count files of one block" "$md --check docs/*.md" \
  --prepare 'cp stale.md README.md' -n "refresh: one README of $count blocks" "$md README.md"
cat markdown.md
