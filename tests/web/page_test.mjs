// The page in headless Chromium: node page_test.mjs WEB_DIR SOURCE_DIR BUILD_DIR CASE
// Opens WEB_DIR/index.html from file:// (or from a web host on 127.0.0.1), gives it listings as a
// user would, and compares what it shows and offers with what the command-line tool
// (BUILD_DIR/morvane.js under Node) prints and writes for the same listing. axe-core checks every
// state a case reaches; a console error or warning fails any case. Exits 0 when the case passes,
// 1 when it fails, 77 when no Chromium or no puppeteer-core is installed here. The cases are the
// methods of `cases` below, one a line as "  async NAME(", which the build reads as its list.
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
const axeSource = fs.readFileSync(path.resolve(sourceDir, 'node_modules/axe-core/axe.min.js'), 'utf8');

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
    { cwd: dir, maxBuffer: 1 << 26 });
  const files = {};
  for (const file of fs.readdirSync(dir)) files[file] = fs.readFileSync(path.join(dir, file));
  return { console: run.stdout, status: run.status, files };
}

// The console bytes as the page shows them: rows at "\n", every byte one character.
const shownConsole = (bytes) => Buffer.from(bytes).toString('latin1').replace(/\r/g, '');

// A static web host of WEB_DIR on 127.0.0.1, for the page as a web host serves it; `extra` maps
// further paths to pages of their own, and every request is noted in `requests`.
async function serveWebDir(extra = {}) {
  const types = { '.html': 'text/html', '.css': 'text/css', '.js': 'text/javascript', '.svg': 'image/svg+xml' };
  const requests = [];
  const server = http.createServer((request, response) => {
    requests.push(request.url);
    const name = decodeURIComponent(new URL(request.url, 'http://host').pathname).replace(/^\/$/, '/index.html');
    if (name in extra) {
      response.writeHead(200, { 'Content-Type': 'text/html' }).end(extra[name]);
      return;
    }
    const file = path.join(webDir, path.normalize(name));
    if (!file.startsWith(webDir + path.sep) || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    response.end(fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  server.requests = requests;
  server.url = `http://127.0.0.1:${server.address().port}`;
  return server;
}

async function stopServer(server) {
  server.closeAllConnections();
  await new Promise((resolve) => server.close(resolve));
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
  page.on('console', (message) => {
    if (['error', 'warn', 'warning'].includes(message.type())) errors.push(`console ${message.type()}: ${message.text()}`);
  });
  await page.setViewport({ width: 1366, height: 768 });
  await page.goto(pathToFileURL(path.join(webDir, 'index.html')).href);
  await page.waitForSelector('body[data-ready="true"]');
  const downloads = fs.mkdtempSync(path.join(scratch, 'downloads-'));
  const session = await browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior',
    { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });
  return { browser, page, errors, session, downloads, expectedErrors: [] };
}

// axe-core's check of the page as it stands: no violation. Its source goes in through the
// debugging protocol, which the page's policy does not govern.
async function expectAccessible(page, state) {
  await page.evaluate(axeSource);
  const violations = await page.evaluate(async () => (await window.axe.run(document, { preload: false })).violations
    .map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target.join(' ')).slice(0, 3).join(', ')}`));
  expect(violations.length === 0, `axe finds in ${state}: ${violations.join('; ')}`);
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
  await page.click(`#downloads [data-file="${file}"]`);
  await done;
  return fs.readFileSync(path.join(downloads, file));
}

const downloadNames = (page) => page.$$eval('#downloads [data-file]', (links) => links.map((link) => link.dataset.file));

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

// The listing row of line NUMBER once it is drawn: its text, whether it is marked and in view,
// and the name marked on it.
async function listingRow(page, number) {
  await page.waitForFunction((wanted) => [...document.querySelectorAll('#listing .row')]
    .some((row) => row.textContent.slice(18, 22).trim() === String(wanted)), {}, number);
  return page.$$eval('#listing .row', (rows, wanted) => {
    const row = rows.find((candidate) => candidate.textContent.slice(18, 22).trim() === String(wanted));
    const view = document.getElementById('listing').getBoundingClientRect();
    const box = row.getBoundingClientRect();
    return {
      text: row.textContent,
      marked: row.classList.contains('marked'),
      cameFrom: row.classList.contains('came-from'),
      visible: box.top >= view.top && box.bottom <= view.bottom,
      meant: row.querySelector('a.meant')?.textContent ?? null,
    };
  }, number);
}

const markedEntries = (page) => page.$$eval('#labels .trow.marked', (rows) => rows.map((row) => row.dataset.name));

// Follows the link of SELECTOR (the first for which `pick` holds) as a click does, and waits
// for the fragment it names.
async function follow(page, selector, pick = () => true) {
  const handles = await page.$$(selector);
  for (const handle of handles) {
    if (await handle.evaluate(pick)) {
      const href = await handle.evaluate((link) => link.getAttribute('href'));
      await handle.click();
      await page.waitForFunction((wanted) => document.body.dataset.place === wanted, {}, href);
      return href;
    }
  }
  throw new Failure(`no link ${selector} to follow`);
}

// A listing of `count` numbered lines whose numbers start again once, so that it is renumbered:
// a label on every third line and a use of the one before it on the next.
// A listing line numbered `number` whose source is `source`.
const numberedLine = (number, source) => `${'0000 00'.padEnd(18)}${String(number).padStart(4)} ${source}`;

function renumberedListing(count) {
  const lines = [];
  for (let k = 1; k <= count; ++k) {
    const number = k <= count / 2 ? k : k - Math.floor(count / 2);
    const source = k % 3 === 1 ? `L${k}    DW 0` : k % 3 === 2 ? `        INC L${k - 1}` : '; nothing';
    lines.push(numberedLine(number, source));
  }
  return Buffer.from(lines.join('\r\n') + '\r\n    0 Error(s) detected\r\n', 'latin1');
}

const cases = {
  async primes_console(browserPage) {
    const { page } = browserPage;
    await expectAccessible(page, 'the empty page');
    const shown = await runListing(page, 'PRIMES.LST', primes);
    const cli = commandLineRun('PRIMES.LST', primes);
    expect(shown === shownConsole(cli.console), `the console shows\n${shown}\nnot\n${shownConsole(cli.console)}`);
    expect(!shown.includes('\x1b'), 'the console shows an escape code');
    expect(shown.includes('Counting labels, 68 labels found'), 'no label count in the console');
    const top = await page.$eval('#listing', (view) => view.getBoundingClientRect().top);
    expect(top < 768 - 200, `the listing starts ${top} px down the first screen`);
    await expectAccessible(page, 'the results');
    await page.screenshot({ path: path.join(buildDir, 'page-primes.png') });
    await page.setViewport({ width: 390, height: 844 });
    await page.screenshot({ path: path.join(buildDir, 'page-primes-phone.png') });
    await expectAccessible(page, 'the results on a phone');
    for (const tab of ['table', 'report', 'console']) {
      await page.click(`[role="tab"][data-tab="${tab}"]`);
      const visible = await page.$$eval('#listing-pane, #table-pane, #report-pane, #console-box',
        (panes) => panes.filter((pane) => pane.offsetParent !== null).map((pane) => pane.id));
      const wanted = { table: 'table-pane', report: 'report-pane', console: 'console-box' }[tab];
      expect(visible.length === 1 && visible[0] === wanted, `the phone's ${tab} tab shows ${visible.join(', ')}`);
      await page.screenshot({ path: path.join(buildDir, `page-primes-phone-${tab}.png`) });
      await expectAccessible(page, `the phone's ${tab} tab`);
    }
  },

  async primes_report_download(browserPage) {
    await runListing(browserPage.page, 'PRIMES.LST', primes);
    const names = await downloadNames(browserPage.page);
    expect(names.join() === 'PRIMES.REF,PRIMES.json,PRIMES.csv', `the page offers ${names.join(', ')}`);
    const golden = fs.readFileSync(path.join(sourceDir, 'tests/golden/PRIMES.REF'));
    expectSameBytes(await download(browserPage, 'PRIMES.REF'), golden, 'the downloaded PRIMES.REF');
    // The cross reference as JSON, as its schema in the README has it.
    const json = JSON.parse(await download(browserPage, 'PRIMES.json'));
    const readLimit = json.labels.find((label) => label.name === 'READ_LIMIT');
    expect(json.listing === 'PRIMES.LST' && readLimit && readLimit.kind === 'Procedure' && readLimit.in_report,
      `the JSON gives ${JSON.stringify(readLimit)}`);
    expect(readLimit.uses.some((use) => use.kind === 'call' && use.whole), 'READ_LIMIT has no call in the JSON');
    const csv = (await download(browserPage, 'PRIMES.csv')).toString('latin1');
    expect(csv.split('\n').some((row) => row.includes('READ_LIMIT') && row.includes('call')), 'the CSV has no call of READ_LIMIT');
  },

  async chosen_name_is_read_whatever_it_is(browserPage) {
    const { page } = browserPage;
    const shown = await runListing(page, 'prog.v2.lst', primes);
    expect(shown.includes('68 labels found'), `prog.v2.lst gives\n${shown}`);
    const names = await downloadNames(page);
    expect(names.join() === 'prog.v2.REF,prog.v2.json,prog.v2.csv', `the page offers ${names.join(', ')}`);
    const golden = fs.readFileSync(path.join(sourceDir, 'tests/golden/PRIMES.REF'));
    expectSameBytes(await download(browserPage, 'prog.v2.REF'), golden, 'the downloaded prog.v2.REF');
  },

  async reference_marks_its_line_and_name(browserPage) {
    const { page } = browserPage;
    await runListing(page, 'PRIMES.LST', primes);
    // DOS_INT is used on line 313, far down the listing.
    await follow(page, '#labels .trow[data-name="DOS_INT"] .refs a', (link) => link.textContent === '313');
    const row = await listingRow(page, 313);
    expect(row.marked && row.visible, `line 313 is ${row.marked ? '' : 'not '}marked, ${row.visible ? '' : 'not '}in view`);
    expect(row.meant === 'DOS_INT', `the name marked on line 313 is ${row.meant}`);
    await expectAccessible(page, 'a followed reference');
    // The labels marked unused are those the report lists without a reference row.
    await page.click('#unused-filter');
    const unused = await page.$$eval('#labels .trow', (rows) => rows.map((row) => row.dataset.name));
    const report = fs.readFileSync(path.join(sourceDir, 'tests/golden/PRIMES.REF'), 'latin1').split('\r\n');
    const reported = report.filter((line, k) => line.includes(' defined in line ') && report[k + 1] === '')
      .map((line) => line.split(' ')[0]);
    expect(JSON.stringify(unused) === JSON.stringify(reported) && reported.length > 0,
      `the page shows ${unused.join(' ')} unused, the report ${reported.join(' ')}`);
  },

  async use_on_a_line_links_to_its_entry(browserPage) {
    const { page } = browserPage;
    await runListing(page, 'PRIMES.LST', primes);
    await follow(page, '#labels .trow[data-name="DOS_INT"] .refs a', (link) => link.textContent === '313');
    // On line 313, INT DOS_INT: the use is a link to the label's entry, not only its definition.
    const href = await follow(page, '#listing .row a.meant');
    expect(href === '#label=DOS_INT', `the use links to ${href}`);
    expect(JSON.stringify(await markedEntries(page)) === '["DOS_INT"]', 'the entry of DOS_INT is not marked');
    const entry = await page.$eval('#entry', (panel) => panel.textContent);
    expect(entry.includes('DOS_INT') && entry.includes('used in 4 lines'), `the entry shows "${entry}"`);
    // The definition on line 22 is a link too, and the names are where the line's bytes have them.
    await follow(page, '#entry a', (link) => link.textContent === '22');
    const row = await listingRow(page, 22);
    expect(row.marked && row.text.slice(23).startsWith('DOS_INT'), `line 22 shows "${row.text}"`);
  },

  async back_and_forward_after_two_references(browserPage) {
    const { page } = browserPage;
    await runListing(page, 'PRIMES.LST', primes);
    await follow(page, '#labels .trow[data-name="DOS_INT"] .refs a', (link) => link.textContent === '313');
    await follow(page, '#labels .trow[data-name="DOS_INT"] .refs a', (link) => link.textContent === '130');
    expect((await listingRow(page, 130)).marked, 'line 130 is not marked');
    await page.evaluate(() => history.back());
    await page.waitForFunction(() => document.body.dataset.place === '#line=313&label=DOS_INT');
    const back = await listingRow(page, 313);
    expect(back.marked && back.visible && back.meant === 'DOS_INT', 'Back does not show line 313 marked');
    expect(await page.$eval('body', (body) => body.dataset.state) === 'done', 'Back left the results');
    await page.evaluate(() => history.forward());
    await page.waitForFunction(() => document.body.dataset.place === '#line=130&label=DOS_INT');
    const forward = await listingRow(page, 130);
    expect(forward.marked && forward.visible, 'Forward does not show line 130');
    const marked = await page.$$eval('#listing .row.marked', (rows) => rows.length);
    expect(marked === 1, `${marked} lines are marked`);
    await page.evaluate(() => history.back());
    await page.evaluate(() => history.back());
    await page.waitForFunction(() => document.body.dataset.place === '');
    expect(await page.$eval('#labels', (view) => view.querySelectorAll('.trow').length > 0), 'Back to the start lost the table');
  },

  async pasted_fragment_goes_there(browserPage) {
    const { page } = browserPage;
    await runListing(page, 'PRIMES.LST', primes);
    const url = page.url().replace(/#.*$/, '');
    await page.goto(`${url}#line=200`);
    await page.waitForFunction(() => document.body.dataset.place === '#line=200');
    const row = await listingRow(page, 200);
    expect(row.marked && row.visible, 'a pasted #line=200 does not show line 200');
    await page.goto(`${url}#label=SIEVE_TABLE`);
    await page.waitForFunction(() => document.body.dataset.place === '#label=SIEVE_TABLE');
    expect(JSON.stringify(await markedEntries(page)) === '["SIEVE_TABLE"]', 'a pasted #label=SIEVE_TABLE marks no entry');
    // A procedure's entry names its callers, with the lines of the calls, and what it calls.
    await page.goto(`${url}#label=MAIN`);
    await page.waitForFunction(() => document.body.dataset.place === '#label=MAIN');
    const main = await page.$eval('#entry', (panel) => panel.textContent);
    expect(main.includes('Calls: READ_LIMIT PRINT_TEXT CLEAR_SIEVE'), `the entry of MAIN says "${main}"`);
    await page.goto(`${url}#label=READ_LIMIT`);
    await page.waitForFunction(() => document.body.dataset.place === '#label=READ_LIMIT');
    const readLimit = await page.$eval('#entry', (panel) => panel.textContent);
    expect(readLimit.includes('Called from: MAIN (line 88)'), `the entry of READ_LIMIT says "${readLimit}"`);
    // A reload shows the empty page: nothing of the file is kept.
    await page.reload();
    await page.waitForSelector('body[data-ready="true"]');
    const state = await page.$eval('body', (body) => [body.dataset.state, location.hash]);
    expect(state[0] === 'empty' && state[1] === '', `after a reload the page is ${state.join(' ')}`);
  },

  async markup_in_lines_stays_text(browserPage) {
    const { page } = browserPage;
    // Labels named like markup's entities, on lines whose first columns hold markup characters.
    const lines = [
      `${'<&"> <b>'.padEnd(18)}   1 lt      DB 0`,
      `${'&amp;'.padEnd(18)}   2 AMP     DB 1`,
      `${'"<quot>'.padEnd(18)}   3         MOV AL,AMP ; <script>`,
    ];
    const listing = Buffer.from(`${lines.join('\r\n')}\r\n    0 Error(s) detected\r\n`, 'latin1');
    await runListing(page, 'MARKUP.LST', listing);
    const rows = await page.$$eval('#listing .row', (all) => all.slice(0, 3).map((row) => ({
      text: row.textContent,
      links: [...row.querySelectorAll('a')].map((link) => [link.textContent, link.getAttribute('href')]),
      elements: row.querySelectorAll('*').length - row.querySelectorAll('a').length,
    })));
    for (let k = 0; k < 3; ++k) {
      expect(rows[k].text === lines[k], `row ${k + 1} shows "${rows[k].text}"`);
      expect(rows[k].elements === 1, `row ${k + 1} holds elements of its own`);
    }
    expect(JSON.stringify(rows[0].links) === '[["lt","#label=lt"]]', `line 1 links ${JSON.stringify(rows[0].links)}`);
    expect(JSON.stringify(rows[2].links) === '[["AMP","#label=AMP"]]', `line 3 links ${JSON.stringify(rows[2].links)}`);
  },

  async table_sorts_and_filters(browserPage) {
    const { page } = browserPage;
    await runListing(page, 'PRIMES.LST', primes);
    const names = () => page.$$eval('#labels .trow', (rows) => rows.map((row) => row.dataset.name));
    await page.select('#sort', 'name');
    const sorted = await names();
    expect(JSON.stringify(sorted) === JSON.stringify([...sorted].sort()), `sorted by name: ${sorted.slice(0, 5).join(' ')}`);
    await page.select('#sort', 'uses');
    const first = await page.$eval('#labels .trow .uses', (cell) => Number(cell.textContent));
    expect(first === 17, `the most used label has ${first} uses`);
    await page.select('#sort', 'entry');
    await page.select('#kind-filter', 'Procedure');
    const kinds = await page.$$eval('#labels .trow .kind', (cells) => [...new Set(cells.map((cell) => cell.textContent))]);
    expect(JSON.stringify(kinds) === '["Procedure"]', `the kind filter leaves ${kinds.join(', ')}`);
    await page.select('#kind-filter', '');
    await page.type('#filter', 'ascii');
    const filtered = await names();
    expect(filtered.length > 0 && filtered.every((name) => name.startsWith('ASCII')), `the filter leaves ${filtered.join(' ')}`);
    const count = await page.$eval('#count', (view) => view.textContent);
    expect(count === `${filtered.length} of 68 labels`, `the count says "${count}"`);
    await expectAccessible(page, 'a filtered table');
  },

  async listing_search_and_report_view(browserPage) {
    const { page } = browserPage;
    await runListing(page, 'PRIMES.LST', primes);
    await page.type('#search-text', 'sieve');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#listing mark');
    const first = await page.$eval('#listing mark', (mark) => mark.closest('.row').textContent.slice(18, 22).trim());
    await page.click('#search-next');
    const second = await page.$eval('#listing mark', (mark) => mark.closest('.row').textContent.slice(18, 22).trim());
    await page.click('#search-previous');
    const back = await page.$eval('#listing mark', (mark) => mark.closest('.row').textContent.slice(18, 22).trim());
    expect(Number(second) > Number(first) && back === first, `the matches are at ${first}, ${second}, then ${back}`);
    await page.click('[role="tab"][data-tab="report"]');
    const lines = await page.$$eval('#report .row', (rows) => rows.slice(0, 3).map((row) => row.textContent));
    expect(lines[0].startsWith('DOS_INT       Equate defined in line 22'), `the report view begins "${lines[0]}"`);
    await expectAccessible(page, 'the report view');
    await follow(page, '#report .row a', (link) => link.textContent.trim() === '313');
    expect((await listingRow(page, 313)).marked, 'a number in the report does not lead to line 313');
  },

  async keyboard_reaches_the_table_and_comes_back(browserPage) {
    const { page } = browserPage;
    await runListing(page, 'PRIMES.LST', primes);
    await page.evaluate(() => document.activeElement.blur());
    await page.keyboard.press('Tab');
    const skip = await page.evaluate(() => document.activeElement.textContent);
    expect(skip.includes('Skip to the cross reference'), `the first tab stop is "${skip}"`);
    await page.keyboard.press('Enter');
    expect(await page.evaluate(() => document.activeElement.id) === 'labels', 'the skip link does not lead to the table');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.body.dataset.place === '#line=23&label=PRINT_CHAR');
    expect((await listingRow(page, 23)).marked, 'Enter on the defining line does not mark it');
    expect(await page.evaluate(() => document.activeElement.id) === 'listing', 'the listing has no focus after following');
    await page.keyboard.press('Backspace');
    await page.waitForFunction(() => document.body.dataset.place === '');
    await page.keyboard.press('/');
    expect(await page.evaluate(() => document.activeElement.id) === 'filter', '"/" does not focus the filter');
    const stops = await page.$$eval('#listing a, #labels a, #report a', (links) => links.filter((link) => link.tabIndex >= 0).length);
    expect(stops === 0, `${stops} links of the listing, table and report are tab stops`);
    await expectAccessible(page, 'the keyboard states');
  },

  async print_gives_the_whole_table(browserPage) {
    const { page } = browserPage;
    await runListing(page, 'PRIMES.LST', primes);
    await page.type('#filter', 'ascii');
    await page.emulateMediaType('print');
    await page.evaluate(() => window.dispatchEvent(new Event('beforeprint')));
    const printed = await page.evaluate(() => {
      const visible = (element) => element.getBoundingClientRect().height > 0;
      return {
        rows: [...document.querySelectorAll('#print-table tbody tr')].filter(visible).length,
        listing: visible(document.getElementById('listing')),
        first: document.querySelector('#print-table tbody tr').textContent,
      };
    });
    expect(printed.rows === 68 && !printed.listing, `the print shows ${printed.rows} rows, the listing ${printed.listing ? '' : 'not '}`);
    expect(printed.first === 'DOS_INTEquate22130 313 324 326', `the first printed row is "${printed.first}"`);
    await page.pdf({ path: path.join(buildDir, 'page-primes-print.pdf') });
    await page.evaluate(() => window.dispatchEvent(new Event('afterprint')));
    await page.emulateMediaType('screen');
  },

  async parts_of_words_can_be_hidden(browserPage) {
    const { page } = browserPage;
    const lines = ['FCB     DW 0', 'FCB2    DW 0', '        MOV AX,SF_FCB', '        MOV AX,FCB'];
    const listing = Buffer.from(`${lines.map((source, k) => numberedLine(k + 1, source)).join('\r\n')}\r\n    0 Error(s) detected\r\n`, 'latin1');
    await runListing(page, 'PARTS.LST', listing);
    await page.evaluate(() => { location.hash = '#label=FCB'; });
    await page.waitForFunction(() => document.body.dataset.place === '#label=FCB');
    const entryLines = () => page.$$eval('#entry .entry-refs a', (links) => links.map((link) => link.textContent).join());
    const parts = () => page.$$eval('#listing a.part', (links) => links.length);
    const before = { lines: await entryLines(), parts: await parts() };
    expect(before.lines.split(',').includes('3') && before.parts > 0, `before hiding, the entry lists ${before.lines}, the listing ${before.parts} parts`);
    await page.click('#hide-parts');
    await page.waitForFunction(() => !document.querySelector('#listing a.part'));
    expect(await entryLines() === '4', `with parts hidden, the entry lists lines ${await entryLines()}`);
    expect((await page.$eval('#entry .entry-refs', (refs) => refs.textContent)).includes('only part of a longer word hidden'),
      'the entry does not say that lines are hidden');
    await expectAccessible(page, 'parts of words hidden');
    await page.click('#hide-parts');
    await page.waitForFunction(() => document.querySelector('#listing a.part') !== null);
    expect(await entryLines() === before.lines, `shown again, the entry lists ${await entryLines()}`);
  },

  async dead_and_unused_by_included_part(browserPage) {
    const { page } = browserPage;
    const lines = [[1, '        MOV AX,USED'], [2, 'NOTUSED DW 0'], [3, '        INCLUDE DEFS.INC'], [1, 'SPARE   DW 0'],
      [2, 'USED    DW 0'], [3, '        INC USED']];
    const listing = Buffer.from(`${lines.map(([number, source]) => numberedLine(number, source)).join('\r\n')}\r\n    0 Error(s) detected\r\n`, 'latin1');
    await runListing(page, 'PARTS.LST', listing);
    expect(await page.$$eval('#dead-list *', (all) => all.length) === 0, 'the closed list is drawn');
    await page.click('#dead-box summary');
    await page.waitForSelector('#dead-list h3');
    const groups = await page.$$eval('#dead-list h3', (titles) => titles.map((title) =>
      `${title.textContent} ${[...title.nextElementSibling.querySelectorAll('a')].map((link) => link.textContent).join()}`));
    expect(groups.join('; ') === 'The main listing: 1 label NOTUSED; DEFS.INC: 1 label SPARE', `the list shows ${groups.join('; ')}`);
    await expectAccessible(page, 'the unused and dead labels');
    await follow(page, '#dead-list a', (link) => link.textContent === 'SPARE');
    expect((await markedEntries(page)).join() === 'SPARE', `following marks ${(await markedEntries(page)).join()}`);
  },

  async call_tree_both_ways(browserPage) {
    const { page } = browserPage;
    await runListing(page, 'PRIMES.LST', primes);
    await page.evaluate(() => { location.hash = '#label=PRINT_PRIMES'; });
    await page.waitForSelector('#entry .call-tree');
    expect(await page.$$eval('#entry .call-tree li li', (items) => items.length) === 0, 'the tree is drawn before it is expanded');
    const step = async (name, direction) => {
      await page.focus(`#entry .call-tree button[aria-label="${direction} of ${name}"]`);
      await page.keyboard.press('Enter');
      await page.waitForSelector(`#entry .call-tree button[aria-label="${direction} of ${name}"][aria-expanded="true"]`);
      return page.$$eval(`#entry .call-tree button[aria-label="${direction} of ${name}"] ~ ul > li > a`,
        (links) => links.map((link) => link.textContent).join());
    };
    const callers = await step('PRINT_PRIMES', 'callers');
    expect(callers === 'MAIN', `PRINT_PRIMES is called from ${callers}`);
    const callees = await step('PRINT_PRIMES', 'callees');
    expect(callees === 'NOTE_GAP,PRINT_NUMBER,NEW_LINE', `PRINT_PRIMES calls ${callees}`);
    await expectAccessible(page, 'the call tree');
    await follow(page, '#entry .call-tree a', (link) => link.textContent === 'MAIN');
    expect((await markedEntries(page)).join() === 'MAIN', `following marks ${(await markedEntries(page)).join()}`);
  },

  async two_versions_compared(browserPage) {
    const { page } = browserPage;
    // PRIMES.LST with `extra` lines after line `after`, numbered as it is: the tool renumbers it.
    const withLines = (after, extra) => {
      const lines = primes.toString('latin1').split('\r\n');
      const at = lines.findIndex((line) => line.slice(18, 22).trim() === String(after));
      lines.splice(at + 1, 0, ...extra.map((source) => numberedLine(after, source)));
      return Buffer.from(lines.join('\r\n'), 'latin1');
    };
    const compare = async (older, newer) => {
      await runListing(page, 'PRIMES.LST', newer);
      const file = path.join(fs.mkdtempSync(path.join(scratch, 'older-')), 'OLD.LST');
      fs.writeFileSync(file, older);
      await (await page.$('#older-file')).uploadFile(file);
      await page.waitForSelector('body[data-state="compared"]', { timeout: 60000 });
      return page.$eval('#compare', (panel) => ({
        summary: panel.querySelector('.compare-summary').textContent,
        labels: [...panel.querySelectorAll('li')].map((item) => `${item.firstChild.textContent} ${item.dataset.change}`),
        added: [...panel.querySelectorAll('.use-added')].map((row) => row.textContent),
        removed: panel.querySelectorAll('.use-removed').length,
      }));
    };
    const shifted = await compare(primes, withLines(20, ['; one more line', '; and another']));
    expect(shifted.summary === 'No label changed.' && shifted.labels.length === 0, `a shifted listing shows ${JSON.stringify(shifted)}`);
    await expectAccessible(page, 'no change between two versions');
    const called = await compare(primes, withLines(103, ['                CALL    NEW_LINE']));
    expect(called.summary === '1 label changed: 1 used differently.' && called.labels.join() === 'NEW_LINE uses' &&
      called.added.length === 1 && called.added[0].includes('CALL') && called.removed === 0, `one added CALL shows ${JSON.stringify(called)}`);
    await expectAccessible(page, 'a changed use');
    await follow(page, '#compare a', (link) => link.textContent === 'NEW_LINE');
    expect((await markedEntries(page)).join() === 'NEW_LINE', `following marks ${(await markedEntries(page)).join()}`);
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
    // Line 46 was 45, where the numbers start again: the lines before it, as they were, say nothing.
    const origins = await browserPage.page.$$eval('#listing .row .origin', (notes) => notes.map((note) =>
      [note.closest('.row').textContent.slice(18, 22).trim(), note.textContent.trim()]));
    expect(JSON.stringify(origins[0]) === '["46","= line 45 of a part numbered anew"]',
      `the listing's first origin is ${JSON.stringify(origins[0])}`);
  },

  async labels_left_out_of_the_report_are_counted(browserPage) {
    const { page } = browserPage;
    const listing = renumberedListing(12000);
    await runListing(page, 'LONG.LST', listing);
    const cli = commandLineRun('LONG.LST', listing);
    expectSameBytes(await download(browserPage, 'LONG.REF'), cli.files['LONG.REF'], 'the report');
    const leftOut = Math.floor((12000 - 9999 + 2) / 3);
    const notice = await page.$eval('#left-out', (box) => (box.hidden ? '' : box.textContent));
    expect(notice.includes(`${leftOut.toLocaleString('en-US')} of the 4,000 labels are not in the report`), `the notice says "${notice}"`);
    await page.click('#left-out-filter');
    const rows = await page.$$eval('#labels .trow', (all) => all.map((row) => [row.dataset.name, row.textContent.includes('not in report')]));
    expect(rows.length > 0 && rows.every(([, marked]) => marked) && rows[0][0] === 'L10000',
      `the labels left out begin ${rows.slice(0, 2).join(' ')}`);
    expect(await page.$eval('#count', (view) => view.textContent) === `${leftOut} of 4000 labels`, 'the count differs');
    await expectAccessible(page, 'the notice of labels left out');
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
    const explained = await page.$eval('#notices', (view) => view.textContent);
    expect(explained.includes('failure 62: the listing ends without its summary line ("Error(s) detected")'),
      `the failure is explained as "${explained}"`);
    await expectAccessible(page, 'a failure');
    // A line the tool cannot read is named.
    const long = Buffer.concat([primes.subarray(0, 200), Buffer.from(`\r\n${'x'.repeat(33000)}\r\n`), primes.subarray(200)]);
    await runListing(page, 'LONG.LST', long);
    const stopped = await page.$eval('#notices', (view) => view.textContent);
    expect(stopped.includes('failure 15') && /line [0-9]+ of the file/.test(stopped), `a long line gives "${stopped}"`);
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

  async large_listings_end_with_their_downloads(browserPage) {
    const { page } = browserPage;
    // 100 MB whose comments hold code page 437 letters, and 13 million short lines.
    const high = Buffer.from(Array.from({ length: 128 }, (_, k) => 128 + k));
    const labels = Array.from({ length: 2000 }, (_, k) =>
      numberedLine(k + 1, `L${k}   DB 0 ; caf\x82 ${high.toString('latin1')}`)).join('\r\n');
    const filler = Buffer.from(`${' '.repeat(24)}; ${high.toString('latin1')}\r\n`, 'latin1');
    const wide = Buffer.concat([Buffer.from(`${labels}\r\n`, 'latin1'), Buffer.alloc(100_000_000 - labels.length, filler),
      Buffer.from('\r\n    0 Error(s) detected\r\n')]);
    const short = Buffer.concat([Buffer.from(`${numberedLine(1, 'ONE  DB 0')}\r\n${numberedLine(2, '     INC ONE')}\r\n`),
      Buffer.alloc(39_000_000, 'x\r\n'), Buffer.from('    0 Error(s) detected\r\n')]);
    for (const [name, listing] of [['WIDE.LST', wide], ['SHORT.LST', short]]) {
      await runListing(page, name, listing);
      const cli = commandLineRun(name, listing);
      const status = await page.$eval('#run-status', (view) => view.textContent);
      expect(status === `Exit status ${cli.status}`, `${name}: the page says "${status}"`);
      const stem = name.slice(0, -4);
      expectSameBytes(await download(browserPage, `${stem}.REF`), cli.files[`${stem}.REF`], `${name}'s report`);
      const rows = await page.$eval('#listing', (view) => Number(view.getAttribute('aria-rowcount')));
      const nodes = await page.evaluate(() => document.getElementsByTagName('*').length);
      expect(rows > 2000 && nodes < 10000, `${name}: ${rows} rows, ${nodes} elements`);
    }
  },

  async nothing_reaches_another_host(browserPage) {
    const { page } = browserPage;
    const other = await serveWebDir();
    const served = await serveWebDir();
    // What the page does with a script, style sheet, image and worker import of another host,
    // and with inline script: none may load or run.
    const attempt = (otherHost) => page.evaluate(async (host) => {
      // Refused: an error, or the policy's report of the element's address. The address is set
      // last, since an image starts loading as soon as it has one.
      const load = (tag, attribute, url, rel) => new Promise((resolve) => {
        const element = document.createElement(tag);
        element.onload = () => resolve('loaded');
        element.onerror = () => resolve('refused');
        document.addEventListener('securitypolicyviolation', (event) => {
          if (event.blockedURI === url) resolve('refused');
        });
        if (rel) element.rel = rel;
        element.setAttribute(attribute, url);
        document.head.append(element);
      });
      const inline = document.createElement('script');
      inline.textContent = 'window.inlineRan = true;';
      document.head.append(inline);
      const results = [await load('script', 'src', `${host}/script.js`),
        await load('link', 'href', `${host}/style.css`, 'stylesheet'), await load('img', 'src', `${host}/image.png`)];
      const source = `try { importScripts('${host}/import.js'); postMessage('imported'); } catch { postMessage('refused'); }`;
      const worker = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
      results.push(await new Promise((resolve) => { worker.onmessage = (event) => resolve(event.data); }));
      worker.terminate();
      results.push(window.inlineRan === true ? 'ran' : 'refused');
      return results;
    }, otherHost);
    try {
      for (const [where, url] of [['file://', page.url()], ['http', `${served.url}/index.html`]]) {
        await page.goto(url);
        await page.waitForSelector('body[data-ready="true"]');
        const results = await attempt(other.url);
        expect(results.every((result) => result === 'refused'), `from ${where}: ${results.join(', ')}`);
        // The refusals were logged as errors, as they should be; the run after them logs none.
        browserPage.errors.length = 0;
        expect(other.requests.length === 0, `from ${where} the other host was asked for ${other.requests.join(' ')}`);
        const shown = await runListing(page, 'PRIMES.LST', primes);
        expect(shown.includes('68 labels found'), `from ${where} the page shows\n${shown}`);
      }
    } finally {
      await stopServer(other);
      await stopServer(served);
    }
  },

  async served_page_keeps_only_its_own_files(browserPage) {
    const { page } = browserPage;
    const server = await serveWebDir({ '/other.html': '<!doctype html><title>Another page</title><p>another page</p>' });
    await page.goto(`${server.url}/index.html`);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000 });
    // Another page of the host and the page's own files with a query pass through, unstored.
    const tab = await browserPage.browser.newPage();
    const statuses = [];
    for (const url of ['/other.html', '/page.css?x=1']) statuses.push((await tab.goto(`${server.url}${url}`)).status());
    expect(statuses.join() === '200,200', `the host answers ${statuses.join(', ')}`);
    await tab.close();
    const kept = await page.evaluate(async () => {
      const names = await caches.keys();
      const urls = [];
      for (const name of names) for (const request of await (await caches.open(name)).keys()) urls.push(new URL(request.url).pathname + new URL(request.url).search);
      return { names, urls: urls.sort() };
    });
    const version = JSON.parse(fs.readFileSync(path.join(sourceDir, 'package.json'), 'utf8')).version;
    expect(JSON.stringify(kept.names) === JSON.stringify([`morvane-page-${version}`]), `the caches are ${kept.names.join(', ')}`);
    const own = ['/', '/favicon.svg', '/index.html', '/morvane-worker.js', '/page.css', '/page.js'];
    expect(JSON.stringify(kept.urls) === JSON.stringify(own), `the cache holds ${kept.urls.join(' ')}`);
    await stopServer(server);
    // Offline: the page opens and runs from its kept files; the other page is not kept.
    await page.reload();
    await page.waitForSelector('body[data-ready="true"]');
    const shown = await runListing(page, 'PRIMES.LST', primes);
    expect(shown.includes('68 labels found'), `offline, the page shows\n${shown}`);
    const golden = fs.readFileSync(path.join(sourceDir, 'tests/golden/PRIMES.REF'));
    expectSameBytes(await download(browserPage, 'PRIMES.REF'), golden, 'the report made offline');
    const offlineTab = await browserPage.browser.newPage();
    const otherOffline = await offlineTab.goto(`${server.url}/other.html`).then((response) => response.status(), () => 'refused');
    expect(otherOffline === 'refused', `offline, the other page gives ${otherOffline}`);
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
