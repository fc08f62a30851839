// The engine worker's side of the messages: one core module instance, the deliveries loaded into
// it, reader answers between passes of a call, progress and finished matches of a running
// comparison. Messages are handled one at a time, each to its end.
import type { CoreHost } from '../host/core_host.js';
import { EngineError } from '../host/errors.js';
import type { Diagnostic, FailureCode } from '../pool/errors.js';
import type { FromWorker, Progress, Source, ToWorker } from '../pool/messages.js';
import { AnswerCache } from './answer_cache.js';
import { runWithAnswers } from './run_with_answers.js';
import { utcSeconds } from './utc_seconds.js';

export type EngineHost = Pick<CoreHost, 'about' | 'readers' | 'open' | 'add' | 'incomplete' | 'unzip' | 'unzipUnder' | 'info'
  | 'close' | 'propose' | 'plan' | 'prepare' | 'run' | 'view' | 'sheet' | 'call' | 'setProgress' | 'setPartial'
  | 'setKernel' | 'setTool'>;

// The kernel bridge; `stopped` tells when a trap ended its instance, so the next start makes a
// fresh one.
export type Kernel = ((request: Uint8Array, payload: Uint8Array) => Uint8Array | null) & { stopped?(): boolean };

export interface PageReaders {
  pdf(bytes: Uint8Array): Promise<Uint8Array>;
  ocr(picture: Uint8Array): Promise<Uint8Array>;
  // Ends a reader that did not answer in time; the next question starts it afresh.
  reset(kind: 'pdf' | 'ocr'): void;
}

export interface WorkerSettings {
  createHost(module: WebAssembly.Module): Promise<EngineHost>;
  startReaders?(address: string): Promise<PageReaders>;
  startKernel?(module: WebAssembly.Module): Promise<Kernel>;
  now?(): number;
  answerWait?: number; // milliseconds one reader answer is awaited
}

// A file is read up to one byte past the module's limit, so the module sets it aside unread.
export const FILE_READ_LIMIT = 64 * 1024 * 1024 + 1;
// A ZIP archive the module's 32-bit memory cannot take is refused without reading it.
export const LARGEST_ZIP = 2 ** 32 - 64 * 1024 * 1024;
const PROGRESS_GAP_MS = 50;
const MATCH_BATCH = 64;
const READER_WAIT_MS = 60_000;

type Post = (message: FromWorker, transfer?: Transferable[]) => void;

interface Loaded {
  handle: number;
  contentId: unknown;
  models: boolean;
  sheets: boolean;
}

class Stale extends Error {}

const refusal = (answer: unknown): string | undefined => {
  const refused = (answer as { refused?: { reason?: unknown } } | null)?.refused;
  return refused ? String(refused.reason ?? '') : undefined;
};

const named = (info: unknown, pattern: RegExp): boolean =>
  ((info as { files?: { name?: unknown }[] })?.files ?? []).some((file) => pattern.test(String(file.name ?? '')));

const diagnostic = (code: FailureCode): Diagnostic => ({ code, severity: 'error', params: {}, source_refs: [] });

export class EngineWorkerHandler {
  private host?: EngineHost;
  private readonly loaded = new Map<string, Loaded>();
  private readonly cache = new AnswerCache();
  private readersAddress?: string;
  private readers?: Promise<PageReaders | undefined>;
  private kernelModule?: WebAssembly.Module;
  private kernelStart?: Promise<void>;
  private kernel?: Kernel;
  private chain: Promise<void> = Promise.resolve();

  constructor(private readonly post: Post, private readonly settings: WorkerSettings) {}

  receive(message: ToWorker): Promise<void> {
    this.chain = this.chain.then(() => this.handle(message)).catch(() => {});
    return this.chain;
  }

  private async handle(message: ToWorker): Promise<void> {
    if (message.type === 'init') return this.init(message.module, message.readers);
    if (message.type === 'kernel') {
      this.kernelModule = message.module;
      return;
    }
    if (!this.host) return;
    if (message.type === 'unload') {
      const loaded = this.loaded.get(message.key);
      this.loaded.delete(message.key);
      if (loaded) this.host.close(loaded.handle);
      return;
    }
    if (message.type === 'run.start') return this.run(this.host, message.run_id, message.spec);
    if (message.type === 'run.cancel') {
      this.post({ type: 'run.cancelled', run_id: message.run_id });
      return;
    }
    const request = message.request;
    try {
      await this.answer(this.host, message);
    } catch (error) {
      if (error instanceof Stale) this.post({ type: 'refused', request, reason: 'stale' });
      else this.post({ type: 'failed', request, reason: error instanceof EngineError && error.reason === 'memory' ? 'memory' : 'failed' });
    }
  }

  private async init(module: WebAssembly.Module, readers: string | undefined): Promise<void> {
    if (this.host) return;
    try {
      const host = await this.settings.createHost(module);
      if (readers !== undefined && this.settings.startReaders) {
        this.readersAddress = readers;
        host.readers(true, true);
      }
      this.host = host;
      this.post({ type: 'ready', about: host.about });
    } catch (error) {
      this.post({ type: 'unusable', reason: error instanceof EngineError && error.reason === 'incompatible' ? 'incompatible' : 'failed' });
    }
  }

