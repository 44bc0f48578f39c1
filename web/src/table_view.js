// The cross reference table: a row per label (name, kind, defining line, number of uses, the
// referring lines), in the order and with the filter chosen, and the chosen label's entry in
// full below it.
import { createVirtualList, setRowCount, redraw } from './virtual_list.js';
import { createGrid, gridRow } from './grid_keys.js';
import { formatFragment, placeOfEntry } from './navigation.js';
import { tableRows, isUnused } from './table_model.js';
import { callsOf, originOf, wholeUseLines } from './page_data.js';
import { callTree } from './call_tree_view.js';

export const ROW_HEIGHT = 32;
const REFS_IN_ROW = 24;
const REFS_IN_ENTRY = 2000;

export function createTableView(viewport, entryPanel) {
  const view = { data: null, labels: [], rows: [], marked: -1, cameFrom: -1, entryPanel, lineKnown: () => true, hideParts: false };
  view.list = createVirtualList(viewport, ROW_HEIGHT, (index) => drawRow(view, index));
  view.grid = createGrid(view.list, 'label');
  return view;
}

export function showTable(view, data, filter, lineKnown, rowOfLine) {
  view.data = data;
  view.rowOfLine = rowOfLine;
  const labels = data.labels;
  view.labels = labels;
  view.lineKnown = lineKnown;
  applyFilter(view, filter);
}

export function applyFilter(view, filter) {
  view.rows = tableRows(view.labels, filter);
  view.list.viewport.setAttribute('aria-rowcount', String(view.rows.length));
  setRowCount(view.list, view.rows.length);
  return view.rows.length;
}

// The table's row of entry `k` (index into the labels), -1 when the filter leaves it out.
export function rowOfEntry(view, k) {
  return view.rows.indexOf(k);
}

// Hides or shows again, in the entry's list, the lines where the label is only part of a longer word.
export function setEntryHideParts(view, hide) {
  view.hideParts = hide;
  showEntry(view, view.marked);
}

export function markEntry(view, k, cameFrom) {
  view.marked = k;
  view.cameFrom = cameFrom;
  redraw(view.list);
  showEntry(view, k);
}

function lineLink(view, line, entry) {
  if (!view.lineKnown(line)) {
    const text = document.createElement('span');
    text.textContent = String(line);
    return text;
  }
  const anchor = document.createElement('a');
  const label = view.labels[entry];
  anchor.href = formatFragment({ line, label: label.name });
  anchor.tabIndex = -1;
  anchor.dataset.line = String(line);
  anchor.textContent = String(line);
  const origin = view.data ? originOf(view.data, view.rowOfLine(line)) : null;
  if (origin) anchor.title = `line ${line.toLocaleString('en-US')} = ${origin}`;
  return anchor;
}

function cell(className, ...content) {
  const element = document.createElement('span');
  element.setAttribute('role', 'gridcell');
  element.className = className;
  element.append(...content);
  return element;
}

function drawRow(view, index) {
  const k = view.rows[index];
  const label = view.labels[k];
  const { row } = gridRow(view.grid, index, 'trow');
  row.dataset.name = label.name;
  row.dataset.entry = String(k + 1);
  if (k === view.marked) row.classList.add('marked');
  if (k === view.cameFrom) row.classList.add('came-from');
  const name = document.createElement('a');
  name.href = formatFragment(placeOfEntry(view.labels, k));
  name.tabIndex = -1;
  name.textContent = label.name;
  const unused = isUnused(label);
  if (unused) row.classList.add('unused');
  if (!label.inReport) row.classList.add('left-out-label');
  const refs = [];
  for (const line of label.refs.subarray(0, REFS_IN_ROW)) refs.push(lineLink(view, line, k), ' ');
  if (label.refs.length > REFS_IN_ROW) refs.push(`… ${label.refs.length - REFS_IN_ROW} more`);
  row.append(
    cell('name', name, ...(unused ? [badge('unused')] : []), ...(label.dead && !unused ? [badge('dead')] : []),
      ...(label.inReport ? [] : [badge('not in report')])),
    cell('kind', label.kind),
    cell('defined', lineLink(view, label.line, k)),
    cell('uses', label.inReport ? String(label.refs.length) : '–'),
    cell('refs', ...refs));
  return row;
}

function badge(text) {
  const element = document.createElement('span');
  element.className = 'badge';
  element.textContent = text;
  return element;
}

// The entry of label `k` in full: its kind and line, and every referring line as a link.
function showEntry(view, k) {
  const panel = view.entryPanel;
  if (k < 0) {
    panel.replaceChildren();
    return;
  }
  const label = view.labels[k];
  const title = document.createElement('h3');
  title.textContent = label.name;
  const about = document.createElement('p');
  const uses = label.refs.length === 0 ? 'no line uses it' : `used in ${label.refs.length} line${label.refs.length === 1 ? '' : 's'}`;
  about.append(`${label.kind || 'No kind'}, defined in line `, lineLink(view, label.line, k),
    label.inReport ? `; ${uses}.` : '; not in the report, since its line comes after line 9,999 of the renumbered listing.');
  const refs = document.createElement('p');
  refs.className = 'entry-refs';
  const whole = view.hideParts && view.data ? wholeUseLines(view.data, k + 1) : null;
  const lines = whole ? label.refs.filter((line) => whole.has(line)) : label.refs;
  for (const line of lines.subarray(0, REFS_IN_ENTRY)) {
    const anchor = lineLink(view, line, k);
    anchor.tabIndex = 0;
    refs.append(anchor, ' ');
  }
  if (lines.length > REFS_IN_ENTRY) refs.append(`and ${lines.length - REFS_IN_ENTRY} more lines (see the report).`);
  if (whole && lines.length < label.refs.length) {
    refs.append(`(${label.refs.length - lines.length} line${label.refs.length - lines.length === 1 ? '' : 's'} where it is only part of a longer word hidden)`);
  }
  panel.replaceChildren(title, about, refs, ...callLists(view, k));
}

// A procedure's callers, each with the line of its call, and the labels it calls.
function callLists(view, k) {
  if (!view.data) return [];
  const { calledFrom, calls } = callsOf(view.data, k);
  const lists = [];
  if (calledFrom.length > 0) {
    const from = document.createElement('p');
    from.append('Called from: ');
    for (const { from: caller, row } of calledFrom) {
      const line = view.data.lineNumber[row];
      from.append(caller >= 0 ? entryLink(view, caller) : 'outside every procedure', ' (line ',
        line > 0 ? lineLink(view, line, k) : `row ${row + 1}`, ') ');
    }
    lists.push(from);
  }
  if (calls.length > 0) {
    const to = document.createElement('p');
    to.append('Calls: ');
    for (const callee of calls) to.append(entryLink(view, callee), ' ');
    lists.push(to);
  }
  lists.push(...callTree(view.data, k));
  if (view.labels[k].dead) {
    const dead = document.createElement('p');
    dead.textContent = 'Dead code: only code that is itself dead names it.';
    lists.push(dead);
  }
  return lists;
}

function entryLink(view, k) {
  const anchor = document.createElement('a');
  anchor.href = formatFragment(placeOfEntry(view.labels, k));
  anchor.textContent = view.labels[k].name;
  return anchor;
}
