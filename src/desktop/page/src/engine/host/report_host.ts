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

  // Writes a report from a bundle: the module's answer as it is, or the written file's
  // description (without its size) with the bytes taken from kv_export. A bundle that finds no
  // memory leaves the instance usable; every later failure breaks it.
  write(bundle: unknown): { file: Record<string, unknown>; bytes: Uint8Array } | Record<string, unknown> {
    return this.guard.run(() => {
      const input = place(this.exports, [JSON.stringify(bundle)]);
      try {
        const answer = takeJson(this.exports, this.exports.kv_report(...input)) as Record<string, unknown>;
        if (typeof answer.file !== 'object' || answer.file === null) return answer;
        const { bytes: size, ...file } = answer.file as Record<string, unknown>;
        const bytes = takeBytes(this.exports, this.exports.kv_export()) ?? new Uint8Array(0);
        if (bytes.length !== size) throw new EngineError('failed');
        return { file, bytes };
      } catch {
        throw new EngineError('failed');
      }
    });
  }
}
