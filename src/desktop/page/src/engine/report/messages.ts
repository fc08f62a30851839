// The messages between the report client and the report worker.
export type ToReportWorker =
  | { type: 'init'; module: WebAssembly.Module }
  | { type: 'write'; request: number; bundle: unknown };

export type FromReportWorker =
  | { type: 'ready' }
  | { type: 'unusable' }
  | { type: 'written'; request: number; file: Record<string, unknown> | null; bytes: Uint8Array | null; none?: unknown }
  | { type: 'refused'; request: number; reason: string }
  | { type: 'failed'; request: number; reason: 'memory' | 'failed' };

export interface ReportPort {
  postMessage(message: ToReportWorker): void;
  terminate(): void;
  onmessage: ((event: MessageEvent<FromReportWorker>) => void) | null;
  onerror: ((event: unknown) => void) | null;
}
