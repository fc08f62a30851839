import { describe, expect, it } from 'vitest';
import { NO_FILTER, filterRows, stepSelection } from '../../src/state/filter';
import {
  addDecision, agreedDecision, conflictingDecisions, currentDecisions, decisionsForExport, emptyReview, groupCounts,
  isOpen, openCount, positionAction, reviewConflicts, undoDecision, type Action, type Decision, type Review,
} from '../../src/state/review';
import type { Position, Result } from '../../src/state/result_types';

const position = (id: string, extra: Partial<Position> = {}): Position => ({ id, status: 'modified', ...extra });
const result = (...matches: Position[]): Result => ({ run_id: 'r1', report_version: 3, matches });
const decision = (id: string, action: Action, extra: Partial<Decision> = {}): Decision => ({
  id, match_id: 'm1', change_id: null, report_version: 3, action, note: '', reviewer: '', at_utc: '2026-01-01T10:00:00Z',
  after: [], ...extra,
});
const review = (...decisions: Decision[]): Review => ({ runId: 'r1', decisions, made: [] });

function decide(start: Review, target: Result, match: string, change: string | null, action: Action, id?: string): Review {
  const added = addDecision(start, target, match, change, action, '', id ? { id, reviewer: 'ann', at: '2026' } : undefined);
  if ('error' in added) throw new Error(added.error);
  return added.review;
}

describe('review decisions', () => {
  const one = result(position('m1', { geometry: [{ id: 'f1', kind: 'geometry.circle_diameter' }] }));

  it('a later decision made in the page supersedes the earlier one', () => {
    const decided = decide(decide(emptyReview('r1'), one, 'm1', null, 'confirmed'), one, 'm1', null, 'query');
    expect(decided.decisions.map((d) => [d.id, d.after])).toEqual([['d_1', []], ['d_2', ['d_1']]]);
    expect(positionAction(one.matches[0], decided)).toBe('query');
    expect(reviewConflicts(decided)).toEqual([]);
  });

  it('independent equal decisions agree and the newer counts', () => {
    const both = review(decision('a', 'confirmed', { at_utc: '2026-01-02' }), decision('b', 'confirmed', { at_utc: '2026-01-01' }));
    expect(agreedDecision(both, 'm1', null)?.id).toBe('a');
    expect(conflictingDecisions(both, 'm1', null)).toEqual([]);
  });

  it('independent different decisions conflict: no action, open, and nothing reaches a report', () => {
    const disputed = review(decision('a', 'confirmed'), decision('b', 'deferred'), decision('c', 'query', { match_id: 'm2' }));
    expect(positionAction(one.matches[0], disputed)).toBeUndefined();
    expect(isOpen(one.matches[0], disputed)).toBe(true);
    expect(reviewConflicts(disputed)).toEqual([{ match_id: 'm1', change_id: null, states: disputed.decisions.slice(0, 2) }]);
    expect(decisionsForExport(disputed).map((entry) => entry.action)).toEqual(['query']);
  });

  it('orders equal times by reviewer, then identifier', () => {
    const log = review(decision('z', 'deferred', { reviewer: 'bob' }), decision('b', 'deferred', { reviewer: 'ann' }),
      decision('a', 'deferred', { reviewer: 'ann' }));
    expect(currentDecisions(log, 'm1', null).map((d) => d.id)).toEqual(['a', 'b', 'z']);
  });

  it.each([
    ['another run', { ...emptyReview('r0') }, 'm1', null, 'deferred', 'decision for another run'],
    ['an unknown position', emptyReview('r1'), 'm9', null, 'deferred', 'no such position'],
    ['a quality finding', emptyReview('r1'), 'm2', 'q1', 'deferred', 'no such finding'],
    ['confirming an unchecked position', emptyReview('r1'), 'm2', null, 'confirmed', 'not checked, cannot be confirmed'],
    ['an identifier used twice', review(decision('d_2', 'query', { match_id: 'm2' })), 'm2', null, 'deferred',
      'decision identifier used twice'],
  ] as const)('refuses %s', (_, start, match, change, action, error) => {
    const target = result(position('m1'), position('m2', { quality: [{ code: 'q1', severity: 'error' }] }));
    expect(addDecision(start as Review, target, match, change, action as Action, '')).toEqual({ error });
  });

  it('defers an unchecked position', () => {
    const target = result(position('m2', { quality: [{ severity: 'error' }] }));
    expect(positionAction(target.matches[0], decide(emptyReview('r1'), target, 'm2', null, 'deferred'))).toBe('deferred');
  });

  it('undoes only decisions made in the page', () => {
    const loaded = review(decision('p1', 'query'));
    expect(undoDecision(loaded)).toBe(loaded);
    const decided = decide(loaded, one, 'm1', 'f1', 'confirmed', 'd_x');
    expect(undoDecision(decided)).toEqual(loaded);
  });

  it('exports superseded decisions before the current ones', () => {
    const decided = decide(decide(emptyReview('r1'), one, 'm1', null, 'query', 'q'), one, 'm1', null, 'confirmed', 'c');
    expect(decisionsForExport(decided)).toEqual([
      { match_id: 'm1', change_id: null, report_version: 3, action: 'query', note: '' },
      { match_id: 'm1', change_id: null, report_version: 3, action: 'confirmed', note: '' },
    ]);
  });

  it('counts groups and open positions; equivalent positions are never open', () => {
    const target = result(position('m1'), position('m2', { status: 'equivalent' }), position('m3', { status: 'added' }));
    const confirmed = review(decision('a', 'confirmed'), decision('b', 'query', { match_id: 'm2' }));
    expect(groupCounts(target.matches)).toEqual({ changed: 1, new: 1, removed: 0, review: 0, same: 1 });
    expect(openCount(target, confirmed)).toBe(1);
    expect(target.matches.filter((p) => isOpen(p, confirmed)).map((p) => p.id)).toEqual(['m3']);
  });
});

