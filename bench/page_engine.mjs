// Timings of the page's engine in headless Chromium, against the built page (make build) and the
// browser tests' harness (built by scripts/page-check). Run from the top folder:
//   node bench/page_engine.mjs
import { performance } from 'node:perf_hooks';
import { mkdtempSync, symlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createRequire } from 'node:module';

const top = join(import.meta.dirname, '..');
const page = join(top, 'src/desktop/page');
const { chromium } = createRequire(join(page, 'package.json'))('playwright-core');
const { serve } = await import(join(page, 'test/browser/serve.mjs'));
const { makePdf } = await import(join(page, 'test/browser/make_pdf.mjs'));

const demo = mkdtempSync(join(tmpdir(), 'deliveries-'));
symlinkSync(join(top, 'examples'), join(demo, 'examples'));
const server = await serve({ page: join(top, 'out/desktop'), harness: join(top, 'build/page-harness'), demo });
const browser = await chromium.launch({
  executablePath: process.env.KAVRIN_CHROMIUM ?? '/usr/bin/chromium',
  args: process.getuid?.() === 0 ? ['--no-sandbox'] : [],
});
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

// 50 pages of 8,000 short strokes each, about 10 MB.
const strokes = Array.from({ length: 4000 }, (_, i) => `${i % 200} ${i % 97} m ${(i * 7) % 200} ${(i * 3) % 100} l S`).join('\n');
const pdf = makePdf(Array.from({ length: 50 }, () => ({ content: strokes.repeat(2) })));
const { ms } = await harness.evaluate((data) => window.harness.pdf(data, true), pdf.toString('base64'));
report(`${(pdf.length / 1e6).toFixed(1)} MB vector PDF of 50 pages answered`, ms, '5000 ms');

at = performance.now();
await harness.evaluate(() => window.harness.ocr('KAVRIN 4711 BRACKET', 2000, 2000));
report('text recognition of a 2,000 x 2,000 picture', performance.now() - at, '15000 ms');

await browser.close();
server.close();
