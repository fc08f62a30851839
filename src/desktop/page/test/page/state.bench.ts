// Timings of the state's pure work over large results and logs: npx vitest bench --run
import { bench } from 'vitest';
import { ComparisonSession } from '../../src/state/comparison_session';
import { filterRows, NO_FILTER } from '../../src/state/filter';
import { openCount, reviewConflicts, type Decision } from '../../src/state/review';
import type { Position, Result } from '../../src/state/result_types';

const statuses = ['modified', 'added', 'removed', 'review', 'same'] as const;
const matches: Position[] = Array.from({ length: 10_000 }, (_, i) => ({
  id: `m${i}`, status: statuses[i % 5], part_key: `KV-${i}`, before: `parts/a-${i}.dxf`, after: `parts/b-${i}.dxf`,
}));
const result: Result = { run_id: 'r', report_version: 1, matches };
const decisions: Decision[] = Array.from({ length: 10_000 }, (_, i) => ({
  id: `d${i}`, match_id: `m${i % 5000}`, change_id: null, report_version: 1, action: i % 3 ? 'confirmed' : 'deferred',
  note: '', reviewer: `r${i % 2}`, at_utc: `2026-01-01T00:00:${String(i % 60).padStart(2, '0')}Z`, after: [],
}));
const review = { runId: 'r', decisions, made: [] };

bench('filterRows over 10,000 positions', () => {
  filterRows(result, { ...NO_FILTER, query: ' kv-12 ', onlyOpen: true }, review);
});

bench('reviewConflicts over 10,000 decisions', () => {
  reviewConflicts(review);
});

bench('openCount over 10,000 positions and decisions', () => {
  openCount(result, review);
});

const session = new ComparisonSession(undefined);
for (let i = 0; i < 10; i++) session.subscribe(() => session.state.filter);
bench('one state change with ten subscribers', () => {
  session.filter({ query: 'x' });
});
