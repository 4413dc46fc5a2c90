import type { Settings } from "./index.js";

/** The markdown-it plugin's options. */
export interface Options {
  /** The site's default settings, as a document writes them; a fence's own win. */
  settings?: Settings;
  /** The language word that numbers a fence from `line`; VitePress' `LANG:line-numbers=N` by default. */
  lineNumbers?: (lang: string, line: number) => string;
}

/** Fills the code fences whose info string names an excerpt: snipcut="SOURCE START END". */
export default function markdownItSnipcut(md: unknown, options?: Options): void;
