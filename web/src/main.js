// The page: picks or takes a dropped listing, runs the tool on it in a worker, and shows the
// console, the downloads, the listing, the cross reference and the report from the run's own
// data. Every place followed is a URL fragment, so the browser's history moves between them.
/* global morvaneWorker */
import { consoleText, bytesOf } from './cp437.js';
import { decodePageData, rowsOfNumbers } from './page_data.js';
import { drawnRow } from './virtual_list.js';
import { parseFragment, entryOfPlace } from './navigation.js';
import { startRun, chosenStem, isListingName } from './run.js';
import { failureMeaning, reportedFailure } from './failures.js';
import { createListingView, showListing, markLine, setMatch, setHideParts } from './listing_view.js';
import { showDeadList } from './dead_view.js';
import { readComparison } from './compare_model.js';
import { showComparison } from './compare_view.js';
import { createTableView, showTable, applyFilter, rowOfEntry, markEntry, setEntryHideParts } from './table_view.js';
import { createReportView, showReport } from './report_view.js';
import { setActive } from './grid_keys.js';
import { printTable } from './print_table.js';

const $ = (id) => document.getElementById(id);
const workerSource = URL.createObjectURL(new Blob([`(${morvaneWorker.toString()})()`], { type: 'text/javascript' }));
const listing = createListingView($('listing'));
const table = createTableView($('labels'), $('entry'));
const report = createReportView($('report'));
const shown = { data: null, rows: null, bytes: null, place: null };
let worker = null;
let downloadUrls = [];
let consoleBytes = [];
let consoleShown = 0;

function setState(state) {
  document.body.dataset.state = state;
}

function showTab(tab) {
  document.body.dataset.tab = tab;
  for (const button of document.querySelectorAll('[role="tab"]')) {
    button.setAttribute('aria-selected', String(button.dataset.tab === tab));
    button.tabIndex = button.dataset.tab === tab ? 0 : -1;
  }
}

function showConsole() {
  if (consoleShown === consoleBytes.length) return;
  consoleShown = consoleBytes.length;
  $('console').textContent = consoleText(consoleBytes);
}

function offerDownload(name, bytes, label) {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  downloadUrls.push(url);
  const link = document.createElement('a');
  link.className = 'button';
  link.href = url;
  link.download = name;
  link.textContent = label;
  link.dataset.file = name;
  $('downloads').append(link);
}

// A download of the cross reference as JSON or CSV: made when asked, by a run of its own.
function offerExport(fileName, original, name, kind) {
  const button = document.createElement('button');
  button.type = 'button';
  button.className = 'button secondary';
  button.dataset.file = name;
  button.textContent = `Cross reference as ${kind.toUpperCase()}`;
  button.addEventListener('click', () => {
    button.disabled = true;
    button.textContent = `Making ${name}…`;
    startRun(workerSource, fileName, original, () => {}, (result) => {
      button.disabled = false;
      button.textContent = `Cross reference as ${kind.toUpperCase()}`;
      const exported = result.type === 'done' && (result.exports || []).find((file) => file.kind === kind);
      if (!exported) {
        notice(`${name} could not be made${result.problems?.length ? `: ${result.problems.join('; ')}` : ''}.`);
        return;
      }
      const url = URL.createObjectURL(new Blob([exported.bytes], { type: 'application/octet-stream' }));
      downloadUrls.push(url);
      const link = document.createElement('a');
      link.href = url;
      link.download = name;
      link.click();
    }, true);
  });
  $('downloads').append(button);
}

// Compares the listing shown, as the newer version, with an older one, in a run of its own.
function compareWithOlder(file) {
  const newer = shown.newer;
  if (!newer) return;
  setState('comparing');
  file.arrayBuffer().then((buffer) => {
    startRun(workerSource, newer.fileName, newer.bytes, () => {}, (result) => {
      const exported = result.type === 'done' && (result.exports || []).find((made) => made.kind === 'comparison');
      const comparison = exported && readComparison(exported.bytes);
      if (comparison) showComparison($('compare'), comparison, file.name);
      else notice(`${file.name} could not be compared: ${result.message || result.problems?.join('; ') || 'no comparison was made'}.`);
      setState('compared');
    }, false, { fileName: file.name, bytes: new Uint8Array(buffer) });
  });
}

function notice(text, kind = 'warning') {
  const element = document.createElement('p');
  element.className = `notice ${kind}`;
  element.textContent = text;
  $('notices').append(element);
  return element;
}

function sameBytes(a, b) {
  if (a.length !== b.length) return false;
  for (let k = 0; k < a.length; ++k) if (a[k] !== b[k]) return false;
  return true;
}

