/** One run of an excerpt's lines that the line ranges keep, as shown. */
export interface Part {
  /** The source line of its first line. */
  line: number;
  lines: number;
  text: string;
}

/** One excerpt of the source. */
export interface Excerpt {
  /** The source line of its first line as shown. */
  line: number;
  lines: number;
  /** Whether its end marker came. */
  closed: boolean;
  text: string;
  parts: Part[];
}

/** The engine's answer, as `snipcut-excerpts --json` prints it. */
export interface Excerpts {
  source: string;
  start: string;
  end: string;
  /** The comments that marked: "//", "#", "<!-- -->". */
  comments: string[];
  /** The lines before the first start marker line, as code.lineno holds it. */
  lineno: number | null;
  /** Whether the host numbers each line by its source line. */
  numbers: boolean;
  warnings: string[];
  excerpts: Excerpt[];
  took?: string[];
}

/** snipcut's settings, named and written as on every host (dedent, tabsize, markers, ...). */
export type Settings = Record<string, string | boolean | number>;

/**
 * The excerpts of `source` (its bytes, or its text) between its marker lines of `start` and
 * `end`. `name` is the source's name, for its comments and for messages; `lang` its language,
 * for its comments; `offered` a block's own attributes as written (NAME=VALUE, or NAME), which
 * win over `settings` where they are settings and are passed over where they are not. Throws the engine's message where the cut fails or a setting is bad.
 */
export function excerpts(
  source: string | Uint8Array | ArrayBuffer,
  start: string | Uint8Array,
  end: string | Uint8Array,
  settings?: Settings,
  options?: { name?: string; lang?: string; offered?: string[] },
): Excerpts;

/** What a fence's info string (or meta) names; null when it has no snipcut attribute. */
export interface Fence {
  source: string;
  start: string;
  end: string;
  /** Its attributes that are settings, as written: NAME=VALUE, or NAME alone. */
  settings: string[];
  /** The rest of the info string, as written: the host's own attributes. */
  rest: string;
}

/** Reads the info string of a fenced code block; throws where its snipcut attribute is malformed. */
export function fence(info: string | Uint8Array): Fence | null;
