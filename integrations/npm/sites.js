// What the site generators' plugins share: the blocks a fence stands for, cut from its source
// as the engine cuts it, each part of an excerpt a block numbered from its source line. The
// engine reads the fence and every setting; this reads the source, relative to the page.
// Node only.
import { readFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { engine } from "./engine.js";

// Compiled at once: a plugin is loaded by a site's config, where a top-level await fails.
const { excerpts, fence } = engine(
  new WebAssembly.Module(readFileSync(new URL("./snipcut.wasm", import.meta.url))),
);

// The reason of a failed read as the engine words it: "no such file or directory".
const reason = (error) =>
  String(error.message).replace(/^E[A-Z]+: /, "").replace(/, \w+ '.*'$/, "");

/**
 * What the fence whose info string (or meta) is `info` stands for on the page at `page`:
 * null when it names no excerpt; else `path` (the source read, for the host to watch),
 * `rest` (the info string's attributes that are the host's own), `numbers` (whether to number
 * the lines), `blocks` ({text, line} each) and `warnings`. `settings` are the site's defaults.
 * Throws an Error with the engine's message.
 */
export function cutFence(info, { page, settings = {} }) {
  const named = fence(info);
  if (named === null) {
    return null;
  }
  const path = resolve(page ? dirname(page) : process.cwd(), named.source);
  let source;
  try {
    source = readFileSync(path);
  } catch (error) {
    throw Object.assign(new Error(`open ${named.source}: ${reason(error)}`), { path });
  }
  const answer = excerpts(source, named.start, named.end, settings, {
    name: named.source,
    offered: named.settings,
  });
  return {
    path,
    rest: named.rest,
    numbers: answer.numbers,
    blocks: answer.excerpts.flatMap((excerpt) => excerpt.parts),
    warnings: answer.warnings,
  };
}

// The page's watched sources, for a bundler's loader that runs after the Markdown is compiled
// and can only be reached through the process: Docusaurus loads its config apart, and the
// loader (watch-loader.cjs) reads them there.
const watched = Symbol.for("snipcut.watched");
globalThis[watched] ??= new Map();

/** Records that `page` shows `source`, so that an edit of it rebuilds the page. */
export function watch(page, source) {
  const sources = globalThis[watched].get(page) ?? [];
  if (!sources.includes(source)) {
    sources.push(source);
  }
  globalThis[watched].set(page, sources);
}

/** Forgets what `page` showed, before it is compiled again. */
export function unwatch(page) {
  globalThis[watched].delete(page);
}
