// The dialogs in headless Chromium over a large comparison state: each opens as a modal dialog
// within the window, in the dark and the light appearance, without a script error. Screenshots
// go to build/page-screens/ for a look.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { launchChromium, serve } from './serve.mjs';

const top = join(import.meta.dirname, '../../../../..');
const screens = join(top, 'build/page-screens');
let server;
let browser;

before(async () => {
  mkdirSync(screens, { recursive: true });
  server = await serve({ page: join(top, 'out/desktop'), harness: join(top, 'build/page-harness'), demo: top });
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  server?.close();
});

async function harness() {
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  await page.goto(`${server.origin}/harness/dialogs.html`);
  await page.waitForFunction(() => 'dialogs' in window);
  return { page, errors };
}

const shown = (page) => page.evaluate(() => {
  const dialog = document.querySelector('dialog');
  const box = dialog?.getBoundingClientRect();
  return dialog ? { open: dialog.open, modal: dialog.matches(':modal'), width: box.width, height: box.height,
    title: dialog.querySelector('h2')?.textContent } : null;
});

for (const theme of ['dark', 'light']) {
  test(`each dialog opens within the window (${theme})`, async () => {
    const { page, errors } = await harness();
    await page.evaluate((name) => window.dialogs.theme(name), theme);
    for (const name of ['export', 'project', 'library', 'tables']) {
      await page.evaluate((dialog) => window.dialogs.open(dialog, 10_000, 20), name);
      const dialog = await shown(page);
      assert.equal(dialog?.modal, true, name);
      assert.ok(dialog.width <= 760 && dialog.height <= 900 - 24, `${name}: ${dialog.width} x ${dialog.height}`);
      assert.ok(dialog.title, name);
      await page.screenshot({ path: join(screens, `dialog-${name}-${theme}.png`) });
    }
    await page.evaluate(() => window.dialogs.watch());
    await page.waitForSelector('dialog[open]');
    assert.equal((await shown(page)).title, 'This computer');
    await page.screenshot({ path: join(screens, `dialog-this-computer-${theme}.png`) });
    assert.deepEqual(errors, []);
    await page.close();
  });
}
