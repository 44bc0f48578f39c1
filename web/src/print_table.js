// The cross reference as a document for printing: the whole table, every label, made only while
// the page prints.
export function printTable(container, labels) {
  const table = document.createElement('table');
  const head = table.createTHead().insertRow();
  for (const title of ['Label', 'Kind', 'Defined', 'Referenced in']) {
    const cell = document.createElement('th');
    cell.scope = 'col';
    cell.textContent = title;
    head.append(cell);
  }
  const body = table.createTBody();
  for (const label of labels) {
    const row = body.insertRow();
    for (const text of [label.name, label.kind, String(label.line), Array.from(label.refs).join(' ')]) {
      row.insertCell().textContent = text;
    }
  }
  container.replaceChildren(table);
}
