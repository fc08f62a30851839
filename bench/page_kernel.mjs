// Timings of the page's geometry kernel: the solid module compiled and instantiated, and the model
// scene of a 50-part assembly, in node (through the page's host code as the checks compile it,
// build/page-tests) and in headless Chromium (the built page and the browser harness). Needs
// make build, make test (the STEP fixtures, the page tests and harness). Run from the top folder:
//   node bench/page_kernel.mjs
import { performance } from 'node:perf_hooks';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createRequire } from 'node:module';

const top = join(import.meta.dirname, '..');
const page = join(top, 'src/desktop/page');
const dist = join(page, 'node_modules/opencascade.js/dist/');
const fixtures = join(top, 'build/step-fixtures');
const report = (name, ms, target) => console.log(`${name.padEnd(56)} ${ms.toFixed(0).padStart(7)} ms   (target ${target})`);
const timed = async (work) => {
  const at = performance.now();
  const value = await work();
  return [value, performance.now() - at];
};

// node: the page's own loader and bridge, the core module through its host.
globalThis.__dirname = dist;
globalThis.require = createRequire(dist);
const { startKernel } = await import(join(top, 'build/page-tests/src/kernel/start_kernel.js'));
const { CoreHost } = await import(join(top, 'build/page-tests/src/engine/host/core_host.js'));
const glue = async () => (await import(join(dist, 'opencascade.wasm.js'))).default;
const [solid, compileMs] = await timed(() => WebAssembly.compile(readFileSync(join(dist, 'opencascade.wasm.wasm'))));
report('node: solid module compiled', compileMs, '5000 ms');
let kernel;
for (let i = 1; i <= 3; i += 1) {
  const [started, ms] = await timed(() => startKernel(solid, glue));
  kernel = started;
  report(`node: solid module instantiated (${i})`, ms, '1000 ms');
}
const host = await CoreHost.create(await WebAssembly.compile(readFileSync(join(top, 'build-wasm/bin/kavrin-core.wasm'))), { kernel });
const assembly = readFileSync(join(fixtures, 'assembly-50.step'));
const [a, b] = [host.open(), host.open()];
host.add(a, 'fifty.step', assembly);
host.add(b, 'fifty.step', assembly);
const spec = host.propose(a, b).spec;
// The first scene runs while the engine still tiers the module's code up; the second is warm.
for (const [name, fields] of [['side B alone', { file_b: 'fifty.step' }], ['side B alone, again', { file_b: 'fifty.step' }],
  ['both sides (equal files)', { file_a: 'fifty.step', file_b: 'fifty.step' }]]) {
  const [{ answer, output }, ms] = await timed(async () => host.call(JSON.stringify({ op: 'model.scene', spec, ...fields }), '', a, b));
  const scene = answer.scene;
  report(`node: scene of the 50-part assembly, ${name}`, ms, '10000 ms');
  console.log(`  ${scene.b.parts.length} parts, ${scene.pairs.length} pairs, ${(output.length / 1e6).toFixed(1)} MB of meshes, chord ${scene.chord_mm} mm`);
}

// Chromium: the built page's module store and workers through the harness.
const { serve, launchChromium } = await import(join(page, 'test/browser/serve.mjs'));
const demo = mkdtempSync(join(tmpdir(), 'deliveries-'));
for (const side of ['a', 'b']) {
  mkdirSync(join(demo, 'fifty', side), { recursive: true });
  cpSync(join(fixtures, 'assembly-50.step'), join(demo, 'fifty', side, 'fifty.step'));
}
const server = await serve({ page: join(top, 'out/desktop'), harness: join(top, 'build/page-harness'), demo });
const browser = await launchChromium();
const tab = await browser.newPage();
await tab.goto(`${server.origin}/harness/harness.html`);
const outcome = await tab.evaluate(() => window.harness.models('fifty/a', 'fifty/b', 'fifty.step', true));
report('Chromium: solid module installed (fetch and check)', outcome.ms.install, 'none');
report('Chromium: solid module compiled', outcome.ms.compile, '5000 ms');
report('Chromium: solid module instantiated (page thread)', outcome.ms.instantiate, '1000 ms');
report('Chromium: run of the pair, kernel started in a worker', outcome.ms.run, 'none');
report('Chromium: scene of the 50-part assembly, both sides (equal)', outcome.ms.scene, '10000 ms');
console.log(`  ${(outcome.bytes / 1e6).toFixed(1)} MB of meshes, verdicts ${[...new Set(outcome.verdicts.map(String))].join(', ')}`);
await browser.close();
server.close();
rmSync(demo, { recursive: true });
