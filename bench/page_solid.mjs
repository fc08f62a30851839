// Timings of the page's 3-D renderer in headless Chromium with software WebGL 2, against the
// browser tests' 3-D harness (built by scripts/page-check). Run from the top folder:
//   node bench/page_solid.mjs
// The figures are the page thread's share of a drawing (the graphics process rasterises the
// triangles afterwards, on the CPU here, on the GPU on a real machine).
import { join } from 'node:path';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';

const top = join(import.meta.dirname, '..');
const page = join(top, 'src/desktop/page');
const { serve, launchChromium } = await import(join(page, 'test/browser/serve.mjs'));

const server = await serve({ page: join(top, 'out/desktop'), harness: join(top, 'build/page-harness'), demo: mkdtempSync(join(tmpdir(), 'solid-')) });
const browser = await launchChromium(['--use-angle=swiftshader', '--enable-unsafe-swiftshader']);
const harness = await browser.newPage();
await harness.goto(`${server.origin}/harness/solid.html`);
const timed = await harness.evaluate(() => window.solid.timeDrawing(10));
const report = (name, ms, target) => console.log(`${name.padEnd(56)} ${ms.toFixed(2).padStart(9)} ms   (target ${target})`);
console.log(`scene: ${timed.triangles} triangles in 50 meshes, ${timed.made} buffer sets made`);
report('first drawing, buffers made', timed.first, 'none');
report('later drawing, page thread, median of 10', timed.median, '5 ms');
report('later drawing, page thread, slowest of 10', timed.slowest, '5 ms');
report('the frame rasterised in software (graphics process)', timed.frame, 'none; GPU-bound');
report('census of a finished 1600 x 1000 frame (once when still)', timed.census, 'none');
await browser.close();
server.close();
