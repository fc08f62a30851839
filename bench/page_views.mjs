// Timings of the page's views in headless Chromium, on the views harness (built by
// scripts/page-check into build/page-harness). Frames are not held to the display's rate, so a
// frame's time is the work it takes. Run from the top folder:
//   node bench/page_views.mjs
import { join } from 'node:path';
import { createRequire } from 'node:module';

const top = join(import.meta.dirname, '..');
const page = join(top, 'src/desktop/page');
const { chromium } = createRequire(join(page, 'package.json'))('playwright-core');
const { serve } = await import(join(page, 'test/browser/serve.mjs'));

const server = await serve({ page: join(top, 'out/desktop'), harness: join(top, 'build/page-harness'), demo: top });
const browser = await chromium.launch({
  executablePath: process.env.KAVRIN_CHROMIUM ?? '/usr/bin/chromium',
  args: ['--disable-gpu-vsync', '--disable-frame-rate-limit', ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
});
const report = (name, ms, target) => console.log(`${name.padEnd(56)} ${ms.toFixed(1).padStart(8)} ms   (target ${target})`);

const views = await browser.newPage({ viewport: { width: 1280, height: 800 } });
await views.goto(`${server.origin}/harness/views.html`);
await views.waitForFunction(() => window.views !== undefined);

const SEGMENTS = 100_000;
// The first drawing also warms the page up; the second is the one reported.
await views.evaluate((segments) => window.views.first(segments), SEGMENTS);
report('drawing of 100,000 segments first drawn', await views.evaluate((segments) => window.views.first(segments), SEGMENTS), '300 ms');
for (const kind of ['pan', 'zoom']) {
  const frames = await views.evaluate((which) => window.views.frames(which, 120), kind);
  if (!frames.moved || !frames.kept) throw new Error(`${kind}: the camera did not move or the paths were rebuilt`);
  report(`${kind}, mean per frame over 120 frames`, frames.mean, '16 ms');
  report(`${kind}, 95th percentile per frame`, frames.p95, '16 ms');
}
const snaps = [];
for (let i = 0; i < 5; i++) snaps.push(await views.evaluate((segments) => window.views.snap(segments), SEGMENTS));
report(`snap points of that drawing (${snaps[0].points.toLocaleString('en')} points), best of 5`,
  Math.min(...snaps.map((snap) => snap.ms)), '50 ms');

await browser.close();
server.close();
