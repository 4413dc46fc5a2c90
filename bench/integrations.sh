#!/usr/bin/env bash
# Times the Sphinx and Asciidoctor extensions on N excerpts (default 200), each its own source:
# a Sphinx project of N pages with one snipcut directive each, against the same pages with
# literalinclude of the excerpts cut beforehand; an AsciiDoc document of N snipcut block macros
# against N includes of the same cut files. Usage: bench/integrations.sh [N]   (needs
# sphinx-build, asciidoctor, cmake, python3). interleave.py times them in turn, a round at a
# time, and gives each one's ratio to the last command of its round.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
count=${1:-200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S "$root" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DSNIPCUT_TESTS=OFF >/dev/null
cmake --build "$work/build" -j >/dev/null
export SNIPCUT_EXCERPTS="$work/build/snipcut-excerpts" SNIPCUT_SPHINX="$root/integrations/sphinx"
cd "$work"
mkdir -p src cut docs plain adoc
# Each excerpt its own source of 40 lines, its excerpt at lines 11 to 30, cut beforehand too.
for i in $(seq "$count"); do
  { seq 10; echo '# BEGIN'; seq 18 | sed 's/^/x = /'; echo '# END'; seq 10; } >"src/s$i.py"
  sed -n '11,30p' "src/s$i.py" | sed '1s/.*/# .../;$s/.*/# .../' >"cut/s$i.py"
done
for project in docs plain; do
  printf '%s\n' 'import os, sys' 'sys.path.insert(0, os.environ["SNIPCUT_SPHINX"])' \
    'extensions = ["snipcut_sphinx"]' 'project = "bench"' >"$project/conf.py"
  { printf '%s\n' 'Bench' '=====' '' '.. toctree::' ''
    for i in $(seq "$count"); do echo "   p$i"; done; } >"$project/index.rst"
done
for i in $(seq "$count"); do
  printf '%s\n' "Page $i" '======' '' ".. snipcut:: ../src/s$i.py BEGIN END" '   :language: python' >"docs/p$i.rst"
  printf '%s\n' "Page $i" '======' '' ".. literalinclude:: ../cut/s$i.py" '   :language: python' \
    '   :linenos:' '   :lineno-start: 11' >"plain/p$i.rst"
done
{ printf '%s\n' '= Bench' ':source-highlighter: rouge' ''
  for i in $(seq "$count"); do printf 'snipcut::../src/s%d.py[BEGIN,END,lang=python]\n\n' "$i"; done; } >adoc/cut.adoc
{ printf '%s\n' '= Bench' ':source-highlighter: rouge' ''
  for i in $(seq "$count"); do
    printf '[source,python,linenums,start=11]\n----\ninclude::../cut/s%d.py[]\n----\n\n' "$i"; done; } >adoc/plain.adoc
python3 "$here/interleave.py" "${RUNS:-5}" \
  "snipcut directive, $count pages::::sphinx-build -q -E -b html docs out-docs" \
  "literalinclude, $count pages::::sphinx-build -q -E -b html plain out-plain"
python3 "$here/interleave.py" "${RUNS:-5}" \
  "snipcut block macro, $count excerpts::::asciidoctor -r $root/integrations/asciidoctor/snipcut.rb adoc/cut.adoc" \
  "include of the cut files, $count excerpts::::asciidoctor adoc/plain.adoc"