const lineKnown = (line) => shown.rows !== null && line > 0 && line < shown.rows.length && shown.rows[line] >= 0;

// The run's end: the files it wrote offered first, whatever happens after; then the views.
function finish(result, original, fileName) {
  showConsole();
  const stem = chosenStem(fileName);
  const toolStem = result.files.find((file) => /\.LST$/.test(file.name))?.name.slice(0, -4);
  const reportFile = result.files.find((file) => file.name === `${toolStem}.REF`);
  const listingFile = result.files.find((file) => file.name === `${toolStem}.LST`);
  const renumbered = listingFile && !sameBytes(listingFile.bytes, original);
  if (reportFile) offerDownload(`${stem}.REF`, reportFile.bytes, `Download ${stem}.REF`);
  if (renumbered) offerDownload(fileName, listingFile.bytes, `Download renumbered ${fileName}`);
  if (result.status === 0 && reportFile) {
    for (const kind of ['json', 'csv']) offerExport(fileName, original, `${stem}.${kind}`, kind);
    shown.newer = { fileName, bytes: original };
    $('compare-pick').hidden = false;
  }
  const statusText = result.status === null ? 'The run stopped' : `Exit status ${result.status}`;
  $('run-status').textContent = statusText + (renumbered ? ', listing renumbered' : '');
  for (const problem of result.problems) notice(`Not shown: ${problem}. The files the run wrote are offered above.`);
  explainFailure(result.status !== 0 && result.data ? stoppedAt(result.data) : null);
  if (result.status !== 0 || !result.data || !reportFile) return;
  try {
    showResults(result, listingFile ? listingFile.bytes : original, reportFile.bytes, fileName, stem);
  } catch (error) {
    $('xref').hidden = true;
    notice(`Not shown: the listing and its labels could not be drawn here (${error.message}). The files the run wrote are offered above.`);
  }
}

// The line of the file a failed run stopped at: the first the tool could not read, when there
// is one.
function stoppedAt(buffer) {
  try {
    const data = decodePageData(buffer);
    return data.cutShort ? data.lineCount + 1 : null;
  } catch {
    return null;
  }
}

function explainFailure(line = null) {
  const number = reportedFailure(consoleText(consoleBytes));
  if (number === null) return;
  const meaning = failureMeaning(number);
  const where = line === null ? '' : ` It stopped at line ${line.toLocaleString('en-US')} of the file.`;
  notice(`The run ended with failure ${number}${meaning ? `: ${meaning}` : ''}.${where}`, 'failure');
}

function showResults(result, bytes, reportBytes, fileName, stem) {
  const data = decodePageData(result.data);
  if (data.labels.length === 0) return;
  shown.data = data;
  shown.bytes = bytes;
  shown.rows = rowsOfNumbers(data);
  $('listing-name').textContent = fileName;
  $('report-name').textContent = `${stem}.REF`;
  $('xref').hidden = false;
  showListing(listing, bytes, data);
  showTable(table, data, currentFilter(), lineKnown, (line) => shown.rows[line]);
  showReport(report, reportBytes, lineKnown);
  updateCount();
  showLeftOut(data);
  showDeadList($('dead-box'), $('dead-list'), data);
  if (data.cutShort) notice('The listing is shown up to the first line the tool could not read.');
  $('console-box').open = false;
}

// Labels the report leaves out (the lines past 9,999 of a renumbered listing), counted and
// offered as a filter beside the table.
function showLeftOut(data) {
  const leftOut = data.labels.length - data.inReport;
  const box = $('left-out');
  box.hidden = leftOut === 0;
  $('left-out-filter-box').hidden = leftOut === 0;
  if (leftOut === 0) return;
  const count = (n) => n.toLocaleString('en-US');
  const text = document.createElement('p');
  text.textContent = `${count(leftOut)} of the ${count(data.labels.length)} labels are not in the report: ` +
    'their lines come after line 9,999 of the renumbered listing, which the report does not read. ' +
    'They are listed here, marked "not in report".';
  box.replaceChildren(text);
}

function currentFilter() {
  return {
    leftOut: $('left-out-filter').checked,
    text: $('filter').value,
    kind: $('kind-filter').value,
    unused: $('unused-filter').checked,
    sort: $('sort').value,
  };
}

function updateCount() {
  $('count').textContent = `${table.rows.length} of ${shown.data.labels.length} labels`;
}

function refilter() {
  if (!shown.data) return;
  applyFilter(table, currentFilter());
  updateCount();
}

