// The page's side of the engine workers: places deliveries on workers, queues jobs, caches
// finished results by run identifier and turns the workers' answers into results or errors.
import { Cancelled, EngineFailure, Refused, failureOf } from './errors.js';
import type { Answer, Progress, Request, RunMessage, Source, ToWorker, WorkerPort } from './messages.js';

export const RESULT_CACHE_BYTES = 64 * 1024 * 1024;
export const HELD_PER_WORKER = 4;

export interface Delivery {
  key: string;
  source: Source;
  info: unknown;
}

export interface PoolSettings {
  module: WebAssembly.Module;
  readers?: string;
  spawn: () => WorkerPort;
  processors?: number; // logical processors; 2 when the platform does not say
}

export interface RunOptions {
  slot?: string;
  onProgress?: (progress: Progress) => void;
  onPartial?: (matches: unknown[]) => void;
}

export interface RunHandle {
  runId: Promise<string>;
  result: Promise<unknown>;
  cancel(): void;
}

export const poolSize = (processors: number | undefined): number =>
  Math.min(4, Math.max(1, (processors || 2) - 1));

interface Waiting {
  resolve(answer: Answer): void;
  reject(error: unknown): void;
  loading?: (done: number) => void;
}

interface Run {
  runId: string;
  bytes: number;
  progress(progress: Progress): void;
  partial(matches: unknown[]): void;
  resolve(result: unknown): void;
  reject(error: unknown): void;
}

interface Job {
  needs: Delivery[];
  body: (worker: PoolWorker) => Promise<unknown>;
  loading?: (done: number) => void;
  cancelled: boolean;
  settled: boolean;
  worker?: PoolWorker;
  resolve(value: unknown): void;
  reject(error: unknown): void;
}

interface PoolWorker {
  port: WorkerPort;
  ready: Promise<void>;
  job?: Job;
  loaded: string[]; // keys in order of last use, most recent last
  requests: Map<number, Waiting>;
  run?: Run;
}

const unexpected = () => new EngineFailure('engine.failed');

export class EnginePool {
  readonly size: number;
  private readonly workers: PoolWorker[] = [];
  private readonly queue: Job[] = [];
  private readonly results = new Map<string, { result: unknown; bytes: number }>();
  private readonly slots = new Map<string, RunHandle>();
  private counter = 1;
  private kernelModule?: WebAssembly.Module;

  constructor(private readonly settings: PoolSettings) {
    this.size = poolSize(settings.processors);
  }

  delivery(source: Source): Delivery {
    return { key: `d${this.counter++}`, source, info: null };
  }

  inspect(delivery: Delivery): Promise<unknown> {
    return this.queueJob([delivery], async () => delivery.info).promise;
  }

  propose(a: Delivery | null, b: Delivery): Promise<{ spec: unknown; runId: string; tables: unknown }> {
    return this.ask([a, b], { type: 'propose', a: a?.key ?? null, b: b.key }, (answer) =>
      answer.type === 'proposed' ? { spec: answer.spec, runId: answer.run_id, tables: answer.tables } : undefined);
  }

  plan(spec: unknown, a: Delivery | null, b: Delivery): Promise<{ runId: string; tables: unknown }> {
    return this.ask([a, b], { type: 'plan', spec, a: a?.key ?? null, b: b.key }, planned);
  }

  view(spec: unknown, a: Delivery | null, b: Delivery, side: string, file: string):
    Promise<{ view: unknown; none?: string }> {
    return this.ask([a, b], { type: 'view', spec, a: a?.key ?? null, b: b.key, side, file }, (answer) => {
      if (answer.type !== 'viewed') return undefined;
      return answer.view ? { view: answer.view } : { view: null, none: answer.none ?? 'unreadable' };
    });
  }

  call(op: Record<string, unknown>, { a = null, b = null, payload = null }:
    { a?: Delivery | null; b?: Delivery | null; payload?: Blob | null } = {}):
    Promise<{ answer: unknown; output: Uint8Array | null }> {
    return this.ask([a, b], { type: 'call', op, payload, a: a?.key ?? null, b: b?.key ?? null }, (answer) =>
      answer.type === 'called' ? { answer: answer.answer, output: answer.output } : undefined);
  }

