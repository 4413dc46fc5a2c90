#!/usr/bin/env bash
# Measures snipcut beside reference commands on generated workloads and prints the figures.
# Usage: bench/run.sh [WORKDIR]   (default: a directory under ${TMPDIR:-/tmp}; needs ~500 MB)
# Set RUNS=N for more hyperfine runs per command (default 10).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
work=${1:-${TMPDIR:-/tmp}/snipcut-bench}
runs=${RUNS:-10}

need=()
command -v hyperfine >/dev/null || need+=(hyperfine)
[ -x /usr/bin/time ] || need+=(time)
command -v strace >/dev/null || need+=(strace)
command -v valgrind >/dev/null || need+=(valgrind)
command -v gcc >/dev/null || need+=(gcc)
command -v cmake >/dev/null || need+=(cmake g++)
command -v python3 >/dev/null || need+=(python3)
if [ ${#need[@]} -gt 0 ]; then
  echo "bench/run.sh needs: apt-get install -y ${need[*]}" >&2
  exit 1
fi

mkdir -p "$work/bin"
cmake -S "$root" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DSNIPCUT_TESTS=OFF >/dev/null
cmake --build "$work/build" -j >/dev/null
snipcut="$work/build/snipcut"
gcc -O2 -o "$work/bin/floor" "$here/floor.c"
gcc -O2 -o "$work/bin/plain" "$here/plain.c"
python3 "$here/gen.py" "$work"
cd "$work"

echo "machine: $(nproc) cores, $(uname -sr)"
echo

# name and file
workloads=("small small.cpp" "search search.cpp" "crlf crlf.cpp" "copy copy.cpp" "long long.cpp" "many many.cpp")

for entry in "${workloads[@]}"; do
  set -- $entry
  name=$1 file=$2
  # Start-up is measured in fractions of a millisecond: the small workload needs many runs.
  # grep's count goes to a pipe: GNU grep stops at the first match when its output is
  # /dev/null, where hyperfine sends it.
  count=$runs
  [ "$name" = small ] && count=$((runs * 30))
  hyperfine -N --warmup 3 --runs "$count" --export-json "$name.json" --style none \
    -n snipcut "$snipcut -start BEGIN -end END -file $file" \
    -n floor "bin/floor $file" \
    -n plain "bin/plain '// BEGIN' '// END' $file" \
    -n cat "sh -c 'cat $file >/dev/null'" \
    -n "wc -l" "wc -l $file" \
    -n "grep -c -F" "sh -c 'grep -c -F \"// BEGIN\" $file | cat'" \
    -n awk "$here/awk-extract.sh BEGIN END $file" >/dev/null
  strace -c -o "$name.strace" "$snipcut" -start BEGIN -end END -file "$file"
  strace -c -o "$name.plain.strace" bin/plain '// BEGIN' '// END' "$file"
  /usr/bin/time -f %M -o "$name.rss" "$snipcut" -start BEGIN -end END -file "$file"
  /usr/bin/time -f %M -o "$name.plain.rss" bin/plain '// BEGIN' '// END' "$file"
done

# Instructions per input byte, on the search workload.
valgrind --tool=callgrind --callgrind-out-file=search.callgrind "$snipcut" \
  -start BEGIN -end END -file search.cpp 2>search.callgrind.log
valgrind --tool=callgrind --callgrind-out-file=floor.callgrind bin/floor search.cpp \
  2>floor.callgrind.log

python3 "$here/report.py" "$work" "${workloads[@]}"
