// A scripted engine worker: answers the pool's messages the way a healthy worker would, unless a
// test replaces the answer of a message type.
import type { FromWorker, ToWorker, WorkerPort } from '../../../src/engine/pool/messages';

export type Script = (message: ToWorker, worker: FakeWorker) => FromWorker[] | undefined;

export class FakeWorker implements WorkerPort {
  onmessage: WorkerPort['onmessage'] = null;
  onerror: WorkerPort['onerror'] = null;
  received: ToWorker[] = [];
  terminated = false;
  hold = false; // keep answers of run.start back until release()
  private held: FromWorker[] = [];

  constructor(readonly id: number, private readonly script: Script = () => undefined) {}

  postMessage(message: ToWorker): void {
    this.received.push(message);
    const answers = this.script(message, this) ?? standard(message);
    if (this.hold && message.type === 'run.start') this.held.push(...answers);
    else this.send(...answers);
  }

  terminate(): void {
    this.terminated = true;
  }

  send(...answers: FromWorker[]): void {
    for (const answer of answers) {
      queueMicrotask(() => {
        if (!this.terminated) this.onmessage?.({ data: answer } as MessageEvent<FromWorker>);
      });
    }
  }

  release(): void {
    this.send(...this.held.splice(0));
  }

  types(): string[] {
    return this.received.map((message) => message.type);
  }
}

function standard(message: ToWorker): FromWorker[] {
  switch (message.type) {
    case 'init':
      return [{ type: 'ready', about: { abi: 4 } }];
    case 'load':
      return [
        { type: 'loading', request: message.request, done: 1, total: 2 },
        { type: 'loading', request: message.request, done: 2, total: 2 },
        { type: 'loaded', request: message.request, info: { content_id: `c-${message.key}` } },
      ];
    case 'plan':
      return [{ type: 'planned', request: message.request, run_id: `run-${JSON.stringify(message.spec)}`, tables: [] }];
    case 'propose':
      return [{ type: 'proposed', request: message.request, spec: { s: 1 }, run_id: 'r', tables: [] }];
    case 'view':
      return [{ type: 'viewed', request: message.request, view: null }];
    case 'call':
      return [{ type: 'called', request: message.request, answer: { ok: true }, output: null }];
    case 'run.start':
      return [
        { type: 'run.progress', run_id: message.run_id, stage: 'compare', done: 1, total: 2 },
        { type: 'sized', run_id: message.run_id, bytes: 100 },
        { type: 'run.done', run_id: message.run_id, result: { run_id: message.run_id } },
      ];
    default:
      return [];
  }
}

// The pool's workers in start order, each scripted alike.
export function spawner(script?: Script) {
  const workers: FakeWorker[] = [];
  return { workers, spawn: () => {
    const worker = new FakeWorker(workers.length, script);
    workers.push(worker);
    return worker;
  } };
}
