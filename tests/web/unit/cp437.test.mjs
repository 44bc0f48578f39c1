// The listing's bytes as code page 437 text and back.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { GLYPHS, textOf, bytesOf, consoleText } from '../../../web/src/cp437.js';

test('every byte but 0, a blank as on the screen, has a glyph of its own, whose byte it gives back', () => {
  assert.equal(new Set(GLYPHS).size, 255);
  assert.equal(GLYPHS[0], GLYPHS[32]);
  const all = Uint8Array.from({ length: 255 }, (_, k) => k + 1);
  assert.deepEqual(bytesOf(textOf(all, 0, 255, false)), all);
  assert.equal(textOf(Uint8Array.from([0x41, 9, 0x82, 0xe1]), 0, 4), 'A\téß');
  assert.equal(bytesOf('€'), null);
});

test('the console leaves out terminal control sequences and carriage returns', () => {
  const bytes = Buffer.from('\x1b[2J\x1b[HMORVANE\r\nCounting\x1bc labels\r\n', 'latin1');
  assert.equal(consoleText(bytes), 'MORVANE\nCounting labels\n');
});
