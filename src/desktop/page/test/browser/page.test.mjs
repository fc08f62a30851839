// The built page and its engine in headless Chromium, served with the page's policy.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { makePdf } from './make_pdf.mjs';
import { launchChromium, serve } from './serve.mjs';

const top = join(import.meta.dirname, '../../../../..');
let server;
let browser;
let demo;

// The served deliveries: examples/ (the sample pair) and, when prepared, sheets/.
function deliveries() {
  if (process.env.KAVRIN_DELIVERIES) return process.env.KAVRIN_DELIVERIES;
  const folder = mkdtempSync(join(tmpdir(), 'deliveries-'));
  symlinkSync(join(top, 'examples'), join(folder, 'examples'));
  return folder;
}

before(async () => {
  server = await serve({
    page: join(top, 'out/desktop'),
    harness: join(top, 'build/page-harness'),
    demo: (demo = deliveries()),
  });
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  server?.close();
});

async function open(address) {
  const page = await browser.newPage();
  const complaints = [];
  page.on('console', (message) => {
    if (message.type() === 'error') complaints.push(message.text());
  });
  page.on('pageerror', (error) => complaints.push(error.message));
  await page.goto(`${server.origin}${address}`);
  return { page, complaints };
}

test('the page starts its engine under the policy without a violation', async () => {
  const { page, complaints } = await open('/');
  await page.waitForSelector('main[data-engine="ready"]', { state: 'attached', timeout: 20_000 });
  assert.deepEqual(complaints, []);
  await page.close();
});

test('a light appearance is applied before the page paints', async () => {
  const { page } = await open('/');
  await page.evaluate(() => localStorage.setItem('kv-theme', 'light'));
  await page.reload();
  assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), 'light');
  assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundColor), 'rgb(245, 247, 249)');
  await page.evaluate(() => localStorage.removeItem('kv-theme'));
  await page.reload();
  assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundColor), 'rgb(7, 11, 18)');
  await page.emulateMedia({ media: 'print' });
  assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundColor), 'rgb(245, 247, 249)');
  await page.close();
});

test('the sample deliveries run to a result in the engine workers', async () => {
  const { page, complaints } = await open('/harness/harness.html');
  const outcome = await page.evaluate(() => window.harness.compare('examples/quote', 'examples/order'));
  assert.equal(outcome.resultRunId, outcome.runId);
  assert.ok(outcome.matches >= 6, `matches: ${outcome.matches}`);
  assert.ok(outcome.stages.includes('inventory'));
  assert.deepEqual(complaints, []);
  await page.close();
});

// The deliveries with PDF sheets and scans that scripts/make-examples and kavrin-sample-sheets
// write (page-check prepares them under sheets/ of KAVRIN_DELIVERIES, with the native program's
// result of the same pair in sheets/native.json): the page's readers answer the engine's reader
// questions as the native reader programs do.
test('deliveries with PDF sheets and scans give the native program\'s findings', async (t) => {
  if (!existsSync(join(demo, 'sheets'))) return t.skip('no deliveries with sheets prepared');
  const { page, complaints } = await open('/harness/harness.html');
  const outcome = await page.evaluate(() => window.harness.compare('sheets/quote', 'sheets/order'));
  await page.close();
  assert.deepEqual(complaints, []);
  const native = [...new Set(readFileSync(join(demo, 'sheets/native.json'), 'utf8').match(/(?<="code": ?")[^"]+/g))].sort();
  assert.deepEqual(outcome.codes, native);
  assert.ok(outcome.codes.includes('sheet.scan_registered'));
});

// A plate whose bore moved (page-check prepares it under models/): its models are not checked
// until the solid module is installed; with it the run checks them and the scene shows the change.
test('STEP models are unchecked without the solid module and compared with it', async (t) => {
  if (!existsSync(join(demo, 'models'))) return t.skip('no deliveries with models prepared');
  const outcomes = [];
  for (const kernel of [false, true]) {
    const { page, complaints } = await open('/harness/harness.html');
    outcomes.push(await page.evaluate((installed) => window.harness.models('models/a', 'models/b', 'bracket.step', installed), kernel));
    await page.close();
    assert.deepEqual(complaints, []);
  }
  const [without, withKernel] = outcomes;
  assert.ok(without.codes.includes('file.model_unchecked'));
  assert.equal(without.none, 'kernel');
  assert.ok(!withKernel.codes.includes('file.model_unchecked'));
  assert.ok(withKernel.codes.includes('geometry.hole_added') && withKernel.codes.includes('geometry.material_removed'));
  assert.deepEqual([withKernel.none, withKernel.verdicts], [null, ['changed']]);
  assert.ok(withKernel.bytes > 0);
});

