// Places as URL fragments: what the page reads from a typed, pasted or followed fragment.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseFragment, formatFragment, entryOfPlace, placeOfEntry } from '../../../web/src/navigation.js';

test('fragments name lines, uses on lines, labels and report rows', () => {
  const cases = [
    ['#line=2526', { line: 2526 }],
    ['#line=313&label=DOS_INT', { line: 313, label: 'DOS_INT' }],
    ['#label=FCB', { label: 'FCB', n: 1 }],
    ['#label=MAIN&n=2', { label: 'MAIN', n: 2 }],
    ['#label=%3F%3FA%25B', { label: '??A%B', n: 1 }],
    ['#report=40', { report: 40 }],
  ];
  for (const [hash, place] of cases) {
    assert.deepEqual(parseFragment(hash), place, hash);
    assert.equal(formatFragment(place), hash === '#label=FCB' ? '#label=FCB' : hash, `${hash} written again`);
  }
});

test('a fragment that names nothing is no place', () => {
  for (const hash of ['', '#', '#row-21', '#line=', '#line=0', '#line=-3', '#line=1e3', '#line=12x',
    '#label=', '#label=%E0%A4%A', '#report=abc', '#other=1', '#=5']) {
    assert.equal(parseFragment(hash), null, hash);
  }
});

test('a label place names the nth definition of its name', () => {
  const labels = [{ name: 'MAIN' }, { name: 'X' }, { name: 'MAIN' }];
  assert.equal(entryOfPlace(labels, { label: 'MAIN', n: 1 }), 0);
  assert.equal(entryOfPlace(labels, { label: 'MAIN', n: 2 }), 2);
  assert.equal(entryOfPlace(labels, { label: 'MAIN', n: 3 }), -1);
  assert.equal(entryOfPlace(labels, { label: 'main', n: 1 }), -1);
  assert.deepEqual(placeOfEntry(labels, 2), { label: 'MAIN', n: 2 });
  assert.deepEqual(placeOfEntry(labels, 1), { label: 'X', n: 1 });
});
