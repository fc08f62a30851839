// The 3-D view in headless Chromium with software WebGL 2, on made-up scenes (solid_harness.tsx),
// checked through the attributes the panes publish on their canvases and through pixels.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { existsSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchChromium, serve } from './serve.mjs';

const top = join(import.meta.dirname, '../../../../..');
// The deliveries page-check prepares (with models/), else none.
const demo = process.env.KAVRIN_DELIVERIES ?? mkdtempSync(join(tmpdir(), 'solid-'));
let server;
let browser;
let page;
const complaints = [];

before(async () => {
  server = await serve({ page: join(top, 'out/desktop'), harness: join(top, 'build/page-harness'), demo });
  browser = await launchChromium(['--use-angle=swiftshader', '--enable-unsafe-swiftshader']);
  page = await browser.newPage({ viewport: { width: 1100, height: 650 } });
  page.on('pageerror', (error) => complaints.push(error.message));
  page.on('console', (message) => message.type() === 'error' && complaints.push(message.text()));
  await page.goto(`${server.origin}/harness/solid.html`);
});

after(async () => {
  assert.deepEqual(complaints, []);
  await browser?.close();
  server?.close();
});

const canvases = () => page.evaluate(() => [...document.querySelectorAll('canvas')].map((canvas) =>
  Object.fromEntries(['triangles', 'removed', 'added', 'drawn', 'camera'].map((name) => [name, canvas.getAttribute(name)]))));

// Runs an action and waits until every pane has drawn and counted a settled frame after it.
async function settle(action) {
  await page.evaluate(() => document.querySelectorAll('canvas').forEach((canvas) => canvas.removeAttribute('drawn')));
  await action();
  await page.waitForFunction(() => {
    const all = [...document.querySelectorAll('canvas')];
    return all.length > 0 && all.every((canvas) => canvas.hasAttribute('drawn'));
  }, null, { timeout: 20_000 });
  return canvases();
}

const show = (changes) => settle(() => page.evaluate((shown) => window.solid.show(shown), changes));
const click = (selector) => settle(() => page.click(selector));

const counts = () => page.evaluate(() => ({ ...window.solid.counts }));
const pixel = (pane, x, y) => page.evaluate(([p, px, py]) => window.solid.pixel(p, px, py), [pane, x, y]);
const camera = (text) => text.split(',').map(Number);

// Drags on a pane's canvas from its centre, in steps of the given size.
const drag = (pane, dx, dy, options = {}) => settle(() => dragging(pane, dx, dy, options));

async function dragging(pane, dx, dy, { steps = 10, shift = false }) {
  const box = await page.locator('canvas').nth(pane).boundingBox();
  const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
  if (shift) await page.keyboard.down('Shift');
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + dx, y + dy, { steps });
  await page.mouse.up();
  if (shift) await page.keyboard.up('Shift');
}

test('the overlay of a changed pair: B translucent, removed red and added green', async () => {
  const [overlay] = await show({ scene: 'changed', mode: 'overlay' });
  assert.equal(overlay.triangles, '36');
  assert.ok(Number(overlay.removed) > 10 && Number(overlay.added) > 10, JSON.stringify(overlay));
  const [red] = [await pixel(0, 0.25, 0.45)];
  assert.ok(red[0] > 1.6 * red[1], `removed material at the left: ${red}`);
  const [alone] = await show({ mode: 'b' });
  assert.deepEqual([alone.triangles, alone.removed, alone.added], ['12', '0', '0']);
});

test('a part that only moved: B in the body colour, A blue and translucent', async () => {
  const [overlay] = await show({ scene: 'moved', mode: 'overlay' });
  assert.equal(overlay.triangles, '24');
  // B lies 30 along y, which is up and right on the screen; A down and left, bluish
  const [b, a] = [await pixel(0, 0.56, 0.32), await pixel(0, 0.42, 0.62)];
  assert.ok(Math.abs(b[0] - b[2]) < 40 && b[0] > 60, `B grey: ${b}`);
  assert.ok(a[2] > a[0] + 20, `A blue: ${a}`);
});

test('mesh buffers are made once per mesh and canvas, whatever mode, hiding or section', async () => {
  const before = (await counts()).vertexArrays;
  await show({ scene: 'changed', mode: 'overlay' });
  await show({ mode: 'split' });
  await show({ mode: 'overlay' });
  const [hidden] = await click('[data-part="frame / plate"] input');
  assert.equal(hidden.triangles, '0');
  await click('[data-section="y"]');
  await click('[data-part="frame / plate"] input');
  await click('[data-section="off"]');
  // overlay: B, removed and added; split: A on the first canvas and B on a new second one
  assert.equal((await counts()).vertexArrays - before, 5);
});

test('the census waits until the view is still', async () => {
  await show({ scene: 'cube', mode: 'b' });
  const before = (await counts()).readPixels;
  await drag(0, 200, 0, { steps: 20 });
  await page.waitForTimeout(400);
  assert.equal((await counts()).readPixels - before, 1);
});

