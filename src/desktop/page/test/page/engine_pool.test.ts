import { describe, expect, it } from 'vitest';
import { EnginePool, poolSize, RESULT_CACHE_BYTES } from '../../src/engine/pool/engine_pool';
import { Cancelled, EngineFailure, Refused } from '../../src/engine/pool/errors';
import type { Source } from '../../src/engine/pool/messages';
import { spawner, type Script } from './fakes/fake_worker';

const module = {} as WebAssembly.Module;
const source: Source = { kind: 'files', files: [] };

function pool(processors: number, script?: Script) {
  const { workers, spawn } = spawner(script);
  return { pool: new EnginePool({ module, spawn, processors, readers: 'kvapp://localhost/readers/' }), workers };
}

const settle = async () => {
  for (let i = 0; i < 20; i++) await Promise.resolve();
};

async function failure(promise: Promise<unknown>): Promise<unknown> {
  try {
    await promise;
  } catch (error) {
    return error;
  }
  throw new Error('the promise did not fail');
}

describe('EnginePool', () => {
  it.each([[1, 1], [2, 1], [3, 2], [8, 4], [64, 4], [0, 1]])('with %i processors has %i workers', (processors, size) => {
    expect(poolSize(processors)).toBe(size);
  });

  it('starts a new worker for a job whose deliveries no free worker holds, while below its size', async () => {
    const { pool: engine, workers } = pool(8);
    const a = engine.delivery(source);
    const b = engine.delivery(source);
    await engine.inspect(a);
    expect(workers).toHaveLength(1);
    expect(await engine.inspect(a)).toEqual({ content_id: `c-${a.key}` });
    expect(workers).toHaveLength(1); // the worker holding a serves it again
    await engine.plan({}, a, b);
    expect(workers).toHaveLength(2);
    expect(workers[0].received[0]).toEqual({ type: 'init', module, readers: 'kvapp://localhost/readers/' });
  });

  it('unloads the least recently used delivery the job does not need', async () => {
    const { pool: engine, workers } = pool(1);
    const held = [1, 2, 3, 4].map(() => engine.delivery(source));
    for (const delivery of held) await engine.inspect(delivery);
    await engine.inspect(held[0]); // now the most recent
    await engine.plan({}, held[1], engine.delivery(source));
    const unloads = workers[0].received.filter((message) => message.type === 'unload');
    expect(unloads).toEqual([{ type: 'unload', key: held[2].key }]);
  });

  it('answers a run of a cached run identifier without starting it', async () => {
    const { pool: engine, workers } = pool(1);
    const a = engine.delivery(source);
    const b = engine.delivery(source);
    await engine.run({ x: 1 }, a, b).result;
    const progress: unknown[] = [];
    const again = engine.run({ x: 1 }, a, b, { onProgress: (value) => progress.push(value) });
    expect(await again.result).toEqual({ run_id: 'run-{"x":1}' });
    expect(await again.runId).toBe('run-{"x":1}');
    expect(workers[0].types().filter((type) => type === 'run.start')).toHaveLength(1);
    expect(progress).toEqual([]);
  });

  it('reports loading as inventory progress, then the worker\'s progress', async () => {
    const { pool: engine } = pool(1);
    const progress: unknown[] = [];
    await engine.run({}, engine.delivery(source), engine.delivery(source), { onProgress: (value) => progress.push(value) }).result;
    expect(progress).toEqual([
      { stage: 'inventory', done: 1, total: null }, { stage: 'inventory', done: 2, total: null },
      { stage: 'inventory', done: 3, total: null }, { stage: 'inventory', done: 4, total: null },
      { stage: 'compare', done: 1, total: 2 },
    ]);
  });

  it('does not cache a result over 64 MiB', async () => {
    const { pool: engine, workers } = pool(1, (message) => message.type === 'run.start' ? [
      { type: 'sized', run_id: message.run_id, bytes: RESULT_CACHE_BYTES + 1 },
      { type: 'run.done', run_id: message.run_id, result: {} },
    ] : undefined);
    const b = engine.delivery(source);
    await engine.run({}, null, b).result;
    await engine.run({}, null, b).result;
    expect(workers[0].types().filter((type) => type === 'run.start')).toHaveLength(2);
  });

  it('drops run messages of another run identifier', async () => {
    const { pool: engine } = pool(1, (message) => message.type === 'run.start' ? [
      { type: 'run.done', run_id: 'another', result: { wrong: true } },
      { type: 'sized', run_id: message.run_id, bytes: 1 },
      { type: 'run.done', run_id: message.run_id, result: { right: true } },
    ] : undefined);
    expect(await engine.run({}, null, engine.delivery(source)).result).toEqual({ right: true });
  });

  it('cancels a queued run held in a slot by taking it out of the queue', async () => {
    const { pool: engine, workers } = pool(1);
    const b = engine.delivery(source);
    await engine.inspect(b);
    workers[0].hold = true;
    const blocker = engine.run({ n: 0 }, null, b);
    const queued = engine.run({ n: 1 }, null, b, { slot: 'main' });
    const next = engine.run({ n: 2 }, null, b, { slot: 'main' });
    expect(await failure(queued.result)).toBeInstanceOf(Cancelled);
    await blocker.runId;
    await settle();
    workers[0].release();
    await blocker.result;
    workers[0].hold = false;
    await next.result;
    expect(workers[0].terminated).toBe(false);
    expect(workers[0].received.filter((message) => message.type === 'plan').map((message) => (message as { spec: unknown }).spec))
      .toEqual([{ n: 0 }, { n: 2 }]);
  });

  it('cancels an executing run held in a slot by ending its worker', async () => {
    const { pool: engine, workers } = pool(1);
    const b = engine.delivery(source);
    await engine.inspect(b);
    workers[0].hold = true;
    const first = engine.run({ n: 1 }, null, b, { slot: 'main' });
    await first.runId;
    await settle();
    const second = engine.run({ n: 2 }, null, b, { slot: 'main' });
    expect(await failure(first.result)).toBeInstanceOf(Cancelled);
    expect(workers[0].terminated).toBe(true);
    expect(await second.result).toEqual({ run_id: 'run-{"n":2}' });
    expect(workers).toHaveLength(2);
  });

  it('stops calling back after cancel', async () => {
    const { pool: engine } = pool(1);
    const progress: unknown[] = [];
    const run = engine.run({}, null, engine.delivery(source), { onProgress: (value) => progress.push(value) });
    run.cancel();
    expect(await failure(run.runId)).toBeInstanceOf(Cancelled);
    await settle();
    expect(progress).toEqual([]);
  });

  const failed = (reason: 'memory' | 'failed'): Script => (message) =>
    message.type === 'plan' ? [{ type: 'failed', request: message.request, reason }] : undefined;

  it.each([
    ['unusable', ((message) => message.type === 'init' ? [{ type: 'unusable', reason: 'incompatible' }] : undefined) as Script,
      'engine.failed', true],
    ['failed "memory"', failed('memory'), 'engine.out_of_memory', false],
    ['failed "failed"', failed('failed'), 'engine.failed', true],
    ['run.error inputs_changed', ((message) => message.type === 'run.start' ? [{ type: 'run.error', run_id: message.run_id,
      diagnostic: { code: 'engine.inputs_changed', severity: 'error', params: {}, source_refs: [] } }] : undefined) as Script,
      'engine.inputs_changed', false],
    ['run.error failed', ((message) => message.type === 'run.start' ? [{ type: 'run.error', run_id: message.run_id,
      diagnostic: { code: 'engine.failed', severity: 'error', params: {}, source_refs: [] } }] : undefined) as Script,
      'engine.failed', true],
  ])('a worker answering %s fails the run with its code and is ended as the table says', async (_, script, code, ended) => {
    const { pool: engine, workers } = pool(1, script);
    const error = await failure(engine.run({}, null, engine.delivery(source)).result);
    expect(error).toBeInstanceOf(EngineFailure);
    expect((error as EngineFailure).diagnostic).toEqual({ code, severity: 'error', params: {}, source_refs: [] });
    expect(workers[0].terminated).toBe(ended);
  });

  it('fails a refused request with the reason and keeps the worker', async () => {
    const { pool: engine, workers } = pool(1, (message) =>
      message.type === 'propose' ? [{ type: 'refused', request: message.request, reason: 'stale' }] : undefined);
    const error = await failure(engine.propose(null, engine.delivery(source)));
    expect(error).toBeInstanceOf(Refused);
    expect((error as Refused).message).toBe('refused: stale');
    expect(workers[0].terminated).toBe(false);
  });

  it('fails an answer of an unexpected type with engine.failed', async () => {
    const { pool: engine } = pool(1, (message) =>
      message.type === 'plan' ? [{ type: 'called', request: message.request, answer: {}, output: null }] : undefined);
    expect(((await failure(engine.plan({}, null, engine.delivery(source)))) as EngineFailure).message).toBe('engine.failed');
  });

  it('gives a view without reason as unreadable and sends the kernel to every worker', async () => {
    const { pool: engine, workers } = pool(1);
    expect(await engine.view({}, null, engine.delivery(source), 'b', 'x.dxf')).toEqual({ view: null, none: 'unreadable' });
    const kernel = {} as WebAssembly.Module;
    engine.setKernel(kernel);
    expect(workers[0].received.at(-1)).toEqual({ type: 'kernel', module: kernel });
  });
});
