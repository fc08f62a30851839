// The core module with the page's kernel bridge over the solid module, in node: the model scene
// and runs that check models. KAVRIN_MODULES names the folder with kavrin-core.wasm; the solid
// module comes from the installed package, the STEP files from the build's fixtures.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { before, describe, test } from 'node:test';
import { CoreHost } from '../src/engine/host/core_host.js';
import type { OcctFactory } from '../src/kernel/occt_module.js';
import { startKernel, type Kernel } from '../src/kernel/start_kernel.js';

const page = process.cwd(); // the page's folder
const dist = join(page, 'node_modules/opencascade.js/dist/');
const fixtures = join(page, '../../../build/step-fixtures');
const step = (name: string): Uint8Array => new Uint8Array(readFileSync(join(fixtures, name)));
const latin1 = (bytes: Uint8Array) => new TextDecoder('latin1').decode(bytes);
const fromLatin1 = (text: string) => Uint8Array.from(text, (c) => c.charCodeAt(0));

// The glue takes its node branch here, which needs the folder and loader of a script.
async function nodeGlue(): Promise<OcctFactory> {
  const scope = globalThis as Record<string, unknown>;
  scope.__dirname ??= dist;
  scope.require ??= createRequire(dist);
  return (await import(join(dist, 'opencascade.wasm.js'))).default as OcctFactory;
}

const solid = WebAssembly.compile(readFileSync(join(dist, 'opencascade.wasm.wasm')));
const kernel = (): Promise<Kernel> => solid.then((module) => startKernel(module, nodeGlue));
const core = (withKernel?: Kernel): Promise<CoreHost> =>
  WebAssembly.compile(readFileSync(join(process.env.KAVRIN_MODULES ?? '', 'kavrin-core.wasm')))
    .then((module) => CoreHost.create(module, withKernel ? { kernel: withKernel } : {}));

// Two deliveries of named files and the proposed specification over them.
function deliveries(host: CoreHost, a: Record<string, Uint8Array>, b: Record<string, Uint8Array>) {
  const handles = [a, b].map((files) => {
    const handle = host.open();
    for (const [name, bytes] of Object.entries(files)) assert.equal(host.add(handle, name, bytes), true);
    return handle;
  });
  const proposal = host.propose(handles[0], handles[1]) as { spec: unknown };
  return { a: handles[0], b: handles[1], spec: proposal.spec };
}

interface Mesh { at: number; vertices: number; triangles: number; faces: number[][] }
interface Side { units: string[]; parts: { name: string; facts: Record<string, unknown>; mesh: Mesh }[]; placed: unknown[] }
interface Scene { a: Side | null; b: Side | null; pairs: Record<string, any>[]; chord_mm: number }

describe('model scene', () => {
  let host: CoreHost;
  let bridge: Kernel;
  before(async () => {
    bridge = await kernel();
    host = await core(bridge);
  });

  const scene = (a: Record<string, Uint8Array>, b: Record<string, Uint8Array>, fields: Record<string, string | null>) => {
    const d = deliveries(host, a, b);
    return host.call(JSON.stringify({ op: 'model.scene', spec: d.spec, ...fields }), '', d.a, d.b);
  };

  test('only file_b: every part of B meshed one after another, no side A and no pairs', () => {
    const { answer, output } = scene({}, { 'm.step': step('placed-three.step') }, { file_a: null, file_b: 'm.step' });
    const { a, b, pairs, chord_mm } = (answer as { scene: Scene }).scene;
    assert.deepEqual([a, pairs, chord_mm], [null, [], 0.02]);
    assert.equal(b!.placed.length, 3);
    assert.deepEqual(b!.parts.map((part) => part.name), ['Spacer']);
    assert.deepEqual(Object.keys(b!.parts[0].facts), ['bodies', 'closed', 'valid', 'free_edges', 'volume', 'area',
      'centre', 'moments', 'axes', 'bounds', 'faces', 'rounds']);
    const mesh = b!.parts[0].mesh;
    assert.deepEqual([mesh.at, mesh.triangles, mesh.faces.length], [0, 12, 6]);
    assert.equal(output!.length, 24 * mesh.vertices + 12 * mesh.triangles);
  });

  test('meshes follow each other: each "at" is the previous one plus 24 V + 12 T', () => {
    const files = { 'm.step': step('plate.step') };
    const { answer, output } = scene(files, { 'm.step': step('plate-bore-moved.step') }, { file_a: 'm.step', file_b: 'm.step' });
    const { a, b, pairs } = (answer as { scene: Scene }).scene;
    const meshes: Mesh[] = [...a!.parts, ...b!.parts].map((part) => part.mesh);
    for (const pair of pairs) for (const made of [pair.removed, pair.added]) if (made) meshes.push(made);
    assert.equal(meshes[0].at, 0);
    for (let i = 1; i < meshes.length; i += 1) {
      assert.equal(meshes[i].at, meshes[i - 1].at + 24 * meshes[i - 1].vertices + 12 * meshes[i - 1].triangles);
    }
    const last = meshes.at(-1)!;
    assert.equal(output!.length, last.at + 24 * last.vertices + 12 * last.triangles);
    assert.equal(pairs.length, 1);
    const [pair] = pairs;
    assert.deepEqual([pair.a, pair.b, pair.verdict], [0, 0, 'changed']);
    assert.ok(pair.removed_mm3 > 0 && pair.added_mm3 > 0 && pair.removed && pair.added);
    assert.deepEqual(pair.holes.map((hole: { kind: string }) => hole.kind).sort(), ['added', 'removed']);
    assert.equal(pair.align.length, 12);
  });

  // The cube of 10 units in the file's length unit.
  const cube = (unit: string) => fromLatin1(latin1(step('cube.step')).replace('SI_UNIT(.MILLI.,.METRE.)', unit));
  for (const [unit, chord] of [['SI_UNIT(.MILLI.,.METRE.)', 0.02], ['SI_UNIT(.CENTI.,.METRE.)', 0.1], ['SI_UNIT($,.METRE.)', 2]] as const) {
    test(`a part of 10 × ${unit} gives the chord ${chord} mm`, () => {
      const { answer } = scene({}, { 'c.step': cube(unit) }, { file_b: 'c.step' });
      assert.equal((answer as { scene: Scene }).scene.chord_mm, chord);
    });
  }

  test('a file that does not read is unreadable and leaves no shape in the kernel', () => {
    const ask = (request: unknown[]) =>
      JSON.parse(new TextDecoder().decode(bridge(new TextEncoder().encode(JSON.stringify(request)), new Uint8Array()).subarray(4)));
    for (const name of ['broken-garbage.step', 'broken-empty-data.step', 'empty-assemblies.step']) {
      const before = ask(['mark']).ok;
      const { answer, output } = scene({}, { 'x.step': step(name) }, { file_b: 'x.step' });
      assert.deepEqual([answer, output], [{ none: 'unreadable' }, null], name);
      for (let shape = before; shape < ask(['mark']).ok; shape += 1) {
        assert.equal(ask(['valid', shape]).error, `no shape ${shape}`, name);
      }
    }
  });

  test('answers missing, no file and no kernel', async () => {
    assert.deepEqual(scene({}, { 'x.step': step('cube.step') }, { file_b: 'y.step' }).answer, { none: 'missing' });
    assert.deepEqual(scene({}, { 'x.step': step('cube.step') }, {}).answer,
      { refused: { detail: 'no file', reason: 'invalid' } });
    const bare = await core();
    const d = deliveries(bare, {}, { 'x.step': step('cube.step') });
    assert.deepEqual(bare.call(JSON.stringify({ op: 'model.scene', spec: d.spec, file_b: 'x.step' }), '', d.a, d.b).answer,
      { none: 'kernel' });
  });
});

