import { describe, expect, it } from 'vitest';
import { EngineError } from '../../src/engine/host/errors';
import { EngineFailure, Refused } from '../../src/engine/pool/errors';
import type { FromReportWorker, ReportPort, ToReportWorker } from '../../src/engine/report/messages';
import { ReportClient } from '../../src/engine/report/report_client';
import { ReportWorkerHandler } from '../../src/engine/report/report_worker_handler';

type Write = (bundle: unknown) => Record<string, unknown>;

// A report worker in the same thread: the real handler over a scripted host.
class LocalWorker implements ReportPort {
  onmessage: ReportPort['onmessage'] = null;
  onerror: ReportPort['onerror'] = null;
  terminated = false;
  private readonly handler: ReportWorkerHandler;

  constructor(write: Write, usable = true) {
    this.handler = new ReportWorkerHandler((message) => queueMicrotask(() => {
      if (!this.terminated) this.onmessage?.({ data: message } as MessageEvent<FromReportWorker>);
    }), async () => {
      if (!usable) throw new EngineError('incompatible');
      return { write };
    });
  }

  postMessage(message: ToReportWorker): void {
    void this.handler.receive(message);
  }

  terminate(): void {
    this.terminated = true;
  }
}

function client(write: Write, usable = true) {
  const workers: LocalWorker[] = [];
  let modules = 0;
  const reports = new ReportClient(async () => {
    modules += 1;
    return {} as WebAssembly.Module;
  }, () => {
    const worker = new LocalWorker(write, usable);
    workers.push(worker);
    return worker;
  });
  return { reports, workers, modules: () => modules };
}

const file = { name: 'report.pdf', kind: 'pdf' };

describe('ReportClient', () => {
  it('answers two writes sent before the worker is ready in order, from one worker', async () => {
    const order: unknown[] = [];
    const { reports, workers } = client((bundle) => ({ file, bytes: new Uint8Array([(bundle as { n: number }).n]) }));
    const first = reports.write({ n: 1 }).then((written) => order.push(written?.bytes[0]));
    const second = reports.write({ n: 2 }).then((written) => order.push(written?.bytes[0]));
    await Promise.all([first, second]);
    expect(order).toEqual([1, 2]);
    expect(workers).toHaveLength(1);
  });

  it('gives nothing when the module wrote nothing', async () => {
    const { reports } = client(() => ({ none: 'empty' }));
    expect(await reports.write({})).toBeUndefined();
  });

  it.each([
    ['refuses', () => ({ refused: { reason: 'invalid' } }), Refused, 'refused: invalid', 1],
    ['finds no memory', () => { throw new EngineError('memory'); }, EngineFailure, 'engine.out_of_memory', 2],
    ['fails', () => { throw new EngineError('failed'); }, EngineFailure, 'engine.failed', 2],
  ])('when the module %s, write fails with its error and a new worker follows a failure', async (_, write, kind, message, workersAfter) => {
    const { reports, workers } = client(write as Write);
    const error = await reports.write({}).catch((caught) => caught);
    expect(error).toBeInstanceOf(kind);
    expect(error.message).toBe(message);
    await reports.write({}).catch(() => {});
    expect(workers).toHaveLength(workersAfter);
  });

  it('fails every waiting write with engine.failed when the module fails its checks', async () => {
    const { reports, modules } = client(() => ({}), false);
    const errors = await Promise.all([reports.write({}), reports.write({})].map((write) => write.catch((error) => error.message)));
    expect(errors).toEqual(['engine.failed', 'engine.failed']);
    expect(modules()).toBe(1);
  });
});
