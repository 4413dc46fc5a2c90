import type { Settings } from "./index.js";

/** The remark plugin's options. */
export interface Options {
  /** The site's default settings, as a document writes them; a fence's own win. */
  settings?: Settings;
  /** The meta word that numbers a block from `line`; Docusaurus' `showLineNumbers=N` by default. */
  lineNumbers?: (line: number) => string;
}

/** Fills the code fences whose meta names an excerpt: snipcut="SOURCE START END". */
export default function remarkSnipcut(options?: Options): (tree: unknown, file: unknown) => void;
