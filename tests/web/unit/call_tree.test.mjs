// One step of the call tree: a procedure's callers up, its callees down.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { treeStep } from '../../../web/src/call_tree.js';

test('a step gives each caller or callee once, in entry order, with calls from outside every procedure left out', () => {
  // Procedures (entry, end): MAIN (entry 1), WORK (entry 2), LEAF (entry 3). Calls: row, label,
  // caller, callee (procedures from 1, 0 outside every procedure).
  const data = {
    procedures: Uint32Array.from([1, 9, 2, 19, 3, 29]),
    calls: Uint32Array.from([5, 3, 1, 3, 6, 2, 1, 2, 7, 3, 1, 3, 15, 3, 2, 3, 16, 2, 2, 2, 40, 2, 0, 2]),
  };
  assert.deepEqual(treeStep(data, 0, 'down'), [1, 2]);
  assert.deepEqual(treeStep(data, 2, 'up'), [0, 1]);
  assert.deepEqual(treeStep(data, 1, 'up'), [0, 1], 'WORK calls itself; the call from outside is left out');
  assert.deepEqual(treeStep(data, 2, 'down'), []);
  assert.deepEqual(treeStep(data, 5, 'up'), [], 'not a procedure');
});
