// The six system functions a module of the page is granted: no files, no environment, the
// monotonic clock, cryptographic random bytes, and an exit that ends the call.
import { EngineError } from './errors.js';

export const WASI_MODULE = 'wasi_snapshot_preview1';
export const WASI_NAMES = ['random_get', 'environ_get', 'environ_sizes_get', 'clock_time_get',
  'fd_write', 'proc_exit'] as const;

// Raised by proc_exit; the guard turns it into "failed".
export class ModuleExit extends Error {}

export function wasiImports(memory: () => WebAssembly.Memory, now: () => number) {
  const view = () => new DataView(memory().buffer);
  return {
    random_get(pointer: number, length: number): number {
      for (let at = 0; at < length; at += 65536) {
        crypto.getRandomValues(new Uint8Array(memory().buffer, pointer + at, Math.min(65536, length - at)));
      }
      return 0;
    },
    environ_get(): number {
      return 0;
    },
    environ_sizes_get(count: number, size: number): number {
      view().setUint32(count, 0, true);
      view().setUint32(size, 0, true);
      return 0;
    },
    clock_time_get(_id: number, _precision: bigint, out: number): number {
      view().setBigUint64(out, BigInt(Math.round(now() * 1_000_000)), true);
      return 0;
    },
    fd_write(_fd: number, iovs: number, count: number, written: number): number {
      let total = 0;
      for (let i = 0; i < count; i++) total += view().getUint32(iovs + 8 * i + 4, true);
      view().setUint32(written, total, true);
      return 0;
    },
    proc_exit(): never {
      throw new ModuleExit('proc_exit');
    },
  };
}

// The names a module imports, each as its module name, a full stop and its name.
export function importNames(module: WebAssembly.Module): string[] {
  return WebAssembly.Module.imports(module).map((i) => `${i.module}.${i.name}`);
}

// Refuses a module that imports anything outside the allowed names; fewer is fine.
export function checkImports(module: WebAssembly.Module, allowed: readonly string[]): void {
  if (importNames(module).some((name) => !allowed.includes(name))) throw new EngineError('incompatible');
}

export const WASI_ALLOWED = WASI_NAMES.map((name) => `${WASI_MODULE}.${name}`);
