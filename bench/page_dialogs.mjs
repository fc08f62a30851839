// The page's dialogs in headless Chromium, against the dialogs harness (built by scripts/page-check):
// how long each takes to open over a result of 10,000 positions and 20 table readings, and what
// the open "This computer" dialog costs the page's main thread while it asks the shell once a
// second. Run from the top folder:
//   node bench/page_dialogs.mjs
import { join } from 'node:path';

const top = join(import.meta.dirname, '..');
const page = join(top, 'src/desktop/page');
const { serve, launchChromium } = await import(join(page, 'test/browser/serve.mjs'));

const server = await serve({ page: join(top, 'out/desktop'), harness: join(top, 'build/page-harness'), demo: top });
const browser = await launchChromium();
const tab = await browser.newPage({ viewport: { width: 1280, height: 900 } });
await tab.goto(`${server.origin}/harness/dialogs.html`);
await tab.waitForFunction(() => 'dialogs' in window);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
for (const name of ['export', 'project', 'library', 'tables']) {
  const times = [];
  for (let i = 0; i < 9; i++) times.push(await tab.evaluate((dialog) => window.dialogs.open(dialog, 10_000, 20), name));
  console.log(`${`${name} dialog opens (10,000 positions, 20 tables)`.padEnd(56)} median ${median(times).toFixed(1).padStart(6)} ms,`
    + ` slowest ${Math.max(...times).toFixed(1).padStart(6)} ms   (target 50 ms)`);
}
const filled = [];
for (let i = 0; i < 9; i++) {
  await tab.evaluate(() => window.dialogs.open('tables', 10_000, 20));
  filled.push(await tab.evaluate(() => window.dialogs.allCards()));
}
console.log(`${'tables dialog, all 20 table cards laid out'.padEnd(56)} median ${median(filled).toFixed(1).padStart(6)} ms`);

// The main thread's busy time over a stretch, from the browser's own task accounting, with the
// script's share and the number of layouts (none while the record stays the same).
const cdp = await tab.context().newCDPSession(tab);
await cdp.send('Performance.enable');
const metrics = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
const SECONDS = 20;
async function share(setUp) {
  await tab.evaluate(setUp);
  await tab.waitForTimeout(1500);
  const before = await metrics();
  const at = Date.now();
  await tab.waitForTimeout(SECONDS * 1000);
  const after = await metrics();
  const seconds = (Date.now() - at) / 1000;
  return { task: (after.TaskDuration - before.TaskDuration) / seconds, script: (after.ScriptDuration - before.ScriptDuration) / seconds,
    layouts: after.LayoutCount - before.LayoutCount };
}
const percent = (share) => `${(100 * share).toFixed(3).padStart(6)} %`;
const idle = await share(() => window.dialogs.close());
const open = await share(() => window.dialogs.watch());
const asked = await tab.evaluate(() => window.dialogs.asked());
console.log(`${'main thread with no dialog open'.padEnd(56)} ${percent(idle.task)} of one core`);
console.log(`${`"This computer" open, ${asked} status answers`.padEnd(56)} ${percent(open.task)} of one core   (target under 1 %;`
  + ` script ${percent(open.script).trim()}, ${open.layouts} layouts)`);

await browser.close();
server.close();
