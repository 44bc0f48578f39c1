// What a failure number means, from the README's table of failures (put in by the build), and
// the failure a console's last line reports.
/* global MORVANE_FAILURES */
const MEANINGS = typeof MORVANE_FAILURES === 'object' ? MORVANE_FAILURES : {};

export function failureMeaning(number) {
  return MEANINGS[String(number)] || '';
}

// The failure number in the console's "Error N at pgm-ctr: P", null when it has none.
export function reportedFailure(consoleText) {
  const found = /Error ([0-9]+) at pgm-ctr: [0-9]+\s*$/.exec(consoleText);
  return found ? Number(found[1]) : null;
}
