// snipcut: the excerpts that a source brackets with two marker comments, `// START` and
// `// END`, cut by snipcut's engine, the same WebAssembly module the Typst package runs.
//
//   import { excerpts } from "snipcut";
//   const cut = excerpts(readFileSync("greet.c"), "BEGIN", "END", { dedent: true }, { name: "greet.c" });
//
// The engine does all the cutting and reads every setting; this file hands it the arguments as
// written, over the two calls of the module's protocol, and answers what it says.

const wasm = new URL("./snipcut.wasm", import.meta.url);
const bytes =
  typeof process !== "undefined" && process.versions?.node
    ? await (await import("node:fs/promises")).readFile(wasm)
    : new Uint8Array(await (await fetch(wasm)).arrayBuffer());
const module = await WebAssembly.compile(bytes);

// One call at a time: the module is instantiated for each, so that no call sees another's
// memory, and a failed one leaves nothing behind.
function call(args) {
  let result = new Uint8Array(0);
  let memory;
  const { exports } = new WebAssembly.Instance(module, {
    typst_env: {
      wasm_minimal_protocol_write_args_to_buffer(at) {
        let offset = at;
        for (const arg of args) {
          new Uint8Array(memory.buffer, offset, arg.length).set(arg);
          offset += arg.length;
        }
      },
      wasm_minimal_protocol_send_result_to_host(at, length) {
        result = new Uint8Array(memory.buffer, at, length).slice();
      },
    },
  });
  memory = exports.memory;
  const status = exports.excerpts(...args.map((arg) => arg.length));
  return { failed: status !== 0, text: new TextDecoder().decode(result) };
}

const encoder = new TextEncoder();
const asBytes = (value, what) => {
  if (typeof value === "string") return encoder.encode(value);
  if (value instanceof Uint8Array) return value;
  if (value instanceof ArrayBuffer) return new Uint8Array(value);
  throw new TypeError(`snipcut: ${what} takes a string or bytes, not ${typeof value}`);
};

// A value as the engine reads it: a string as it is, a switch or a number as written.
function written(key, value) {
  const text =
    typeof value === "string" ? value
    : typeof value === "boolean" || Number.isInteger(value) ? String(value)
    : null;
  if (text === null) {
    throw new TypeError(`snipcut: ${key} takes a string, a boolean or an integer, not ${String(value)}`);
  }
  // The engine's options are lines: a value with a line feed would be two.
  if (/[\r\n]/.test(text)) {
    throw new TypeError(`snipcut: ${key} must be one line, not ${JSON.stringify(text)}`);
  }
  return text;
}

/**
 * The excerpts of `source` between its marker lines of `start` and `end`, as the engine
 * answers them; throws the engine's message where the cut fails.
 */
export function excerpts(source, start, end, settings = {}, { name, lang } = {}) {
  const lines = [];
  if (name !== undefined) lines.push(`--name=${written("name", name)}`);
  if (lang !== undefined) lines.push(`--language=${written("lang", lang)}`);
  for (const [key, value] of Object.entries(settings)) {
    lines.push(`--set=${written("a setting's name", key)}=${written(key, value)}`);
  }
  const answer = call([
    asBytes(source, "source"),
    asBytes(start, "start"),
    asBytes(end, "end"),
    encoder.encode(lines.join("\n")),
  ]);
  if (answer.failed) {
    throw new Error(answer.text);
  }
  return JSON.parse(answer.text);
}
