// The report view: STEM.REF as its paged text, a row per line, the page breaks shown, each line
// number in it a link to that line of the listing.
import { textOf } from './cp437.js';
import { createVirtualList, setRowCount, redraw } from './virtual_list.js';
import { createGrid, gridRow } from './grid_keys.js';
import { formatFragment } from './navigation.js';

export const ROW_HEIGHT = 20;
const DEFINED = ' defined in line ';
const FIELD = 5;

export function createReportView(viewport) {
  const view = { bytes: new Uint8Array(0), starts: [], lineKnown: () => true, marked: -1 };
  view.list = createVirtualList(viewport, ROW_HEIGHT, (index) => drawRow(view, index));
  view.grid = createGrid(view.list, 'report');
  return view;
}

// The report's lines: split at each LF, a CR before it left out.
export function reportLines(bytes) {
  const starts = [0];
  for (let k = bytes.indexOf(10); k >= 0; k = bytes.indexOf(10, k + 1)) starts.push(k + 1);
  if (starts[starts.length - 1] === bytes.length) starts.pop();
  return starts;
}

export function showReport(view, bytes, lineKnown) {
  view.bytes = bytes;
  view.starts = reportLines(bytes);
  view.lineKnown = lineKnown;
  view.list.viewport.setAttribute('aria-rowcount', String(view.starts.length));
  setRowCount(view.list, view.starts.length);
}

export function markReportRow(view, row) {
  view.marked = row;
  redraw(view.list);
}

function lineText(view, index) {
  let end = index + 1 < view.starts.length ? view.starts[index + 1] : view.bytes.length;
  if (view.bytes[end - 1] === 10) --end;
  if (view.bytes[end - 1] === 13) --end;
  return textOf(view.bytes, view.starts[index], end, false);
}

function numberLink(view, text) {
  const line = Number(text.trim());
  if (!view.lineKnown(line)) return text;
  const anchor = document.createElement('a');
  anchor.href = formatFragment({ line });
  anchor.tabIndex = -1;
  anchor.textContent = text;
  return anchor;
}

// A row of references is fields of five places, each a number right-aligned.
function isReferenceRow(text) {
  if (text.length === 0 || text.length % FIELD !== 0) return false;
  for (let at = 0; at < text.length; at += FIELD) {
    if (!/^ *[0-9]+$/.test(text.slice(at, at + FIELD))) return false;
  }
  return true;
}

function drawRow(view, index) {
  const text = lineText(view, index);
  const { row, cell } = gridRow(view.grid, index, 'row');
  if (index === view.marked) row.classList.add('marked');
  const defined = text.lastIndexOf(DEFINED);
  const number = defined >= 0 ? text.slice(defined + DEFINED.length).trimEnd() : '';
  if (text === '\u2640') {
    row.classList.add('page-break');
    cell.textContent = 'new page';
  } else if (/^[0-9]+$/.test(number)) {
    const at = defined + DEFINED.length;
    cell.append(text.slice(0, at), numberLink(view, number), text.slice(at + number.length));
  } else if (isReferenceRow(text)) {
    for (let at = 0; at < text.length; at += FIELD) cell.append(numberLink(view, text.slice(at, at + FIELD)));
  } else {
    cell.append(text.endsWith('\u2640') ? text.slice(0, -1) : text || ' ');
  }
  row.append(cell);
  return row;
}
