// The page in headless Chromium: node page_test.mjs WEB_DIR SOURCE_DIR BUILD_DIR CASE
// Opens WEB_DIR/index.html from file://, gives it listings as a user would, and compares what it
// shows and offers with what the command-line tool (BUILD_DIR/morvane.js under Node) prints and
// writes for the same listing. Exits 0 when the case passes, 1 when it fails, 77 when no
// Chromium or no puppeteer-core is installed here.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [webDir, sourceDir, buildDir] = process.argv.slice(2, 5).map((dir) => path.resolve(dir));
const caseName = process.argv[5];
const chromium = process.env.MORVANE_CHROMIUM || '/usr/bin/chromium';
const skip = (why) => {
  console.log(`skipped: ${why}`);
  process.exit(77);
};
if (!fs.existsSync(chromium)) skip(`no Chromium at ${chromium}`);
const puppeteerModule = path.resolve(sourceDir, 'node_modules/puppeteer-core/lib/esm/puppeteer/puppeteer-core.js');
if (!fs.existsSync(puppeteerModule)) skip('puppeteer-core is not installed: run npm ci in the source directory');
const puppeteer = (await import(pathToFileURL(puppeteerModule).href)).default;

class Failure extends Error {}
function expect(condition, message) {
  if (!condition) throw new Failure(message);
}
function expectSameBytes(actual, expected, what) {
  expect(Buffer.compare(Buffer.from(actual), Buffer.from(expected)) === 0,
    `${what}: ${actual.length} bytes differ from the ${expected.length} expected`);
}

const primes = fs.readFileSync(path.join(sourceDir, 'examples/PRIMES.LST'));
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'morvane-page-'));

// What the command-line tool prints and leaves for `bytes` as NAME: its console and files.
function commandLineRun(name, bytes) {
  const dir = fs.mkdtempSync(path.join(scratch, 'cli-'));
  fs.writeFileSync(path.join(dir, name), bytes);
  const run = spawnSync(process.execPath, [path.join(buildDir, 'morvane.js'), name.replace(/\.lst$/i, '')],
    { cwd: dir });
  const files = {};
  for (const file of fs.readdirSync(dir)) files[file] = fs.readFileSync(path.join(dir, file));
  return { console: run.stdout, status: run.status, files };
}

// The console bytes as the page shows them: rows at "\n", every byte one character.
const shownConsole = (bytes) => Buffer.from(bytes).toString('latin1').replace(/\r/g, '');

// A static web host of WEB_DIR on 127.0.0.1, for the page as a web host serves it.
async function serveWebDir() {
  const types = { '.html': 'text/html', '.css': 'text/css', '.js': 'text/javascript' };
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://host').pathname).replace(/^\/$/, '/index.html');
    const file = path.join(webDir, path.normalize(name));
    if (!file.startsWith(webDir + path.sep) || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    response.end(fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return server;
}

async function openPage() {
  const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run', '--disable-quic'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args,
    userDataDir: fs.mkdtempSync(path.join(scratch, 'profile-')) });
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.setViewport({ width: 1280, height: 900 });
  await page.goto(pathToFileURL(path.join(webDir, 'index.html')).href);
  await page.waitForSelector('body[data-ready="true"]');
  const downloads = fs.mkdtempSync(path.join(scratch, 'downloads-'));
  const session = await browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior',
    { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });
  return { browser, page, errors, session, downloads };
}

// Gives the page `bytes` as the file NAME through its file input and waits for the run's end.
async function runListing(page, name, bytes) {
  const file = path.join(fs.mkdtempSync(path.join(scratch, 'pick-')), name);
  fs.writeFileSync(file, bytes);
  await page.evaluate(() => { document.body.dataset.state = 'picking'; });
  const input = await page.$('#file');
  await input.uploadFile(file);
  await page.waitForSelector('body[data-state="done"]', { timeout: 60000 });
  return page.$eval('#console', (view) => view.textContent);
}