test('the page\'s session compares the sample pair, exports through the report worker and reopens its project', async () => {
  const { page, complaints } = await open('/');
  await page.waitForSelector('main[data-engine="ready"]', { state: 'attached', timeout: 20_000 });
  const outcome = await page.evaluate(async () => {
    const { session } = window.kavrin;
    const side = async (folder) => {
      const names = await (await fetch(`/demo/examples/${folder}/index.json`)).json();
      return Promise.all(names.map(async (name) => ({ name, blob: await (await fetch(`/demo/examples/${folder}/${name}`)).blob() })));
    };
    session.put('a', await side('quote'));
    session.put('b', await side('order'));
    while (!session.state.sides.a?.info || !session.state.sides.b?.info) await new Promise((r) => setTimeout(r, 20));
    await session.compare();
    const choice = { kind: 'json', table: 'Changes', scope: 'all', anonymous: false, reference: ' Order 7 ' };
    const json = await session.export(choice, 'en');
    const changed = session.state.result.matches.find((position) => position.status === 'modified');
    session.select(changed.id);
    const svg = await session.export({ ...choice, kind: 'svg' }, 'en');
    return {
      problem: session.state.problem, positions: session.state.result.matches.length,
      json: json && { name: json.name, runId: JSON.parse(new TextDecoder().decode(json.bytes)).run_id ?? null },
      svg: svg && { name: svg.name, text: new TextDecoder().decode(svg.bytes).slice(0, 200) },
      run: document.querySelector('main').dataset.run, exporting: session.state.exporting.state,
      reopened: await (async () => {
        const runId = session.state.result.run_id;
        session.decide(changed.id, null, 'deferred', 'later');
        const file = await session.saveProject(true, 'Order 7');
        await session.openProject(new Blob([file.bytes]), null);
        return { name: file.name, same: session.state.result?.run_id === runId, problem: session.state.problem,
          decisions: session.state.review.decisions.map((decision) => decision.action) };
      })(),
    };
  });
  await page.close();
  assert.deepEqual(complaints, []);
  assert.equal(outcome.problem, null);
  assert.ok(outcome.positions >= 6);
  assert.equal(outcome.json?.name, 'kavrin-report.json');
  assert.match(outcome.svg?.name ?? '', /^kavrin-.+\.svg$/);
  assert.match(outcome.svg?.text ?? '', /<svg/);
  assert.ok(outcome.run.startsWith('r_'));
  assert.equal(outcome.exporting, 'done');
  assert.deepEqual(outcome.reopened, { name: 'Order_7.kavrin', same: true, problem: null, decisions: ['deferred'] });
});

const pdfAnswer = async (bytes) => {
  const { page, complaints } = await open('/harness/harness.html');
  const answer = await page.evaluate((data) => window.harness.pdf(data), Buffer.from(bytes).toString('base64'));
  await page.close();
  return { ...answer, complaints };
};

test('the PDF reader gives painted paths under the current matrix and line widths in page units', async () => {
  const { json, complaints } = await pdfAnswer(makePdf([{
    content: '1 0 0 1 10 20 cm 10 10 30 20 re f 0 0 m 5 5 l n q 3 0 0 3 0 0 cm 2 w 0 0 m 10 0 l S Q',
  }]));
  assert.deepEqual(complaints, []);
  assert.equal(json.status, 'ok');
  assert.match(json.reader, /^pdfjs-dist \d+\.\d+\.\d+$/);
  const [page] = json.pages;
  assert.deepEqual([page.box, page.rotate, page.unit], [[0, 0, 200, 100], 0, 1]);
  assert.deepEqual(page.paths, [
    { p: 'F', w: 1, d: [0, 20, 30, 1, 50, 30, 1, 50, 50, 1, 20, 50, 4] },
    { p: 'S', w: 6, d: [0, 10, 20, 1, 40, 20] },
  ]);
  assert.deepEqual(page.skipped, {});
});

