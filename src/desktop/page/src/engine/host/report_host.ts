// The host of the report module in the report worker: only the system functions as imports,
// kv_report and kv_export, and an instance that breaks on any failure.
import { EngineError } from './errors.js';
import { Guard } from './guard.js';
import { start } from './instance.js';
import { place, takeBytes, takeJson, type MemoryExports } from './memory.js';
import { WASI_ALLOWED, wasiImports } from './wasi.js';

type Exports = MemoryExports & Record<string, (...args: number[]) => any>;

export class ReportHost {
  private readonly guard = new Guard();

  private constructor(private readonly exports: Exports) {}

  static async create(module: WebAssembly.Module): Promise<ReportHost> {
    const { exports, about } = await start(module, WASI_ALLOWED, (memory) => ({
      wasi_snapshot_preview1: wasiImports(memory, () => performance.now()),
    }), ['kv_report', 'kv_export']);
    if (about.abi !== 1 || about.module !== 'report') throw new EngineError('incompatible');
    return new ReportHost(exports as Exports);
  }

  report(bundle: string): unknown {
    return this.guard.run(() => {
      try {
        return takeJson(this.exports, this.exports.kv_report(...place(this.exports, [bundle])));
      } catch {
        throw new EngineError('failed'); // memory too: the report module breaks on any failure
      }
    });
  }

  exportBytes(): Uint8Array | null {
    return this.guard.run(() => {
      try {
        return takeBytes(this.exports, this.exports.kv_export());
      } catch {
        throw new EngineError('failed');
      }
    });
  }
}
