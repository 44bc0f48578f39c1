// The changes from an older version of the listing, per label: what changed and the uses added
// and removed, each with its line in the version that has it. Drawn once, for at most
// LABELS_SHOWN labels: the rest are counted.
import { formatFragment } from './navigation.js';
import { comparisonSummary, changeName } from './compare_model.js';

const LABELS_SHOWN = 1000;

export function showComparison(panel, comparison, olderName) {
  const title = document.createElement('h2');
  title.textContent = `Changes from ${olderName}`;
  const summary = document.createElement('p');
  summary.className = 'compare-summary';
  summary.textContent = comparisonSummary(comparison.labels);
  const list = document.createElement('ul');
  list.className = 'compare-list';
  for (const label of comparison.labels.slice(0, LABELS_SHOWN)) list.append(labelItem(label));
  panel.replaceChildren(title, summary, list);
  if (comparison.labels.length > LABELS_SHOWN) panel.append(`and ${comparison.labels.length - LABELS_SHOWN} more labels.`);
  panel.hidden = false;
}

function labelItem(label) {
  const item = document.createElement('li');
  item.dataset.change = label.change;
  const name = label.change === 'removed' ? document.createElement('span') : document.createElement('a');
  if (label.change !== 'removed') name.href = formatFragment({ label: label.name, n: 1 });
  name.textContent = label.name;
  const kinds = label.change === 'kind' ? ` (${label.older_kind || 'no kind'} → ${label.kind || 'no kind'})` : '';
  item.append(name, ` ${changeName(label.change)}${kinds}`);
  for (const [uses, sign] of [[label.uses_added, '+'], [label.uses_removed, '−']]) {
    for (const use of uses || []) {
      const row = document.createElement('div');
      row.className = sign === '+' ? 'use-added' : 'use-removed';
      row.textContent = `${sign} line ${use.line}, ${use.kind}${use.whole ? '' : ' (part of a word)'}: ${use.text}`;
      item.append(row);
    }
  }
  return item;
}
