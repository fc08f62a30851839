// The solid module in node for the kernel tests: compiled once per test file from the installed
// package, each instance started through the page's own loader.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { KernelBridge, type Numbers } from '../../../src/kernel/kernel_bridge';
import type { Occt } from '../../../src/kernel/occt_facade';
import { instantiateOcct, type OcctFactory } from '../../../src/kernel/occt_module';

const dist = new URL('../../../node_modules/opencascade.js/dist/', import.meta.url);
export const GLUE = new URL('opencascade.wasm.js', dist);
const FIXTURES = new URL('../../../../../../build/step-fixtures/', import.meta.url);

export const fixture = (name: string): Uint8Array => new Uint8Array(readFileSync(new URL(name, FIXTURES)));

let compiled: Promise<WebAssembly.Module> | undefined;
export const solidModule = (): Promise<WebAssembly.Module> =>
  (compiled ??= WebAssembly.compile(readFileSync(new URL('opencascade.wasm.wasm', dist))));

// The glue takes its node branch here, which reads the folder and loader of a script.
export async function nodeGlue(): Promise<OcctFactory> {
  const scope = globalThis as Record<string, unknown>;
  scope.__dirname ??= fileURLToPath(dist);
  scope.require ??= createRequire(fileURLToPath(dist));
  return (await import(/* @vite-ignore */ GLUE.href)).default as OcctFactory;
}

export async function occt(): Promise<Occt> {
  return instantiateOcct(await nodeGlue(), await solidModule());
}

export async function bridge(numbers?: Numbers): Promise<KernelBridge> {
  return new KernelBridge(await occt(), numbers);
}

export interface Asked {
  ok?: any;
  error?: string;
  tail: Uint8Array;
  bytes: Uint8Array;
}

// One request through the bridge, its answer unframed.
export function ask(kernel: { answer(request: Uint8Array, payload: Uint8Array): Uint8Array } | ((request: Uint8Array, payload: Uint8Array) => Uint8Array),
  request: unknown[], payload: Uint8Array = new Uint8Array()): Asked {
  const encoded = new TextEncoder().encode(JSON.stringify(request));
  const bytes = typeof kernel === 'function' ? kernel(encoded, payload) : kernel.answer(encoded, payload);
  const size = new DataView(bytes.buffer, bytes.byteOffset).getUint32(0, true);
  const answer = JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + size)));
  return { ...answer, tail: bytes.subarray(4 + size), bytes };
}
