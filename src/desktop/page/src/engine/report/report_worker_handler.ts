// The report worker's side: one report module instance, one write at a time in arrival order.
import { EngineError } from '../host/errors.js';
import type { ReportHost } from '../host/report_host.js';
import type { FromReportWorker, ToReportWorker } from './messages.js';

type Post = (message: FromReportWorker, transfer?: Transferable[]) => void;

export class ReportWorkerHandler {
  private host?: Pick<ReportHost, 'write'>;
  private chain: Promise<void> = Promise.resolve();

  constructor(private readonly post: Post,
    private readonly createHost: (module: WebAssembly.Module) => Promise<Pick<ReportHost, 'write'>>) {}

  receive(message: ToReportWorker): Promise<void> {
    this.chain = this.chain.then(() => this.handle(message)).catch(() => {});
    return this.chain;
  }

  private async handle(message: ToReportWorker): Promise<void> {
    if (message.type === 'init') {
      try {
        this.host = await this.createHost(message.module);
        this.post({ type: 'ready' });
      } catch {
        this.post({ type: 'unusable' });
      }
      return;
    }
    const request = message.request;
    if (!this.host) {
      this.post({ type: 'failed', request, reason: 'failed' });
      return;
    }
    try {
      const answer = this.host.write(message.bundle) as Record<string, unknown>;
      const refused = answer.refused as { reason?: unknown } | undefined;
      if (refused) this.post({ type: 'refused', request, reason: String(refused.reason ?? '') });
      else if ('none' in answer) this.post({ type: 'written', request, file: null, bytes: null, none: answer.none });
      else {
        const bytes = answer.bytes as Uint8Array;
        this.post({ type: 'written', request, file: answer.file as Record<string, unknown>, bytes },
          [bytes.buffer as ArrayBuffer]);
      }
    } catch (error) {
      this.post({ type: 'failed', request, reason: error instanceof EngineError && error.reason === 'memory' ? 'memory' : 'failed' });
    }
  }
}
