// The table of cases through the npm package: each case's call as a script writes it, read
// from standard input as JSON, answered on standard output, each the engine's JSON or the
// message the call threw.
// Usage: node npm_cases.mjs PACKAGE_DIR < calls.json
import { readFileSync } from "node:fs";
import { pathToFileURL } from "node:url";
import { join } from "node:path";

const { excerpts } = await import(pathToFileURL(join(process.argv[2], "index.js")).href);
const calls = JSON.parse(readFileSync(0, "utf8"));
const answers = {};
for (const call of calls) {
  try {
    answers[call.number] = excerpts(readFileSync(call.path), call.start, call.end, call.settings,
      { name: call.path });
  } catch (error) {
    answers[call.number] = { error: error.message };
  }
}
process.stdout.write(JSON.stringify(answers));
