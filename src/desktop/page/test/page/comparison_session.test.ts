import { describe, expect, it } from 'vitest';
import type { Delivery, RunHandle, RunOptions } from '../../src/engine/pool/engine_pool';
import { Cancelled, EngineFailure, Refused } from '../../src/engine/pool/errors';
import type { Source } from '../../src/engine/pool/messages';
import { ComparisonSession, type Pool } from '../../src/state/comparison_session';
import { KeptItems } from '../../src/state/projects';
import type { PickedFile } from '../../src/state/session_helpers';

interface Deferred<T> { promise: Promise<T>; resolve(value: T): void; reject(error: unknown): void }
const deferred = <T>(): Deferred<T> => {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((ok, fail) => { resolve = ok; reject = fail; });
  return { promise, resolve, reject };
};

const position = (id: string, extra: object = {}) => ({ id, status: 'modified', part_key: null, geometry: [], process: [],
  commercial: [], quality: [], evidence: [], alternatives: [], ...extra });
const resultOf = (runId: string, matches: ReturnType<typeof position>[], counts?: object) => ({
  schema_version: 1, run_id: runId, report_version: 1, matches, tables: ['t'], unresolved: [], inventory: {}, unmatched: {},
  issue_counts: { same: 0, equivalent: 0, added: 0, removed: 0, review: 0, modified: matches.length, ...counts },
});

// A pool whose runs are settled by the test; specifications are records {id}.
class FakePool implements Pool {
  keys = 0;
  runs: { spec: unknown; options: RunOptions; result: Deferred<unknown>; cancelled: boolean }[] = [];
  views = 0;
  released: string[] = [];
  viewAnswer: () => Promise<{ view: unknown; none?: string }> = async () => ({ view: { paths: [] } });

  delivery(source: Source): Delivery { return { key: `d${++this.keys}`, source, info: null }; }
  inspect = async (delivery: Delivery) => ({ content_id: delivery.key });
  propose = async () => ({ spec: { id: 'r1' }, runId: 'r1', tables: ['proposed'] });
  plan = async () => ({ runId: 'x', tables: ['planned'] });
  view = () => { this.views += 1; return this.viewAnswer(); };
  call: Pool['call'] = async () => ({ answer: {}, output: null });
  release = (delivery: Delivery) => { this.released.push(delivery.key); };
  setKernel = () => {};
  forgetResults = () => {};
  run(spec: unknown, _a: Delivery | null, _b: Delivery, options: RunOptions = {}): RunHandle {
    const entry = { spec, options, result: deferred<unknown>(), cancelled: false };
    this.runs.push(entry);
    return { runId: Promise.resolve((spec as { id: string }).id), result: entry.result.promise, cancel: () => { entry.cancelled = true; } };
  }
}

// A shelf that cannot be listed: kept items are unavailable.
const noShelf = new KeptItems({ names: async () => { throw 'failed'; }, read: async () => new Uint8Array(),
  write: async () => {}, remove: async () => {}, clear: async () => 0 });

const files = (name: string): PickedFile[] => [{ name, blob: new Blob(['x']) }];
const tick = async () => { for (let i = 0; i < 10; i++) await Promise.resolve(); };

async function ready(storage?: Storage) {
  const pool = new FakePool();
  const session = new ComparisonSession(storage ?? memoryStorage(), noShelf);
  session.engineReady(pool);
  session.put('a', files('a.zip'));
  session.put('b', files('b.zip'));
  await tick();
  return { pool, session };
}

function memoryStorage(): Storage {
  const items = new Map<string, string>();
  return { getItem: (key: string) => items.get(key) ?? null, setItem: (key: string, value: string) => { items.set(key, value); },
    removeItem: (key: string) => { items.delete(key); } } as Storage;
}

async function finish(session: ComparisonSession, pool: FakePool, result: unknown) {
  pool.runs.at(-1)!.result.resolve(result);
  await tick();
  return session.state;
}