// Shows the place `place` names, with `from` (the place left) marked as where the reader came
// from; an unknown place says so.
function goTo(place, from) {
  if (!shown.data || !place) return;
  const { data } = shown;
  if (place.line !== undefined) {
    const row = lineKnown(place.line) ? shown.rows[place.line] : -1;
    if (row < 0) return;
    const entry = place.label ? entryOfPlace(data.labels, { label: place.label, n: 1 }) + 1 : 0;
    const fromRow = from && from.line !== undefined && lineKnown(from.line) ? shown.rows[from.line] : -1;
    markLine(listing, row, entry, fromRow);
    showTab('listing');
    setActive(listing.grid, row, -1, true);
    const links = [...(drawnRow(listing.list, row)?.querySelectorAll('a') || [])];
    setActive(listing.grid, row, links.findIndex((link) => link.classList.contains('meant')));
    $('listing').focus({ preventScroll: true });
  } else if (place.label !== undefined) {
    const k = entryOfPlace(data.labels, place);
    if (k < 0) return;
    if (rowOfEntry(table, k) < 0) {
      $('filter').value = '';
      $('kind-filter').value = '';
      $('unused-filter').checked = false;
      $('left-out-filter').checked = false;
      refilter();
    }
    const fromEntry = from && from.label !== undefined && from.line === undefined ? entryOfPlace(data.labels, from) : -1;
    markEntry(table, k, fromEntry);
    showTab('table');
    setActive(table.grid, rowOfEntry(table, k), 0, true);
    $('labels').focus({ preventScroll: true });
  }
  shown.place = place;
  // The place shown, for whoever waits for it (the page's tests).
  document.body.dataset.place = location.hash;
}

function onFragment(event) {
  const from = event && event.oldURL ? parseFragment(new URL(event.oldURL).hash) : shown.place;
  const place = parseFragment(location.hash);
  if (place) goTo(place, from);
  else if (shown.data) document.body.dataset.place = location.hash;
}

function resetViews() {
  downloadUrls.forEach((url) => URL.revokeObjectURL(url));
  downloadUrls = [];
  $('downloads').replaceChildren();
  $('notices').replaceChildren();
  $('entry').replaceChildren();
  $('dead-list').replaceChildren();
  $('compare-pick').hidden = $('compare').hidden = true;
  $('compare').replaceChildren();
  shown.newer = null;
  $('xref').hidden = true;
  $('filter').value = '';
  shown.data = shown.rows = shown.bytes = shown.place = null;
  consoleBytes = [];
  consoleShown = 0;
  $('console').textContent = '';
  $('console-box').open = true;
  if (location.hash) history.replaceState(null, '', location.pathname + location.search);
}

function run(file) {
  const message = $('pick-message');
  message.textContent = '';
  if (!isListingName(file.name)) {
    message.textContent = `${file.name} is not a listing: choose a file whose name ends in .LST.`;
    return;
  }
  if (worker) worker.terminate();
  resetViews();
  $('run-title').textContent = `Console: ${file.name}`;
  $('run-status').textContent = 'Running…';
  $('run').hidden = false;
  showTab('listing');
  setState('running');
  file.arrayBuffer().then((buffer) => {
    const original = new Uint8Array(buffer);
    const started = performance.now();
    worker = startRun(workerSource, file.name, original, (byte) => {
      consoleBytes.push(byte);
      requestAnimationFrame(showConsole);
    }, (result) => {
      worker = null;
      // How long the run took, and until its results stood on the page, for measurements.
      document.body.dataset.runMilliseconds = String(Math.round(performance.now() - started));
      if (result.type === 'done') {
        finish(result, original, file.name);
      } else {
        showConsole();
        $('run-status').textContent = 'The run stopped';
        notice(`The run stopped: ${result.message}`, 'failure');
        explainFailure();
      }
      document.body.dataset.shownMilliseconds = String(Math.round(performance.now() - started));
      setState('done');
      // The next frame after the results stand on the page: when they are painted.
      requestAnimationFrame(() => setTimeout(() => {
        document.body.dataset.paintedMilliseconds = String(Math.round(performance.now() - started));
      }));
    });
  });
}

// The listing's search: the next (or previous) place of the text searched for, in the bytes.
function search(backwards) {
  if (!shown.data) return;
  const wanted = bytesOf($('search-text').value);
  const { data, bytes } = shown;
  if (!wanted || wanted.length === 0) {
    setMatch(listing, null);
    $('search-count').textContent = wanted ? '' : 'not in the code page';
    return;
  }
  const current = listing.match ? data.lineStart[listing.match.row] + listing.match.column : -1;
  const at = backwards ? lastIndexOf(bytes, wanted, current - 1) : indexOf(bytes, wanted, current + 1);
  if (at < 0) {
    $('search-count').textContent = 'no more matches';
    return;
  }
  const row = rowAt(data, at);
  if (row < 0 || at + wanted.length > data.lineStart[row] + data.lineLength[row]) {
    $('search-count').textContent = 'no more matches';
    return;
  }
  $('search-count').textContent = `line ${data.lineNumber[row] || `row ${row + 1}`}`;
  setMatch(listing, { row, column: at - data.lineStart[row], length: wanted.length });
  setActive(listing.grid, row, -1, true);
}

