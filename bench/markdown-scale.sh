#!/usr/bin/env bash
# How snipcut-md scales: 10,000 blocks naming distinct pairs of words in one 40,000-line
# source against 10,000 blocks naming one pair (hyperfine), and the peak memory of an update
# and of --check of documents of about 100 MB of every shape (GNU time's maximum resident set
# size), which must stay within three times the document.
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
# About 100 MB of each shape, every block current: a block every seven lines with a blank line
# between and without one, one long list, one long block quote, and sections of a heading, text
# and a block with blank lines between and without them.
def block(i, mark=''):
    i %= 10000
    return ''.join(mark + line + '\n' for line in
                   (f'```c snipcut="big.c S{i} E{i}"', '// ...', f'int a{i};', f'int b{i};',
                    '// ...', '```'))
shapes = {
    'blank': lambda i: block(i) + '\n',
    'dense': block,
    'list': lambda i: '- item\n' + block(i, '  '),
    'quote': lambda i: block(i, '> '),
    'huge': lambda i: f'## Section {i}\n\n{text}\n{block(i)}\n',
    'text': lambda i: f'## Section {i}\n{text}{block(i)}',
}
for name, make in shapes.items():
    with open(name + '.md', 'w') as f:
        size = i = 0
        while size < 100_000_000:
            part = make(i)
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
# Each shape current, then each of its blocks stale (its first line of code changed).
for doc in blank dense list quote huge text; do
  sed 's/^\(\(> \|  \)\?\)int a/\1int q/' "$doc.md" >"$doc.stale"
  echo "$doc.md: $(stat -c %s "$doc.md") bytes"
  echo "  --check, current: $(peak "$md" --check "$doc.md") KiB peak"
  echo "  --check, all stale: $(peak "$md" --check "$doc.stale" 2>/dev/null || true) KiB peak"
  echo "  update, all stale: $(peak "$md" "$doc.stale") KiB peak"
  cmp -s "$doc.stale" "$doc.md" || { echo "  the update is not the current document"; exit 1; }
done
