// The call tree from a procedure: one step of it at a time, up (its callers) or down (what it
// calls), from the run's call lists.
import { callsOf } from './page_data.js';

// The entry indexes one step from entry index `k`, each once, in entry order: its callers for
// "up" (calls from outside every procedure left out), what it calls for "down".
export function treeStep(data, k, direction) {
  const { calledFrom, calls } = callsOf(data, k);
  const next = direction === 'up' ? calledFrom.map(({ from }) => from).filter((from) => from >= 0) : calls;
  return [...new Set(next)].sort((a, b) => a - b);
}
