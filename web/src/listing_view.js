// The listing view: a row per line as the tool read it, each use of a label on it a link to the
// label's entry, the line a place is at and the name meant on it marked, matches of the search
// highlighted.
import { textOf } from './cp437.js';
import { usesOnRow, originOf } from './page_data.js';
import { createVirtualList, setRowCount, redraw } from './virtual_list.js';
import { createGrid, gridRow } from './grid_keys.js';
import { formatFragment, placeOfEntry } from './navigation.js';
import { isUnused } from './table_model.js';

export const ROW_HEIGHT = 20;

export function createListingView(viewport) {
  const view = { bytes: null, data: null, marked: -1, markedEntry: 0, cameFrom: -1, match: null, hideParts: false };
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

// Hides or shows again the uses that are only part of a longer word.
export function setHideParts(view, hide) {
  view.hideParts = hide;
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
  if (label && isUnused(label)) anchor.classList.add('unused');
  return anchor;
}

// The pieces of a line: plain text, the uses as links, the search match as a highlight.
function drawLine(view, index) {
  const { bytes, data } = view;
  const { row, cell } = gridRow(view.grid, index, 'row');
  if (index === view.marked) row.classList.add('marked');
  if (index === view.cameFrom) row.classList.add('came-from');
  const start = data.lineStart[index];
  const end = start + data.lineLength[index];
  const cuts = [];
  for (const label of data.definitions.get(index) || []) {
    cuts.push({ from: start + label.column, to: start + label.column + label.nameLength, entry: label.entry, definition: true });
  }
  // A whole name before a part of a longer word, a longer name before a shorter one at one place:
  // where names overlap, the first in this order is the link.
  const uses = usesOnRow(data, index).sort((a, b) => (b[3] - a[3]) || (b[1] - a[1]));
  for (const [column, length, entry, whole, kind] of uses) {
    if (!whole && view.hideParts) continue;
    cuts.push({ from: start + column, to: start + column + length, entry, part: !whole, kind });
  }
  if (view.match && view.match.row === index) {
    cuts.unshift({ from: start + view.match.column, to: start + view.match.column + view.match.length, match: true });
  }
  const taken = [];
  for (const cut of cuts) {
    if (cut.from >= start && cut.to <= end && !taken.some((other) => cut.from < other.to && other.from < cut.to)) taken.push(cut);
  }
  taken.sort((a, b) => a.from - b.from);
  let at = start;
  for (const cut of taken) {
    if (cut.from > at) cell.append(textOf(bytes, at, cut.from));
    const text = textOf(bytes, cut.from, cut.to);
    if (cut.match) {
      const mark = document.createElement('mark');
      mark.textContent = text;
      cell.append(mark);
    } else {
      const anchor = link(view, cut.entry, text);
      if (cut.definition) anchor.classList.add('definition');
      if (cut.part) anchor.classList.add('part');
      anchor.title = cut.definition ? 'definition' : `${cut.kind}${cut.part ? ', part of a longer word' : ''}`;
      if (index === view.marked && cut.entry === view.markedEntry) anchor.classList.add('meant');
      cell.append(anchor);
    }
    at = cut.to;
  }
  if (end > at) cell.append(textOf(bytes, at, end));
  if (cell.childNodes.length === 0) cell.append(' ');
  const origin = originOf(data, index);
  if (origin) {
    const note = document.createElement('span');
    note.className = 'origin';
    note.textContent = `  = ${origin}`;
    cell.append(note);
  }
  row.append(cell);
  return row;
}