  private handleOf(key: string | null): number {
    if (key === null) return 0;
    const loaded = this.loaded.get(key);
    if (!loaded) throw new Stale();
    return loaded.handle;
  }

  private async answer(host: EngineHost, message: Exclude<ToWorker, { type: 'init' | 'kernel' | 'unload' | 'run.start' | 'run.cancel' }>):
    Promise<void> {
    const request = message.request;
    switch (message.type) {
      case 'load': {
        const info = await this.load(host, request, message.key, message.source);
        this.post({ type: 'loaded', request, info });
        return;
      }
      case 'propose':
      case 'plan': {
        const a = this.handleOf(message.a);
        const b = this.handleOf(message.b);
        const answer = (message.type === 'propose' ? host.propose(a, b) : host.plan(JSON.stringify(message.spec), a, b)) as
          { spec?: unknown; run_id: string; tables: unknown };
        const refused = refusal(answer);
        if (refused !== undefined) this.post({ type: 'refused', request, reason: refused });
        else if ('spec' in answer) this.post({ type: 'proposed', request, spec: answer.spec, run_id: answer.run_id, tables: answer.tables });
        else this.post({ type: 'planned', request, run_id: answer.run_id, tables: answer.tables });
        return;
      }
      case 'view': {
        const answer = host.view(JSON.stringify(message.spec), this.handleOf(message.a), this.handleOf(message.b),
          message.side, message.file) as { view?: unknown; none?: string };
        const refused = refusal(answer);
        if (refused !== undefined) this.post({ type: 'refused', request, reason: refused });
        else if (answer.view !== undefined) this.post({ type: 'viewed', request, view: answer.view });
        else this.post({ type: 'viewed', request, view: null, none: answer.none });
        return;
      }
      case 'call':
        return this.call(host, request, message.op, message.payload, message.a, message.b);
    }
  }

  private async load(host: EngineHost, request: number, key: string, source: Source): Promise<unknown> {
    const before = this.loaded.get(key);
    if (before) {
      this.loaded.delete(key);
      host.close(before.handle);
    }
    let handle: number;
    if (source.kind === 'zip') {
      if (source.blob.size > LARGEST_ZIP) throw new EngineError('memory');
      const bytes = new Uint8Array(await source.blob.arrayBuffer());
      handle = source.under !== undefined ? host.unzipUnder(bytes, source.under) : host.unzip(bytes);
    } else {
      handle = host.open();
      const now = this.settings.now ?? (() => performance.now());
      let last = -Infinity;
      const total = source.files.length;
      for (const [index, file] of source.files.entries()) {
        let bytes: Uint8Array | undefined;
        try {
          bytes = new Uint8Array(await file.blob.slice(0, FILE_READ_LIMIT).arrayBuffer());
        } catch {
          host.incomplete(handle);
        }
        if (bytes) host.add(handle, file.name, bytes);
        const done = index + 1;
        if (done === total || now() - last >= PROGRESS_GAP_MS) {
          last = now();
          this.post({ type: 'loading', request, done, total });
        }
      }
    }
    const info = host.info(handle) as { content_id?: unknown };
    this.loaded.set(key, {
      handle,
      contentId: info?.content_id,
      models: named(info, /\.(step|stp|p21)$/i),
      sheets: named(info, /\.pdf$/i),
    });
    return info;
  }

  private async call(host: EngineHost, request: number, op: Record<string, unknown>, payload: Blob | null,
    a: string | null, b: string | null): Promise<void> {
    let answered: { answer: unknown; output: Uint8Array | null };
    if (op.op === 'sheet.view') {
      const handle = this.handleOf(op.side === 'a' ? a : op.side === 'b' ? b : null);
      if (handle === 0 || !this.readersAddress) {
        this.post({ type: 'called', request, answer: { none: handle === 0 ? 'missing' : 'reader' }, output: null });
        return;
      }
      const file = typeof op.file === 'string' ? op.file : '';
      const page = typeof op.page === 'number' ? op.page : 1;
      answered = (await runWithAnswers(host, () => host.sheet(handle, file, page), this.ask, this.cache)).output;
    } else {
      const ha = this.handleOf(a);
      const hb = this.handleOf(b);
      if (op.op === 'model.scene') await this.startKernel(host, [a, b]);
      const bytes = payload ? new Uint8Array(await payload.arrayBuffer()) : '';
      answered = host.call(JSON.stringify(op), bytes, ha, hb);
    }
    const refused = refusal(answered.answer);
    if (refused !== undefined) {
      this.post({ type: 'refused', request, reason: refused });
      return;
    }
    const output = answered.output;
    this.post({ type: 'called', request, answer: answered.answer, output }, output ? [output.buffer as ArrayBuffer] : []);
  }

