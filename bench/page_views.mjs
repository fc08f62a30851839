// Timings of the page's views in headless Chromium: the drawing on the views harness (built by
// scripts/page-check into build/page-harness), the list and the frame on the built page (make
// build). Frames are not held to the display's rate, so a frame's time is the work it takes. Run
// from the top folder:
//   node bench/page_views.mjs
import { join } from 'node:path';

const top = join(import.meta.dirname, '..');
const page = join(top, 'src/desktop/page');
const { serve, launchChromium } = await import(join(page, 'test/browser/serve.mjs'));

const server = await serve({ page: join(top, 'out/desktop'), harness: join(top, 'build/page-harness'), demo: top });
const browser = await launchChromium(['--disable-gpu-vsync', '--disable-frame-rate-limit']);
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

// The page itself with a result of 10,000 positions put into its state: the list scrolled three
// rows per frame, and the frame's redraw after one change of the state (a new selection).
const frame = await browser.newPage({ viewport: { width: 1400, height: 900 } });
await frame.goto(`${server.origin}/`);
await frame.waitForSelector('main[data-engine]', { state: 'attached' });
await frame.evaluate(async (count) => {
  const { session } = window.kavrin;
  const change = { id: 'c1', kind: 'geometry.circle_diameter', before_value: { state: 'known', value: 10 },
    after_value: { state: 'known', value: 10.5 }, unit: 'mm', source_refs: [] };
  const matches = Array.from({ length: count }, (_, i) => ({
    id: `m${i}`, status: i % 4 === 0 ? 'same' : 'modified', part_key: `KV-${10000 + i}`, before: `a/p${i}.dxf`,
    after: `b/parts/p${i}.dxf`, geometry: i % 4 === 0 ? [] : [change], process: [], commercial: [], quality: [],
    evidence: ['evidence.bom_key'], alternatives: [], metrics: { a: null, b: null },
  }));
  session.change({ result: { run_id: 'bench', report_version: 1, completeness: 'complete', matches },
    review: { runId: 'bench', decisions: [], made: [] }, selected: null });
  await new Promise((done) => requestAnimationFrame(() => setTimeout(done)));
}, 10_000);
// Each step: the offset moves three rows, the scroll handler runs, the frame redraws the window of
// rows, and the layout is taken; that is the work a frame of scrolling does before it paints.
const settle = async () => {
  for (let i = 0; i < 5; i++) await Promise.resolve();
  void document.body.offsetHeight;
};
const scrolled = await frame.evaluate(async (settleText) => {
  const settle = new Function(`return (${settleText})`)();
  const area = document.querySelector('.kv-list-area');
  const times = [];
  for (let i = 0; i < 200; i++) {
    const at = performance.now();
    area.scrollTop += 132;
    area.dispatchEvent(new Event('scroll'));
    await settle();
    times.push(performance.now() - at);
  }
  const sorted = times.slice(20).sort((a, b) => a - b);
  return { mean: sorted.reduce((sum, t) => sum + t, 0) / sorted.length, p95: sorted[Math.floor(sorted.length * 0.95)],
    rows: document.querySelectorAll('[role="option"]').length, offset: area.scrollTop };
}, settle.toString());
if (!(scrolled.offset > 0) || scrolled.rows > 900 / 44 + 14) throw new Error('the list did not scroll or drew too many rows');
report('list of 10,000 positions, one scroll step (3 rows), mean', scrolled.mean, '8 ms');
report('list of 10,000 positions, one scroll step, 95th percentile', scrolled.p95, '8 ms');
const redraw = await frame.evaluate(async (settleText) => {
  const settle = new Function(`return (${settleText})`)();
  const { session } = window.kavrin;
  const times = [];
  for (let i = 0; i < 60; i++) {
    const at = performance.now();
    session.select(`m${1 + (i % 20)}`);
    await settle();
    times.push(performance.now() - at);
  }
  return times.slice(20).sort((a, b) => a - b)[20];
}, settle.toString());
report('frame redrawn after one state change (10,000 positions), median', redraw, '10 ms');

await browser.close();
server.close();