  run(spec: unknown, a: Delivery | null, b: Delivery, options: RunOptions = {}): RunHandle {
    let stopped = false;
    let planned: (runId: string) => void = () => {};
    let notPlanned: (error: unknown) => void = () => {};
    const runId = new Promise<string>((resolve, reject) => {
      planned = resolve;
      notPlanned = reject;
    });
    runId.catch(() => {});
    const progress = (value: Progress) => {
      if (!stopped) options.onProgress?.(value);
    };
    const partial = (matches: unknown[]) => {
      if (!stopped) options.onPartial?.(matches);
    };
    const job = this.queueJob([a, b], async (worker) => {
      const plan = planned_(await this.request(worker, { type: 'plan', spec, a: a?.key ?? null, b: b.key }));
      planned(plan.runId);
      const cached = this.results.get(plan.runId);
      if (cached) {
        this.results.delete(plan.runId);
        this.results.set(plan.runId, cached);
        return cached.result;
      }
      const result = await new Promise((resolve, reject) => {
        const run: Run = { runId: plan.runId, bytes: 0, progress, partial, resolve, reject };
        worker.run = run;
        worker.port.postMessage({ type: 'run.start', run_id: plan.runId, spec });
      });
      this.keep(plan.runId, result, worker.run?.bytes ?? 0);
      return result;
    }, (done) => progress({ stage: 'inventory', done, total: null }));
    job.promise.catch(notPlanned);
    const handle: RunHandle = {
      runId,
      result: job.promise,
      cancel: () => {
        stopped = true;
        this.cancel(job.job);
      },
    };
    if (options.slot !== undefined) {
      const slot = options.slot;
      this.slots.get(slot)?.cancel();
      this.slots.set(slot, handle);
      const leave = () => {
        if (this.slots.get(slot) === handle) this.slots.delete(slot);
      };
      job.promise.then(leave, leave);
    }
    return handle;
  }

  release(delivery: Delivery): void {
    for (const worker of this.workers) {
      const at = worker.loaded.indexOf(delivery.key);
      if (at < 0) continue;
      worker.loaded.splice(at, 1);
      worker.port.postMessage({ type: 'unload', key: delivery.key });
    }
  }

  setKernel(module: WebAssembly.Module): void {
    this.kernelModule = module;
    for (const worker of this.workers) worker.port.postMessage({ type: 'kernel', module });
    this.results.clear();
  }

  forgetResults(): void {
    this.results.clear();
  }

  private ask<T>(needs: (Delivery | null)[], message: Request, read: (answer: Answer) => T | undefined): Promise<T> {
    return this.queueJob(needs, async (worker) => {
      const value = read(await this.request(worker, message));
      if (value === undefined) throw unexpected();
      return value;
    }).promise as Promise<T>;
  }

  private queueJob(needs: (Delivery | null)[], body: Job['body'], loading?: Job['loading']):
    { job: Job; promise: Promise<unknown> } {
    const unique = [...new Map(needs.filter((d): d is Delivery => d !== null).map((d) => [d.key, d])).values()];
    let job!: Job;
    const promise = new Promise((resolve, reject) => {
      job = { needs: unique, body, loading, cancelled: false, settled: false, resolve, reject };
    });
    this.queue.push(job);
    this.schedule();
    return { job, promise };
  }

  private schedule(): void {
    while (this.queue.length > 0) {
      const job = this.queue[0];
      let best: PoolWorker | undefined;
      let bestScore = -1;
      for (const worker of this.workers) {
        if (worker.job) continue;
        const score = job.needs.filter((d) => worker.loaded.includes(d.key)).length;
        if (score > bestScore) {
          best = worker;
          bestScore = score;
        }
      }
      if ((!best || bestScore < job.needs.length) && this.workers.length < this.size) best = this.start();
      if (!best) return;
      this.queue.shift();
      const worker = best;
      worker.job = job;
      job.worker = worker;
      worker.ready.then(() => this.execute(worker, job), (error) => this.finish(worker, job, error, false));
    }
  }

  private async execute(worker: PoolWorker, job: Job): Promise<void> {
    try {
      let files = 0;
      for (const delivery of job.needs) files += await this.load(worker, job, delivery, files);
      this.finish(worker, job, await job.body(worker), true);
    } catch (error) {
      this.finish(worker, job, error, false);
    }
  }

  // Makes a delivery loaded on the worker and gives the number of its files.
  private async load(worker: PoolWorker, job: Job, delivery: Delivery, before: number): Promise<number> {
    const at = worker.loaded.indexOf(delivery.key);
    if (at >= 0) {
      worker.loaded.splice(at, 1);
      worker.loaded.push(delivery.key);
      return 0;
    }
    while (worker.loaded.length >= HELD_PER_WORKER) {
      const victim = worker.loaded.findIndex((key) => !job.needs.some((d) => d.key === key));
      if (victim < 0) break;
      const [key] = worker.loaded.splice(victim, 1);
      worker.port.postMessage({ type: 'unload', key });
    }
    let done = 0;
    const answer = await this.request(worker, { type: 'load', key: delivery.key, source: delivery.source },
      (loaded) => {
        done = loaded;
        job.loading?.(before + loaded);
      });
    if (answer.type !== 'loaded') throw unexpected();
    delivery.info = answer.info;
    worker.loaded.push(delivery.key);
    return done;
  }

  private finish(worker: PoolWorker, job: Job, value: unknown, ok: boolean): void {
    if (worker.job === job) {
      worker.job = undefined;
      worker.run = undefined;
    }
    this.settle(job, value, ok);
    this.schedule();
  }

