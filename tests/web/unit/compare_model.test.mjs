// The comparison of two versions as the page reads and counts it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readComparison, comparisonSummary } from '../../../web/src/compare_model.js';

const bytes = (text) => Uint8Array.from(Buffer.from(text, 'latin1'));

test('a comparison is read from its JSON, anything else is none', () => {
  const read = readComparison(bytes('{"older": "OLD.LST", "newer": "NEW.LST", "labels": [{"name": "X\u00e9", "change": "added"}]}'));
  assert.equal(read.labels[0].name, 'X\u00e9');
  for (const text of ['', '{', '{"labels": 3}', 'null', '[1]']) assert.equal(readComparison(bytes(text)), null, text);
});

test('the summary counts each change, in a fixed order', () => {
  const cases = [
    [[], 'No label changed.'],
    [[{ change: 'uses' }], '1 label changed: 1 used differently.'],
    [[{ change: 'removed' }, { change: 'added' }, { change: 'uses' }, { change: 'added' }, { change: 'kind' }],
      '5 labels changed: 2 added, 1 removed, 1 of another kind, 1 used differently.'],
  ];
  for (const [labels, summary] of cases) assert.equal(comparisonSummary(labels), summary);
});
