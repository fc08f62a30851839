// A minimal host of the page's modules for the checks in node: the WASI functions the modules
// are granted, the host imports of the core module and the memory protocol.
import { readFileSync } from 'node:fs';
import { randomFillSync } from 'node:crypto';
import { performance } from 'node:perf_hooks';

export const WASI = ['random_get', 'environ_get', 'environ_sizes_get', 'clock_time_get',
  'fd_write', 'proc_exit'].map((name) => `wasi_snapshot_preview1.${name}`);
export const KAVRIN = ['kv_now_ms', 'kv_progress', 'kv_partial', 'kv_kernel', 'kv_tool']
  .map((name) => `kavrin.${name}`);

export class ModuleExit extends Error {}

export async function instantiate(file, kavrinImports = {}) {
  const module = await WebAssembly.compile(readFileSync(file));
  let instance;
  const view = () => new DataView(instance.exports.memory.buffer);
  const wasi = {
    random_get(pointer, length) {
      for (let at = 0; at < length; at += 65536) {
        randomFillSync(new Uint8Array(instance.exports.memory.buffer, pointer + at,
          Math.min(65536, length - at)));
      }
      return 0;
    },
    environ_get() { return 0; },
    environ_sizes_get(count, size) {
      view().setUint32(count, 0, true);
      view().setUint32(size, 0, true);
      return 0;
    },
    clock_time_get(id, precision, out) {
      view().setBigUint64(out, BigInt(Math.round(performance.now() * 1e6)), true);
      return 0;
    },
    fd_write(fd, iovs, count, written) {
      let total = 0;
      for (let i = 0; i < count; i++) total += view().getUint32(iovs + 8 * i + 4, true);
      view().setUint32(written, total, true);
      return 0;
    },
    proc_exit() { throw new ModuleExit('proc_exit'); },
  };
  instance = await WebAssembly.instantiate(module, {
    wasi_snapshot_preview1: wasi,
    kavrin: kavrinImports,
  });
  if (instance.exports._initialize) instance.exports._initialize();
  return { module, instance, memory: () => new Uint8Array(instance.exports.memory.buffer) };
}

// Calls an export with texts and byte strings placed in module memory; numbers pass as they are.
export function call(loaded, name, ...args) {
  const { exports } = loaded.instance;
  const params = [];
  for (const arg of args) {
    if (typeof arg === 'number') { params.push(arg); continue; }
    const bytes = typeof arg === 'string' ? new TextEncoder().encode(arg) : arg;
    if (bytes.length === 0) { params.push(0, 0); continue; }
    const pointer = exports.kv_alloc(bytes.length);
    if (pointer === 0) throw new Error('engine: memory');
    loaded.memory().set(bytes, pointer);
    params.push(pointer, bytes.length);
  }
  return exports[name](...params);
}

// Reads an answer (pointer << 32) | length and releases it; null for no bytes.
export function take(loaded, answer) {
  const value = BigInt.asUintN(64, BigInt(answer));
  const pointer = Number(value >> 32n);
  const length = Number(value & 0xffffffffn);
  if (length === 0) return null;
  const bytes = loaded.memory().slice(pointer, pointer + length);
  loaded.instance.exports.kv_free(pointer, length);
  return bytes;
}

export function json(loaded, answer) {
  const bytes = take(loaded, answer);
  if (bytes === null) throw new Error('engine: failed');
  return JSON.parse(new TextDecoder().decode(bytes));
}

// Places bytes into module memory as the answer of a host import.
export function give(loaded, bytes) {
  const pointer = loaded.instance.exports.kv_alloc(bytes.length);
  if (pointer === 0) throw new Error('engine: memory');
  loaded.memory().set(bytes, pointer);
  return (BigInt(pointer) << 32n) | BigInt(bytes.length);
}