  private settle(job: Job, value: unknown, ok: boolean): void {
    if (job.settled) return;
    job.settled = true;
    if (ok) job.resolve(value);
    else job.reject(value);
  }

  private cancel(job: Job): void {
    if (job.settled) return;
    job.cancelled = true;
    const queued = this.queue.indexOf(job);
    if (queued >= 0) this.queue.splice(queued, 1);
    else if (job.worker && job.worker.job === job) this.end(job.worker, new Cancelled());
    this.settle(job, new Cancelled(), false);
    this.schedule();
  }

  private request(worker: PoolWorker, message: Request, loading?: (done: number) => void):
    Promise<Answer> {
    const request = this.counter++;
    return new Promise((resolve, reject) => {
      worker.requests.set(request, { resolve, reject, loading });
      worker.port.postMessage({ ...message, request } as ToWorker);
    });
  }

  private start(): PoolWorker {
    const port = this.settings.spawn();
    let ready!: () => void;
    let notReady!: (error: unknown) => void;
    const worker: PoolWorker = {
      port,
      ready: new Promise<void>((resolve, reject) => {
        ready = resolve;
        notReady = reject;
      }),
      loaded: [],
      requests: new Map(),
    };
    worker.ready.catch(() => {});
    const failed = () => {
      const error = new EngineFailure('engine.failed');
      notReady(error);
      this.end(worker, error);
    };
    port.onmessage = (event) => {
      const message = event.data;
      if (message.type === 'ready') ready();
      else if (message.type === 'unusable') failed();
      else if (message.type.startsWith('run.') || message.type === 'sized') this.onRun(worker, message as RunMessage);
      else this.onAnswer(worker, message as Answer);
    };
    port.onerror = failed;
    this.workers.push(worker);
    port.postMessage(this.settings.readers === undefined
      ? { type: 'init', module: this.settings.module }
      : { type: 'init', module: this.settings.module, readers: this.settings.readers });
    if (this.kernelModule) port.postMessage({ type: 'kernel', module: this.kernelModule });
    return worker;
  }

  private onAnswer(worker: PoolWorker, answer: Answer): void {
    const waiting = worker.requests.get(answer.request);
    if (!waiting) return;
    if (answer.type === 'loading') {
      waiting.loading?.(answer.done);
      return;
    }
    worker.requests.delete(answer.request);
    if (answer.type === 'refused') waiting.reject(new Refused(answer.reason));
    else if (answer.type === 'failed') {
      waiting.reject(failureOf(answer.reason));
      if (answer.reason !== 'memory') this.end(worker, new EngineFailure('engine.failed'));
    } else waiting.resolve(answer);
  }

  private onRun(worker: PoolWorker, message: RunMessage): void {
    const run = worker.run;
    if (!run || run.runId !== message.run_id) return;
    switch (message.type) {
      case 'run.progress':
        run.progress({ stage: message.stage, done: message.done, total: message.total });
        break;
      case 'run.partial':
        run.partial(message.matches);
        break;
      case 'sized':
        run.bytes = message.bytes;
        break;
      case 'run.done':
        run.resolve(message.result);
        break;
      case 'run.error':
        run.reject(new EngineFailure(message.diagnostic));
        if (message.diagnostic.code === 'engine.failed') this.end(worker, new EngineFailure('engine.failed'));
        break;
      case 'run.cancelled':
        run.reject(new Cancelled());
        break;
    }
  }

  // Ends a worker: nothing of its deliveries survives; its requests, run and job fail.
  private end(worker: PoolWorker, error: unknown): void {
    const at = this.workers.indexOf(worker);
    if (at < 0) return;
    this.workers.splice(at, 1);
    worker.port.terminate();
    for (const waiting of worker.requests.values()) waiting.reject(error);
    worker.requests.clear();
    worker.run?.reject(error);
    const job = worker.job;
    worker.job = undefined;
    worker.run = undefined;
    if (job) this.settle(job, error, false);
    this.schedule();
  }

  private keep(runId: string, result: unknown, bytes: number): void {
    if (bytes <= 0 || bytes > RESULT_CACHE_BYTES) return;
    this.results.set(runId, { result, bytes });
    let total = 0;
    for (const entry of this.results.values()) total += entry.bytes;
    for (const [key, entry] of this.results) {
      if (total <= RESULT_CACHE_BYTES) break;
      this.results.delete(key);
      total -= entry.bytes;
    }
  }
}

function planned(answer: Answer): { runId: string; tables: unknown } | undefined {
  return answer.type === 'planned' ? { runId: answer.run_id, tables: answer.tables } : undefined;
}

function planned_(answer: Answer): { runId: string; tables: unknown } {
  const plan = planned(answer);
  if (!plan) throw unexpected();
  return plan;
}
