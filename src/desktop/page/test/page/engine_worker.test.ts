import { describe, expect, it } from 'vitest';
import { EngineError } from '../../src/engine/host/errors';
import type { FromWorker, ToWorker } from '../../src/engine/pool/messages';
import { AnswerCache, LARGEST_KEPT_ANSWER } from '../../src/engine/worker/answer_cache';
import { EngineWorkerHandler, FILE_READ_LIMIT, type EngineHost, type Kernel, type PageReaders } from '../../src/engine/worker/engine_worker_handler';
import { runWithAnswers } from '../../src/engine/worker/run_with_answers';
import { utcSeconds } from '../../src/engine/worker/utc_seconds';

const module = {} as WebAssembly.Module;
const bytes = (...values: number[]) => new Uint8Array(values);

// A core host whose exports are scripted per test; deliveries are numbered from 1.
function fakeHost(overrides: Partial<EngineHost> = {}) {
  const files = new Map<number, string[]>();
  const read: number[] = [];
  let tool: ((name: string, input: Uint8Array) => Uint8Array | null) | undefined;
  const host = {
    about: { abi: 4 },
    readers: () => {},
    open: () => { files.set(files.size + 1, []); return files.size; },
    add: (handle: number, name: string, data: Uint8Array) => { files.get(handle)!.push(name); read.push(data.length); return true; },
    incomplete: () => {},
    info: (handle: number) => ({ content_id: `c${handle}`, files: (files.get(handle) ?? []).map((name) => ({ name })) }),
    close: () => {},
    plan: (spec: string) => ({ run_id: JSON.parse(spec).id, tables: [] }),
    prepare: () => ({}),
    run: () => ({ result: { ok: 1 } }),
    setProgress: () => {},
    setPartial: () => {},
    setKernel: () => {},
    setTool: (next: typeof tool) => { tool = next; },
    ...overrides,
  } as unknown as EngineHost;
  return { host, read, tool: () => tool };
}

function worker(host: EngineHost, readers?: Partial<PageReaders>, answerWait?: number) {
  const posted: FromWorker[] = [];
  const handler = new EngineWorkerHandler((message) => posted.push(message), {
    createHost: async () => host,
    startReaders: readers ? async () => ({ pdf: async () => bytes(), ocr: async () => bytes(), reset: () => {}, ...readers }) : undefined,
    answerWait,
  });
  const send = async (message: ToWorker) => {
    await handler.receive(message);
    return posted.at(-1);
  };
  return { posted, send };
}

const files = (...names: string[]) => ({ kind: 'files' as const, files: names.map((name) => ({ name, blob: new Blob(['x']) })) });