describe('position filter', () => {
  const rows = result(
    position('m1', { part_key: 'brk-12a', before: 'a.dxf', after: 'a.dxf' }),
    position('m2', { after: 'parts/Brk-12.dxf' }),
    position('m3', { part_key: 'other', status: 'same' }),
    position('m4', { part_key: 'whole', geometry: [{ id: 'f1', kind: 'k' }] }),
    position('m5', { part_key: 'single', geometry: [{ id: 'f2', kind: 'k' }] }),
  );
  const decided = review(decision('a', 'confirmed', { match_id: 'm4' }),
    decision('b', 'confirmed', { match_id: 'm5', change_id: 'f2' }));
  const ids = (positions: Position[]) => positions.map((p) => p.id);

  it.each([
    ['a trimmed query in part keys and files', { query: ' BRK-12 ' }, ['m1', 'm2']],
    ['the changed group with open positions only', { group: 'changed' as const, onlyOpen: true }, ['m1', 'm2', 'm5']],
    ['no filter', {}, ['m1', 'm2', 'm3', 'm4', 'm5']],
  ])('%s', (_, filter, expected) => {
    expect(ids(filterRows(rows, { ...NO_FILTER, ...filter }, decided))).toEqual(expected);
  });

  it.each([
    ['forwards', 'm1', 1, false, 'm2'],
    ['forwards from the last row', 'm5', 1, false, 'm5'],
    ['backwards from the first row', 'm1', -1, false, 'm1'],
    ['forwards over settled rows', 'm2', 1, true, 'm5'],
    ['backwards from the first open row', 'm1', -1, true, 'm1'],
    ['from a filtered-out selection', 'm9', -1, false, 'm1'],
    ['from a filtered-out selection, open only', 'm9', 1, true, 'm1'],
    ['from no selection', null, 1, false, 'm1'],
  ] as const)('steps %s', (_, selected, direction, openOnly, expected) => {
    expect(stepSelection(rows.matches, selected, direction, decided, openOnly)).toBe(expected);
  });

  it('selects nothing in an empty list', () => {
    expect(stepSelection([], 'm1', 1, decided, false)).toBeNull();
  });
});
