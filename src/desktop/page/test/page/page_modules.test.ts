import { afterEach, expect, it, vi } from 'vitest';
import { ensureInstalled, pageStore, solidModule } from '../../src/engine/page_modules';
import { sha256Hex } from '../../src/engine/store/module_store';

const base = 'kvapp://localhost/';

async function serve(modules: { id: string; data: Uint8Array; bytes?: number }[]) {
  const files = new Map<string, Uint8Array | string>();
  const entries = [];
  for (const { id, data, bytes } of modules) {
    const sha256 = await sha256Hex(data);
    const file = `kavrin-${id}.${sha256.slice(0, 16)}.wasm`;
    files.set(`${base}engine/${file}`, data);
    entries.push({ id, file, bytes: bytes ?? data.length, sha256, abi: 0 });
  }
  files.set(`${base}engine/modules.json`, JSON.stringify({ version: '0', modules: entries }));
  const fetched: string[] = [];
  vi.stubGlobal('fetch', async (address: string, init?: RequestInit) => {
    fetched.push(`${address.slice(base.length)} ${init?.cache}`);
    const body = files.get(address);
    return body === undefined ? new Response('', { status: 404 }) : new Response(body as BodyInit);
  });
  return fetched;
}

afterEach(() => vi.unstubAllGlobals());

it('shares one install among callers and fetches without cached copies', async () => {
  const fetched = await serve([{ id: 'report', data: new Uint8Array([1, 2]) }]);
  const store = pageStore(base);
  await Promise.all([ensureInstalled(store, 'report'), ensureInstalled(pageStore(base), 'report')]);
  expect(fetched.filter((line) => line.includes('.wasm'))).toHaveLength(1);
  expect(fetched.every((line) => line.endsWith(' no-store'))).toBe(true);
  await ensureInstalled(store, 'report');
  expect(fetched.filter((line) => line.includes('.wasm'))).toHaveLength(1);
});

it('offers the solid kernel by its size in megabytes until it is installed', async () => {
  await serve([{ id: 'solid', data: new Uint8Array([5]), bytes: 21_533_730 }]);
  const solid = solidModule(base);
  expect(await solid.megabytes()).toBe(22);
  expect(await solid.installed()).toBe(false);
  await expect(solid.install()).rejects.toThrow('module: corrupt');
  vi.stubGlobal('fetch', async () => { throw new TypeError('offline'); });
  expect(await solid.megabytes()).toBeUndefined();
});
