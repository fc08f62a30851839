// Checking and starting a module of the page: the import list, instantiation, _initialize and
// the about record.
import { EngineError } from './errors.js';
import { takeJson, type MemoryExports } from './memory.js';
import { checkImports } from './wasi.js';

export type About = Record<string, unknown>;

export async function start(
  module: WebAssembly.Module,
  allowed: readonly string[],
  imports: (memory: () => WebAssembly.Memory) => WebAssembly.Imports,
  required: readonly string[],
): Promise<{ exports: MemoryExports & Record<string, unknown>; about: About }> {
  checkImports(module, allowed);
  let memory: WebAssembly.Memory | undefined;
  const instance = await WebAssembly.instantiate(module, imports(() => {
    if (!memory) throw new EngineError('failed');
    return memory;
  }));
  const exports = instance.exports as MemoryExports & Record<string, unknown>;
  memory = exports.memory;
  for (const name of ['kv_about', 'kv_alloc', 'kv_free', ...required]) {
    if (typeof exports[name] !== 'function') throw new EngineError('incompatible');
  }
  if (typeof exports._initialize === 'function') (exports._initialize as () => void)();
  let about: unknown;
  try {
    about = takeJson(exports, (exports.kv_about as () => bigint)());
  } catch {
    throw new EngineError('failed');
  }
  if (typeof about !== 'object' || about === null) throw new EngineError('incompatible');
  return { exports, about: about as About };
}
