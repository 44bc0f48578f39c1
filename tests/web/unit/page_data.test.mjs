// The run's uses as the page reads them: which lines hold a label as a whole name.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { wholeUseLines, usesOnRow } from '../../../web/src/page_data.js';

// Uses as the buffer holds them: row, entry, column | length << 16, kind | whole << 8.
function dataOf(uses, lineNumber) {
  const flat = new Uint32Array(uses.flatMap(([row, entry, column, length, whole]) => [row, entry, column | (length << 16), 4 | (whole << 8)]));
  return { uses: flat, useCount: uses.length, lineNumber: Uint16Array.from(lineNumber) };
}

test('a label\'s whole-name lines leave out the lines where it is only part of a longer word', () => {
  // FCB (entry 1) whole on row 0, only in FCB2 on row 1, both on row 2; FCB2 (entry 2) whole on rows 1, 2.
  const data = dataOf([[0, 1, 8, 3, 1], [1, 1, 8, 3, 0], [1, 2, 8, 4, 1], [2, 1, 8, 3, 0], [2, 1, 13, 3, 1], [2, 2, 8, 4, 1]],
    [10, 11, 12]);
  assert.deepEqual([...wholeUseLines(data, 1)], [10, 12]);
  assert.deepEqual([...wholeUseLines(data, 2)], [11, 12]);
  assert.deepEqual([...wholeUseLines(data, 3)], []);
  assert.deepEqual(usesOnRow(data, 1).map((use) => use[3]), [false, true]);
});
