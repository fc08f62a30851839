import { afterEach, describe, expect, it, vi } from 'vitest';
import { AboutPoll, eventKind, folderText, problemOf, type StatusRecord } from '../../src/dialogs/about_poll';
import { exportBlocked, firstChoice, libraryName, scopeCounts, versionLines } from '../../src/dialogs/dialog_facts';
import { NO_FILTER } from '../../src/state/filter';
import type { Position } from '../../src/state/result_types';
import type { Decision } from '../../src/state/review';

const record = (phase: StatusRecord['status']['phase'], version = '1.0'): StatusRecord =>
  ({ version, folder: { path: '/jobs', on: phase !== 'off' }, status: { phase, events: [] }, updates: false });

// An about command whose answers the test hands out one by one, in any order.
function aboutCalls() {
  const waiting: { resolve: (value: unknown) => void; reject: (error: unknown) => void }[] = [];
  const about = () => new Promise<unknown>((resolve, reject) => waiting.push({ resolve, reject }));
  return { about, waiting };
}

describe('the status poll', () => {
  afterEach(() => vi.useRealTimers());

  it('asks at once and every second until stopped', async () => {
    vi.useFakeTimers();
    const about = vi.fn(async () => record('off'));
    const poll = new AboutPoll(about, () => {});
    poll.start();
    expect(about).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(3000);
    expect(about).toHaveBeenCalledTimes(4);
    poll.stop();
    await vi.advanceTimersByTimeAsync(3000);
    expect(about).toHaveBeenCalledTimes(4);
  });

  it('shows the answer that arrives last, keeps the record on a failure and skips an unchanged one', async () => {
    const { about, waiting } = aboutCalls();
    const shown: string[] = [];
    const poll = new AboutPoll(about, (r) => shown.push(`${r.status.phase} ${r.version}`));
    const asked = [poll.ask(), poll.ask(), poll.ask(), poll.ask(), poll.ask()];
    waiting[1].resolve(record('watching'));
    waiting[0].resolve(record('off'));
    waiting[2].reject('failed');
    waiting[3].resolve({ status: 'nonsense' });
    waiting[4].resolve(record('off'));
    await Promise.all(asked);
    expect(shown).toEqual(['watching 1.0', 'off 1.0']);
  });

  it('drops an answer that arrives after the dialog closed', async () => {
    const { about, waiting } = aboutCalls();
    const onRecord = vi.fn();
    const poll = new AboutPoll(about, onRecord);
    const asked = poll.ask();
    poll.stop();
    waiting[0].resolve(record('off'));
    await asked;
    expect(onRecord).not.toHaveBeenCalled();
  });

  it.each([
    [null, '/jobs'], ['', ''], ['/typed', '/typed'],
  ])('the folder field with typed text %j reads %j', (typed, text) => {
    expect(folderText(typed, record('off'))).toBe(text);
    expect(folderText(null, { ...record('off'), folder: null })).toBe('');
  });

  it.each([
    ['no_folder', 'no_folder'], [new Error('x'), 'failed'], [undefined, 'failed'], ['', 'failed'],
  ])('a failure %j is the problem %j', (error, problem) => {
    expect(problemOf(error)).toBe(problem);
  });

  it('names an event by its outcome when done, else by itself', () => {
    expect(eventKind({ event: 'done', job: 'j', outcome: 'changed', folder: '/r' })).toBe('changed');
    expect(eventKind({ event: 'inputs_changed', job: 'j' })).toBe('inputs_changed');
  });
});

const position = (id: string, status: Position['status'] = 'modified', part_key = id): Position =>
  ({ id, status, part_key, before: `${id}.dxf`, after: `${id}.dxf` });
const decision = (match: string, action: Decision['action'] = 'query'): Decision => ({ id: `d${match}`, match_id: match,
  change_id: null, report_version: 1, action, note: '', reviewer: '', at_utc: '2026-01-01T00:00:00Z', after: [] });

describe('the export dialog facts', () => {
  it('starts as PDF on A4 of the changes for all positions, not anonymised, without reference', () => {
    expect(firstChoice()).toEqual({ kind: 'pdf_a4', table: 'Changes', scope: 'all', anonymous: false, reference: '' });
  });

  it('counts the positions of each scope', () => {
    const matches = Array.from({ length: 40 }, (_, i) => position(`m${i}`, i < 3 ? 'added' : 'modified'));
    const review = { runId: 'r', decisions: [decision('m5'), decision('m6'), decision('m7', 'confirmed')], made: [] };
    expect(scopeCounts({ run_id: 'r', report_version: 1, matches }, review, { ...NO_FILTER, group: 'new' }))
      .toEqual({ all: 40, filter: 3, queries: 2 });
  });

  it.each([
    ['pdf_a4', false, undefined, false],
    ['svg', false, undefined, true],
    ['svg', false, position('m', 'same'), true],
    ['svg', true, position('m'), true],
    ['dxf', false, position('m', 'equivalent'), true],
    ['dxf', false, position('m', 'removed'), false],
  ] as const)('a %s export (anonymous %s) of %j is blocked: %s', (kind, anonymous, selected, blocked) => {
    expect(exportBlocked({ ...firstChoice(), kind, anonymous }, selected)).toBe(blocked);
  });
});

describe('the project and library dialog facts', () => {
  const version = (run_id: string, decisions: number) =>
    ({ run_id, saved_utc: '2026-03-01T10:00:00Z', positions: 7, review: Array.from({ length: decisions }, (_, i) => decision(`m${i}`)) });
  const review = { runId: 'r2', decisions: [decision('a'), decision('b'), decision('c'), decision('d')], made: [] };

  it('lists no versions for one calculation, and marks the one on screen among three', () => {
    expect(versionLines([version('r1', 1)], 'r1', review)).toEqual([]);
    expect(versionLines([version('r1', 1), version('r2', 2), version('r3', 0)], 'r2', review)
      .map(({ current, decisions }) => [current, decisions])).toEqual([[false, 1], [true, 4], [false, 0]]);
  });

  it.each([
    ['', [{ name: 'a.dxf', webkitRelativePath: 'parts/sub/a.dxf' }], 'parts'],
    ['  ', [{ name: 'a.dxf', webkitRelativePath: 'parts\\a.dxf' }], 'parts'],
    ['Plates', [{ name: 'a.dxf', webkitRelativePath: 'parts/a.dxf' }], 'Plates'],
  ])('a library typed as %j from %j is named %j', (typed, files, name) => {
    expect(libraryName(typed, files.map((file) => ({ ...file, blob: new Blob([]) })))).toBe(name);
  });
});