// Clicks the download link of FILE and gives the bytes saved.
async function download(browserPage, file) {
  const { page, session, downloads } = browserPage;
  const done = new Promise((resolve, reject) => {
    session.on('Browser.downloadProgress', (event) => {
      if (event.state === 'completed') resolve();
      if (event.state === 'canceled') reject(new Failure(`the download of ${file} was cancelled`));
    });
  });
  await page.click(`#downloads a[data-file="${file}"]`);
  await done;
  return fs.readFileSync(path.join(downloads, file));
}

const downloadNames = (page) => page.$$eval('#downloads a', (links) => links.map((link) => link.dataset.file));

// PRIMES.LST with the number field of one line changed, so its numbers no longer rise steadily.
function outOfOrderPrimes() {
  const text = primes.toString('latin1');
  const changed = text.replace('\r\n                    46\r\n', '\r\n                    45\r\n');
  expect(changed !== text, 'PRIMES.LST has no empty line 46');
  return Buffer.from(changed, 'latin1');
}

// PRIMES.LST without its summary line, the last.
function cutPrimes() {
  const text = primes.toString('latin1');
  return Buffer.from(text.slice(0, text.lastIndexOf('    0 Error(s) detected')), 'latin1');
}

const cases = {
  async served_page_opens_offline(browserPage) {
    const { page } = browserPage;
    const server = await serveWebDir();
    await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000 });
    server.closeAllConnections();
    await new Promise((resolve) => server.close(resolve));
    await page.reload();
    await page.waitForSelector('body[data-ready="true"]');
    const shown = await runListing(page, 'PRIMES.LST', primes);
    expect(shown.includes('68 labels found'), `offline, the page shows\n${shown}`);
    const golden = fs.readFileSync(path.join(sourceDir, 'tests/golden/PRIMES.REF'));
    expectSameBytes(await download(browserPage, 'PRIMES.REF'), golden, 'the report made offline');
  },

  async primes_console(browserPage) {
    const shown = await runListing(browserPage.page, 'PRIMES.LST', primes);
    const cli = commandLineRun('PRIMES.LST', primes);
    expect(shown === shownConsole(cli.console), `the console shows\n${shown}\nnot\n${shownConsole(cli.console)}`);
    expect(!shown.includes('\x1b'), 'the console shows an escape code');
    expect(shown.includes('Counting labels, 68 labels found'), 'no label count in the console');
    await browserPage.page.screenshot({ path: path.join(buildDir, 'page-primes.png'), fullPage: false });
    await browserPage.page.setViewport({ width: 390, height: 844 });
    await browserPage.page.screenshot({ path: path.join(buildDir, 'page-primes-phone.png') });
  },

  async primes_report_download(browserPage) {
    await runListing(browserPage.page, 'primes.lst', primes);
    const names = await downloadNames(browserPage.page);
    expect(names.length === 1 && names[0] === 'PRIMES.REF', `the page offers ${names.join(', ')}`);
    const golden = fs.readFileSync(path.join(sourceDir, 'tests/golden/PRIMES.REF'));
    expectSameBytes(await download(browserPage, 'PRIMES.REF'), golden, 'the downloaded PRIMES.REF');
  },

  async reference_marks_its_line(browserPage) {
    const { page } = browserPage;
    await runListing(page, 'PRIMES.LST', primes);
    // DOS_INT is used on line 313, far down the listing.
    const link = await page.waitForSelector('#labels tr[data-name="dos_int"] td.refs a[data-line="313"]');
    await link.click();
    const marked = await page.$$eval('#listing .row.marked', (rows) => rows.map((row) => {
      const view = row.parentElement.getBoundingClientRect();
      const box = row.getBoundingClientRect();
      return { text: row.textContent, visible: box.top >= view.top && box.bottom <= view.bottom };
    }));
    expect(marked.length === 1, `${marked.length} listing lines are marked`);
    expect(marked[0].text.slice(18, 22).trim() === '313', `the marked line is "${marked[0].text}"`);
    expect(marked[0].visible, 'the marked line is not scrolled into view');
    // The label's name where it is defined leads back to its entry.
    await page.$$eval('#listing a[data-entry]', (links) => links.find((link) => link.textContent === 'SIEVE_TABLE').click());
    const entry = await page.$$eval('#labels tr.marked', (rows) => rows.map((row) => row.dataset.name));
    expect(entry.length === 1 && entry[0] === 'sieve_table', `the marked entries are ${entry.join(' ')}`);
    // The labels marked unused are those the report lists without a reference row.
    const unused = await page.$$eval('#labels tr.unused td.name', (cells) => cells.map((cell) => cell.firstChild.textContent));
    const report = fs.readFileSync(path.join(sourceDir, 'tests/golden/PRIMES.REF'), 'latin1').split('\r\n');
    const reported = report.filter((line, k) => line.includes(' defined in line ') && report[k + 1] === '')
      .map((line) => line.split(' ')[0]);
    expect(JSON.stringify(unused) === JSON.stringify(reported) && reported.length > 0,
      `the page marks ${unused.join(' ')} unused, the report ${reported.join(' ')}`);
  },

  async renumbered_listing_download(browserPage) {
    const listing = outOfOrderPrimes();
    const shown = await runListing(browserPage.page, 'PRIMES.LST', listing);
    const cli = commandLineRun('PRIMES.LST', listing);
    expect(shown === shownConsole(cli.console), `the console shows\n${shown}`);
    expect(shown.includes('Re-numbering'), 'the listing was not renumbered');
    const names = await downloadNames(browserPage.page);
    expect(names.includes('PRIMES.LST'), `the page offers ${names.join(', ')}, no renumbered listing`);
    expectSameBytes(await download(browserPage, 'PRIMES.LST'), cli.files['PRIMES.LST'], 'the renumbered listing');
    expectSameBytes(await download(browserPage, 'PRIMES.REF'), cli.files['PRIMES.REF'], 'its report');
  },

  async cut_listing_shows_failure(browserPage) {
    const { page } = browserPage;
    const listing = cutPrimes();
    const shown = await runListing(page, 'CUT.LST', listing);
    const cli = commandLineRun('CUT.LST', listing);
    expect(cli.status === 62, `the command-line tool ends with ${cli.status}`);
    expect(/Error 62 at pgm-ctr: \d+/.test(shown), `the console shows\n${shown}`);
    expect(shown === shownConsole(cli.console), `the console shows\n${shown}\nnot\n${shownConsole(cli.console)}`);
    expect((await page.$eval('#xref', (view) => view.hidden)), 'a cross reference is shown');
    // The page goes on with the next listing.
    const next = await runListing(page, 'PRIMES.LST', primes);
    expect(next.includes('68 labels found'), `the next run shows\n${next}`);
    expect((await downloadNames(page)).includes('PRIMES.REF'), 'the next run offers no report');
  },

  async other_outcomes_show_as_printed(browserPage) {
    const { page } = browserPage;
    const noLabels = Buffer.from('                     1 ; nothing\r\n    0 Error(s) detected\r\n', 'latin1');
    const shown = await runListing(page, 'EMPTY.LST', noLabels);
    expect(shown.includes('EMPTY.LST contains no labels, cross reference not neccessary.'),
      `the console shows\n${shown}`);
    expect(shown === shownConsole(commandLineRun('EMPTY.LST', noLabels).console), 'the console differs');
    await page.evaluate(() => { document.body.dataset.state = 'picking'; });
    const input = await page.$('#file');
    const other = path.join(fs.mkdtempSync(path.join(scratch, 'pick-')), 'notes.txt');
    fs.writeFileSync(other, 'x');
    await input.uploadFile(other);
    const message = await page.$eval('#pick-message', (view) => view.textContent);
    expect(message.includes('is not a listing'), `a file of another name gives "${message}"`);
  },
};

if (!(caseName in cases)) {
  console.error(`no case ${caseName}; cases: ${Object.keys(cases).join(' ')}`);
  process.exit(1);
}
let status = 0;
const browserPage = await openPage();
try {
  await cases[caseName](browserPage);
  expect(browserPage.errors.length === 0, `the page raised: ${browserPage.errors.join('; ')}`);
  console.log(`${caseName}: passed`);
} catch (error) {
  console.error(`${caseName}: ${error instanceof Failure ? error.message : error.stack}`);
  status = 1;
} finally {
  await browserPage.browser.close();
  fs.rmSync(scratch, { recursive: true, force: true });
}
process.exit(status);
