#!/usr/bin/env bash
# The npm package in a browser bundle: a page that imports it by its name, bundled by Vite
# (the one VitePress brings), served on loopback and run in headless Chromium, which must show
# a cut as the engine answers it, a fence read, and the engine's message of a failed cut.
# Usage: browser_test.sh PACKAGE_DIR SITES_DIR   (the package as built: build/npm/snipcut; the
# folder of the pinned generators, with node_modules installed by npm ci)
set -u
package=$(cd "$1" && pwd)
modules=$(cd "$2" && pwd)/node_modules
source "$(dirname "$0")/../support/checks.sh"
chromium=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$chromium" ] || [ ! -x "$modules/.bin/vite" ]; then
    echo "skipped: needs Chromium (apt-get install -y chromium) and the site generators:" \
        "npm ci --prefix tests/integrations/sites"
    exit 77
fi
work=$(mktemp -d)
server=
trap '[ -n "$server" ] && kill "$server"; rm -rf "$work"' EXIT

mkdir -p "$work/page/node_modules"
for entry in "$modules"/* "$modules/.bin"; do ln -s "$entry" "$work/page/node_modules/"; done
ln -s "$package" "$work/page/node_modules/snipcut"
cd "$work/page"
printf '<!doctype html>\n<title>snipcut</title>\n<script type="module" src="./main.js"></script>\n' \
    >index.html
cat >main.js <<'JS'
import { excerpts, fence } from "snipcut";

const cut = excerpts("x\n  // A\n  one\n  // B\n", "A", "B", { dedent: true }, { name: "a.c" });
const named = fence('c snipcut="a.c A B" title="a"');
let failed;
try {
  excerpts("x\n", "A", "B", {}, { name: "a.c" });
} catch (error) {
  failed = error.message;
}
const shown = document.createElement("pre");
shown.id = "shown";
shown.textContent = JSON.stringify({ line: cut.excerpts[0].line, text: cut.excerpts[0].text,
  rest: named.rest, failed });
document.body.append(shown);
JS
# The package loads its module with a top-level await, which a bundle for browsers of 2022 on
# takes.
printf 'export default { build: { target: "es2022" }, logLevel: "error" };\n' >vite.config.mjs
timeout 120 node_modules/.bin/vite build >"$work/said" 2>&1
check "Vite bundles the package with its module" test -n "$(find dist -name '*.wasm')"

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server --bind 127.0.0.1 --directory dist "$port" >/dev/null 2>&1 &
server=$!
for _ in $(seq 50); do
    python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/')" \
        2>/dev/null && break
    sleep 0.2
done
flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
    --disable-component-update --disable-sync --user-data-dir="$work/profile"
    --virtual-time-budget=10000 --dump-dom)
# Chromium refuses to start as root with its sandbox.
[ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
dom=$(timeout 120 "$chromium" "${flags[@]}" "http://127.0.0.1:$port/" 2>>"$work/said")
check "the page shows a cut as the engine answers it" has "$dom" \
    '{"line":2,"text":"// ...\none\n// ...\n"'
check "a fence read" has "$dom" '"rest":"c title=\"a\""'
check "and the engine's message of a failed cut" has "$dom" \
    '"failed":"no excerpt between // A and // B in a.c"'
checks_done
