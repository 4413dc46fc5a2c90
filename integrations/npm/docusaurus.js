// snipcut for Docusaurus: the remark plugin fills the fences; this plugin makes each page
// depend on the sources its fences were cut from, so that `docusaurus start` rebuilds the page
// when one of them changes. A remark plugin cannot tell webpack that, so a loader that runs
// after the MDX loader says it, for the page being built.
//
//   import snipcut from "snipcut/remark";
//   presets: [["classic", { docs: { remarkPlugins: [snipcut] } }]],
//   plugins: ["snipcut/docusaurus"],
import { fileURLToPath } from "node:url";

const loader = fileURLToPath(new URL("./watch-loader.cjs", import.meta.url));

export default function snipcutDocusaurus() {
  return {
    name: "snipcut",
    // The test is a function, not a RegExp: Docusaurus takes every rule whose RegExp matches
    // MDX for a loader of pages, whose folders it reads.
    configureWebpack() {
      const test = (path) => /\.mdx?$/i.test(path);
      return { module: { rules: [{ test, enforce: "post", use: [{ loader }] }] } };
    },
  };
}
