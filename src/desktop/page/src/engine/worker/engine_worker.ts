// The engine worker: a module worker hosting one instance of the core module.
import { startKernel } from '../../kernel/start_kernel.js';
import { startReaders } from '../../readers/page_readers.js';
import { CoreHost } from '../host/core_host.js';
import type { ToWorker } from '../pool/messages.js';
import { EngineWorkerHandler } from './engine_worker_handler.js';

interface WorkerScope {
  postMessage(message: unknown, transfer: Transferable[]): void;
  onmessage: ((event: MessageEvent<ToWorker>) => void) | null;
}

const scope = self as unknown as WorkerScope;
const handler = new EngineWorkerHandler((message, transfer) => scope.postMessage(message, transfer ?? []), {
  createHost: (module) => CoreHost.create(module),
  startReaders,
  startKernel,
});
scope.onmessage = (event: MessageEvent<ToWorker>) => void handler.receive(event.data);
