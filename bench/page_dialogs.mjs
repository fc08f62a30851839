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

// The first opening of each dialog in the page itself, through its frame, after the start page
// was drawn and a result of 10,000 positions with 20 table readings was put into its state: from
// the state change that opens it until it is laid out. Each dialog in a page of its own, five times.
const firsts = {};
for (let round = 0; round < 5; round++) {
  for (const [name, dialog] of [['export', 'export'], ['project', 'project'], ['library', 'library'], ['tables', 'settings']]) {
    const fresh = await browser.newPage({ viewport: { width: 1280, height: 900 } });
    await fresh.goto(`${server.origin}/`);
    await fresh.waitForSelector('main[data-engine]', { state: 'attached' });
    await fresh.evaluate(({ count, tables }) => {
      const STATUSES = ['modified', 'added', 'removed', 'review', 'same', 'equivalent'];
      const FIELDS = ['key', 'part_number', 'file', 'quantity', 'unit', 'material', 'thickness', 'revision'];
      const saved = (day) => `2026-03-${String(day).padStart(2, '0')}T09:30:00Z`;
      const kept = (name, day) => ({ id: `${name}-${day}`, name, saved: saved(day), bytes: 48_000 + day * 1000 });
      const matches = Array.from({ length: count }, (_, i) => ({ id: `m${i}`, status: STATUSES[i % STATUSES.length],
        part_key: `P-${1000 + i}`, before: `plates/P-${1000 + i}.dxf`, after: `plates/P-${1000 + i}.dxf`, geometry: [], process: [],
        commercial: [], quality: [] }));
      const readings = Array.from({ length: tables }, (_, i) => ({ side: i % 2 === 0 ? 'a' : 'b', file: `lists/bom-${i + 1}.xlsx`,
        sheet: 'Parts', sheets: i % 3 === 0 ? ['Parts', 'Notes'] : ['Parts'], header_row: i % 5 === 4 ? null : 2,
        decimal: i % 4 === 0 ? 'undecided' : 'comma', rows: 40 + i, used: i % 7 !== 6,
        columns: Array.from({ length: 12 }, (_, c) => ({ field: FIELDS[c] ?? null, column: String.fromCharCode(65 + c), header: `H${c}` })) }));
      const spec = { manual_matches: [{ a: 'plates/old-bracket.dxf', b: 'plates/bracket-v2.dxf' }], tables: [],
        tolerance_profile: { id: 'standard', compare_abs_mm: 0.1, notice_abs_mm: 0.5 } };
      window.kavrin.session.change({ storage: 'available', spec, applied: spec, tables: readings, reviewer: 'A. Nowak',
        result: { run_id: 'r2', report_version: 1, matches, completeness: 'complete',
          unmatched: { a: ['plates/spacer.dxf'], b: ['plates/spacer-2.dxf', 'plates/tab.dxf'] } },
        review: { runId: 'r2', decisions: [], made: [] }, selected: 'm0',
        project: { reference: 'Order 2026-114', current: 2, versions: ['r0', 'r1', 'r2'].map((run_id, i) =>
          ({ run_id, saved_utc: saved(i + 3), positions: count, review: [], spec })) },
        kept: { projects: [kept('Order 2026-114', 6), kept('Order 2026-098', 2)], libraries: [kept('Laser parts', 4)],
          templates: [kept('Supplier Weber', 5)] } });
    }, { count: 10_000, tables: 20 });
    await fresh.waitForTimeout(500);
    const ms = await fresh.evaluate(async (which) => {
      const at = performance.now();
      window.kavrin.session.view({ dialog: which });
      for (let turn = 0; !document.querySelector('dialog[open]'); turn++) {
        await (turn < 100 ? Promise.resolve() : new Promise((done) => setTimeout(done, 1)));
      }
      void document.body.offsetHeight;
      return performance.now() - at;
    }, dialog);
    (firsts[name] ??= []).push(ms);
    await fresh.close();
  }
}
for (const [name, times] of Object.entries(firsts)) {
  console.log(`${`${name} dialog, first opening in the page (10,000 positions)`.padEnd(56)} median ${median(times).toFixed(1).padStart(6)} ms,`
    + ` slowest ${Math.max(...times).toFixed(1).padStart(6)} ms   (target 50 ms)`);
}

await browser.close();
server.close();
