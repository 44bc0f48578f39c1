// The grid pattern for a virtual list: the list is one tab stop, the arrow keys move the active
// row (Up, Down, Page Up, Page Down, Home, End) and the active link in it (Left, Right), and
// Enter follows the active link. The active row is announced through aria-activedescendant.
import { drawnRow, rowsPerPage, scrollToRow } from './virtual_list.js';

export function createGrid(list, idPrefix) {
  const grid = { list, idPrefix, row: 0, item: -1 };
  list.viewport.addEventListener('keydown', (event) => onKey(grid, event));
  list.viewport.addEventListener('focus', () => showActive(grid));
  list.afterDraw = () => showActive(grid);
  return grid;
}

export function rowId(grid, index) {
  return `${grid.idPrefix}-${index}`;
}

// A row of the grid as drawn, `className` and its one cell, which the caller fills.
export function gridRow(grid, index, className) {
  const row = document.createElement('div');
  row.className = className;
  row.setAttribute('role', 'row');
  row.setAttribute('aria-rowindex', String(index + 1));
  row.id = rowId(grid, index);
  const cell = document.createElement('span');
  cell.setAttribute('role', 'gridcell');
  return { row, cell };
}

// Makes row `index` (and link `item` in it, -1 for none) the active one, scrolled into view.
export function setActive(grid, index, item = -1, centre = false) {
  if (grid.list.count === 0) return;
  grid.row = Math.max(0, Math.min(grid.list.count - 1, index));
  grid.item = item;
  scrollToRow(grid.list, grid.row, centre);
  showActive(grid);
}

// Marks the active row and link among the rows drawn; called again after each draw.
export function showActive(grid) {
  const { viewport, block } = grid.list;
  for (const old of block.querySelectorAll('.active')) old.classList.remove('active');
  const row = drawnRow(grid.list, grid.row);
  if (!row) {
    viewport.removeAttribute('aria-activedescendant');
    return;
  }
  const links = row.querySelectorAll('a');
  const link = grid.item >= 0 ? links[Math.min(grid.item, links.length - 1)] : null;
  const active = link || row.querySelector('[role="gridcell"]') || row;
  active.classList.add('active');
  row.classList.add('active');
  if (!active.id) active.id = `${rowId(grid, grid.row)}-active`;
  viewport.setAttribute('aria-activedescendant', active.id);
}

function onKey(grid, event) {
  if (event.altKey || event.ctrlKey || event.metaKey) return;
  const page = rowsPerPage(grid.list);
  const moves = { ArrowUp: -1, ArrowDown: 1, PageUp: -page, PageDown: page };
  if (event.key in moves) {
    setActive(grid, grid.row + moves[event.key], grid.item >= 0 ? 0 : -1);
  } else if (event.key === 'Home' || event.key === 'End') {
    setActive(grid, event.key === 'Home' ? 0 : grid.list.count - 1);
  } else if (event.key === 'ArrowLeft' || event.key === 'ArrowRight') {
    const row = drawnRow(grid.list, grid.row);
    const links = row ? row.querySelectorAll('a').length : 0;
    const step = event.key === 'ArrowRight' ? 1 : -1;
    grid.item = Math.max(-1, Math.min(links - 1, grid.item + step));
    showActive(grid);
  } else if (event.key === 'Enter') {
    const active = grid.list.block.querySelector('a.active');
    if (active) active.click();
    else return;
  } else {
    return;
  }
  event.preventDefault();
}
