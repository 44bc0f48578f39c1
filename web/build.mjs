// Builds the page's folder: node web/build.mjs SOURCE_DIR MODULE_JS OUT_DIR VERSION
// - page.js: the page's ES modules (web/src/) bundled into one script by esbuild, since a page
//   opened from file:// can load no module; the README's table of failures put in beside them;
// - morvane-worker.js: the tool's module (MODULE_JS and the .wasm beside it, the latter as
//   base64) and the worker's code (web/worker.js), inside one function, morvaneWorker: a page
//   opened from file:// may not start a worker from a file, so it loads this one as an ordinary
//   script and starts the worker from the function's text;
// - sw.js with the release in its cache's name, and the page's other files as they are.
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [sourceDir, moduleJs, outDir, version] = process.argv.slice(2);
const webDir = path.join(sourceDir, 'web');
const esbuild = await import(pathToFileURL(path.join(sourceDir, 'node_modules/esbuild/lib/main.js')).href);

// The rows of the README's table under "## Failure numbers": number (or numbers) and meaning.
function failureMeanings() {
  const readme = fs.readFileSync(path.join(sourceDir, 'README.md'), 'utf8');
  const section = readme.split('\n## Failure numbers\n')[1].split('\n## ')[0];
  const meanings = {};
  for (const line of section.split('\n')) {
    const row = /^\| ([0-9, ]+) \| (.+) \|$/.exec(line);
    if (!row) continue;
    for (const number of row[1].split(',')) meanings[number.trim()] = row[2].replace(/`/g, '');
  }
  return meanings;
}

fs.mkdirSync(outDir, { recursive: true });
await esbuild.build({
  entryPoints: [path.join(webDir, 'src/main.js')],
  bundle: true,
  format: 'iife',
  target: 'es2022',
  legalComments: 'none',
  define: { MORVANE_FAILURES: JSON.stringify(failureMeanings()) },
  outfile: path.join(outDir, 'page.js'),
  logLevel: 'warning',
});

const wasm = fs.readFileSync(moduleJs.replace(/\.js$/, '.wasm')).toString('base64');
fs.writeFileSync(path.join(outDir, 'morvane-worker.js'),
  "// Made by the build: the tool's module, then the worker's code (web/worker.js).\n" +
  `function morvaneWorker() {\nconst morvaneWasm = '${wasm}';\n${fs.readFileSync(moduleJs, 'utf8')}\n` +
  `${fs.readFileSync(path.join(webDir, 'worker.js'), 'utf8')}\n}\n`);

fs.writeFileSync(path.join(outDir, 'sw.js'),
  fs.readFileSync(path.join(webDir, 'sw.js'), 'utf8').replaceAll('@VERSION@', version));
for (const name of ['index.html', 'page.css', 'favicon.svg']) {
  fs.copyFileSync(path.join(webDir, name), path.join(outDir, name));
}
