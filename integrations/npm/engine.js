// The engine's two calls over the compiled WebAssembly module, the same module the Typst
// package runs. index.js loads it for Node and for browsers; sites.js for the site
// generators' plugins, without a top-level await, which their config loaders cannot take.

/** The engine's calls, `excerpts` and `fence`, over the compiled `module`. */
export function engine(module) {
  // One call at a time: the module is instantiated for each, so that no call sees another's
  // memory, and a failed one leaves nothing behind.
  function call(name, args) {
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
    const status = exports[name](...args.map((arg) => arg.length));
    const text = new TextDecoder().decode(result);
    if (status !== 0) {
      throw new Error(text);
    }
    return JSON.parse(text);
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
   * answers them; throws the engine's message where the cut fails. `offered` are a block's own
   * attributes as written (NAME=VALUE, or NAME alone), which win over `settings` where they are
   * settings and are no one's business here where they are not.
   */
  function excerpts(source, start, end, settings = {}, { name, lang, offered = [] } = {}) {
    const lines = [];
    if (name !== undefined) lines.push(`--name=${written("name", name)}`);
    if (lang !== undefined) lines.push(`--language=${written("lang", lang)}`);
    for (const [key, value] of Object.entries(settings)) {
      lines.push(`--set=${written("a setting's name", key)}=${written(key, value)}`);
    }
    for (const word of offered) {
      lines.push(`--offer=${written("an attribute", word)}`);
    }
    return call("excerpts", [
      asBytes(source, "source"),
      asBytes(start, "start"),
      asBytes(end, "end"),
      encoder.encode(lines.join("\n")),
    ]);
  }

  /**
   * What the info string (or the meta) of a fenced code block names: its source and words, its
   * attributes that are settings as written, and the rest, the host's own; null when it has no
   * snipcut attribute. Throws the engine's message where that attribute is malformed.
   */
  function fence(info) {
    return call("fence", [asBytes(info, "info")]);
  }

  return { excerpts, fence };
}
