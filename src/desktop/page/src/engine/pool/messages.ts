// The messages between the engine pool and its workers. "request" numbers a request and comes
// back in its answer; "a" and "b" are delivery keys or null.

export type Source =
  | { kind: 'zip'; blob: Blob; under?: string }
  | { kind: 'files'; files: { name: string; blob: Blob }[] };

export interface Progress {
  stage: 'inventory' | 'matching' | 'compare' | 'report';
  done: number;
  total: number | null;
}

export type ToWorker =
  | { type: 'init'; module: WebAssembly.Module; readers?: string }
  | { type: 'kernel'; module: WebAssembly.Module }
  | { type: 'load'; request: number; key: string; source: Source }
  | { type: 'unload'; key: string }
  | { type: 'propose'; request: number; a: string | null; b: string | null }
  | { type: 'plan'; request: number; spec: unknown; a: string | null; b: string | null }
  | { type: 'view'; request: number; spec: unknown; a: string | null; b: string | null; side: string; file: string }
  | { type: 'call'; request: number; op: Record<string, unknown>; payload: Blob | null; a: string | null; b: string | null }
  | { type: 'run.start'; run_id: string; spec: unknown }
  | { type: 'run.cancel'; run_id: string };

export type Answer =
  | { type: 'loading'; request: number; done: number; total: number }
  | { type: 'loaded'; request: number; info: unknown }
  | { type: 'proposed'; request: number; spec: unknown; run_id: string; tables: unknown }
  | { type: 'planned'; request: number; run_id: string; tables: unknown }
  | { type: 'viewed'; request: number; view: unknown; none?: string }
  | { type: 'called'; request: number; answer: unknown; output: Uint8Array | null }
  | { type: 'refused'; request: number; reason: string }
  | { type: 'failed'; request: number; reason: 'memory' | 'failed' };

export type FromWorker =
  | { type: 'ready'; about: unknown }
  | { type: 'unusable'; reason: 'incompatible' | 'failed' }
  | Answer
  | ({ type: 'run.progress'; run_id: string } & Progress)
  | { type: 'run.partial'; run_id: string; matches: unknown[] }
  | { type: 'sized'; run_id: string; bytes: number }
  | { type: 'run.done'; run_id: string; result: unknown }
  | { type: 'run.error'; run_id: string; diagnostic: import('./errors.js').Diagnostic }
  | { type: 'run.cancelled'; run_id: string };

// What the pool needs of a worker: a module worker of the page, or a fake in tests.
export interface WorkerPort {
  postMessage(message: ToWorker, transfer?: Transferable[]): void;
  terminate(): void;
  onmessage: ((event: MessageEvent<FromWorker>) => void) | null;
  onerror: ((event: unknown) => void) | null;
}

// A request as the pool phrases it, before it gets its number.
type Numbered = Extract<ToWorker, { request: number }>;
export type Request = { [T in Numbered['type']]: Omit<Extract<Numbered, { type: T }>, 'request'> }[Numbered['type']];
export type RunMessage = Extract<FromWorker, { run_id: string }>;
