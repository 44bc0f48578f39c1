// Places on the page as URL fragments, so that every followed link is an entry of the browser's
// history: "#line=2526" a listing line by its number, "#line=313&label=DOS_INT" a use of a label
// on a line, "#label=FCB" a label's entry ("&n=2" its second definition), "#report=40" a row of
// the report.

export function parseFragment(hash) {
  const text = hash.replace(/^#/, '');
  if (!text) return null;
  const fields = new Map();
  for (const part of text.split('&')) {
    const equals = part.indexOf('=');
    if (equals <= 0) return null;
    let value;
    try {
      value = decodeURIComponent(part.slice(equals + 1));
    } catch {
      return null;
    }
    fields.set(part.slice(0, equals), value);
  }
  const number = (key) => (/^[1-9][0-9]*$/.test(fields.get(key) || '') ? Number(fields.get(key)) : null);
  if (fields.has('line')) {
    const line = number('line');
    if (line === null) return null;
    return fields.has('label') ? { line, label: fields.get('label') } : { line };
  }
  if (fields.has('label') && fields.get('label') !== '') {
    return { label: fields.get('label'), n: fields.has('n') ? number('n') || 1 : 1 };
  }
  if (fields.has('report')) {
    const report = number('report');
    return report === null ? null : { report };
  }
  return null;
}

export function formatFragment(place) {
  if (place.line !== undefined) {
    return `#line=${place.line}` + (place.label ? `&label=${encodeURIComponent(place.label)}` : '');
  }
  if (place.label !== undefined) {
    return `#label=${encodeURIComponent(place.label)}` + (place.n > 1 ? `&n=${place.n}` : '');
  }
  return `#report=${place.report}`;
}

// The entry (index into `labels`) that a label place names, -1 for none.
export function entryOfPlace(labels, place) {
  let seen = 0;
  for (let k = 0; k < labels.length; ++k) {
    if (labels[k].name === place.label && ++seen === (place.n || 1)) return k;
  }
  return -1;
}

// The label place of entry `k`: its name, and which definition of that name it is.
export function placeOfEntry(labels, k) {
  let n = 0;
  for (let j = 0; j <= k; ++j) if (labels[j].name === labels[k].name) ++n;
  return { label: labels[k].name, n };
}
