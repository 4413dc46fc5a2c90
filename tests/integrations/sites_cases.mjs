// The table of cases through the site generators' plugins, as their parsers run them: each
// case a page with one fence, parsed by unified with remark-parse (the remark plugin) or by
// markdown-it (its plugin); answered on standard output as the blocks each shows, with their
// first numbers as the host reads them, and what it said.
// Usage: node sites_cases.mjs remark|markdown-it PACKAGE_DIR MODULES_DIR < pages.json
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const [host, packageDir, modules] = process.argv.slice(2);
const load = async (dir, file) => import(pathToFileURL(join(dir, file)).href);
const pages = JSON.parse(readFileSync(0, "utf8"));
const answers = {};

if (host === "remark") {
  const { unified } = await load(modules, "unified/index.js");
  const remarkParse = (await load(modules, "remark-parse/index.js")).default;
  const { VFile } = await load(modules, "vfile/index.js");
  const snipcut = (await load(packageDir, "remark.js")).default;
  for (const page of pages) {
    const file = new VFile({ path: page.path, value: readFileSync(page.path) });
    const processor = unified().use(remarkParse).use(snipcut);
    try {
      const tree = await processor.run(processor.parse(file), file);
      const blocks = tree.children
        .filter((node) => node.type === "code")
        .map((node) => [Number(/showLineNumbers=(\d+)/.exec(node.meta ?? "")?.[1]) || null, node.value]);
      answers[page.number] = { blocks, said: file.messages.map(String).join("\n") };
    } catch (error) {
      answers[page.number] = { blocks: [], said: String(error) };
    }
  }
} else {
  const MarkdownIt = (await load(modules, "markdown-it/index.mjs")).default;
  const snipcut = (await load(packageDir, "markdown-it.js")).default;
  const said = [];
  console.warn = (message) => said.push(message);
  for (const page of pages) {
    said.length = 0;
    try {
      const tokens = new MarkdownIt().use(snipcut).parse(readFileSync(page.path, "utf8"), { path: page.path });
      const blocks = tokens
        .filter((token) => token.type === "fence")
        .map((token) => [Number(/:line-numbers=(\d+)/.exec(token.info)?.[1]) || null, token.content]);
      answers[page.number] = { blocks, said: said.join("\n") };
    } catch (error) {
      answers[page.number] = { blocks: [], said: `${error.message}\n${said.join("\n")}` };
    }
  }
}
process.stdout.write(JSON.stringify(answers));
