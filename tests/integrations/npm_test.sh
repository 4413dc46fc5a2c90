#!/usr/bin/env bash
# The npm package as its users get it: packed with npm pack, installed from the tarball in a
# clean directory, imported by its name in Node as an ES module, its types beside it; a cut,
# a failed one, a bad setting and a value of the wrong kind.
# Usage: npm_test.sh PACKAGE_DIR   (the package as built: build/npm/snipcut)
set -u
package=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../support/checks.sh"
export npm_config_cache=$work/cache npm_config_update_notifier=false

(cd "$work" && timeout 120 npm pack --silent "$package" >packed) 2>"$work/said"
check "npm pack makes the tarball" test -s "$work/$(cat "$work/packed" 2>/dev/null)"
tarball=$work/$(cat "$work/packed")
check "it holds the module, the JavaScript, the types and the manifest alone" test \
    "$(tar -tzf "$tarball" | sort | tr '\n' ' ')" = \
    "$(printf 'package/%s ' docusaurus.d.ts docusaurus.js engine.js index.d.ts index.js markdown-it.d.ts \
        markdown-it.js package.json remark.d.ts remark.js sites.js snipcut.wasm watch-loader.cjs)"
mkdir -p "$work/site"
(cd "$work/site" && printf '{"name": "site", "private": true, "type": "module"}\n' >package.json &&
    timeout 120 npm install --offline --no-audit --no-fund --silent "$tarball") 2>>"$work/said"
check "npm installs it from the tarball, with nothing to fetch or run" \
    test -f "$work/site/node_modules/snipcut/snipcut.wasm"
printf 'x\n\t// A\n\tone\n\t// B\n' >"$work/site/a.c"
cat >"$work/site/use.mjs" <<'JS'
import { excerpts } from "snipcut";
import { readFileSync } from "node:fs";
const cut = excerpts(readFileSync("a.c"), "A", "B", { dedent: true, markers: "no" }, { name: "a.c" });
console.log(cut.lineno, cut.excerpts[0].line, JSON.stringify(cut.excerpts[0].text));
for (const [source, settings] of [["x\n", {}], ["// A\n// B\n", { tabsize: 0 }], ["", { strict: [] }]]) {
  try {
    excerpts(source, "A", "B", settings, { name: "a.c" });
    console.log("no error");
  } catch (error) {
    console.log(error.constructor.name + ": " + error.message);
  }
}
JS
said=$(cd "$work/site" && timeout 60 node use.mjs 2>&1)
check "a cut, as the engine answers it" has "$said" '1 3 "one\n"'
check "a cut without an excerpt throws the engine's message" has "$said" \
    "Error: no excerpt between // A and // B in a.c"
check "so does a bad setting" has "$said" "Error: tabsize takes a number from 1 to 64, not '0'"
check "and a value of the wrong kind is a TypeError" has "$said" \
    "TypeError: snipcut: strict takes a string, a boolean or an integer"
checks_done
