// The host of the core module in an engine worker: its checks, the host imports, and one method
// per export, each behind the instance's guard.
import { EngineError } from './errors.js';
import { Guard } from './guard.js';
import { start } from './instance.js';
import { give, place, readBytes, readText, takeBytes, takeJson, type Input, type MemoryExports } from './memory.js';
import { WASI_ALLOWED, wasiImports } from './wasi.js';

export const CORE_IMPORTS = ['kv_now_ms', 'kv_progress', 'kv_partial', 'kv_kernel', 'kv_tool']
  .map((name) => `kavrin.${name}`);
const STAGES = ['inventory', 'matching', 'compare', 'report'] as const;
export type Stage = (typeof STAGES)[number];

export interface CoreHooks {
  progress?: (stage: Stage, done: number, total: number | null) => void;
  partial?: (match: string) => void;
  kernel?: (request: Uint8Array, payload: Uint8Array) => Uint8Array | null;
  tool?: (name: string, input: Uint8Array) => Uint8Array | null;
  now?: () => number;
}

export interface CallAnswer {
  answer: unknown;
  output: Uint8Array | null;
}

type Exports = MemoryExports & Record<string, (...args: number[]) => any>;

export class CoreHost {
  private readonly guard = new Guard();

  private constructor(private readonly exports: Exports, private readonly hooks: CoreHooks,
    readonly about: Record<string, unknown>) {}

  static async create(module: WebAssembly.Module, hooks: CoreHooks = {}): Promise<CoreHost> {
    const now = hooks.now ?? (() => performance.now());
    let host: CoreHost | undefined;
    const exportsOf = () => {
      if (!host) throw new EngineError('failed');
      return host.exports;
    };
    const { exports, about } = await start(module, [...CORE_IMPORTS, ...WASI_ALLOWED], (memory) => ({
      wasi_snapshot_preview1: wasiImports(memory, now),
      kavrin: {
        kv_now_ms: () => now(),
        kv_progress: (stage: number, done: number, total: number) =>
          host?.hooks.progress?.(STAGES[stage] ?? 'report', done >>> 0, total < 0 ? null : total),
        kv_partial: (pointer: number, length: number) =>
          host?.hooks.partial?.(readText(exportsOf(), pointer, length)),
        kv_kernel: (request: number, requestLength: number, payload: number, payloadLength: number) => {
          const kernel = host?.hooks.kernel;
          if (!kernel) return 0n;
          const answer = kernel(readBytes(exportsOf(), request, requestLength),
            readBytes(exportsOf(), payload, payloadLength));
          return answer ? give(exportsOf(), answer) : 0n;
        },
        kv_tool: (name: number, nameLength: number, input: number, inputLength: number) => {
          const tool = host?.hooks.tool;
          if (!tool) return 0n;
          const answer = tool(readText(exportsOf(), name, nameLength), readBytes(exportsOf(), input, inputLength));
          return answer && answer.length > 0 ? give(exportsOf(), answer) : 0n;
        },
      },
    }), []);
    if (about.abi !== 4) throw new EngineError('incompatible');
    host = new CoreHost(exports as Exports, hooks, about);
    return host;
  }

  setProgress(progress: CoreHooks['progress']): void { this.hooks.progress = progress; }
  setPartial(partial: CoreHooks['partial']): void { this.hooks.partial = partial; }
  setKernel(kernel: CoreHooks['kernel']): void { this.hooks.kernel = kernel; }
  setTool(tool: CoreHooks['tool']): void { this.hooks.tool = tool; }

  readers(pdf: boolean, recognition: boolean): void {
    this.guard.run(() => this.exports.kv_readers((pdf ? 1 : 0) | (pdf && recognition ? 2 : 0)));
  }
  open(): number { return this.guard.run(() => this.exports.kv_open()); }
  add(handle: number, name: string, bytes: Uint8Array): boolean {
    return this.guard.run(() => this.exports.kv_add(handle, ...place(this.exports, [name, bytes])) === 1);
  }
  incomplete(handle: number): void { this.guard.run(() => this.exports.kv_incomplete(handle)); }
  unzip(bytes: Uint8Array): number {
    return this.guard.run(() => this.exports.kv_unzip(...place(this.exports, [bytes])));
  }
  unzipUnder(bytes: Uint8Array, folder: string): number {
    return this.guard.run(() => this.exports.kv_unzip_under(...place(this.exports, [bytes, folder])));
  }
  info(handle: number): unknown { return this.json(() => this.exports.kv_info(handle)); }
  close(handle: number): void { this.guard.run(() => this.exports.kv_close(handle)); }
  propose(a: number, b: number): unknown { return this.json(() => this.exports.kv_propose(a, b)); }
  plan(spec: string, a: number, b: number): unknown {
    return this.json(() => this.exports.kv_plan(...place(this.exports, [spec]), a, b));
  }
  prepare(spec: string, a: number, b: number): unknown {
    return this.json(() => this.exports.kv_prepare(...place(this.exports, [spec]), a, b));
  }
  run(spec: string, a: number, b: number, started: string): unknown {
    return this.json(() => {
      const [s, sn, t, tn] = place(this.exports, [spec, started]);
      return this.exports.kv_run(s, sn, a, b, t, tn);
    });
  }
  view(spec: string, a: number, b: number, side: string, file: string): unknown {
    return this.json(() => {
      const [s, sn, d, dn, f, fn] = place(this.exports, [spec, side, file]);
      return this.exports.kv_view(s, sn, a, b, d, dn, f, fn);
    });
  }
  sheet(handle: number, file: string, page: number): CallAnswer {
    return this.withOutput(() => this.exports.kv_sheet(handle, ...place(this.exports, [file]), page));
  }
  call(op: string, payload: Input, a: number, b: number): CallAnswer {
    return this.withOutput(() => this.exports.kv_call(...place(this.exports, [op, payload]), a, b));
  }

  private json(call: () => bigint): unknown {
    return this.guard.run(() => takeJson(this.exports, call()));
  }

  private withOutput(call: () => bigint): CallAnswer {
    return this.guard.run(() => {
      const answer = takeJson(this.exports, call());
      return { answer, output: takeBytes(this.exports, this.exports.kv_output()) };
    });
  }
}
