// The page's side of the report worker: starts it on the first write, numbers the writes and
// replaces the worker after any failure.
import { EngineFailure, Refused, failureOf } from '../pool/errors.js';
import type { ReportPort } from './messages.js';

export interface Written {
  file: Record<string, unknown>;
  bytes: Uint8Array;
}

interface Waiting {
  resolve(written: Written | undefined): void;
  reject(error: unknown): void;
}

interface WorkerRecord {
  port: ReportPort;
  ready: Promise<void>;
  waiting: Map<number, Waiting>;
}

export class ReportClient {
  private current?: WorkerRecord;
  private making?: Promise<WorkerRecord>;
  private counter = 1;

  constructor(private readonly module: () => Promise<WebAssembly.Module>, private readonly spawn: () => ReportPort) {}

  async write(bundle: unknown): Promise<Written | undefined> {
    const record = await this.record();
    await record.ready;
    const request = this.counter++;
    return new Promise((resolve, reject) => {
      record.waiting.set(request, { resolve, reject });
      record.port.postMessage({ type: 'write', request, bundle });
    });
  }

  private record(): Promise<WorkerRecord> {
    if (this.current) return Promise.resolve(this.current);
    this.making ??= this.make().finally(() => {
      this.making = undefined;
    });
    return this.making;
  }

  private async make(): Promise<WorkerRecord> {
    const module = await this.module();
    const port = this.spawn();
    let ready!: () => void;
    let notReady!: (error: unknown) => void;
    const record: WorkerRecord = {
      port,
      ready: new Promise((resolve, reject) => {
        ready = resolve;
        notReady = reject;
      }),
      waiting: new Map(),
    };
    record.ready.catch(() => {});
    const end = () => {
      if (this.current === record) this.current = undefined;
      port.terminate();
      const error = new EngineFailure('engine.failed');
      notReady(error);
      for (const waiting of record.waiting.values()) waiting.reject(error);
      record.waiting.clear();
    };
    port.onmessage = (event) => {
      const message = event.data;
      if (message.type === 'ready') return ready();
      if (message.type === 'unusable') return end();
      const waiting = record.waiting.get(message.request);
      if (!waiting) return;
      record.waiting.delete(message.request);
      if (message.type === 'written') {
        waiting.resolve(message.file && message.bytes ? { file: message.file, bytes: message.bytes } : undefined);
      } else if (message.type === 'refused') {
        waiting.reject(new Refused(message.reason));
      } else {
        waiting.reject(failureOf(message.reason));
        end();
      }
    };
    port.onerror = end;
    port.postMessage({ type: 'init', module });
    this.current = record;
    return record;
  }
}
