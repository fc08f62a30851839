import { describe, expect, it } from 'vitest';
import { MemoryStore } from '../../src/engine/store/memory_store';
import { ModuleError } from '../../src/engine/store/module_error';
import { ModuleStore, sha256Hex, type Manifest } from '../../src/engine/store/module_store';

const base = 'kvapp://localhost/engine/';

// A server of the engine folder: files by name, with a switch to make it unreachable and a log
// of what was fetched.
class Server {
  files = new Map<string, Uint8Array | string>();
  offline = false;
  fetched: string[] = [];
  pieces = new Map<string, Uint8Array[]>();
  pulled = 0; // pieces of streamed bodies handed out

  async publish(id: string, data: Uint8Array, overrides: Partial<Manifest['modules'][0]> = {}): Promise<void> {
    const sha256 = await sha256Hex(data);
    const file = `kavrin-${id}.${sha256.slice(0, 16)}.wasm`;
    this.files.set(file, data);
    const manifest: Manifest = JSON.parse((this.files.get('modules.json') as string) ?? '{"version":"","modules":[]}');
    manifest.modules = manifest.modules.filter((entry) => entry.id !== id);
    manifest.modules.push({ id, file, bytes: data.length, sha256, abi: 4, ...overrides });
    manifest.version = sha256.slice(0, 16);
    this.files.set('modules.json', JSON.stringify(manifest));
  }

  fetch = async (address: string): Promise<Response> => {
    this.fetched.push(address.slice(base.length));
    if (this.offline) throw new TypeError('network');
    const name = address.slice(base.length);
    const pieces = this.pieces.get(name);
    if (pieces) {
      let served = 0;
      return new Response(new ReadableStream({
        pull: (controller) => {
          if (served === pieces.length) return controller.close();
          this.pulled += 1;
          controller.enqueue(pieces[served++]);
        },
      }, { highWaterMark: 0 }));
    }
    const body = this.files.get(name);
    return body === undefined ? new Response('', { status: 404 }) : new Response(body as BodyInit);
  };

  served(): number {
    return this.fetched.filter((name) => name.endsWith('.wasm')).length;
  }
}

const bytesOf = (...values: number[]) => new Uint8Array(values);

async function setUp() {
  const server = new Server();
  const store = new ModuleStore({ base, store: new MemoryStore(), fetch: server.fetch });
  return { server, store };
}

async function reason(promise: Promise<unknown>): Promise<string> {
  try {
    await promise;
  } catch (error) {
    if (error instanceof ModuleError) return error.reason;
    throw error;
  }
  return 'none';
}

describe('ModuleStore', () => {
  it('installs a module, reports its progress and gives back its checked bytes', async () => {
    const { server, store } = await setUp();
    await server.publish('core', bytesOf(1, 2, 3, 4, 5));
    server.pieces.set([...server.files.keys()][0], [bytesOf(1, 2), bytesOf(3, 4, 5)]);
    const progress: [number, number][] = [];
    expect(await store.status('core')).toBe('absent');
    const entry = await store.install('core', (received, announced) => progress.push([received, announced]));
    expect(progress).toEqual([[2, 5], [5, 5]]);
    expect(await store.status('core')).toBe('installed');
    expect(await store.bytes('core')).toEqual({ entry, data: bytesOf(1, 2, 3, 4, 5) });
  });

  it.each([
    ['grows beyond its size', [bytesOf(1, 2, 3), bytesOf(4, 5, 6), bytesOf(7)], 2],
    ['ends short', [bytesOf(1, 2, 3)], 1],
    ['has another digest', [bytesOf(9, 9, 9, 9, 9)], 1],
  ])('a body that %s is corrupt and a module kept earlier stays', async (_, pieces, read) => {
    const { server, store } = await setUp();
    await server.publish('core', bytesOf(7, 7));
    await store.install('core');
    await server.publish('core', bytesOf(1, 2, 3, 4, 5));
    const file = JSON.parse(server.files.get('modules.json') as string).modules[0].file;
    server.pieces.set(file, pieces);
    expect(await reason(store.install('core'))).toBe('corrupt');
    expect(server.pulled).toBe(read);
    expect((await store.bytes('core')).data).toEqual(bytesOf(7, 7));
  });

  it('falls back to the kept manifest while the engine folder is unreachable', async () => {
    const { server, store } = await setUp();
    server.offline = true;
    expect(await reason(store.manifest())).toBe('offline');
    expect(await reason(store.install('core'))).toBe('offline');
    server.offline = false;
    await server.publish('core', bytesOf(1));
    await store.install('core');
    server.offline = true;
    expect(await store.status('core')).toBe('installed');
    expect((await store.manifest()).modules.map((entry) => entry.id)).toEqual(['core']);
  });

  it('finds a new digest outdated and drops the old file when the new one is installed', async () => {
    const { server, store } = await setUp();
    await server.publish('core', bytesOf(1));
    const old = await store.install('core');
    await server.publish('core', bytesOf(2));
    expect(await store.status('core')).toBe('outdated');
    const entry = await store.install('core');
    expect(entry.file).not.toBe(old.file);
    expect((await store.manifest()).modules).toEqual([entry]);
    const cache = await (store as unknown as { cache(): Promise<{ match(a: string): Promise<unknown> }> }).cache();
    expect(await cache.match(base + old.file)).toBeUndefined();
  });

  it.each([
    ['a manifest without the id', 'unknown', async (server: Server) => server.publish('core', bytesOf(1))],
    ['a missing module file', 'offline', async (server: Server) => {
      await server.publish('report', bytesOf(1));
      server.files.delete(JSON.parse(server.files.get('modules.json') as string).modules[0].file);
    }],
    ['a manifest that is not JSON', 'offline', async (server: Server) => { server.files.set('modules.json', '{'); }],
  ])('install with %s fails with %s', async (_, expected, prepare) => {
    const { server, store } = await setUp();
    await prepare(server);
    expect(await reason(store.install('report'))).toBe(expected);
  });

  it('refuses bytes of a module that is not installed', async () => {
    const { store } = await setUp();
    expect(await reason(store.bytes('solid'))).toBe('absent');
  });

  it('keeps the other modules in its manifest', async () => {
    const { server, store } = await setUp();
    await server.publish('core', bytesOf(1));
    await server.publish('report', bytesOf(2), { abi: 1 });
    await store.install('report');
    await store.install('core');
    expect((await store.manifest()).modules.map((entry) => entry.id)).toEqual(['core', 'report']);
    server.offline = true;
    expect((await store.manifest()).modules.map((entry) => entry.id)).toEqual(['report', 'core']);
  });
});