describe('engine worker', () => {
  it('answers ready with the about record and ignores requests before init', async () => {
    const { host } = fakeHost();
    const { posted, send } = worker(host);
    await send({ type: 'propose', request: 1, a: null, b: null });
    expect(posted).toEqual([]);
    expect(await send({ type: 'init', module })).toEqual({ type: 'ready', about: { abi: 4 } });
  });

  it.each([
    ['incompatible', new EngineError('incompatible')],
    ['failed', new EngineError('failed')],
    ['failed', new TypeError('broken')],
  ])('answers unusable %s when the host cannot be made', async (reason, error) => {
    const posted: FromWorker[] = [];
    const handler = new EngineWorkerHandler((message) => posted.push(message), { createHost: async () => { throw error; } });
    await handler.receive({ type: 'init', module });
    expect(posted).toEqual([{ type: 'unusable', reason }]);
  });

  it('refuses an unknown delivery key as stale and turns failures into memory or failed', async () => {
    let failure: Error = new EngineError('memory');
    const { host } = fakeHost({ propose: () => { throw failure; } });
    const { send } = worker(host);
    await send({ type: 'init', module });
    expect(await send({ type: 'plan', request: 2, spec: {}, a: 'd9', b: null })).toEqual({ type: 'refused', request: 2, reason: 'stale' });
    expect(await send({ type: 'propose', request: 3, a: null, b: null })).toEqual({ type: 'failed', request: 3, reason: 'memory' });
    failure = new EngineError('failed');
    expect(await send({ type: 'propose', request: 4, a: null, b: null })).toEqual({ type: 'failed', request: 4, reason: 'failed' });
  });

  it('reads a file only up to one byte past the module\'s limit', async () => {
    const { host, read } = fakeHost();
    const { send } = worker(host);
    await send({ type: 'init', module });
    const big = new Blob([new Uint8Array(FILE_READ_LIMIT + 1000)]);
    await send({ type: 'load', request: 1, key: 'd1', source: { kind: 'files', files: [{ name: 'huge.dxf', blob: big }] } });
    expect(read).toEqual([FILE_READ_LIMIT]);
  });

  it.each([
    ['with no delivery on the side', false, 'b', { none: 'missing' }],
    ['without readers', false, 'a', { none: 'reader' }],
  ])('answers a sheet view %s', async (_, readers, side, answer) => {
    const { host } = fakeHost();
    const { send } = worker(host, readers ? {} : undefined);
    await send({ type: 'init', module, readers: 'r/' });
    await send({ type: 'load', request: 1, key: 'd1', source: files('a.pdf') });
    expect(await send({ type: 'call', request: 2, op: { op: 'sheet.view', side }, payload: null, a: 'd1', b: null }))
      .toEqual({ type: 'called', request: 2, answer, output: null });
  });

  it('runs a comparison: progress thinned within a stage, matches in batches, then its size and result', async () => {
    const { host } = fakeHost({
      run: () => {
        for (let done = 0; done < 3; done++) progressHook('compare', done, 3);
        progressHook('compare', 3, 3);
        for (let n = 0; n < 130; n++) partialHook(JSON.stringify({ n }));
        progressHook('report', 0, null);
        return { result: { ok: 1 } };
      },
      setProgress: (hook) => { progressHook = hook!; },
      setPartial: (hook) => { partialHook = hook!; },
    });
    let progressHook: (stage: 'compare' | 'report', done: number, total: number | null) => void = () => {};
    let partialHook: (match: string) => void = () => {};
    const { posted, send } = worker(host);
    await send({ type: 'init', module });
    await send({ type: 'load', request: 1, key: 'd1', source: files('x.dxf') });
    posted.length = 0;
    await send({ type: 'run.start', run_id: 'r1', spec: { id: 'r1', candidate: { content_id: 'c1' } } });
    expect(posted.map((message) => message.type === 'run.partial' ? `partial ${message.matches.length}`
      : message.type === 'run.progress' ? `${message.stage} ${message.done}` : message.type)).toEqual([
      'compare 0', 'compare 3', 'partial 64', 'partial 64', 'partial 2', 'report 0', 'sized', 'run.done']);
    expect(posted.at(-2)).toEqual({ type: 'sized', run_id: 'r1', bytes: '{"ok":1}'.length });
  });

  it.each([
    ['deliveries that are no longer loaded', { id: 'r1', candidate: { content_id: 'gone' } }],
    ['a plan of another run identifier', { id: 'other', candidate: { content_id: 'c1' } }],
  ])('ends a run with %s as inputs_changed', async (_, spec) => {
    const { host } = fakeHost();
    const { send } = worker(host);
    await send({ type: 'init', module });
    await send({ type: 'load', request: 1, key: 'd1', source: files('x.dxf') });
    expect(await send({ type: 'run.start', run_id: 'r1', spec })).toMatchObject({
      type: 'run.error', run_id: 'r1', diagnostic: { code: 'engine.inputs_changed' } });
  });

  it('answers the reader questions of a run with PDF sheets before it runs', async () => {
    const asked: string[] = [];
    let tool: ((name: string, input: Uint8Array) => Uint8Array | null) | undefined;
    const { host } = fakeHost({
      setTool: (next) => { tool = next; },
      prepare: () => ({ answer: tool?.('pdf 1', bytes(1)) }),
      run: () => ({ result: { answer: Array.from(tool?.('pdf 1', bytes(1)) ?? []) } }),
    });
    const { send } = worker(host, { pdf: async (input) => { asked.push(`pdf ${input.length}`); return bytes(7); } });
    await send({ type: 'init', module, readers: 'r/' });
    await send({ type: 'load', request: 1, key: 'd1', source: files('sheet.PDF') });
    expect(await send({ type: 'run.start', run_id: 'r1', spec: { id: 'r1', candidate: { content_id: 'c1' } } }))
      .toEqual({ type: 'run.done', run_id: 'r1', result: { answer: [7] } });
    expect(asked).toEqual(['pdf 1']);
  });

  it('starts the kernel for models only, keeps it, and starts a fresh one after a trap stopped it', async () => {
    const attached: unknown[] = [];
    const { host } = fakeHost({ setKernel: (kernel) => { attached.push(kernel); } });
    let stopped = false;
    const started: Kernel[] = [];
    const handler = new EngineWorkerHandler(() => {}, {
      createHost: async () => host,
      startKernel: async () => {
        const kernel = Object.assign(() => null, { stopped: () => stopped });
        started.push(kernel);
        return kernel;
      },
    });
    await handler.receive({ type: 'init', module });
    await handler.receive({ type: 'kernel', module });
    const run = (key: string) => handler.receive({ type: 'run.start', run_id: 'r1', spec: { id: 'r1', candidate: { content_id: `c${key}` } } });
    await handler.receive({ type: 'load', request: 1, key: '1', source: files('x.dxf') });
    await run('1');
    expect(started).toHaveLength(0);
    await handler.receive({ type: 'load', request: 2, key: '2', source: files('a.STEP') });
    await run('2');
    await run('2');
    expect(started).toHaveLength(1);
    stopped = true;
    await run('2');
    expect(started).toHaveLength(2);
    expect(attached).toEqual(started);
  });
});

