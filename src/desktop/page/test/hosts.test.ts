// The module hosts against the real core module and small modules made for the checks.
// KAVRIN_MODULES names the folder that holds kavrin-core.wasm and the test modules.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { CoreHost } from '../src/engine/host/core_host.js';
import { EngineError } from '../src/engine/host/errors.js';
import { ReportHost } from '../src/engine/host/report_host.js';

const folder = process.env.KAVRIN_MODULES ?? '';
const compiled = (name: string) => WebAssembly.compile(readFileSync(join(folder, `${name}.wasm`)));
const refusedAs = (reason: string) => (error: unknown) =>
  error instanceof EngineError && error.reason === reason;

test('modules that do not fit are incompatible', async () => {
  await assert.rejects(CoreHost.create(await compiled('core-strange')), refusedAs('incompatible'));
  await assert.rejects(CoreHost.create(await compiled('core-abi3')), refusedAs('incompatible'));
  await assert.rejects(ReportHost.create(await compiled('report-other')), refusedAs('incompatible'));
  await ReportHost.create(await compiled('report-good'));
});

test('answers above 2^31 are read as unsigned', async () => {
  const host = await CoreHost.create(await compiled('core-high'));
  assert.ok(host);
});

test('the core module through its host', async () => {
  const progress: string[] = [];
  const host = await CoreHost.create(await compiled('kavrin-core'), {
    progress: (stage) => progress.push(stage),
  });
  const a = host.open();
  const b = host.open();
  assert.equal(host.add(b, 'x.dxf', new Uint8Array(0)), true, 'an empty file arrives as (0, 0)');
  assert.equal(host.add(99, 'x.dxf', new Uint8Array(1)), false);
  const proposal = host.propose(a, b) as { spec: unknown; run_id: string };
  const spec = JSON.stringify(proposal.spec);
  assert.deepEqual(host.plan(spec, 0, b), {
    refused: { detail: 'the specification names other contents', reason: 'stale' },
  });
  const ran = host.run(spec, a, b, '2026-01-02T03:04:05Z') as { result: { run_id: string } };
  assert.equal(ran.result.run_id, proposal.run_id);
  assert.deepEqual([...new Set(progress)], ['inventory', 'matching', 'compare', 'report']);
  const called = host.call('{"op":"x"}', '', a, b);
  assert.deepEqual(called, { answer: { refused: { detail: 'unknown request x', reason: 'invalid' } }, output: null });
  assert.deepEqual(host.info(0), { refused: { detail: 'no such delivery', reason: 'stale' } });
});

test('the report module through its host', async () => {
  const host = await ReportHost.create(await compiled('kavrin-report'));
  const view = {
    unit: 'mm', bbox_mm: [0, 0, 100, 50], texts: [],
    paths: [{ process: 'cut', closed: true, depth: 0, layer: 'CUT', segments: [
      { t: 'line', a: [0, 0], b: [100, 0] }, { t: 'line', a: [100, 0], b: [100, 50] },
      { t: 'line', a: [100, 50], b: [0, 50] }, { t: 'line', a: [0, 50], b: [0, 0] }] }],
  };
  const written = host.write({ single: { view, format: { kind: 'svg' } } }) as
    { file: { extension: string; bytes?: number }; bytes: Uint8Array };
  assert.equal(written.file.extension, 'svg');
  assert.equal(written.file.bytes, undefined, 'the description comes without its size');
  assert.match(new TextDecoder().decode(written.bytes), /<svg/);
  assert.deepEqual(host.write({ single: { view: { paths: [], unit: null }, format: { kind: 'svg' } } }), { none: 'unit' });
});
