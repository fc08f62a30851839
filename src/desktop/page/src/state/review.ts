// Review decisions: an append-only log per run whose current decisions say what counts for a
// position or one of its findings, where reviewers disagree and what a report receives. Every
// function leaves its arguments unchanged.
import type { Position, Result, Status } from './result_types.js';

export type Action = 'confirmed' | 'deferred' | 'query' | 'rematched';

export interface Decision {
  id: string;
  match_id: string;
  change_id: string | null;
  report_version: number;
  action: Action;
  note: string;
  reviewer: string;
  at_utc: string;
  after: string[];
}

export interface Review {
  runId: string;
  decisions: Decision[];
  made: string[]; // decisions added in this page, oldest first
}

export interface Identity {
  id: string;
  reviewer: string;
  at: string;
}

export const GROUPS = ['changed', 'new', 'removed', 'review', 'same'] as const;
export type Group = (typeof GROUPS)[number];

const GROUP_OF: Record<Status, Group> = {
  modified: 'changed', added: 'new', removed: 'removed', review: 'review', same: 'same', equivalent: 'same',
};

export const groupOf = (status: Status): Group => GROUP_OF[status];

export function groupCounts(positions: readonly Position[]): Record<Group, number> {
  const counts = { changed: 0, new: 0, removed: 0, review: 0, same: 0 };
  for (const position of positions) counts[groupOf(position.status)] += 1;
  return counts;
}

export const emptyReview = (runId: string): Review => ({ runId, decisions: [], made: [] });

const text = (a: string, b: string): number => (a < b ? -1 : a > b ? 1 : 0);

export const decisionOrder = (a: Decision, b: Decision): number =>
  text(a.at_utc, b.at_utc) || text(a.reviewer, b.reviewer) || text(a.id, b.id);

const targetKey = (match: string, change: string | null): string => `${match}\n${change ?? ''}`;

// The current decisions of one target's decisions: those no other lists in its `after`.
function current(decisions: readonly Decision[]): Decision[] {
  if (decisions.length === 0) return []; // most targets: asked of every position of a result
  const superseded = new Set(decisions.flatMap((decision) => decision.after));
  return decisions.filter((decision) => !superseded.has(decision.id)).sort(decisionOrder);
}

// The decisions of each target (position, then finding or none), gathered once per decision list:
// a list is never changed in place, a new decision makes a new one.
const targets = new WeakMap<readonly Decision[], Map<string, Map<string | null, Decision[]>>>();

function ofTarget(review: Review, match: string, change: string | null): readonly Decision[] {
  let index = targets.get(review.decisions);
  if (!index) {
    index = new Map();
    for (const decision of review.decisions) {
      let changes = index.get(decision.match_id);
      if (!changes) index.set(decision.match_id, changes = new Map());
      const key = decision.change_id ?? null;
      const list = changes.get(key);
      if (list) list.push(decision);
      else changes.set(key, [decision]);
    }
    targets.set(review.decisions, index);
  }
  return index.get(match)?.get(change ?? null) ?? [];
}

export const currentDecisions = (review: Review, match: string, change: string | null): Decision[] =>
  current(ofTarget(review, match, change));

const agreed = (decisions: Decision[]): Decision | undefined =>
  decisions.length > 0 && decisions.every((decision) => decision.action === decisions[0].action)
    ? decisions[decisions.length - 1] : undefined;

const conflicting = (decisions: Decision[]): Decision[] =>
  decisions.some((decision) => decision.action !== decisions[0].action) ? decisions : [];

export const agreedDecision = (review: Review, match: string, change: string | null): Decision | undefined =>
  agreed(currentDecisions(review, match, change));

export const conflictingDecisions = (review: Review, match: string, change: string | null): Decision[] =>
  conflicting(currentDecisions(review, match, change));

// The log grouped by target, in the order the targets first appear.
function byTarget(review: Review): Map<string, Decision[]> {
  const targets = new Map<string, Decision[]>();
  for (const decision of review.decisions) {
    const key = targetKey(decision.match_id, decision.change_id ?? null);
    const list = targets.get(key);
    if (list) list.push(decision);
    else targets.set(key, [decision]);
  }
  return targets;
}

