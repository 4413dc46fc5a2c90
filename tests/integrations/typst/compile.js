// Typst through typst.ts's compiler, as the tests run the typst program:
//   node compile.js compile MAIN OUT.pdf
//   node compile.js query MAIN SELECTOR FIELD   (prints the fields found, as JSON)
// Diagnostics go to standard error, the file and line of each named; an error fails.
'use strict';
const path = require('path');
const fs = require('fs');
const { NodeCompiler } = require('@myriaddreamin/typst-ts-node-compiler');

const [mode, main, ...rest] = process.argv.slice(2);
const mainFilePath = path.resolve(main);
const compiler = NodeCompiler.create({ workspace: path.dirname(mainFilePath) });
const result = compiler.compile({ mainFilePath });
result.printDiagnostics();
if (result.hasError()) {
  process.exit(1);
}
if (mode === 'compile') {
  fs.writeFileSync(rest[0], compiler.pdf(result.result));
} else if (mode === 'query') {
  const found = compiler.query(result.result, { selector: rest[0], field: rest[1] });
  process.stdout.write(JSON.stringify(found) + '\n');
} else {
  process.stderr.write(`compile.js: no mode '${mode}'\n`);
  process.exit(2);
}
