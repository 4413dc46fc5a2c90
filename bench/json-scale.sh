#!/usr/bin/env bash
# Times snipcut-excerpts' JSON against its index with --into on sources of 25,000, 50,000 and
# 100,000 three-line excerpts: the JSON must grow with the excerpts as the index does.
# Usage: bench/json-scale.sh   (needs cmake, hyperfine; RUNS=N runs per command, default 10)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S "$root" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DSNIPCUT_TESTS=OFF >/dev/null
cmake --build "$work/build" -j --target snipcut-excerpts >/dev/null
engine=$work/build/snipcut-excerpts
cd "$work"
for count in 25000 50000 100000; do
  awk -v n="$count" 'BEGIN { for (i = 0; i < n; i++) printf "// BEGIN\nline %d\n// END\n", i }' >"s$count.c"
done
args=()
for count in 25000 50000 100000; do
  args+=(--command-name "JSON, $count" "$engine --json s$count.c BEGIN END")
  args+=(--command-name "the index with --into, $count" "$engine --into run s$count.c BEGIN END")
done
hyperfine -N --warmup 2 --runs "${RUNS:-10}" --style basic "${args[@]}" 2>&1 |
  grep -E '^(Benchmark|  Time)'