describe('runWithAnswers', () => {
  const host = () => {
    let tool: ((name: string, input: Uint8Array) => Uint8Array | null) | undefined;
    return { setTool: (next: typeof tool) => { tool = next; }, ask: (name: string) => tool?.(name, bytes(1)) ?? null, get tool() { return tool; } };
  };

  it('stops after the fifth pass when the questions keep changing, with that pass\'s output', async () => {
    const fake = host();
    let pass = 0;
    const { output } = await runWithAnswers(fake, () => { fake.ask(`pdf ${pass}`); return ++pass; },
      async () => bytes(1), new AnswerCache());
    expect(output).toBe(5);
    expect(fake.tool).toBeUndefined();
  });

  it('leaves a question without answer when its reader is silent, and asks it once per call', async () => {
    const fake = host();
    const asked: string[] = [];
    let seen: (Uint8Array | null)[] = [];
    await runWithAnswers(fake, () => { seen = [fake.ask('ocr 1'), fake.ask('ocr 1')]; },
      async (name) => { asked.push(name); return null; }, new AnswerCache());
    expect(asked).toEqual(['ocr 1']);
    expect(seen).toEqual([null, null]);
  });

  it('uses an answer too large to keep, and takes kept answers without asking', async () => {
    const cache = new AnswerCache();
    cache.put('pdf kept', bytes(3));
    const fake = host();
    const large = new Uint8Array(LARGEST_KEPT_ANSWER + 1);
    let got: (Uint8Array | null)[] = [];
    const asked: string[] = [];
    await runWithAnswers(fake, () => { got = [fake.ask('pdf kept'), fake.ask('pdf large')]; },
      async (name) => { asked.push(name); return large; }, cache);
    expect(asked).toEqual(['pdf large']);
    expect(got[0]).toEqual(bytes(3));
    expect(got[1]?.length).toBe(large.length);
    expect(cache.get('pdf large')).toBeUndefined();
  });

  it('removes the tool function after a failing call', async () => {
    const fake = host();
    await expect(runWithAnswers(fake, () => { throw new Error('trap'); }, async () => null, new AnswerCache())).rejects.toThrow('trap');
    expect(fake.tool).toBeUndefined();
  });
});

describe('AnswerCache', () => {
  it('never replaces a name and drops the oldest answers beyond its size', () => {
    const cache = new AnswerCache();
    const part = new Uint8Array(LARGEST_KEPT_ANSWER);
    cache.put('one', part);
    cache.put('one', bytes(1));
    expect(cache.get('one')).toBe(part);
    cache.put('two', part);
    cache.put('three', bytes(1));
    expect([cache.get('one'), cache.get('two')?.length, cache.get('three')]).toEqual([undefined, part.length, bytes(1)]);
  });
});

it('writes the time in UTC to the second', () => {
  expect(utcSeconds(new Date(Date.UTC(2026, 0, 2, 3, 4, 5, 678)))).toBe('2026-01-02T03:04:05Z');
});
