// The cross reference table's rows: filters and orders.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { tableRows } from '../../../web/src/table_model.js';

const label = (name, kind, line, refs, inReport = true) => ({ name, kind, line, refs: Uint16Array.from(refs), inReport });
const labels = [
  label('START', 'Code', 5, [9, 12]),
  label('buffer', 'Data', 3, []),
  label('BUF2', 'Data', 4, [7]),
  label('ALONE', '', 8, []),
  label('MAIN', 'Procedure', 2, [1, 2, 3]),
  label('LATE', 'Code', 10000, [], false),
];
const rows = (filter) => tableRows(labels, filter);

test('filters by a part of the name in any letter case, by kind, by unused and by the report', () => {
  assert.deepEqual(rows({ text: ' buf ' }), [1, 2]);
  assert.deepEqual(rows({ kind: 'Data' }), [1, 2]);
  assert.deepEqual(rows({ kind: 'none' }), [3]);
  assert.deepEqual(rows({ unused: true }), [1, 3], 'a label the report leaves out is not unused');
  assert.deepEqual(rows({ leftOut: true }), [5]);
  assert.deepEqual(rows({ text: 'buf', unused: true }), [1]);
  assert.deepEqual(rows({ text: 'nothing' }), []);
});

test('sorts by name, kind, definition line and uses, ties in the report order', () => {
  assert.deepEqual(rows({}), [0, 1, 2, 3, 4, 5]);
  assert.deepEqual(rows({ sort: 'name' }), [3, 2, 5, 4, 0, 1]);
  assert.deepEqual(rows({ sort: 'kind' }), [0, 5, 1, 2, 4, 3], 'no kind last');
  assert.deepEqual(rows({ sort: 'line' }), [4, 1, 2, 0, 3, 5]);
  assert.deepEqual(rows({ sort: 'uses' }), [4, 0, 2, 1, 3, 5]);
  assert.deepEqual(rows({ sort: 'line', kind: 'Data' }), [1, 2]);
});
