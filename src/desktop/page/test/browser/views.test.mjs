// The views harness in headless Chromium: the drawing stage on a made-up bracket, with
// screenshots in build/screenshots for the developer to look at.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { launchChromium, serve } from './serve.mjs';

const top = join(import.meta.dirname, '../../../../..');
const shots = join(top, 'build/screenshots');
let server;
let browser;

before(async () => {
  mkdirSync(shots, { recursive: true });
  server = await serve({ page: join(top, 'out/desktop'), harness: join(top, 'build/page-harness'), demo: top });
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  server?.close();
});

async function stage(theme, mode, size = { width: 1100, height: 700 }) {
  const page = await browser.newPage({ viewport: size });
  const complaints = [];
  page.on('pageerror', (error) => complaints.push(error.message));
  page.on('console', (message) => message.type() === 'error' && complaints.push(message.text()));
  await page.goto(`${server.origin}/harness/views.html`);
  await page.evaluate((value) => document.documentElement.setAttribute('data-theme', value), theme);
  await page.evaluate((value) => window.views.bracket(value), mode);
  return { page, complaints };
}

test('the stage draws the overlay, split and slider modes in both appearances', async () => {
  for (const theme of ['dark', 'light']) {
    for (const mode of ['overlay', 'split', 'slider']) {
      const { page, complaints } = await stage(theme, mode);
      const drawn = await page.evaluate(() => ({
        layers: [...document.querySelectorAll('g.geo')].map((layer) => layer.getAttribute('class')),
        marks: document.querySelectorAll('rect.kv-mark').length,
        width: getComputedStyle(document.querySelector('g.geo path')).strokeWidth,
        unit: Number(getComputedStyle(document.querySelector('.kv-pane-plane > g')).getPropertyValue('--kv-unit')),
      }));
      assert.deepEqual(drawn.layers, mode === 'overlay' ? ['geo a', 'geo b'] : ['geo solo', 'geo solo']);
      assert.equal(drawn.marks, 3);
      // 1.5 screen pixels whatever the scale.
      assert.ok(Math.abs(parseFloat(drawn.width) - 1.5 * drawn.unit) < 1e-6, `${drawn.width} at ${drawn.unit}`);
      await page.screenshot({ path: join(shots, `drawing-${mode}-${theme}.png`) });
      assert.deepEqual(complaints, []);
      await page.close();
    }
  }
});

test('a measurement between a hole centre and a corner', async () => {
  const { page, complaints } = await stage('dark', 'b', { width: 700, height: 500 });
  await page.evaluate(() => window.views.bracket('b', true));
  const box = await page.locator('.kv-pane').boundingBox();
  // The bracket (120 × 70 mm) fitted into the pane; the hole at (20, 20) and the corner (120, 0).
  const scale = Math.min((box.width * 0.84) / 120, (box.height * 0.84) / 70);
  const at = (x, y) => [box.x + box.width / 2 + (x - 60) * scale, box.y + box.height / 2 - (y - 35) * scale];
  for (const [x, y] of [at(20, 20), at(120, 0)]) await page.mouse.click(x + 4, y - 3);
  const readout = await page.locator('.kv-stage-readout').textContent();
  assert.equal(readout, 'measure result 101.98 / 100 / -20');
  await page.screenshot({ path: join(shots, 'drawing-measure.png') });
  assert.deepEqual(complaints, []);
  await page.close();
});
