// The run's results as the tool's module hands them over (src/page/page_data.h): typed arrays
// viewed in place over the buffer, and the labels with their names as text.
import { textOf } from './cp437.js';

export const KINDS = ['', 'Data', 'Procedure', 'Equate', 'Code'];
// What a use does, by the number the analysis gives it.
export const USE_KINDS = ['call', 'jump', 'conditional', 'write', 'read', 'address', 'data', 'expression', 'other'];
const MAGIC = 0x4450564d;
const LINES_CUT_SHORT = 1;
const NO_COLUMN = 0xffff;
// A label's marks: one of the report's, named only from dead code.
const IN_REPORT = 1;
const DEAD = 4;

const aligned = (offset) => Math.ceil(offset / 4) * 4;

export function decodePageData(buffer) {
  const header = new Uint32Array(buffer, 0, 12);
  if (header[0] !== MAGIC) throw new Error('the page data is not in the expected form');
  const [, lineCount, labelCount, referenceCount, useCount, nameBytes, flags, inReport, procedureCount, callCount,
    originCount, partCount] = header;
  let at = 48;
  const take = (Type, count) => {
    const view = new Type(buffer, at, count);
    at = aligned(at + count * Type.BYTES_PER_ELEMENT);
    return view;
  };
  const lineStart = take(Uint32Array, lineCount);
  const lineLength = take(Uint16Array, lineCount);
  const lineNumber = take(Uint16Array, lineCount);
  const labelFields = take(Uint32Array, labelCount * 8);
  const refFirst = take(Uint32Array, labelCount + 1);
  const refs = take(Uint16Array, referenceCount);
  const uses = take(Uint32Array, useCount * 4);
  const procedures = take(Uint32Array, procedureCount * 2);
  const calls = take(Uint32Array, callCount * 4);
  const origins = take(Uint32Array, originCount * 3);
  const partFields = take(Uint32Array, partCount * 2);
  const names = new Uint8Array(buffer, at, nameBytes);
  const labels = [];
  for (let k = 0; k < labelCount; ++k) {
    const [nameAt, nameLength, kind, line, row, column, marks, nameEntry] = labelFields.subarray(k * 8, k * 8 + 8);
    labels.push({
      entry: k + 1,
      name: textOf(names, nameAt, nameAt + nameLength, false),
      kind: KINDS[kind] || '',
      line,
      row,
      column: column === NO_COLUMN ? -1 : column,
      nameLength,
      inReport: (marks & IN_REPORT) !== 0,
      dead: (marks & DEAD) !== 0,
      nameEntry,
      refs: refs.subarray(refFirst[k], refFirst[k + 1]),
    });
  }
  const parts = [];
  for (let k = 0; k < partCount; ++k) parts.push(textOf(names, partFields[k * 2], partFields[k * 2] + partFields[k * 2 + 1], false));
  return {
    lineCount, lineStart, lineLength, lineNumber, labels, uses, useCount, inReport, procedures, calls, origins, parts,
    definitions: definitionsByRow(labels),
    cutShort: (flags & LINES_CUT_SHORT) !== 0,
  };
}

// The first row of each line number, -1 where no line has it.
export function rowsOfNumbers(data) {
  const rows = new Int32Array(65536).fill(-1);
  for (let row = data.lineCount - 1; row >= 0; --row) {
    const number = data.lineNumber[row];
    if (number > 0) rows[number] = row;
  }
  return rows;
}

// The labels each defining row defines, by row.
function definitionsByRow(labels) {
  const rows = new Map();
  for (const label of labels) {
    if (label.column < 0) continue;
    if (!rows.has(label.row)) rows.set(label.row, []);
    rows.get(label.row).push(label);
  }
  return rows;
}

// The uses on row `row`, as [column, length, entry, whole, kind] each: the uses are in row order, so the
// first is found by a binary search. Rows of four fields: line index, entry, column | length <<
// 16, and the marks.
export function usesOnRow(data, row) {
  let low = 0;
  let high = data.useCount;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (data.uses[middle * 4] < row) low = middle + 1;
    else high = middle;
  }
  const found = [];
  for (let k = low; k < data.useCount && data.uses[k * 4] === row; ++k) {
    const place = data.uses[k * 4 + 2];
    const marks = data.uses[k * 4 + 3];
    found.push([place & 0xffff, place >>> 16, data.uses[k * 4 + 1], ((marks >> 8) & 0xff) === 1, USE_KINDS[marks & 0xff] || 'other']);
  }
  return found;
}

// The line numbers on which entry `entry` (from 1) stands as a whole name, not only as a part of a
// longer word: the entry's list of lines less those where every use of it is a part.
export function wholeUseLines(data, entry) {
  const lines = new Set();
  for (let k = 0; k < data.useCount; ++k) {
    if (data.uses[k * 4 + 1] === entry && ((data.uses[k * 4 + 3] >> 8) & 0xff) === 1) lines.add(data.lineNumber[data.uses[k * 4]]);
  }
  return lines;
}

// The calls of and from the procedure of entry index `k`: whom it is called from (the calling
// procedure's entry index, -1 outside every procedure, and the row of the call) and the entry
// indexes it calls, each once.
export function callsOf(data, k) {
  const procedure = procedureOfEntry(data, k);
  const calledFrom = [];
  const calling = new Set();
  if (procedure === 0) return { calledFrom, calls: [] };
  for (let c = 0; c < data.calls.length; c += 4) {
    const [row, label, caller, callee] = data.calls.subarray(c, c + 4);
    if (callee === procedure) calledFrom.push({ from: caller > 0 ? data.procedures[(caller - 1) * 2] - 1 : -1, row });
    if (caller === procedure) calling.add(label - 1);
  }
  return { calledFrom, calls: [...calling] };
}

// The procedure (from 1) whose PROC line defines entry index `k`, 0 for none.
function procedureOfEntry(data, k) {
  for (let p = 0; p < data.procedures.length; p += 2) if (data.procedures[p] === k + 1) return p / 2 + 1;
  return 0;
}

// Where row `row` came from when the renumbering gave it another number or it stands in an
// included part: "DEFS.INC line 118", "line 118 of a part numbered anew" (no INCLUDE line before
// it), or "line 118"; null for a row as it was.
export function originOf(data, row) {
  const low = firstOriginFrom(data, row);
  if (low * 3 >= data.origins.length || data.origins[low * 3] !== row) return null;
  const number = data.origins[low * 3 + 1];
  const part = data.origins[low * 3 + 2];
  if (part === 0 && number === data.lineNumber[row]) return null;
  const line = `line ${number.toLocaleString('en-US')}`;
  if (part === 0) return line;
  return data.parts[part] ? `${data.parts[part]} ${line}` : `${line} of a part numbered anew`;
}

// The index of the first origin (rows of three fields, in row order) of row `row` or after it.
export function firstOriginFrom(data, row) {
  let low = 0;
  let high = data.origins.length / 3;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (data.origins[middle * 3] < row) low = middle + 1;
    else high = middle;
  }
  return low;
}
