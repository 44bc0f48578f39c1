// The comparison of two versions of a listing as the tool gives it (JSON): read, and counted.

// The comparison's labels from its JSON bytes; null when they are not a comparison.
export function readComparison(bytes) {
  try {
    const comparison = JSON.parse(new TextDecoder('latin1').decode(bytes));
    return Array.isArray(comparison.labels) ? comparison : null;
  } catch {
    return null;
  }
}

const CHANGES = { added: 'added', removed: 'removed', kind: 'kind changed', uses: 'uses changed' };
// How the summary counts each change: the same words after 1 and after 2.
const COUNTED = { added: 'added', removed: 'removed', kind: 'of another kind', uses: 'used differently' };

// "5 labels changed: 2 added, 1 removed, 1 of another kind, 1 used differently.", or "No label
// changed."
export function comparisonSummary(labels) {
  if (labels.length === 0) return 'No label changed.';
  const counts = new Map();
  for (const { change } of labels) counts.set(change, (counts.get(change) || 0) + 1);
  const parts = Object.keys(CHANGES).filter((change) => counts.has(change)).map((change) => `${counts.get(change)} ${COUNTED[change]}`);
  return `${labels.length} label${labels.length === 1 ? '' : 's'} changed: ${parts.join(', ')}.`;
}

export function changeName(change) {
  return CHANGES[change] || change;
}