describe('ComparisonSession', () => {
  it('replaces its state on every change and calls listeners in order, synchronously', () => {
    const session = new ComparisonSession(memoryStorage(), noShelf);
    const seen: string[] = [];
    const before = session.state;
    session.subscribe(() => seen.push(`one ${session.state.engine}`));
    const off = session.subscribe(() => seen.push('two'));
    session.engineReady(null);
    off();
    session.filter({ query: 'x' });
    expect(seen).toEqual(['one failed', 'two', 'one failed']);
    expect(session.state).not.toBe(before);
    expect(before.engine).toBe('loading');
  });

  it('loads both sides, proposes and runs, and accepts the result', async () => {
    const { pool, session } = await ready();
    expect(session.state.sides.a?.info).toEqual({ content_id: 'd1' });
    const compared = session.compare();
    await tick();
    expect(session.state.running).toBe(true);
    await session.compare(); // while running: nothing
    expect(pool.runs).toHaveLength(1);
    pool.runs[0].options.onProgress?.({ stage: 'compare', done: 1, total: 2 });
    pool.runs[0].options.onPartial?.([{}, {}]);
    expect([session.state.progress?.done, session.state.arrived]).toEqual([1, 2]);
    const state = await finish(session, pool, resultOf('r1', [position('m1')]));
    await compared;
    expect([state.running, state.progress, state.result?.run_id, state.selected, state.tables]).toEqual([false, null, 'r1', 'm1', ['t']]);
    expect(session.stale).toBe(false);
  });

  it('refuses a result whose counts do not fit and keeps the previous one', async () => {
    const { pool, session } = await ready();
    void session.compare();
    await tick();
    await finish(session, pool, resultOf('r1', [position('m1')]));
    void session.recalculate();
    await tick();
    const state = await finish(session, pool, resultOf('r1', [position('m1'), position('m2'), position('m3')], { modified: 2 }));
    expect([state.problem, state.result?.matches.length, state.running]).toEqual([{ code: 'ui.error.invalid_result' }, 1, false]);
  });

  it('is stale after an edit, even to an equal specification, until a recalculation', async () => {
    const { pool, session } = await ready();
    void session.compare();
    await tick();
    await finish(session, pool, resultOf('r1', [position('m1')]));
    await session.edit((spec) => ({ ...(spec as object) }));
    expect([session.stale, session.state.tables]).toEqual([true, ['planned']]);
    void session.recalculate();
    await tick();
    await finish(session, pool, resultOf('r1', [position('m1')]));
    expect(session.stale).toBe(false);
  });

  it('an edit during a run drops the run and frees the page', async () => {
    const { pool, session } = await ready();
    void session.compare();
    await tick();
    await session.edit((spec) => spec);
    expect([session.state.running, session.state.progress, session.state.cancelled, pool.runs[0].cancelled]).toEqual([false, null, false, true]);
    void session.compare();
    await tick();
    expect(pool.runs).toHaveLength(2);
  });

  it('brings decisions of a result back after a run with other settings', async () => {
    const { pool, session } = await ready();
    void session.compare();
    await tick();
    await finish(session, pool, resultOf('r1', [position('m1')]));
    session.decide('m1', null, 'deferred', '');
    await session.edit(() => ({ id: 'r2' }));
    void session.recalculate();
    await tick();
    await finish(session, pool, resultOf('r2', [position('m1')]));
    expect(session.state.review.decisions).toEqual([]);
    await session.edit(() => ({ id: 'r1' }));
    void session.recalculate();
    await tick();
    await finish(session, pool, resultOf('r1', [position('m1')]));
    expect(session.state.review.decisions.map((d) => d.action)).toEqual(['deferred']);
  });

  it('hands the modules well-formed texts: a note and a reviewer name cut inside a surrogate pair', async () => {
    const { pool, session } = await ready();
    void session.compare();
    await tick();
    await finish(session, pool, resultOf('r1', [position('m1')]));
    session.setReviewer(`${'x'.repeat(79)}😀`);
    expect(session.state.reviewer).toBe('x'.repeat(79));
    session.decide('m1', null, 'deferred', 'a\uD800');
    const [made] = session.state.review.decisions;
    expect([made.note, made.reviewer]).toEqual(['a\uFFFD', 'x'.repeat(79)]);
  });

  it('carries the selection over by identifier, then by part key', async () => {
    const { pool, session } = await ready();
    void session.compare();
    await tick();
    await finish(session, pool, resultOf('r1', [position('m1', { part_key: 'P-1' }), position('m2')]));
    session.select('m1');
    void session.recalculate();
    await tick();
    await finish(session, pool, resultOf('r1', [position('m9', { part_key: 'P-1' }), position('m2')]));
    expect(session.state.selected).toBe('m9');
  });

  it.each([
    [new Cancelled(), null],
    [new Refused('stale'), { code: 'engine.inputs_changed' }],
    [new EngineFailure('engine.out_of_memory'), { code: 'engine.out_of_memory' }],
    [new Error('x'), { code: 'engine.failed' }],
  ])('reports a run failing with %s as its problem', async (error, problem) => {
    const { pool, session } = await ready();
    void session.compare();
    await tick();
    pool.runs[0].result.reject(error);
    await tick();
    expect(session.state.problem).toEqual(problem);
  });

  it('makes one engine call for two views of one drawing and asks again after a failure', async () => {
    const { pool, session } = await ready();
    void session.compare();
    await tick();
    await finish(session, pool, resultOf('r1', [position('m1')]));
    await Promise.all([session.shown('a', 'x.dxf'), session.shown('a', 'x.dxf')]);
    expect(pool.views).toBe(1);
    pool.viewAnswer = () => Promise.reject(new Error('broken'));
    await session.shown('b', 'y.dxf').catch(() => {});
    await session.shown('b', 'y.dxf').catch(() => {});
    expect(pool.views).toBe(3);
  });

  it('caches pages of one sheet apart and asks again for a new result', async () => {
    const { pool, session } = await ready();
    const calls: unknown[] = [];
    pool.call = async (op) => {
      calls.push(op.page);
      return { answer: { sheet: { view: { paths: [] }, pages: 3, page: op.page, kind: 'vector', strokes: 0 } }, output: null };
    };
    void session.compare();
    await tick();
    await finish(session, pool, resultOf('r1', [position('m1')]));
    const second = await session.shown('a', 'S.PDF', 2);
    await session.shown('a', 'S.PDF', 3);
    await session.shown('a', 'S.PDF', 2);
    expect(calls).toEqual([2, 3]);
    expect(second).toEqual({ view: { paths: [] }, sheet: { pages: 3, page: 2, kind: 'vector', partial: false } });
    void session.recalculate();
    await tick();
    await finish(session, pool, resultOf('r1', [position('m1')]));
    await session.shown('a', 'S.PDF', 2);
    expect(calls).toEqual([2, 3, 2]);
  });

  it('cuts the reviewer name to 80 characters and removes a blank one from storage', async () => {
    const storage = memoryStorage();
    const session = new ComparisonSession(storage, noShelf);
    session.setReviewer('x'.repeat(100));
    expect([session.state.reviewer.length, storage.getItem('kv-reviewer')?.length]).toEqual([80, 80]);
    session.setReviewer('   ');
    expect([session.state.reviewer, storage.getItem('kv-reviewer')]).toEqual(['   ', null]);
    session.storageReady();
    expect(session.state.storage).toBe('available');
    await tick();
    expect(session.state.storage).toBe('unavailable');
  });

  it('publishes the kernel install in whole percents, only when they change', async () => {
    const session = new ComparisonSession(memoryStorage(), noShelf);
    session.engineReady(new FakePool());
    const percents: number[] = [];
    await session.kernelFrom({
      megabytes: async () => 22, installed: async () => false, load: async () => ({} as WebAssembly.Module),
      install: async (progress) => { for (const done of [0, 1, 5, 10, 999, 1000]) progress?.(done, 1000); },
    });
    session.subscribe(() => percents.push(session.state.kernel.percent));
    await session.installKernel();
    expect([...new Set(percents)]).toEqual([0, 1, 99, 100]);
    expect(session.state.kernel).toEqual({ state: 'ready', percent: 100, megabytes: 22 });
  });

  it('does not install a kernel of unknown size', async () => {
    const session = new ComparisonSession(memoryStorage(), noShelf);
    let installs = 0;
    await session.kernelFrom({ megabytes: async () => undefined, installed: async () => false,
      install: async () => { installs += 1; }, load: async () => ({} as WebAssembly.Module) });
    await session.installKernel();
    expect([installs, session.state.kernel.state]).toEqual([0, 'unknown']);
  });

  it('resets to the start and keeps the preferences', async () => {
    const { pool, session } = await ready();
    session.view({ mode: 'split' });
    session.reset();
    expect([session.state.sides, session.state.mode, session.state.engine, pool.released]).toEqual([
      { a: null, b: null }, 'split', 'ready', ['d1', 'd2']]);
  });
});
