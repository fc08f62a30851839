// The report worker: a module worker hosting the report module.
import { ReportHost } from '../host/report_host.js';
import type { ToReportWorker } from './messages.js';
import { ReportWorkerHandler } from './report_worker_handler.js';

interface WorkerScope {
  postMessage(message: unknown, transfer: Transferable[]): void;
  onmessage: ((event: MessageEvent<ToReportWorker>) => void) | null;
}

const scope = self as unknown as WorkerScope;
const handler = new ReportWorkerHandler((message, transfer) => scope.postMessage(message, transfer ?? []),
  (module) => ReportHost.create(module));
scope.onmessage = (event) => void handler.receive(event.data);