test('pitch stops at ±1.55 however far the drag goes', async () => {
  await show({ scene: 'cube', mode: 'b' });
  await drag(0, 0, 250, { steps: 5 });
  assert.equal(camera((await drag(0, 0, 250, { steps: 5 }))[0].camera)[1], 1.55);
  await drag(0, 0, -250, { steps: 5 });
  await drag(0, 0, -250, { steps: 5 });
  assert.equal(camera((await drag(0, 0, -250, { steps: 5 }))[0].camera)[1], -1.55);
});

test('fitting keeps the direction and re-centres and rescales after turning, moving and zooming', async () => {
  const [fitted] = await show({ scene: 'cube', mode: 'b', fit: 0, fresh: true });
  const turned = camera((await drag(0, 60, -40))[0].camera);
  await drag(0, 300, 200, { shift: true });
  await settle(() => page.mouse.wheel(0, -100));
  const [zoomed] = await settle(() => page.mouse.wheel(0, -100));
  assert.ok(camera(zoomed.camera)[2] > camera(fitted.camera)[2] * 1.4);
  const away = await pixel(0, 0.5, 0.5);
  const [refit] = await show({ fit: 1 });
  assert.deepEqual(camera(refit.camera).slice(0, 2), turned.slice(0, 2));
  assert.equal(camera(refit.camera)[2], camera(fitted.camera)[2]);
  const centre = await pixel(0, 0.5, 0.5);
  assert.notDeepEqual(centre, away);
  assert.ok(centre.reduce((sum, value) => sum + value) > 200, `the cube is back in the centre: ${centre}`);
});

test('split panes turn together', async () => {
  const [a, b] = await show({ scene: 'changed', mode: 'split' });
  assert.equal(a.camera, b.camera);
  const [turnedA, turnedB] = await drag(1, -80, 30);
  assert.equal(turnedA.camera, turnedB.camera);
  assert.notEqual(turnedA.camera, a.camera);
  const [keyA, keyB] = await settle(() => page.locator('canvas').nth(0).press('ArrowLeft'));
  assert.equal(keyA.camera, keyB.camera);
  assert.ok(Math.abs(camera(keyA.camera)[0] - camera(turnedA.camera)[0] + 0.096) < 1e-3, `${keyA.camera} after ${turnedA.camera}`);
});

test('a Z section at 50 % cuts away the upper half and shows the darker inside', async () => {
  const [whole] = await show({ scene: 'cube', mode: 'b', fresh: true });
  const outside = await pixel(0, 0.5, 0.5);
  const top = await pixel(0, 0.5, 0.3);
  const [cut] = await click('[data-section="z"]');
  const inside = await pixel(0, 0.5, 0.5);
  const light = (rgb) => rgb[0] + rgb[1] + rgb[2];
  assert.ok(Number(cut.drawn) < Number(whole.drawn), `${cut.drawn} < ${whole.drawn}`);
  assert.ok(light(inside) < 0.75 * light(outside) && light(inside) > 60, `inside ${inside}, outside ${outside}`);
  assert.ok(light(await pixel(0, 0.5, 0.3)) < light(top) / 2, 'the top face is gone');
  await page.screenshot({ path: join(tmpdir(), 'kavrin-solid-section.png') });
  await click('[data-section="off"]');
});

test('the faces of the selected finding are marked', async () => {
  const finding = { id: 'g1', kind: 'hole.diameter', source_refs: [{ type: 'step_face', side: 'b', file: 'b.step', component_path: ['cube'], face: 6 }] };
  const position = { id: 'marked', status: 'modified', before: 'a.step', after: 'b.step', geometry: [finding] };
  const [marked] = await show({ scene: 'cube', mode: 'b', position, finding: 'g1', fresh: true });
  assert.equal(marked.triangles, '14');
  const [r, g, b] = await pixel(0, 0.5, 0.3);
  assert.ok(r >= g && g > 2 * b, `the top face is yellow: ${[r, g, b]}`);
  await show({ finding: null });
});

test('a 1,000,000-triangle scene draws every triangle', async () => {
  const [large] = await show({ scene: 'large', mode: 'b' });
  assert.equal(large.triangles, String(50 * 4 * 71 * 71));
});

// The scene of a plate whose bore moved, as the solid module computes it in the page's engine:
// the view counts removed and added material once it is still.
test('a scene computed by the solid module shows removed and added material', async (t) => {
  if (!existsSync(join(demo, 'models'))) return t.skip('no deliveries with models prepared');
  const [overlay] = await settle(() => page.evaluate(() => window.solid.models('models/a', 'models/b', 'bracket.step')));
  assert.ok(Number(overlay.triangles) > 0, JSON.stringify(overlay));
  assert.ok(Number(overlay.removed) > 0 && Number(overlay.added) > 0, JSON.stringify(overlay));
});
