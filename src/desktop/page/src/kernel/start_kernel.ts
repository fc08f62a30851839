// The engine worker's geometry kernel: the solid module's glue, a fresh instance of the compiled
// module and the bridge over it. Document and shape numbers belong to the worker, so a kernel
// started after a trap counts on where the stopped one ended.
import { KernelBridge, type Numbers } from './kernel_bridge.js';
import { instantiateOcct, type OcctFactory } from './occt_module.js';

export interface Kernel {
  (request: Uint8Array, payload: Uint8Array): Uint8Array;
  // Whether a trap stopped the instance; the next start makes a fresh one.
  stopped(): boolean;
}

const workerNumbers: Numbers = { document: 1, shape: 1 };

export const loadGlue = async (): Promise<OcctFactory> =>
  (await import('opencascade.js/dist/opencascade.wasm.js')).default as OcctFactory;

export async function startKernel(module: WebAssembly.Module, glue: () => Promise<OcctFactory> = loadGlue,
  numbers: Numbers = workerNumbers): Promise<Kernel> {
  const bridge = new KernelBridge(await instantiateOcct(await glue(), module), numbers);
  return Object.assign((request: Uint8Array, payload: Uint8Array) => bridge.answer(request, payload),
    { stopped: () => bridge.stopped });
}
