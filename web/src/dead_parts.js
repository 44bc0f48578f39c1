// Unused and dead labels, grouped by the included part of the listing each is defined in.
import { firstOriginFrom } from './page_data.js';

// The included part (an index into `data.parts`, 0 for the main listing) of row `row`.
export function partOfRow(data, row) {
  const at = firstOriginFrom(data, row);
  // A row with no origin of its own takes the part of the nearest one before it.
  if (at * 3 < data.origins.length && data.origins[at * 3] === row) return data.origins[at * 3 + 2];
  return at > 0 ? data.origins[(at - 1) * 3 + 2] : 0;
}

// The groups, in the order of their parts: { part, name, labels: [{ k, mark }] } where `mark`
// is "unused" or "dead"; parts with neither are left out.
export function deadByPart(data) {
  const groups = new Map();
  data.labels.forEach((label, k) => {
    const mark = label.inReport && label.refs.length === 0 ? 'unused' : label.dead ? 'dead' : '';
    if (!mark) return;
    const part = label.column < 0 ? 0 : partOfRow(data, label.row);
    if (!groups.has(part)) groups.set(part, { part, name: data.parts[part] || '', labels: [] });
    groups.get(part).labels.push({ k, mark });
  });
  return [...groups.values()].sort((a, b) => a.part - b.part);
}
