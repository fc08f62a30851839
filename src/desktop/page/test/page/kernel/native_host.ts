// The native kernel host (build/bin/kavrin-occt) driven over its pipes, so the page's bridge
// can be held against the answers of the native program for the same requests.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

export const NATIVE_HOST = fileURLToPath(new URL('../../../../../../build/bin/kavrin-occt', import.meta.url));
export const nativeHostBuilt = (): boolean => existsSync(NATIVE_HOST);

export class NativeHost {
  private pending = Buffer.alloc(0);
  private waiting?: () => void;
  private nextShape = 1;
  private nextDocument = 1;

  private constructor(private readonly child: ChildProcess) {
    child.stdout!.on('data', (data: Buffer) => {
      this.pending = Buffer.concat([this.pending, data]);
      this.waiting?.();
    });
  }

  static async start(): Promise<NativeHost> {
    const host = new NativeHost(spawn(NATIVE_HOST, [], { stdio: ['pipe', 'pipe', 'ignore'] }));
    await host.exchange(['init', { protocol: 1, memory_limit: 4 * 1024 ** 3 }]);
    return host;
  }

  // One request; the answer's bytes as the kernel framed them (length, JSON, tail).
  async exchange(request: unknown[], payload: Uint8Array = new Uint8Array()): Promise<Uint8Array> {
    const json = Buffer.from(JSON.stringify(request));
    const head = Buffer.alloc(24);
    head.writeUInt32LE(json.length, 0);
    head.writeBigUInt64LE(BigInt(payload.length), 4);
    head.writeUInt32LE(600, 12);
    head.writeUInt32LE(this.nextShape, 16);
    head.writeUInt32LE(this.nextDocument, 20);
    this.child.stdin!.write(Buffer.concat([head, json, payload]));
    const size = Number((await this.take(8)).readBigUInt64LE(0));
    const answer = new Uint8Array(await this.take(size));
    this.count(request[0] as string, answer);
    return answer;
  }

  stop(): void {
    this.child.kill();
  }

  // The next free numbers follow the handles the host gave out.
  private count(operation: string, answer: Uint8Array): void {
    const size = new DataView(answer.buffer, answer.byteOffset).getUint32(0, true);
    const value = JSON.parse(new TextDecoder().decode(answer.subarray(4, 4 + size))).ok;
    const shapes = operation === 'subs' ? value : ['moved', 'mirrored', 'cut', 'common'].includes(operation) ? [value]
      : operation === 'label' ? [value?.[4]] : [];
    for (const shape of shapes ?? []) if (typeof shape === 'number') this.nextShape = Math.max(this.nextShape, shape + 1);
    if (operation === 'open' && typeof value === 'number') this.nextDocument = value + 1;
  }

  private async take(size: number): Promise<Buffer> {
    while (this.pending.length < size) await new Promise<void>((resolve) => (this.waiting = resolve));
    const out = this.pending.subarray(0, size);
    this.pending = this.pending.subarray(size);
    return out;
  }
}
