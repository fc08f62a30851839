// @vitest-environment node
// The page's kernel bridge against the native kernel host for the same requests over the STEP
// fixtures: the same answers, numbers within the differences of the two OCCT builds.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { KernelBridge } from '../../../src/kernel/kernel_bridge';
import { bridge, fixture } from './node_kernel';
import { NativeHost, nativeHostBuilt } from './native_host';

const unframe = (bytes: Uint8Array) => {
  const size = new DataView(bytes.buffer, bytes.byteOffset).getUint32(0, true);
  return { answer: JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + size))), tail: bytes.length - 4 - size };
};

// Equal JSON values, numbers within 1e-6 relative (1e-9 absolute near zero).
function near(page: unknown, native: unknown, where: string): void {
  if (typeof page === 'number' && typeof native === 'number') {
    const scale = Math.max(1, Math.abs(page), Math.abs(native));
    if (Math.abs(page - native) > 1e-6 * scale) expect.fail(`${where}: ${page} against ${native}`);
    return;
  }
  if (Array.isArray(page) && Array.isArray(native)) {
    expect(page.length, where).toBe(native.length);
    page.forEach((item, i) => near(item, native[i], `${where}[${i}]`));
    return;
  }
  if (page && native && typeof page === 'object' && typeof native === 'object') {
    expect(Object.keys(page), where).toEqual(Object.keys(native));
    for (const key of Object.keys(page)) near((page as any)[key], (native as any)[key], `${where}.${key}`);
    return;
  }
  expect(page, where).toEqual(native);
}

describe.skipIf(!nativeHostBuilt())('the bridge answers as the native kernel host', () => {
  let page: KernelBridge;
  let native: NativeHost;
  beforeAll(async () => {
    page = await bridge();
    native = await NativeHost.start();
  }, 60_000);
  afterAll(() => native?.stop());

  // Sends one request to both and compares; gives the page's value.
  async function both(request: unknown[], payload?: Uint8Array): Promise<any> {
    const mine = unframe(page.answer(new TextEncoder().encode(JSON.stringify(request)), payload ?? new Uint8Array()));
    const theirs = unframe(await native.exchange(request, payload));
    const where = JSON.stringify(request).slice(0, 60);
    if (request[0] === 'mesh' && mine.answer.ok) {
      // Another OCCT triangulates otherwise: only the face groups' faces and the layout agree.
      expect(mine.answer.ok[2], where).toBe(theirs.answer.ok[2]);
      expect(mine.tail, where).toBe(12 * (2 * mine.answer.ok[0] + mine.answer.ok[1] + mine.answer.ok[2]));
    } else {
      near(mine.answer, theirs.answer, where);
      expect(mine.tail, where).toBe(0);
    }
    return mine.answer.ok;
  }

  it.each([
    'bracket-left.step', 'placed-three.step', 'nested.step', 'cylinder.step', 'sphere.step', 'plate-rounded.step',
    'plate-bore10.step', 'plate-blind.step', 'units-inch.step', 'instance-names.step', 'empty-assemblies.step',
    'bend-90.step', 'plate-spline.step',
  ])('%s', async (name) => {
    const document = await both(['open'], fixture(name));
    const mark = await both(['mark']);
    const labels: number[] = [...await both(['roots', document])];
    const shapes: number[] = [];
    for (let i = 0; i < labels.length && i < 40; i += 1) {
      labels.push(...await both(['children', document, labels[i]]));
      const info = await both(['label', document, labels[i]]);
      if (info[2] !== null && !labels.includes(info[2])) labels.push(info[2]);
      if (info[4] !== null) shapes.push(info[4]);
    }
    for (const shape of shapes.slice(0, 4)) {
      for (const op of ['valid', 'volume', 'area', 'centre', 'inertia', 'bounds']) await both([op, shape]);
      await both(['subs', shape, 'vertex']);
      const solids = await both(['subs', shape, 'solid']);
      const faces = await both(['subs', shape, 'face']);
      for (const face of faces) {
        await both(['surface', face]);
        const uv = await both(['uv', face]);
        await both(['point_on', face, (uv[0] + uv[1]) / 2, (uv[2] + uv[3]) / 2]);
        await both(['edges_of', shape, face]);
      }
      for (const edge of await both(['subs', shape, 'edge'])) {
        await both(['curve', edge]);
        const range = await both(['range', edge]);
        await both(['point_at', edge, (range[0] + range[1]) / 2]);
        await both(['length', edge]);
      }
      const centre = await both(['centre', shape]);
      await both(['contains', shape, centre]);
      await both(['contains', shape, [1e4, 1e4, 1e4]]);
      if (solids.length === 0) continue;
      const moved = await both(['moved', solids[0], [0, -1, 0, 3, 1, 0, 0, 2, 0, 0, 1, 1]]);
      const mirrored = await both(['mirrored', solids[0], [1, 0, 0], [1, 0, 0]]);
      for (const made of [moved, mirrored]) await both(['bounds', made]);
      await both(['volume', await both(['cut', solids[0], moved])]);
      await both(['volume', await both(['common', solids[0], moved])]);
      await both(['mesh', shape, 0.5, 0.35]);
    }
    await both(['release_since', mark]);
    await both(['close', document]);
    await both(['roots', document]);
  }, 120_000);

  it('answers the same failures', async () => {
    const document = await both(['open'], fixture('cube.step'));
    const [root] = await both(['roots', document]);
    const shape = (await both(['label', document, root]))[4];
    const [face] = await both(['subs', shape, 'face']);
    const [other] = await both(['subs', (await both(['label', document, root]))[4], 'face']);
    for (const request of [
      ['open'], ['label', document, 999], ['label', document], ['volume', 0], ['volume', -1], ['volume', 'x'],
      ['subs', shape, 'wire'], ['point_on', face, 'u', 0], ['contains', shape, [0, 0]], ['moved', shape, [1, 2]],
      ['mesh', shape, 0, 0.35], ['mesh', shape, 0.1, -1], ['roots', 77], ['sphere'], ['release_since'],
    ]) await both(request);
    await both(['edges_of', face, other]);
    await both(['close', document]);
  });
});
