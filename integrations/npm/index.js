// snipcut: the excerpts that a source brackets with two marker comments, `// START` and
// `// END`, cut by snipcut's engine, the same WebAssembly module the Typst package runs.
//
//   import { excerpts } from "snipcut";
//   const cut = excerpts(readFileSync("greet.c"), "BEGIN", "END", { dedent: true }, { name: "greet.c" });
//
// The engine does all the cutting and reads every setting; engine.js hands it the arguments as
// written, over the two calls of the module's protocol, and answers what it says. This loads
// the module, in Node or in a browser.

import { engine } from "./engine.js";

const wasm = new URL("./snipcut.wasm", import.meta.url);
const bytes =
  typeof process !== "undefined" && process.versions?.node
    ? await (await import("node:fs/promises")).readFile(wasm)
    : new Uint8Array(await (await fetch(wasm)).arrayBuffer());

export const { excerpts, fence } = engine(await WebAssembly.compile(bytes));