function indexOf(bytes, wanted, from) {
  for (let at = bytes.indexOf(wanted[0], Math.max(0, from)); at >= 0; at = bytes.indexOf(wanted[0], at + 1)) {
    if (matchesAt(bytes, wanted, at)) return at;
  }
  return -1;
}

function lastIndexOf(bytes, wanted, from) {
  if (from < 0) return -1;
  for (let at = bytes.lastIndexOf(wanted[0], from); at >= 0; at = at > 0 ? bytes.lastIndexOf(wanted[0], at - 1) : -1) {
    if (matchesAt(bytes, wanted, at)) return at;
  }
  return -1;
}

function matchesAt(bytes, wanted, at) {
  for (let k = 1; k < wanted.length; ++k) if (bytes[at + k] !== wanted[k]) return false;
  return true;
}

// The row whose line holds byte `at`, by a binary search of the lines' starts.
function rowAt(data, at) {
  let low = 0;
  let high = data.lineCount - 1;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (data.lineStart[middle] <= at) low = middle;
    else high = middle - 1;
  }
  return data.lineCount > 0 && data.lineStart[low] <= at ? low : -1;
}

function isTyping(target) {
  return target instanceof HTMLInputElement || target instanceof HTMLSelectElement || target instanceof HTMLTextAreaElement;
}

$('choose').addEventListener('click', () => $('file').click());
// The skip link moves the focus to the table, with no entry in the history.
document.querySelector('.skip-link').addEventListener('click', (event) => {
  event.preventDefault();
  showTab('table');
  $('labels').focus();
});
$('compare-choose').addEventListener('click', () => $('older-file').click());
$('older-file').addEventListener('change', () => {
  if ($('older-file').files.length > 0) compareWithOlder($('older-file').files[0]);
  $('older-file').value = '';
});
$('file').addEventListener('change', () => {
  if ($('file').files.length > 0) run($('file').files[0]);
  $('file').value = '';
});
document.addEventListener('dragover', (event) => {
  event.preventDefault();
  document.body.classList.add('dragging');
});
document.addEventListener('dragleave', (event) => {
  if (event.relatedTarget === null) document.body.classList.remove('dragging');
});
document.addEventListener('drop', (event) => {
  event.preventDefault();
  document.body.classList.remove('dragging');
  if (event.dataTransfer.files.length > 0) run(event.dataTransfer.files[0]);
});
for (const id of ['filter', 'kind-filter', 'unused-filter', 'left-out-filter', 'sort']) $(id).addEventListener('input', refilter);
$('dead-box').addEventListener('toggle', () => showDeadList($('dead-box'), $('dead-list'), shown.data));
// Uses that are only part of a longer word (FCB in FCB2) leave the listing's links and the entry.
$('hide-parts').addEventListener('input', () => {
  setHideParts(listing, $('hide-parts').checked);
  setEntryHideParts(table, $('hide-parts').checked);
});
$('search').addEventListener('submit', (event) => {
  event.preventDefault();
  search(false);
});
$('search-previous').addEventListener('click', () => search(true));
for (const button of document.querySelectorAll('[role="tab"]')) {
  button.addEventListener('click', () => showTab(button.dataset.tab));
}
window.addEventListener('hashchange', onFragment);
document.addEventListener('keydown', (event) => {
  if (event.key === '/' && !isTyping(event.target)) {
    event.preventDefault();
    $('filter').focus();
  } else if (event.key === 'Backspace' && !isTyping(event.target) && shown.place) {
    event.preventDefault();
    history.back();
  }
});
window.addEventListener('beforeprint', () => printTable($('print-table'), shown.data ? shown.data.labels : []));
window.addEventListener('afterprint', () => $('print-table').replaceChildren());
// Served from a web host, the page keeps its files for opening again offline; from file:// it
// needs nothing kept.
if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol)) {
  navigator.serviceWorker.register('sw.js').catch(() => {});
}
// A reload shows the empty page: nothing of a file is kept, so a fragment has nothing to show.
if (location.hash) history.replaceState(null, '', location.pathname + location.search);
showTab('listing');
setState('empty');
document.body.dataset.ready = 'true';