export function reviewConflicts(review: Review): { match_id: string; change_id: string | null; states: Decision[] }[] {
  const conflicts = [];
  for (const decisions of byTarget(review).values()) {
    const states = conflicting(current(decisions));
    if (states.length > 0) conflicts.push({ match_id: decisions[0].match_id, change_id: decisions[0].change_id ?? null, states });
  }
  return conflicts;
}

export const positionAction = (position: Position, review: Review): Action | undefined =>
  agreedDecision(review, position.id, null)?.action;

export const findingAction = (position: Position, finding: string, review: Review): Action | undefined =>
  agreedDecision(review, position.id, finding)?.action;

export const isChecked = (position: Position): boolean =>
  !(position.quality ?? []).some((finding) => finding.severity === 'error');

export const isOpen = (position: Position, review: Review): boolean =>
  groupOf(position.status) !== 'same' && positionAction(position, review) !== 'confirmed';

// A test of openness for many positions: the log is grouped once, so a long log costs one pass
// rather than one pass per position.
export function openness(review: Review): (position: Position) => boolean {
  const whole = new Map<string, Decision[]>();
  for (const decision of review.decisions) {
    if ((decision.change_id ?? null) !== null) continue;
    const list = whole.get(decision.match_id);
    if (list) list.push(decision);
    else whole.set(decision.match_id, [decision]);
  }
  return (position) => {
    if (groupOf(position.status) === 'same') return false;
    const decisions = whole.get(position.id);
    return !decisions || agreed(current(decisions))?.action !== 'confirmed';
  };
}

export const openCount = (result: Result, review: Review): number => result.matches.filter(openness(review)).length;

export type Added = { review: Review } | { error: string };

export function addDecision(review: Review, result: Result, match: string, change: string | null, action: Action,
  note: string, identity?: Identity): Added {
  if (review.runId !== result.run_id) return { error: 'decision for another run' };
  const position = result.matches.find((candidate) => candidate.id === match);
  if (!position) return { error: 'no such position' };
  if (change !== null && ![...(position.geometry ?? []), ...(position.process ?? []), ...(position.commercial ?? [])]
    .some((finding) => finding.id === change)) return { error: 'no such finding' };
  if (action === 'confirmed' && !isChecked(position)) return { error: 'not checked, cannot be confirmed' };
  const who = identity ?? { id: `d_${review.decisions.length + 1}`, reviewer: '', at: '' };
  if (review.decisions.some((decision) => decision.id === who.id)) return { error: 'decision identifier used twice' };
  const decision: Decision = {
    id: who.id, match_id: match, change_id: change, report_version: result.report_version, action, note,
    reviewer: who.reviewer, at_utc: who.at, after: currentDecisions(review, match, change).map((d) => d.id),
  };
  return { review: { runId: review.runId, decisions: [...review.decisions, decision], made: [...review.made, decision.id] } };
}

export function undoDecision(review: Review): Review {
  const last = review.made[review.made.length - 1];
  if (last === undefined) return review;
  return {
    runId: review.runId,
    decisions: review.decisions.filter((decision) => decision.id !== last),
    made: review.made.slice(0, -1),
  };
}

export function decisionsForExport(review: Review):
  Pick<Decision, 'match_id' | 'change_id' | 'report_version' | 'action' | 'note'>[] {
  const superseded: Decision[] = [];
  const currents: Decision[] = [];
  for (const decisions of byTarget(review).values()) {
    const now = current(decisions);
    if (conflicting(now).length > 0) continue;
    const kept = new Set(now.map((decision) => decision.id));
    for (const decision of decisions) (kept.has(decision.id) ? currents : superseded).push(decision);
  }
  return [...superseded.sort(decisionOrder), ...currents.sort(decisionOrder)].map(
    ({ match_id, change_id, report_version, action, note }) => ({ match_id, change_id, report_version, action, note }));
}