  private async run(host: EngineHost, runId: string, spec: unknown): Promise<void> {
    const now = this.settings.now ?? (() => performance.now());
    const fail = (code: FailureCode) => this.post({ type: 'run.error', run_id: runId, diagnostic: diagnostic(code) });
    const content = (side: 'baseline' | 'candidate') =>
      ((spec as Record<string, { content_id?: unknown } | undefined>)?.[side])?.content_id;
    const find = (id: unknown): [string, Loaded] | undefined => [...this.loaded].find(([, loaded]) => loaded.contentId === id);
    const baseline = content('baseline') === undefined ? undefined : find(content('baseline'));
    const candidate = find(content('candidate'));
    if ((content('baseline') !== undefined && !baseline) || !candidate) return fail('engine.inputs_changed');
    const a = baseline?.[1].handle ?? 0;
    const b = candidate[1].handle;
    const text = JSON.stringify(spec);
    let matches: unknown[] = [];
    const flush = () => {
      if (matches.length === 0) return;
      this.post({ type: 'run.partial', run_id: runId, matches });
      matches = [];
    };
    let last: { stage: string; at: number } | undefined;
    const progress = (value: Progress) => {
      if (last && last.stage === value.stage && value.done !== value.total && now() - last.at < PROGRESS_GAP_MS) return;
      flush();
      last = { stage: value.stage, at: now() };
      this.post({ type: 'run.progress', run_id: runId, ...value });
    };
    try {
      await this.startKernel(host, [baseline?.[0] ?? null, candidate[0]]);
      host.setProgress((stage, done, total) => progress({ stage, done, total }));
      host.setPartial((match) => {
        matches.push(JSON.parse(match));
        if (matches.length >= MATCH_BATCH) flush();
      });
      const plan = host.plan(text, a, b) as { run_id?: unknown };
      if (refusal(plan) !== undefined || plan.run_id !== runId) return fail('engine.inputs_changed');
      let answers: Map<string, Uint8Array | null> | undefined;
      if (this.readersAddress && (baseline?.[1].sheets || candidate[1].sheets)) {
        progress({ stage: 'inventory', done: 0, total: null });
        answers = (await runWithAnswers(host, () => host.prepare(text, a, b), this.ask, this.cache)).answers;
        host.setTool((name) => answers?.get(name) ?? null);
      }
      const answer = host.run(text, a, b, utcSeconds()) as { result?: unknown };
      host.setTool(undefined);
      if (refusal(answer) !== undefined) return fail('engine.inputs_changed');
      flush();
      const result = answer.result;
      this.post({ type: 'sized', run_id: runId, bytes: JSON.stringify(result).length });
      this.post({ type: 'run.done', run_id: runId, result });
    } catch (error) {
      fail(error instanceof EngineError && error.reason === 'memory' ? 'engine.out_of_memory' : 'engine.failed');
    } finally {
      host.setTool(undefined);
      host.setProgress(undefined);
      host.setPartial(undefined);
    }
  }

  // Answers one reader question: "pdf " names go to the PDF reader, "ocr " names to the text
  // recogniser; a missing reader, a failure or a time-out gives no answer.
  private readonly ask = async (name: string, input: Uint8Array): Promise<Uint8Array | null> => {
    const kind = name.startsWith('pdf ') ? 'pdf' : name.startsWith('ocr ') ? 'ocr' : undefined;
    if (!kind) return null;
    const readers = await this.startReaders();
    if (!readers) return null;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const late = new Promise<'late'>((resolve) => {
      timer = setTimeout(() => resolve('late'), this.settings.answerWait ?? READER_WAIT_MS);
    });
    try {
      const answer = await Promise.race([readers[kind](input), late]);
      if (answer === 'late') {
        readers.reset(kind);
        return null;
      }
      return answer;
    } catch {
      return null;
    } finally {
      clearTimeout(timer);
    }
  };

  private startReaders(): Promise<PageReaders | undefined> {
    const start = this.settings.startReaders;
    if (!this.readers) {
      this.readers = this.readersAddress && start
        ? start(this.readersAddress).catch(() => undefined)
        : Promise.resolve(undefined);
    }
    return this.readers;
  }

  // Attaches the kernel bridge before a run or a scene that has solid models, and a fresh one
  // after a trap stopped it; a failed start forgets the kernel module, and models stay unchecked.
  private async startKernel(host: EngineHost, keys: (string | null)[]): Promise<void> {
    const start = this.settings.startKernel;
    if ((this.kernel && !this.kernel.stopped?.()) || !this.kernelModule || !start) return;
    if (!keys.some((key) => key !== null && this.loaded.get(key)?.models)) return;
    const module = this.kernelModule;
    this.kernelStart ??= start(module).then((kernel) => {
      host.setKernel(kernel);
      this.kernel = kernel;
    }, () => {
      this.kernelModule = undefined;
      this.kernel = undefined;
      host.setKernel(undefined);
    }).finally(() => {
      this.kernelStart = undefined;
    });
    await this.kernelStart;
  }
}
