// Starts the solid module: the glue's factory with standard output and error silenced, and,
// instead of fetching and compiling the module file itself, the compiled module the store
// checked, instantiated with the glue's imports.
import type { Occt } from './occt_facade.js';

export type OcctFactory = (settings: Record<string, unknown>) => Promise<Occt>;

export function instantiateOcct(factory: OcctFactory, module: WebAssembly.Module): Promise<Occt> {
  return new Promise<Occt>((resolve, reject) => {
    factory({
      print: () => {},
      printErr: () => {},
      instantiateWasm: (imports: WebAssembly.Imports, receive: (instance: WebAssembly.Instance, module: WebAssembly.Module) => void) => {
        WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module), reject);
        return {};
      },
    }).then(resolve, reject);
  });
}
