#!/usr/bin/env bash
# Times a LaTeX document of N listings (default 200) cut by snipcut.sty: the first pass, which
# starts one snipcut-excerpts for all of them, a later pass, which typesets the kept runs, and
# the same listings with \lstinputlisting; one listing of 50, 500 and 2,000 excerpts of one
# source (EXCERPTS="..." for others) against one \lstinputlisting of their text; the Pandoc
# filter on N blocks against the blocks pasted; and snipcut-excerpts on one source of 500 and
# of 2,000 excerpts. Usage: bench/documents.sh [N]   (needs hyperfine,
# pdflatex, pandoc, cmake, python3). The documents are timed in turn, a round at a time, by
# interleave.py: each command's ratio to the last one of its round holds on a machine whose
# speed wanders.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
count=${1:-200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S "$root" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DSNIPCUT_TESTS=OFF >/dev/null
cmake --build "$work/build" -j >/dev/null
cd "$work"
# Each listing its own source of 40 lines, its excerpt at lines 11 to 30.
{
  printf '%s\n' '\documentclass{article}' '\usepackage{snipcut}' '\lstset{numbers=left}' '\begin{document}'
  for i in $(seq "$count"); do printf '\\snipcutlisting{s%d.c}{BEGIN}{END}\n' "$i"; done
  printf '%s\n' '\end{document}'
} >cut.tex
{
  printf '%s\n' '\documentclass{article}' '\usepackage{listings}' '\lstset{numbers=left}' '\begin{document}'
  for i in $(seq "$count"); do printf '\\lstinputlisting[firstline=11,lastline=30,firstnumber=11]{s%d.c}\n' "$i"; done
  printf '%s\n' '\end{document}'
} >plain.tex
for i in $(seq "$count"); do
  { seq 10; echo '// BEGIN'; seq 18 | sed 's/^/  x = /'; echo '// END'; seq 10; } >"s$i.c"
done
export PATH="$work/build:$PATH" TEXINPUTS="$root/integrations/latex:"
latex='pdflatex -shell-escape -interaction=batchmode'
$latex cut.tex >/dev/null
# Only the first pass starts without kept runs.
python3 "$here/interleave.py" "${RUNS:-15}" \
  "first pass, $count listings::rm -rf cut.snipcut::$latex cut.tex" \
  "later pass, $count listings::::$latex cut.tex" \
  "\\lstinputlisting, $count listings::::$latex plain.tex"

# One listing of many excerpts of one source, against the same text cut beforehand and typeset
# by one \lstinputlisting: the cost of the excerpts grows with their count, not its square.
for excerpts in ${EXCERPTS:-50 500 2000}; do
  for i in $(seq "$excerpts"); do printf '%s\n' 'a' '// B' 'one' 'two' '// E'; done >"many$excerpts.c"
  printf '%s\n' '\documentclass{article}' '\usepackage{snipcut}' '\lstset{numbers=left}' \
    '\begin{document}' "\\snipcutlisting{many$excerpts.c}{B}{E}" '\end{document}' >"one$excerpts.tex"
  $latex "one$excerpts.tex" >/dev/null
  cp one"$excerpts".snipcut/*/code.snippet "pre$excerpts.txt"
  printf '%s\n' '\documentclass{article}' '\usepackage{listings}' '\lstset{numbers=left}' \
    '\begin{document}' "\\lstinputlisting{pre$excerpts.txt}" '\end{document}' >"pre$excerpts.tex"
  python3 "$here/interleave.py" "${RUNS:-15}" \
    "first pass, $excerpts excerpts::rm -rf one$excerpts.snipcut::$latex one$excerpts.tex" \
    "later pass, $excerpts excerpts::::$latex one$excerpts.tex" \
    "\\lstinputlisting, the same text::::$latex pre$excerpts.tex"
done

# The Pandoc filter on COUNT blocks, each its own source, against pandoc on the same blocks
# pasted, numbered as the filter numbers them.
{
  for i in $(seq "$count"); do printf '```{.c snipcut="s%d.c BEGIN END"}\n```\n\n' "$i"; done
} >cut.md
{
  for i in $(seq "$count"); do
    printf '```{.c .numberLines startFrom="11"}\n'
    sed -n '11,30p' "s$i.c" | sed '1s/.*/\/\/ .../;$s/.*/\/\/ .../'
    printf '```\n\n'
  done
} >plain.md
python3 "$here/interleave.py" "${RUNS:-15}" \
  "snipcut.lua, $count blocks::::pandoc --lua-filter $root/integrations/pandoc/snipcut.lua cut.md -o cut.html" \
  "pasted, $count blocks::::pandoc plain.md -o plain.html"

# One source with many excerpts: the cost grows with the source, not with its square.
for excerpts in 500 2000; do
  for i in $(seq "$excerpts"); do printf '%s\n' 'a' '// B' 'one' 'two' '// E'; done >"many$excerpts.c"
done
hyperfine --runs "${RUNS:-5}" --warmup 2 --export-markdown many.md \
  -n "500 excerpts" "snipcut-excerpts --into run500 many500.c B E" \
  -n "2000 excerpts" "snipcut-excerpts --into run2000 many2000.c B E"
cat many.md
