// The names a chosen file is run and downloaded under.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { toolStem, chosenStem, isListingName } from '../../../web/src/run.js';

test('the tool is given a stem it reads as the file, whatever the chosen name', () => {
  const cases = [
    ['PRIMES.LST', 'PRIMES', 'PRIMES'],
    ['primes.lst', 'PRIMES', 'primes'],
    ['prog.v2.lst', 'PROG_V2', 'prog.v2'],
    ['my prog (1).LST', 'MY_PROG__1_', 'my prog (1)'],
    ['*?.lst', '__', '*?'],
    ['café.Lst', 'CAF_', 'café'],
  ];
  for (const [name, tool, chosen] of cases) {
    assert.equal(toolStem(name), tool, name);
    assert.equal(chosenStem(name), chosen, name);
  }
});

test('only a name ending in .LST with a stem is a listing', () => {
  for (const name of ['A.LST', 'a.lst', 'x.y.Lst']) assert.ok(isListingName(name), name);
  for (const name of ['.lst', 'notes.txt', 'A.LST.bak', 'LST']) assert.ok(!isListingName(name), name);
});
