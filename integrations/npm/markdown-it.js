// snipcut for markdown-it (VitePress): a code fence whose info string names an excerpt,
// ```c snipcut="greet.c BEGIN END" dedent```, is filled when the page is parsed, a fence for
// each part of each excerpt, numbered from its source line (VitePress' `:line-numbers=N`). The
// source is one of the page's includes, which VitePress watches; a failure fails the page,
// naming it and the fence's line.
//
//   import snipcut from "snipcut/markdown-it";
//   markdown: { config: (md) => md.use(snipcut) }       // or md.use(snipcut, { settings })
import { readFileSync } from "node:fs";
import { cutFence } from "./sites.js";

// VitePress' numbering from a line, on the fence's language.
const lineNumbersOn = (lang, line) => `${lang}:line-numbers=${line}`;

// How many lines of the page come before what markdown-it parses: VitePress parses the page
// without its front matter.
function linesBefore(page, parsed) {
  try {
    const text = readFileSync(page, "utf8");
    return text.endsWith(parsed) ? text.slice(0, text.length - parsed.length).split("\n").length - 1 : 0;
  } catch {
    return 0;
  }
}

/**
 * The plugin. `settings` are the site's defaults, as a document writes them (a fence's own
 * win); `lineNumbers(lang, line)` is the language word that numbers a fence from `line`.
 */
export default function markdownItSnipcut(md, { settings = {}, lineNumbers = lineNumbersOn } = {}) {
  md.core.ruler.after("block", "snipcut", (state) => {
    const page = state.env?.realPath ?? state.env?.path;
    let before;
    const tokens = [];
    for (const token of state.tokens) {
      // markdown-it's own split of an info string: the language, then the rest.
      const [, lang = "", meta = ""] = /^(\S*)\s*(.*)$/s.exec(token.info.trim()) ?? [];
      if (token.type !== "fence" || !meta.includes("snipcut")) {
        tokens.push(token);
        continue;
      }
      // Where the page names the fence, for its messages.
      const at = () => {
        before ??= page ? linesBefore(page, state.src) : 0;
        return `${page ?? "the page"}:${token.map ? token.map[0] + 1 + before : "?"}`;
      };
      let cut;
      try {
        cut = cutFence(meta, { page, settings });
      } catch (error) {
        if (error.path) {
          state.env?.includes?.push(error.path);
        }
        throw new Error(`${at()}: ${error.message}`);
      }
      if (cut === null) {
        tokens.push(token);
        continue;
      }
      state.env?.includes?.push(cut.path);
      for (const warning of cut.warnings) {
        console.warn(`${at()}: warning: ${warning}`);
      }
      const own = cut.numbers && !/:(no-)?line-numbers/.test(lang);
      for (const block of cut.blocks) {
        const filled = new state.Token("fence", token.tag, token.nesting);
        Object.assign(filled, token, {
          info: [own ? lineNumbers(lang, block.line) : lang, cut.rest].filter(Boolean).join(" "),
          content: block.text,
        });
        tokens.push(filled);
      }
    }
    state.tokens = tokens;
  });
}
