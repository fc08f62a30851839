// The memory protocol of the modules: inputs copied into buffers the module reserves and
// releases; answers (pointer << 32) | length read once and released by the host.
import { EngineError } from './errors.js';

export interface MemoryExports {
  memory: WebAssembly.Memory;
  kv_alloc(length: number): number;
  kv_free(pointer: number, length: number): void;
}

export type Input = string | Uint8Array;

const encoder = new TextEncoder();
const decoder = new TextDecoder(); // invalid sequences become replacement characters

// Places the inputs of one call; an empty one is (0, 0). When a later input finds no memory,
// the ones already placed are released before "memory" is raised.
export function place(exports: MemoryExports, inputs: Input[]): number[] {
  const placed: [number, number][] = [];
  for (const input of inputs) {
    const bytes = typeof input === 'string' ? encoder.encode(input) : input;
    if (bytes.length === 0) {
      placed.push([0, 0]);
      continue;
    }
    const pointer = exports.kv_alloc(bytes.length) >>> 0;
    if (pointer === 0) {
      for (const [p, n] of placed) if (n > 0) exports.kv_free(p, n);
      throw new EngineError('memory');
    }
    new Uint8Array(exports.memory.buffer).set(bytes, pointer); // a fresh view after kv_alloc
    placed.push([pointer, bytes.length]);
  }
  return placed.flat();
}

function split(answer: bigint): [number, number] {
  const value = BigInt.asUintN(64, answer);
  return [Number(value >> 32n), Number(value & 0xffffffffn)];
}

// The bytes of an answer, copied out and released; null when the length is 0.
export function takeBytes(exports: MemoryExports, answer: bigint): Uint8Array | null {
  const [pointer, length] = split(answer);
  if (length === 0) return null;
  const bytes = new Uint8Array(exports.memory.buffer).slice(pointer, pointer + length);
  exports.kv_free(pointer, length);
  return bytes;
}

// A JSON answer; an empty one means the call failed.
export function takeJson(exports: MemoryExports, answer: bigint): unknown {
  const bytes = takeBytes(exports, answer);
  if (bytes === null) throw new EngineError('failed');
  return JSON.parse(decoder.decode(bytes));
}

// Places the answer of a host import into module memory, which the module takes over.
export function give(exports: MemoryExports, bytes: Uint8Array): bigint {
  if (bytes.length === 0) return 0n;
  const pointer = exports.kv_alloc(bytes.length) >>> 0;
  if (pointer === 0) throw new EngineError('memory');
  new Uint8Array(exports.memory.buffer).set(bytes, pointer);
  return (BigInt(pointer) << 32n) | BigInt(bytes.length);
}

// Text the module passes to an import, read in place.
export function readText(exports: MemoryExports, pointer: number, length: number): string {
  return decoder.decode(new Uint8Array(exports.memory.buffer, pointer >>> 0, length >>> 0));
}

export function readBytes(exports: MemoryExports, pointer: number, length: number): Uint8Array {
  return new Uint8Array(exports.memory.buffer).slice(pointer >>> 0, (pointer >>> 0) + (length >>> 0));
}