test('the PDF reader keeps at most 60,000 texts of a page and counts the rest', async () => {
  // The library leaves out text beyond the page, so the lines are small enough to fit on it.
  const lines = Array.from({ length: 60_001 }, (_, i) => `(t${i}) Tj 0 -0.2 Td`).join('\n');
  const { json } = await pdfAnswer(makePdf([{ content: `BT /F1 0.2 Tf 0 12050 Td\n${lines}\nET` }], [200, 12100]));
  const [page] = json.pages;
  assert.equal(page.texts.length, 60_000);
  assert.deepEqual(page.skipped, { texts_over_limit: 1 });
  assert.equal(page.texts[0].s, 't0');
});

test('the PDF reader reduces a large picture to a grey raster', async () => {
  const { json, rasterBytes } = await pdfAnswer(makePdf([{
    content: 'q 200 0 0 100 0 0 cm /Im0 Do Q', images: [{ width: 5000, height: 3000, rgb: 200 }],
  }]));
  const [image] = json.pages[0].images;
  assert.deepEqual(image, { m: [200, 0, 0, 100, 0, 0], w: 5000, h: 3000, grey: { at: 0, w: 1666, h: 1000 } });
  assert.equal(rasterBytes, 1666 * 1000);
});

// A one-page file that opens only with a password, as qpdf encrypts it (AES-256).
function encryptedPdf() {
  const folder = mkdtempSync(join(tmpdir(), 'encrypted-'));
  writeFileSync(join(folder, 'plain.pdf'), makePdf([{ content: '0 0 m 10 10 l S' }]));
  execFileSync('qpdf', ['--encrypt', 'user-secret', 'owner-secret', '256', '--',
    join(folder, 'plain.pdf'), join(folder, 'locked.pdf')]);
  const bytes = readFileSync(join(folder, 'locked.pdf'));
  rmSync(folder, { recursive: true });
  return bytes;
}

test('the PDF reader keeps the pages and their rasters in page order', async () => {
  // Pages are read by several library workers side by side; the answer must not show it.
  const pages = Array.from({ length: 5 }, (_, i) => ({
    content: `q 20 0 0 10 0 0 cm /Im0 Do Q 0 0 m ${i + 1} 0 l S`,
    images: [{ width: 4 + i, height: 2, rgb: 40 * i }],
  }));
  const { json, rasterBytes } = await pdfAnswer(makePdf(pages));
  assert.equal(json.status, 'ok');
  let at = 0;
  json.pages.forEach((page, i) => {
    assert.deepEqual(page.paths, [{ p: 'S', w: 1, d: [0, 0, 0, 1, i + 1, 0] }]);
    assert.deepEqual(page.images[0].grey, { at, w: 4 + i, h: 2 });
    at += (4 + i) * 2;
  });
  assert.equal(rasterBytes, at);
});

test('the PDF reader refuses files by their error words', async () => {
  const cases = [
    [new Uint8Array(0), 'empty'],
    [Buffer.from('not a pdf at all'), 'damaged'],
    [makePdf(Array.from({ length: 401 }, () => ({ content: '' }))), 'too_large'],
    [encryptedPdf(), 'encrypted'],
  ];
  for (const [bytes, error] of cases) {
    const { json } = await pdfAnswer(bytes);
    assert.deepEqual([json.status, json.error], ['error', error]);
  }
});

test('the recogniser reads printed words from a PGM picture', async () => {
  const { page, complaints } = await open('/harness/harness.html');
  const answer = await page.evaluate(() => window.harness.ocr('KAVRIN 4711'));
  await page.close();
  assert.deepEqual(complaints, []);
  assert.equal(answer.status, 'ok');
  assert.match(answer.reader, / eng$/);
  assert.deepEqual(answer.words.map((word) => word.t), ['KAVRIN', '4711']);
});
