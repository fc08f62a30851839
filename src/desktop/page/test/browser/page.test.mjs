// The built page and its engine in headless Chromium, served with the page's policy.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { serve } from './serve.mjs';

const top = join(import.meta.dirname, '../../../../..');
let server;
let browser;

before(async () => {
  server = await serve({
    page: join(top, 'out/desktop'),
    harness: join(top, 'build/page-harness'),
    demo: join(top, 'examples'),
  });
  browser = await chromium.launch({
    executablePath: process.env.KAVRIN_CHROMIUM ?? '/usr/bin/chromium',
    args: process.getuid?.() === 0 ? ['--no-sandbox'] : [],
  });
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
  assert.equal(await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--kv-bg').trim()), '#f5f7f9');
  await page.close();
});

test('the sample deliveries run to a result in the engine workers', async () => {
  const { page, complaints } = await open('/harness/harness.html');
  const outcome = await page.evaluate(() => window.harness.compare('quote', 'order'));
  assert.equal(outcome.resultRunId, outcome.runId);
  assert.ok(outcome.matches >= 6, `matches: ${outcome.matches}`);
  assert.ok(outcome.stages.includes('inventory'));
  assert.deepEqual(complaints, []);
  await page.close();
});
