// @vitest-environment node
import { readFileSync } from 'node:fs';
import { beforeAll, describe, expect, it } from 'vitest';
import { KernelBridge, STOPPED, type Numbers } from '../../../src/kernel/kernel_bridge';
import { shapesLabel } from '../../../src/kernel/occt_facade';
import { startKernel } from '../../../src/kernel/start_kernel';
import { ask, bridge, fixture, GLUE, nodeGlue, occt, solidModule } from './node_kernel';

const latin1 = (text: string) => Uint8Array.from(text, (c) => c.charCodeAt(0));
const fromLatin1 = (bytes: Uint8Array) => new TextDecoder('latin1').decode(bytes);

describe('kernel bridge', () => {
  let kernel: KernelBridge;
  beforeAll(async () => {
    kernel = await bridge();
  }, 60_000);

  const open = (name: string | Uint8Array) => ask(kernel, ['open'], typeof name === 'string' ? fixture(name) : name).ok as number;
  const rootShape = (document: number) => ask(kernel, ['label', document, ask(kernel, ['roots', document]).ok[0]]).ok[4] as number;

  it('answers the probe, numbers documents from 1 and never reuses a number', () => {
    expect(fromLatin1(ask(kernel, ['ready']).bytes.subarray(4))).toBe('{"ok":true}');
    const first = open('cube.step');
    const second = open('cube.step');
    expect([first, second]).toEqual([1, 2]);
    expect(ask(kernel, ['close', first]).ok).toBeNull();
    expect(ask(kernel, ['roots', first]).error).toBe('no document 1');
    expect(open('cube.step')).toBe(3);
    for (const document of [second, 3]) ask(kernel, ['close', document]);
  }, 60_000); // the first calls into the kernel compile its code: on a busy machine that takes seconds

  it.each([
    [['sphere'], 'no operation sphere'],
    [['constructor'], 'no operation constructor'],
    [{ op: 'ready' }, 'the request cannot be read'],
    [[], 'the request cannot be read'],
    [['roots', 99], 'no document 99'],
    [['volume', 123456], 'no shape 123456'],
    [['open'], 'xcaf_import_step: the STEP text cannot be read'],
  ])('%j answers the error %j', (request, text) => {
    expect(ask(kernel, request as unknown[]).error).toBe(text);
  });

  it('answers null for a referred label that is none and for a label without shape', () => {
    const document = open('placed-three.step');
    const [root] = ask(kernel, ['roots', document]).ok;
    expect(ask(kernel, ['label', document, root]).ok[2]).toBeNull();
    const [component] = ask(kernel, ['children', document, root]).ok;
    const [name, assembly, referred, placement, shape] = ask(kernel, ['label', document, component]).ok;
    expect([name, assembly, placement.length, typeof shape]).toEqual(['Spacer', false, 12, 'number']);
    expect(ask(kernel, ['label', document, referred]).ok[2]).toBeNull();
    // The shape tool's own label holds no shape.
    const documents = (kernel as unknown as { documents: Map<number, { handle: unknown; labels: unknown[] }> }).documents;
    const held = documents.get(document)!;
    held.labels.push(shapesLabel((kernel as unknown as { oc: never }).oc, held.handle));
    expect(ask(kernel, ['label', document, held.labels.length]).ok[4]).toBeNull();
    ask(kernel, ['close', document]);
  });

  it('frames a mesh as counts and four little-endian blocks, without a face-group block when there are none', () => {
    const document = open('cube.step');
    const shape = rootShape(document);
    const { ok: [v, t, g], tail } = ask(kernel, ['mesh', shape, 0.1, 0.35]);
    expect([t, g]).toEqual([12, 6]);
    expect(tail.length).toBe(12 * (2 * v + t + g));
    const words = new DataView(tail.buffer, tail.byteOffset, tail.byteLength);
    const positions = Array.from({ length: 3 * v }, (_, i) => words.getFloat32(4 * i, true));
    expect(Math.max(...positions)).toBe(10);
    const triangles = Array.from({ length: 3 * t }, (_, i) => words.getUint32(24 * v + 4 * i, true));
    expect(Math.max(...triangles)).toBeLessThan(v);
    const groups = Array.from({ length: 3 * g }, (_, i) => words.getUint32(24 * v + 12 * t + 4 * i, true));
    expect(groups.filter((_, i) => i % 3 === 2)).toEqual([1, 2, 3, 4, 5, 6]);
    expect(groups.filter((_, i) => i % 3 === 1).reduce((a, b) => a + b)).toBe(t);
    const [vertex] = ask(kernel, ['subs', shape, 'vertex']).ok;
    const bare = ask(kernel, ['mesh', vertex, 0.1, 0.35]);
    expect([bare.ok, bare.tail.length]).toEqual([[0, 0, 0], 0]);
    ask(kernel, ['close', document]);
  });

  it('gives [0, 0, 0] for points the kernel has none of, the precise box and the contains tolerance', () => {
    const document = open('cylinder.step');
    const shape = rootShape(document);
    ask(kernel, ['mesh', shape, 2, 0.8]);
    expect(ask(kernel, ['bounds', shape]).ok.map((x: number) => Math.round(x * 1e6) / 1e6)).toEqual([-10, -10, 0, 10, 10, 20]);
    const line = ask(kernel, ['subs', shape, 'edge']).ok.map((edge: number) => ask(kernel, ['curve', edge]).ok)
      .find((curve: unknown[]) => curve[0] === 'line');
    expect(line).toEqual(['line', [0, 0, 0], [0, 0, 0], [0, 0, 0], 0]);
    expect([
      ask(kernel, ['contains', shape, [0, 0, 20 + 5e-8]]).ok,
      ask(kernel, ['contains', shape, [0, 0, 20 + 1e-5]]).ok,
      ask(kernel, ['contains', shape, [0, 0, 10]]).ok,
    ]).toEqual([true, false, true]);
    ask(kernel, ['close', document]);
  });

  it('releases every shape made since a mark and keeps the older ones', () => {
    const document = open('cube.step');
    const kept = rootShape(document);
    const mark = ask(kernel, ['mark']).ok;
    const made = ask(kernel, ['moved', kept, [1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0]]).ok;
    expect(made).toBe(mark);
    expect(ask(kernel, ['release_since', mark]).ok).toBeNull();
    expect(ask(kernel, ['volume', made]).error).toBe(`no shape ${made}`);
    expect(ask(kernel, ['volume', kept]).ok).toBeCloseTo(1000, 6);
    expect(ask(kernel, ['mark']).ok).toBeGreaterThan(made);
    ask(kernel, ['close', document]);
  });

  it.each(['units-mm.step', 'units-m.step', 'units-cm.step', 'units-inch.step', 'units-none.step'])(
    'imports %s in millimetres', (name) => {
      const document = open(name);
      expect(ask(kernel, ['bounds', rootShape(document)]).ok.map((x: number) => Math.round(x * 1e6) / 1e6))
        .toEqual([0, 0, 0, 100, 50, 5]);
      ask(kernel, ['close', document]);
    });

  it('imports the STEP bytes unchanged, so Latin-1 names read as the kernel reads them', () => {
    const text = fromLatin1(fixture('cube.step')).replace(/PRODUCT\('[^']*','[^']*'/, "PRODUCT('W\u00fcrfel','W\u00fcrfel'");
    const document = open(latin1(text));
    expect(ask(kernel, ['label', document, ask(kernel, ['roots', document]).ok[0]]).ok[0]).toBe('Würfel');
    ask(kernel, ['close', document]);
  });
});

describe('a trap in the kernel', () => {
  // An instance whose validity check traps as an abort inside the module does.
  async function trapping(numbers: Numbers): Promise<KernelBridge> {
    const oc = await occt();
    oc.BRepCheck_Analyzer = class {
      constructor() {
        throw new WebAssembly.RuntimeError('abort(stack exhausted)');
      }
    };
    return new KernelBridge(oc, numbers);
  }

  it('stops the instance; the next start is a fresh one whose numbers count on', async () => {
    const numbers = { document: 1, shape: 1 };
    const first = await startKernel(await solidModule(), nodeGlue, numbers);
    expect(ask(first, ['open'], fixture('cube.step')).ok).toBe(1);
    const broken = await trapping(numbers);
    expect(ask(broken, ['open'], fixture('cube.step')).ok).toBe(2);
    const shape = ask(broken, ['label', 2, ask(broken, ['roots', 2]).ok[0]]).ok[4];
    expect(ask(broken, ['valid', shape]).error).toBe(STOPPED);
    expect([ask(broken, ['ready']).error, ask(broken, ['roots', 2]).error, broken.stopped]).toEqual([STOPPED, STOPPED, true]);
    const next = await startKernel(await solidModule(), nodeGlue, numbers);
    expect(next.stopped()).toBe(false);
    expect(ask(next, ['open'], fixture('cube.step')).ok).toBe(3);
    expect(ask(next, ['mark']).ok).toBeGreaterThan(shape);
  }, 60_000);
});

it('ships a glue that makes no code at run time', () => {
  const glue = readFileSync(GLUE, 'utf8');
  for (const spot of ['new Function', 'new_(Function', 'eval(']) expect(glue.includes(spot), spot).toBe(false);
});
