#!/usr/bin/env bash
# Times the site generators' plugins on N excerpts (default 200), each its own source, on ten
# pages: a site whose fences name the excerpts (snipcut="...") against the same site including
# the same excerpts cut beforehand with the generator's own include: Docusaurus with
# remark-code-import (file=...), VitePress with <<<, MkDocs with pymdownx.snippets. Every
# Docusaurus build starts without its cache, which would otherwise skip the pages.
# Usage: bench/sites.sh [N]   (needs cmake, the wasm32 toolchain, python3-setuptools and
# python3-wheel, MkDocs with pymdownx, and the generators of tests/integrations/sites:
# npm ci --prefix tests/integrations/sites). interleave.py times them in turn, a round at a
# time, and gives each one's ratio to the last command of its round.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
count=${1:-200}
modules=$root/tests/integrations/sites/node_modules
for tool in mkdocs node npm; do
  command -v "$tool" >/dev/null || { echo "bench/sites.sh needs $tool" >&2; exit 1; }
done
[ -d "$modules/vitepress" ] || {
  echo "bench/sites.sh needs the site generators: npm ci --prefix tests/integrations/sites" >&2
  exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S "$root" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DSNIPCUT_TESTS=OFF \
  -DSNIPCUT_TYPST=ON -DSNIPCUT_WHEEL=ON >/dev/null
cmake --build "$work/build" -j >/dev/null
cd "$work"
(npm pack --silent build/npm/snipcut >packed && tar -xzf "$(cat packed)") >/dev/null
python3=$(head -1 "$(command -v mkdocs)" | sed 's/^#! *//; s/ .*//')
"$python3" -m venv --system-site-packages venv
venv/bin/pip install --quiet --no-index --no-deps build/python/dist/snipcut-*.whl

# A site's folder: its node_modules the pinned generators, and snipcut as npm installs it.
site() { # NAME
  mkdir -p "$1/node_modules"
  for entry in "$modules"/* "$modules/.bin"; do ln -s "$entry" "$1/node_modules/"; done
  ln -s "$work/package" "$1/node_modules/snipcut"
}
# Each excerpt its own source of 40 lines, its excerpt at lines 11 to 30, and that excerpt cut
# beforehand.
sources() { # FOLDER
  mkdir -p "$1/src" "$1/cut"
  for i in $(seq "$count"); do
    { seq 10; echo '# BEGIN'; seq 18 | sed 's/^/x = /'; echo '# END'; seq 10; } >"$1/src/s$i.py"
    { echo '# ...'; sed -n '12,29p' "$1/src/s$i.py"; echo '# ...'; } >"$1/cut/s$i.py"
  done
}
# Ten pages, each of the excerpts whose number ends in its digit, in the form `fence` prints.
pages() { # FOLDER FENCE
  for page in $(seq 0 9); do
    { echo "# Page $page"; echo
      for i in $(seq "$count"); do
        if [ $((i % 10)) -eq "$page" ]; then "$2" "$i"; echo; fi
      done; } >"$1/page$page.md"
  done
}
fence_cut() { printf '```python snipcut="../src/s%d.py BEGIN END"\n```\n' "$1"; }

# Docusaurus: remark-code-import numbers from the line a fence gives.
for form in cut include; do
  site "docusaurus-$form" && sources "docusaurus-$form" && mkdir -p "docusaurus-$form/docs"
  printf '{"name": "site", "private": true}\n' >"docusaurus-$form/package.json"
done
fence_docusaurus() { printf '```python file=../cut/s%d.py showLineNumbers=11\n```\n' "$1"; }
pages docusaurus-cut/docs fence_cut
pages docusaurus-include/docs fence_docusaurus
cat >docusaurus-cut/docusaurus.config.mjs <<'EOF'
import snipcut from "snipcut/remark";
export default { title: "Bench", url: "https://example.org", baseUrl: "/", onBrokenLinks: "warn",
  presets: [["classic", { docs: { routeBasePath: "/", remarkPlugins: [snipcut] }, blog: false, pages: false }]],
  plugins: ["snipcut/docusaurus"] };
EOF
cat >docusaurus-include/docusaurus.config.mjs <<'EOF'
import codeImport from "remark-code-import";
export default { title: "Bench", url: "https://example.org", baseUrl: "/", onBrokenLinks: "warn",
  presets: [["classic", { docs: { routeBasePath: "/", remarkPlugins: [[codeImport, { allowImportingFromOutside: true }]] }, blog: false, pages: false }]] };
EOF

# VitePress: <<< takes a file as it is, its numbers from 1.
for form in cut include; do
  site "vitepress-$form" && sources "vitepress-$form" && mkdir -p "vitepress-$form/docs/.vitepress"
done
fence_vitepress() { printf '<<< ../cut/s%d.py{python:line-numbers}\n' "$1"; }
pages vitepress-cut/docs fence_cut
pages vitepress-include/docs fence_vitepress
echo 'import snipcut from "snipcut/markdown-it";
export default { title: "Bench", markdown: { config: (md) => md.use(snipcut) } };' \
  >vitepress-cut/docs/.vitepress/config.mjs
echo 'export default { title: "Bench", markdown: { lineNumbers: true } };' \
  >vitepress-include/docs/.vitepress/config.mjs

# MkDocs: pymdownx.snippets pastes a file into the fence, numbered from the line it gives.
for form in cut include; do
  sources "mkdocs-$form" && mkdir -p "mkdocs-$form/docs"
done
fence_mkdocs() { printf '```python linenums="11"\n--8<-- "cut/s%d.py"\n```\n' "$1"; }
pages mkdocs-cut/docs fence_cut
pages mkdocs-include/docs fence_mkdocs
printf 'site_name: Bench\nmarkdown_extensions: [pymdownx.highlight, pymdownx.superfences]\nplugins: [snipcut]\n' \
  >mkdocs-cut/mkdocs.yml
printf 'site_name: Bench\nmarkdown_extensions: [pymdownx.highlight, pymdownx.superfences, pymdownx.snippets]\n' \
  >mkdocs-include/mkdocs.yml

cold="rm -rf $work/docusaurus-cut/node_modules/.cache $work/docusaurus-cut/.docusaurus $work/docusaurus-include/node_modules/.cache $work/docusaurus-include/.docusaurus"
python3 "$here/interleave.py" "${RUNS:-5}" \
  "Docusaurus 3, snipcut, $count excerpts::$cold::cd $work/docusaurus-cut && node_modules/.bin/docusaurus build" \
  "Docusaurus 3, remark-code-import, $count excerpts::$cold::cd $work/docusaurus-include && node_modules/.bin/docusaurus build"
python3 "$here/interleave.py" "${RUNS:-5}" \
  "VitePress 1, snipcut, $count excerpts::::cd $work/vitepress-cut && node_modules/.bin/vitepress build docs" \
  "VitePress 1, <<<, $count excerpts::::cd $work/vitepress-include && node_modules/.bin/vitepress build docs"
python3 "$here/interleave.py" "${RUNS:-5}" \
  "MkDocs 1.4, snipcut, $count excerpts::::cd $work/mkdocs-cut && $work/venv/bin/python -m mkdocs build -q" \
  "MkDocs 1.4, pymdownx.snippets, $count excerpts::::cd $work/mkdocs-include && $work/venv/bin/python -m mkdocs build -q"
