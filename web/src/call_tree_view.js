// The call tree of a procedure in its entry, both ways: each node a link to its label's entry
// and a button that draws the next step, so only what is expanded is in the page. A procedure
// already on the path from the root is named, not expanded again.
import { formatFragment, placeOfEntry } from './navigation.js';
import { treeStep } from './call_tree.js';

export function callTree(data, k) {
  const box = document.createElement('div');
  box.className = 'call-tree';
  for (const direction of ['up', 'down']) {
    if (treeStep(data, k, direction).length === 0) continue;
    const list = document.createElement('ul');
    list.append(node(data, k, direction, [], direction === 'up' ? 'Callers, up from ' : 'Callees, down from '));
    box.append(list);
  }
  return box.childNodes.length > 0 ? [box] : [];
}

function node(data, k, direction, path, lead = '') {
  const item = document.createElement('li');
  const name = data.labels[k].name;
  const link = document.createElement('a');
  link.href = formatFragment(placeOfEntry(data.labels, k));
  link.textContent = name;
  if (path.includes(k)) {
    item.append(link, ' (recursive)');
    return item;
  }
  const next = treeStep(data, k, direction);
  if (next.length === 0) {
    item.append(lead, link);
    return item;
  }
  const button = document.createElement('button');
  button.type = 'button';
  button.className = 'expand';
  button.setAttribute('aria-expanded', 'false');
  button.setAttribute('aria-label', `${direction === 'up' ? 'callers' : 'callees'} of ${name}`);
  button.textContent = '+';
  button.addEventListener('click', () => {
    const open = button.getAttribute('aria-expanded') === 'true';
    button.setAttribute('aria-expanded', String(!open));
    button.textContent = open ? '+' : '−';
    if (open) {
      item.querySelector('ul')?.remove();
      return;
    }
    const children = document.createElement('ul');
    for (const child of next) children.append(node(data, child, direction, [...path, k]));
    item.append(children);
  });
  item.append(button, ' ', lead, link);
  return item;
}
