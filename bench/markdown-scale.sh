#!/usr/bin/env bash
# How snipcut-md scales: 10,000 blocks naming distinct pairs of words in one 40,000-line
# source against 10,000 blocks naming one pair (hyperfine), and the peak memory of an update
# and of --check of a document of about 100 MB, with blank lines between its blocks and with
# none at all (GNU time's maximum resident set size).
# Usage: bench/markdown-scale.sh   (needs hyperfine, GNU time, cmake, libcmark-dev, python3)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S "$root" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DSNIPCUT_TESTS=OFF >/dev/null
cmake --build "$work/build" -j >/dev/null
md="$work/build/snipcut-md"
cd "$work"
python3 - <<'PY'
with open('big.c', 'w') as f:
    for i in range(10000):
        f.write(f'// S{i}\nint a{i};\nint b{i};\n// E{i}\n')
with open('distinct.md', 'w') as f:
    for i in range(10000):
        f.write(f'```c snipcut="big.c S{i} E{i}"\n```\n\n')
with open('one-pair.md', 'w') as f:
    for i in range(10000):
        f.write('```c snipcut="big.c S0 E0"\n```\n\n')
text = 'Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor.\n' * 5
# About 100 MB of sections, their heading, text and block apart by `gap`.
for name, gap in (('huge.md', '\n'), ('dense.md', '')):
    with open(name, 'w') as f:
        size = i = 0
        while size < 100_000_000:
            block = f'```c snipcut="big.c S{i % 10000} E{i % 10000}"\n```\n'
            part = f'## Section {i}\n{gap}{text}{gap}{block}{gap}'
            f.write(part)
            size += len(part)
            i += 1
PY
cp distinct.md distinct.stale && cp one-pair.md one-pair.stale
hyperfine --warmup 1 --runs "${RUNS:-10}" --export-markdown scale.md \
  --prepare 'cp distinct.stale distinct.md' -n "10,000 blocks, 10,000 pairs of one source" \
  "$md distinct.md" \
  --prepare 'cp one-pair.stale one-pair.md' -n "10,000 blocks, one pair" "$md one-pair.md"
cat scale.md
peak() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -n 1; }
for doc in huge dense; do
  cp "$doc.md" "$doc.stale"
  echo "$doc.md: $(stat -c %s "$doc.stale") bytes"
  echo "  --check, all stale: $(peak "$md" --check "$doc.md" || true) KiB peak"
  echo "  update: $(peak "$md" "$doc.md") KiB peak"
  echo "  --check, current: $(peak "$md" --check "$doc.md") KiB peak"
done
