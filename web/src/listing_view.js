// The listing view: a row per line as the tool read it, each use of a label on it a link to the
// label's entry, the line a place is at and the name meant on it marked, matches of the search
// highlighted.
import { textOf } from './cp437.js';
import { usesOnRow } from './page_data.js';
import { createVirtualList, setRowCount, redraw } from './virtual_list.js';
import { createGrid, rowId } from './grid_keys.js';
import { formatFragment, placeOfEntry } from './navigation.js';

export const ROW_HEIGHT = 20;

export function createListingView(viewport) {
  const view = { bytes: null, data: null, marked: -1, markedEntry: 0, cameFrom: -1, match: null };
  view.list = createVirtualList(viewport, ROW_HEIGHT, (index) => drawLine(view, index));
  view.grid = createGrid(view.list, 'line');
  return view;
}

export function showListing(view, bytes, data) {
  view.bytes = bytes;
  view.data = data;
  view.marked = view.cameFrom = -1;
  view.match = null;
  view.list.viewport.setAttribute('aria-rowcount', String(data.lineCount));
  setRowCount(view.list, data.lineCount);
  view.grid.row = 0;
  view.grid.item = -1;
}

// Marks row `row` and, on it, the use of entry `entry` (0 for none); `cameFrom` the row left.
export function markLine(view, row, entry, cameFrom) {
  view.marked = row;
  view.markedEntry = entry;
  view.cameFrom = cameFrom;
  redraw(view.list);
}

export function setMatch(view, match) {
  view.match = match;
  redraw(view.list);
}

function link(view, entry, text) {
  const label = view.data.labels[entry - 1];
  const anchor = document.createElement('a');
  anchor.href = formatFragment(placeOfEntry(view.data.labels, entry - 1));
  anchor.tabIndex = -1;
  anchor.dataset.entry = String(entry);
  anchor.textContent = text;
  if (label && label.refs.length === 0) anchor.classList.add('unused');
  return anchor;
}

// The pieces of a line: plain text, the uses as links, the search match as a highlight.
function drawLine(view, index) {
  const { bytes, data } = view;
  const row = document.createElement('div');
  row.className = 'row';
  row.setAttribute('role', 'row');
  row.setAttribute('aria-rowindex', String(index + 1));
  row.id = rowId(view.grid, index);
  if (index === view.marked) row.classList.add('marked');
  if (index === view.cameFrom) row.classList.add('came-from');
  const cell = document.createElement('span');
  cell.setAttribute('role', 'gridcell');
  const start = data.lineStart[index];
  const end = start + data.lineLength[index];
  const cuts = usesOnRow(data, index).map(([column, length, entry]) => ({ from: start + column, to: start + column + length, entry }));
  if (view.match && view.match.row === index) {
    cuts.push({ from: start + view.match.column, to: start + view.match.column + view.match.length, match: true });
  }
  cuts.sort((a, b) => a.from - b.from);
  let at = start;
  for (const cut of cuts) {
    if (cut.from < at || cut.to > end) continue;
    if (cut.from > at) cell.append(textOf(bytes, at, cut.from));
    const text = textOf(bytes, cut.from, cut.to);
    if (cut.match) {
      const mark = document.createElement('mark');
      mark.textContent = text;
      cell.append(mark);
    } else {
      const anchor = link(view, cut.entry, text);
      if (index === view.marked && cut.entry === view.markedEntry) anchor.classList.add('meant');
      cell.append(anchor);
    }
    at = cut.to;
  }
  if (end > at) cell.append(textOf(bytes, at, end));
  if (cell.childNodes.length === 0) cell.append(' ');
  row.append(cell);
  return row;
}
