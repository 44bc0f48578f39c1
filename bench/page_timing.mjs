// Times the page in headless Chromium: node bench/page_timing.mjs WEB_DIR LISTING...
// For each run: the page's load (navigation until its script is ready) and the run of each
// listing, from handing it to the page until the worker's results arrive and until they stand on
// the page (the page's own figures, data-run-milliseconds and data-shown-milliseconds), the
// median of five.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const puppeteer = (await import(pathToFileURL(path.join(root,
  'node_modules/puppeteer-core/lib/esm/puppeteer/puppeteer-core.js')).href)).default;
const [webDir, ...listings] = process.argv.slice(2).map((arg) => path.resolve(arg));
const runs = 5;
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--no-first-run'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'morvane-timing-'));
const browser = await puppeteer.launch({ executablePath: process.env.MORVANE_CHROMIUM || '/usr/bin/chromium',
  headless: true, args, userDataDir: profile });
const page = await browser.newPage();
await page.setViewport({ width: 1280, height: 900 });
const loads = [];
for (let k = 0; k < runs; ++k) {
  const started = Date.now();
  await page.goto(pathToFileURL(path.join(webDir, 'index.html')).href);
  await page.waitForSelector('body[data-ready="true"]');
  loads.push(Date.now() - started);
}
const bytes = fs.readdirSync(webDir).reduce((sum, file) => sum + fs.statSync(path.join(webDir, file)).size, 0);
console.log(`page: ${bytes} bytes, load ${median(loads)} ms (median of ${runs})`);
for (const listing of listings) {
  const times = [];
  const shownTimes = [];
  const input = await page.$('#file');
  for (let k = 0; k < runs; ++k) {
    await page.evaluate(() => { document.body.dataset.state = 'picking'; });
    await input.uploadFile(listing);
    await page.waitForSelector('body[data-state="done"]', { timeout: 600000 });
    times.push(Number(await page.$eval('body', (body) => body.dataset.runMilliseconds)));
    shownTimes.push(Number(await page.$eval('body', (body) => body.dataset.shownMilliseconds)));
  }
  const shown = await page.$eval('#run-status', (status) => status.textContent);
  console.log(`${path.basename(listing)}: ${fs.statSync(listing).size} bytes, run ${median(times)} ms, shown ${median(shownTimes)} ms ` +
    `(median of ${runs}; ${shown})`);
}
await browser.close();
fs.rmSync(profile, { recursive: true, force: true });
