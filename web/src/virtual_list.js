// A virtual list: a scrolling viewport of rows of one height in which only the rows in view, and
// a margin of rows either side, are in the document. A list taller than a browser lets an element
// be is scrolled to scale: the scroll bar's range is mapped onto the rows' whole height.

const MARGIN_ROWS = 30;
const MAX_HEIGHT = 8_000_000;

export function createVirtualList(viewport, rowHeight, drawRow) {
  const spacer = document.createElement('div');
  spacer.className = 'spacer';
  const block = document.createElement('div');
  block.className = 'rows';
  spacer.append(block);
  viewport.replaceChildren(spacer);
  const list = { viewport, spacer, block, rowHeight, drawRow, count: 0, first: -1, last: -1, scheduled: false, afterDraw: null };
  viewport.addEventListener('scroll', () => scheduleDraw(list), { passive: true });
  new ResizeObserver(() => drawRows(list, true)).observe(viewport);
  return list;
}

// The rows' whole height, and how many pixels of it a pixel of scrolling moves.
function scale(list) {
  const total = list.count * list.rowHeight;
  const shown = Math.min(total, MAX_HEIGHT);
  const view = list.viewport.clientHeight;
  if (total <= MAX_HEIGHT || shown <= view) return { shown, factor: 1 };
  return { shown, factor: (total - view) / (shown - view) };
}

export function setRowCount(list, count) {
  list.count = count;
  list.spacer.style.height = `${scale(list).shown}px`;
  drawRows(list, true);
}

// Draws the rows again, for a change of what they show.
export function redraw(list) {
  drawRows(list, true);
}

function scheduleDraw(list) {
  if (list.scheduled) return;
  list.scheduled = true;
  requestAnimationFrame(() => {
    list.scheduled = false;
    drawRows(list, false);
  });
}

function drawRows(list, always) {
  const { factor } = scale(list);
  const top = list.viewport.scrollTop;
  const virtualTop = top * factor;
  const inView = Math.ceil(list.viewport.clientHeight / list.rowHeight);
  const first = Math.max(0, Math.floor(virtualTop / list.rowHeight) - MARGIN_ROWS);
  const last = Math.min(list.count, first + inView + 2 * MARGIN_ROWS);
  if (!always && first === list.first && last === list.last) return;
  list.first = first;
  list.last = last;
  list.block.style.transform = `translateY(${top + first * list.rowHeight - virtualTop}px)`;
  const rows = [];
  for (let index = first; index < last; ++index) rows.push(list.drawRow(index));
  list.block.replaceChildren(...rows);
  if (list.afterDraw) list.afterDraw();
}

// Scrolls row `index` into view: to the middle, unless it is in view already.
export function scrollToRow(list, index, always = false) {
  const { factor } = scale(list);
  const view = list.viewport.clientHeight;
  const rowTop = index * list.rowHeight;
  const virtualTop = list.viewport.scrollTop * factor;
  if (!always && rowTop >= virtualTop && rowTop + list.rowHeight <= virtualTop + view) return;
  list.viewport.scrollTop = Math.max(0, rowTop - (view - list.rowHeight) / 2) / factor;
  drawRows(list, true);
}

// The element drawn for row `index`, or null when it is not drawn.
export function drawnRow(list, index) {
  if (index < list.first || index >= list.last) return null;
  return list.block.children[index - list.first] || null;
}

// How many rows a page of the viewport holds.
export function rowsPerPage(list) {
  return Math.max(1, Math.floor(list.viewport.clientHeight / list.rowHeight) - 1);
}
