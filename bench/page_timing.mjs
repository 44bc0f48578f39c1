// Times the page in headless Chromium: node bench/page_timing.mjs [--runs N] WEB_DIR LISTING...
// For each listing, at 1366x768 from file://, the median of five runs (or N) of: the worker's
// run (from handing the listing to the page until its results arrive) and the paint of the
// results after it; then the longest main-thread task of the last run (its results drawn) and of
// reading around after it (filtering, scrolling the listing and the table, following a reference
// and going back); the most elements the page held; the peak resident memory of the tab's
// renderer process over all its runs (--runs 1 for one run's); and the layout shift. Each figure
// is printed beside its target; none is asserted.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const puppeteer = (await import(pathToFileURL(path.join(root,
  'node_modules/puppeteer-core/lib/esm/puppeteer/puppeteer-core.js')).href)).default;
const options = process.argv.slice(2);
const runs = options[0] === '--runs' ? Number(options.splice(0, 2)[1]) : 5;
const [webDir, ...listings] = options.map((arg) => path.resolve(arg));
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--no-first-run', '--renderer-process-limit=1'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
// A browser of its own for each listing, so that each peak of memory is that listing's.
let profile;
let browser;
async function launch() {
  if (browser) await browser.close();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'morvane-timing-'));
  browser = await puppeteer.launch({ executablePath: process.env.MORVANE_CHROMIUM || '/usr/bin/chromium',
    headless: true, args, userDataDir: profile });
}

// The peak resident memory (VmHWM) of the browser's renderer processes, in MB.
function rendererPeakMegabytes() {
  let peak = 0;
  for (const pid of fs.readdirSync('/proc').filter((name) => /^[0-9]+$/.test(name))) {
    try {
      if (!fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1').includes('--type=renderer')) continue;
      if (!fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1').includes(profile)) continue;
      const kilobytes = Number(/VmHWM:\s+([0-9]+)/.exec(fs.readFileSync(`/proc/${pid}/status`, 'latin1'))[1]);
      peak = Math.max(peak, kilobytes / 1024);
    } catch {
      // A process that ended meanwhile.
    }
  }
  return Math.round(peak);
}

// A fresh tab that notes its long tasks and layout shifts from its start.
async function openTab() {
  const page = await browser.newPage();
  await page.setViewport({ width: 1366, height: 768 });
  await page.evaluateOnNewDocument(() => {
    window.benchLongTasks = [];
    window.benchShift = 0;
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.benchLongTasks.push({ at: entry.startTime, duration: entry.duration });
    }).observe({ type: 'longtask', buffered: true });
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) if (!entry.hadRecentInput) window.benchShift += entry.value;
    }).observe({ type: 'layout-shift', buffered: true });
  });
  const started = Date.now();
  await page.goto(pathToFileURL(path.join(webDir, 'index.html')).href);
  await page.waitForSelector('body[data-ready="true"]');
  return { page, load: Date.now() - started };
}

async function runOnce(page, listing) {
  await page.evaluate(() => { document.body.dataset.state = 'picking'; });
  await (await page.$('#file')).uploadFile(listing);
  await page.waitForSelector('body[data-state="done"]', { timeout: 600000 });
  // A page without its own note of the paint (an earlier release) is timed at the next frame.
  await frame(page);
  return page.$eval('body', (body) => ({
    run: Number(body.dataset.runMilliseconds),
    painted: Number(body.dataset.paintedMilliseconds || body.dataset.shownMilliseconds) - Number(body.dataset.runMilliseconds),
  }));
}

const elements = (page) => page.evaluate(() => document.getElementsByTagName('*').length);
const frame = (page) => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve))));

// Filtering, scrolling, following a reference and going back, as a reader would; the most
// elements seen on the way.
async function readAround(page, runEnd) {
  let most = await elements(page);
  const note = async () => { most = Math.max(most, await elements(page)); };
  await page.type('#filter', 'a', { delay: 50 });
  await page.type('#filter', 'b', { delay: 50 });
  await frame(page);
  await note();
  await page.$eval('#filter', (box) => { box.value = ''; box.dispatchEvent(new Event('input')); });
  for (const id of ['listing', 'labels']) {
    for (let k = 1; k <= 20; ++k) {
      await page.$eval(`#${id}`, (view, share) => { view.scrollTop = view.scrollHeight * share; }, k / 20);
      await frame(page);
    }
    await note();
  }
  const link = await page.$('#labels .refs a, #labels td.refs a');
  if (link) {
    await link.click();
    await frame(page);
    await note();
  }
  // What happened so far; going back may leave the page.
  const tasks = await page.evaluate((from) => window.benchLongTasks.filter((task) => task.at >= from), runEnd);
  const shift = await page.evaluate(() => window.benchShift);
  if (link) {
    // A page whose links are no history entries leaves itself on Back.
    const before = page.url().replace(/#.*$/, '');
    await page.evaluate(() => history.back()).catch(() => {});
    await new Promise((resolve) => setTimeout(resolve, 500));
    if (page.url().replace(/#.*$/, '') !== before) return { most, leftOnBack: true, tasks, shift };
    await frame(page);
    await note();
    tasks.push(...await page.evaluate((from) => window.benchLongTasks.filter((task) => task.at >= from), runEnd));
  }
  return { most, leftOnBack: false, tasks, shift };
}

await launch();
const { page: loadPage } = await openTab();
const loads = [];
for (let k = 0; k < runs; ++k) {
  const started = Date.now();
  await loadPage.reload();
  await loadPage.waitForSelector('body[data-ready="true"]');
  loads.push(Date.now() - started);
}
await loadPage.close();
const bytes = fs.readdirSync(webDir).reduce((sum, file) => sum + fs.statSync(path.join(webDir, file)).size, 0);
console.log(`page: ${bytes} bytes, load ${median(loads)} ms (median of ${runs})`);
for (const listing of listings) {
  await launch();
  const { page } = await openTab();
  const times = [];
  for (let k = 0; k < runs - 1; ++k) times.push(await runOnce(page, listing));
  // The tasks of the last run on the main thread count from its start: the worker's run is off
  // it, and what follows it (the results drawn, reading around) is on it.
  const runEnd = await page.evaluate(() => performance.now());
  times.push(await runOnce(page, listing));
  const status = await page.$eval('#run-status', (view) => view.textContent);
  const { most, leftOnBack, tasks, shift } = await readAround(page, runEnd);
  const longest = `${Math.round(Math.max(0, ...tasks.map((task) => task.duration)))}${leftOnBack ? ' (then Back left the page)' : ''}`;
  const paintTarget = fs.statSync(listing).size < 2_000_000 ? 150 : 500;
  console.log(`${path.basename(listing)}: ${fs.statSync(listing).size} bytes (${status})\n` +
    `  worker's run            ${median(times.map((time) => time.run))} ms\n` +
    `  painted after the run   ${median(times.map((time) => time.painted))} ms   (target: at most ${paintTarget} ms)\n` +
    `  longest task after it   ${longest} ms   (target: none over 100 ms; filtering, scrolling, following, back)\n` +
    `  most elements           ${most}   (target: at most 10,000)\n` +
    `  renderer's peak memory  ${rendererPeakMegabytes()} MB   (target: under 400 MB)\n` +
    `  layout shift            ${shift.toFixed(3)}   (target: at most 0.05)`);
  await page.close();
}
await browser.close();
fs.rmSync(profile, { recursive: true, force: true });
