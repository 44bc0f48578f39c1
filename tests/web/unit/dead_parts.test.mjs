// Unused and dead labels grouped by the included part each is defined in.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { deadByPart, partOfRow } from '../../../web/src/dead_parts.js';

const label = (name, row, { refs = 1, dead = false, inReport = true, column = 0 } = {}) =>
  ({ name, row, column, dead, inReport, refs: new Uint16Array(refs) });

test('a row takes the part of its own origin, or of the nearest before it', () => {
  // Rows 0-1 in the main listing, 2-3 in DEFS.INC (part 1), 4 back in the main listing.
  const data = { origins: Uint32Array.from([0, 1, 0, 2, 1, 1, 4, 3, 0]), parts: ['', 'DEFS.INC'] };
  assert.deepEqual([0, 1, 2, 3, 4, 9].map((row) => partOfRow(data, row)), [0, 0, 1, 1, 0, 0]);
  assert.equal(partOfRow({ origins: new Uint32Array(0), parts: [''] }, 7), 0);
});

test('unused and dead labels come by part, in the parts\' order, live ones left out', () => {
  const data = {
    origins: Uint32Array.from([0, 1, 0, 10, 1, 1, 20, 1, 2]),
    parts: ['', 'DEFS.INC', ''],
    labels: [
      label('TABLE', 12, { refs: 0 }), label('MAIN', 1), label('OLD', 3, { dead: true }),
      label('SPARE', 25, { refs: 0 }), label('LATE', 30, { refs: 0, inReport: false }), label('GONE', 2, { refs: 0 }),
    ],
  };
  assert.deepEqual(deadByPart(data), [
    { part: 0, name: '', labels: [{ k: 2, mark: 'dead' }, { k: 5, mark: 'unused' }] },
    { part: 1, name: 'DEFS.INC', labels: [{ k: 0, mark: 'unused' }] },
    { part: 2, name: '', labels: [{ k: 3, mark: 'unused' }] },
  ]);
  assert.deepEqual(deadByPart({ ...data, labels: [label('MAIN', 1)] }), []);
});
