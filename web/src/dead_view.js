// The list of unused and dead labels, by included part, each a link to its entry: drawn only
// while its box is open.
import { formatFragment, placeOfEntry } from './navigation.js';
import { deadByPart } from './dead_parts.js';

const LABELS_IN_GROUP = 500;

export function showDeadList(box, list, data) {
  list.replaceChildren();
  if (!box.open || !data) return;
  const groups = deadByPart(data);
  if (groups.length === 0) list.append('No label is unused or dead.');
  for (const { name, labels } of groups) {
    const title = document.createElement('h3');
    title.textContent = `${name || 'The main listing'}: ${labels.length} label${labels.length === 1 ? '' : 's'}`;
    const names = document.createElement('p');
    for (const { k, mark } of labels.slice(0, LABELS_IN_GROUP)) {
      const anchor = document.createElement('a');
      anchor.href = formatFragment(placeOfEntry(data.labels, k));
      anchor.textContent = data.labels[k].name;
      anchor.className = mark;
      anchor.title = mark === 'dead' ? 'dead: only dead code names it' : 'unused: no line names it';
      names.append(anchor, ` (${mark}) `);
    }
    if (labels.length > LABELS_IN_GROUP) names.append(`and ${labels.length - LABELS_IN_GROUP} more.`);
    list.append(title, names);
  }
}
