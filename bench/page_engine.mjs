// Timings of the page's engine in headless Chromium, against the built page (make build) and the
// browser tests' harness (built by scripts/page-check). Run from the top folder:
//   node bench/page_engine.mjs
import { performance } from 'node:perf_hooks';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const top = join(import.meta.dirname, '..');
const page = join(top, 'src/desktop/page');
const { serve, launchChromium } = await import(join(page, 'test/browser/serve.mjs'));
const { makePdf } = await import(join(page, 'test/browser/make_pdf.mjs'));

const demo = mkdtempSync(join(tmpdir(), 'deliveries-'));
symlinkSync(join(top, 'examples'), join(demo, 'examples'));

// The whole-run deliveries of the native benchmarks: 1,000 plates per side, each of its own size
// with four holes, and a parts list; every tenth part of side B has one hole moved by 2 mm.
function plateDxf(w, h, holes) {
  const lines = [[0, 0, w, 0], [w, 0, w, h], [w, h, 0, h], [0, h, 0, 0]]
    .map(([x1, y1, x2, y2]) => `0\nLINE\n8\nCUT\n10\n${x1}\n20\n${y1}\n11\n${x2}\n21\n${y2}\n`);
  const circles = holes.map(([x, y, d]) => `0\nCIRCLE\n8\nCUT\n10\n${x}\n20\n${y}\n40\n${d / 2}\n`);
  return '0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n' +
    '0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nCUT\n70\n0\n62\n7\n0\nENDTAB\n0\nENDSEC\n' +
    `0\nSECTION\n2\nENTITIES\n${lines.join('')}${circles.join('')}0\nENDSEC\n0\nEOF\n`;
}
for (const side of ['a', 'b']) {
  const folder = join(demo, 'plates', side);
  mkdirSync(folder, { recursive: true });
  let list = 'Pos;Datei;Menge;Material;Dicke (mm)\n';
  for (let i = 0; i < 1000; i++) {
    const [w, h] = [100 + (i % 97), 40 + (i % 31)];
    const moved = side === 'b' && i % 10 === 0;
    writeFileSync(join(folder, `part-${i}.dxf`),
      plateDxf(w, h, [[10, 10, 5], [w - 10, 10, 5], [w - 10, h - 10, 5], [moved ? 12 : 10, h - 10, 8]]));
    list += `P${i};part-${i}.dxf;${1 + (i % 5)};S235;${2 + (i % 4)}\n`;
  }
  writeFileSync(join(folder, 'list.csv'), list);
}
const server = await serve({ page: join(top, 'out/desktop'), harness: join(top, 'build/page-harness'), demo });
const browser = await launchChromium();
const report = (name, ms, target) => console.log(`${name.padEnd(48)} ${ms.toFixed(0).padStart(7)} ms   (target ${target})`);

const start = await browser.newPage();
await start.goto(`${server.origin}/`);
await start.waitForSelector('main[data-engine="ready"]', { state: 'attached' });
report('engine ready after the page starts', await start.evaluate(() => performance.now()), '1500 ms');

const harness = await browser.newPage();
await harness.goto(`${server.origin}/harness/harness.html`);
let at = performance.now();
await harness.evaluate(() => window.harness.compare('examples/quote', 'examples/order'));
report('sample pair, engine start included', performance.now() - at, '3000 ms');

// The same 1,000 + 1,000 parts in the page (from the run's start to its result, the files read
// by the engine worker included; a new pool each time) and by the native program (process start
// to exit); the best of three rounds each.
const rounds = [];
for (let round = 0; round < 3; round++) rounds.push(await harness.evaluate(() => window.harness.compare('plates/a', 'plates/b')));
let nativeMs = Infinity;
for (let round = 0; round < 3; round++) {
  at = performance.now();
  const native = spawnSync(join(top, 'build/bin/kavrin'),
    ['compare', join(demo, 'plates/a'), join(demo, 'plates/b'), '--output', join(demo, `native-${round}`), '--formats', 'json']);
  nativeMs = Math.min(nativeMs, performance.now() - at);
  if (native.status === null || native.status > 2) throw new Error(`kavrin compare failed: ${native.stderr}`);
}
const pageMs = Math.min(...rounds.map((round) => round.runMs));
report(`1,000 + 1,000 parts in the page (${rounds[0].matches} positions)`, pageMs, `${(2.5 * nativeMs).toFixed(0)} ms`);
report('the same with the native kavrin compare', nativeMs, '-');
console.log(`${'ratio page / native'.padEnd(48)} ${(pageMs / nativeMs).toFixed(2).padStart(7)}      (target 2.5)`);
const plates = {
  longTasks: rounds.reduce((sum, round) => sum + round.longTasks, 0),
  longestTaskMs: Math.max(...rounds.map((round) => round.longestTaskMs)),
  longestGapMs: Math.max(...rounds.map((round) => round.longestGapMs)),
};
report(`longest task on the page's thread during those runs (${plates.longTasks} over 50 ms)`,
  plates.longestTaskMs, '50 ms');
report('longest gap between turns of its timer loop', plates.longestGapMs, '50 ms');

// 50 pages of 10,700 short strokes each, 10 MB.
const strokes = Array.from({ length: 5350 }, (_, i) => `${i % 200} ${i % 97} m ${(i * 7) % 200} ${(i * 3) % 100} l S`).join('\n');
const pdf = makePdf(Array.from({ length: 50 }, () => ({ content: strokes.repeat(2) })));
const { ms } = await harness.evaluate((data) => window.harness.pdf(data, true), pdf.toString('base64'));
report(`${(pdf.length / 1e6).toFixed(1)} MB vector PDF of 50 pages answered`, ms, '5000 ms');

at = performance.now();
await harness.evaluate(() => window.harness.ocr('KAVRIN 4711 BRACKET', 2000, 2000));
report('text recognition of a 2,000 x 2,000 picture', performance.now() - at, '15000 ms');

await browser.close();
server.close();
rmSync(demo, { recursive: true });
