// The cross reference table's rows: which labels a filter keeps, in which order.

// The entries (indexes into `labels`) that `filter` keeps, in its order: `text` a part of the
// name (any letter case), `kind` one of the kinds or "none", `unused` only labels of the report
// that no line uses, `leftOut` only the labels the report leaves out;
// sorted by `sort` ("entry", "name", "kind", "line" or "uses"), ties in the report's order.
export function tableRows(labels, filter) {
  const text = (filter.text || '').trim().toLowerCase();
  const rows = [];
  for (let k = 0; k < labels.length; ++k) {
    const label = labels[k];
    if (text && !label.name.toLowerCase().includes(text)) continue;
    if (filter.kind === 'none' ? label.kind !== '' : filter.kind && label.kind !== filter.kind) continue;
    if (filter.unused && !isUnused(label)) continue;
    if (filter.leftOut && label.inReport) continue;
    rows.push(k);
  }
  const compare = COMPARE[filter.sort] || COMPARE.entry;
  return rows.sort((a, b) => compare(labels[a], labels[b]) || a - b);
}

const byText = (a, b) => (a < b ? -1 : a > b ? 1 : 0);
const COMPARE = {
  entry: () => 0,
  name: (a, b) => byText(a.name, b.name),
  kind: (a, b) => byText(a.kind || '\uffff', b.kind || '\uffff'),
  line: (a, b) => a.line - b.line,
  uses: (a, b) => b.refs.length - a.refs.length,
};

// A label of the report that no line uses; the report says nothing of those it leaves out.
export function isUnused(label) {
  return label.inReport && label.refs.length === 0;
}
