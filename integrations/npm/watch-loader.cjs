// A webpack loader that runs after the MDX loader: the page it passes on depends on the sources
// that the remark plugin cut its fences from (sites.js records them by page).
module.exports = function snipcutWatch(content, map, meta) {
  for (const source of globalThis[Symbol.for("snipcut.watched")]?.get(this.resourcePath) ?? []) {
    this.addDependency(source);
  }
  this.callback(null, content, map, meta);
};