// The findings of a result, in order, as what the two programs must agree on.
interface Change { kind: string; before_value: unknown; after_value: unknown; unit: string; source_refs: unknown }
interface Note { code: string; params: unknown; source_refs: unknown }
interface Match { after: string; status: string; geometry: Change[]; quality: Note[] }
const findings = (result: { matches: Match[] }) => result.matches.flatMap((match) => [
  ...match.geometry.map((change) => ({ file: match.after, status: match.status, code: change.kind,
    before: change.before_value, after: change.after_value, unit: change.unit, refs: change.source_refs })),
  ...match.quality.map((note) => ({ file: match.after, status: match.status, code: note.code, params: note.params,
    refs: note.source_refs })),
]);

// Equal values, numbers within 1e-6 relative: the page's OCCT build (7.4) and the native one
// (7.6) compute volumes and positions apart in the last digits; kinds, verdicts, face numbers and
// every other value must be the same.
function near(page: unknown, native: unknown, where: string): void {
  if (typeof page === 'number' && typeof native === 'number') {
    assert.ok(Math.abs(page - native) <= 1e-6 * Math.max(1, Math.abs(native)), `${where}: ${page} against ${native}`);
  } else if (page && native && typeof page === 'object' && typeof native === 'object') {
    assert.deepEqual(Object.keys(page), Object.keys(native), where);
    for (const key of Object.keys(page)) near((page as any)[key], (native as any)[key], `${where}.${key}`);
  } else {
    assert.deepEqual(page, native, where);
  }
}

describe('runs with models', () => {
  const START = '2026-01-02T03:04:05Z';
  const pairs: [string, string, string][] = [
    ['the sample bracket in two revisions', 'bend-90.step', 'bend-80.step'],
    ['a plate whose bore moved', 'plate.step', 'plate-bore-moved.step'],
    ['an assembly with a moved screw', 'screws.step', 'screws-one-moved.step'],
  ];
  for (const [title, a, b] of pairs) {
    test(`${title}: unchecked without the solid module, as the native program with it`, async () => {
      const files = (name: string) => ({ 'bracket.step': step(name) });
      const run = (host: CoreHost) => {
        const d = deliveries(host, files(a), files(b));
        return (host.run(JSON.stringify(d.spec), d.a, d.b, START) as { result: { matches: Match[] } }).result;
      };
      const kinds = (result: { matches: Match[] }) => findings(result).map((finding) => finding.code);
      assert.ok(kinds(run(await core())).includes('file.model_unchecked'));
      const checked = run(await core(await kernel()));
      assert.ok(!kinds(checked).includes('file.model_unchecked'));

      const folder = mkdtempSync(join(tmpdir(), 'models-'));
      for (const [side, name] of [['a', a], ['b', b]]) {
        mkdirSync(join(folder, side));
        writeFileSync(join(folder, side, 'bracket.step'), step(name));
      }
      spawnSync(join(page, '../../../build/bin/kavrin'), ['compare', join(folder, 'a'), join(folder, 'b'),
        '--output', join(folder, 'out'), '--formats', 'json']);
      const native = JSON.parse(readFileSync(join(folder, 'out/result.json'), 'utf8'));
      rmSync(folder, { recursive: true });
      assert.ok(findings(checked).length > 0);
      near(findings(checked), findings(native), 'findings');
    });
  }
});
