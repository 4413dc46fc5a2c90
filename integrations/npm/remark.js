// snipcut for remark (Docusaurus, Astro, any unified pipeline): a code fence whose meta names
// an excerpt, ```c snipcut="greet.c BEGIN END" dedent```, is filled at build time, a block
// for each part of each excerpt, numbered from its source line. A failure fails the file, at
// the fence's line.
//
//   import snipcut from "snipcut/remark";
//   remarkPlugins: [snipcut]                     // or [[snipcut, { settings: { dedent: true } }]]
import { cutFence, unwatch, watch } from "./sites.js";

// Docusaurus' numbering from a line: its code blocks read showLineNumbers=N.
const showLineNumbers = (line) => `showLineNumbers=${line}`;

// The code blocks of `tree` with their parents, in document order.
function* codeBlocks(node, parent) {
  if (node.type === "code") {
    yield [node, parent];
  }
  for (const child of node.children ?? []) {
    yield* codeBlocks(child, node);
  }
}

/**
 * The plugin. `settings` are the site's defaults, as a document writes them (a fence's own
 * win); `lineNumbers(line)` is the meta word that numbers a block from `line` (Docusaurus'
 * `showLineNumbers=N` by default).
 */
export default function remarkSnipcut({ settings = {}, lineNumbers = showLineNumbers } = {}) {
  return (tree, file) => {
    const page = file.path;
    if (page) {
      unwatch(page);
    }
    for (const [node, parent] of [...codeBlocks(tree, null)]) {
      if (!node.meta?.includes("snipcut")) {
        continue;
      }
      let cut;
      try {
        cut = cutFence(node.meta, { page, settings });
      } catch (error) {
        if (page && error.path) {
          watch(page, error.path);
        }
        // The line in the reason too: Docusaurus shows the reason, and the place only in a dump.
        file.fail(`line ${node.position?.start.line ?? "?"}: ${error.message}`, node, "snipcut:cut");
      }
      if (cut === null) {
        continue;
      }
      if (page) {
        watch(page, cut.path);
      }
      for (const warning of cut.warnings) {
        // Told on the console too: Docusaurus passes over a file's messages.
        const told = file.message(`line ${node.position?.start.line ?? "?"}: ${warning}`, node);
        console.warn(`${page ?? "the page"}:${told.line ?? "?"}: warning: ${warning}`);
      }
      const own = cut.numbers && !/(^|\s)showLineNumbers\b/.test(cut.rest);
      const blocks = cut.blocks.map((block) => ({
        type: "code",
        lang: node.lang,
        meta: [cut.rest, own ? lineNumbers(block.line) : ""].filter(Boolean).join(" ") || null,
        value: block.text.replace(/\n$/, ""),
        position: node.position,
      }));
      parent.children.splice(parent.children.indexOf(node), 1, ...blocks);
    }
  };
}
