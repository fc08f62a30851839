// Checks kavrin-core.wasm as the page will use it: its imports and exports, the about record,
// deliveries and limits in 32-bit memory, and a comparison that must give the native engine's
// result byte for byte (the run time aside).
// Usage: node core_check.mjs <kavrin-core.wasm> <native runner> <folder A> <folder B> [...pairs]
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative, sep } from 'node:path';
import { call, instantiate, json, KAVRIN, take, WASI } from './host.mjs';

const [file, nativeRunner, ...folders] = process.argv.slice(2);
const START = '2026-01-02T03:04:05Z';

const EXPORTS = ['memory', '_initialize', 'kv_about', 'kv_alloc', 'kv_free', 'kv_readers',
  'kv_open', 'kv_add', 'kv_incomplete', 'kv_unzip', 'kv_unzip_under', 'kv_info', 'kv_close',
  'kv_propose', 'kv_plan', 'kv_prepare', 'kv_run', 'kv_view', 'kv_sheet', 'kv_call', 'kv_output'];

const partials = [];
const loaded = await instantiate(file, {
  kv_now_ms: () => performance.now(),
  kv_progress: () => {},
  kv_partial: (pointer, length) => {
    partials.push(new TextDecoder().decode(loaded.memory().slice(pointer, pointer + length)));
  },
  kv_tool: () => 0n,
  kv_kernel: () => 0n,
});

// Imports within the granted lists, exports all there.
const imports = WebAssembly.Module.imports(loaded.module).map((i) => `${i.module}.${i.name}`);
for (const name of imports) assert.ok([...WASI, ...KAVRIN].includes(name), `import ${name}`);
const exports = WebAssembly.Module.exports(loaded.module).map((e) => e.name);
for (const name of EXPORTS) assert.ok(exports.includes(name), `export ${name}`);

assert.deepEqual(json(loaded, call(loaded, 'kv_about')),
  { abi: 4, engine_version: '0.1.0', schema_version: 1 });
assert.equal(loaded.instance.exports.kv_alloc(0), 0);

// The side limit of 4 GiB is no 32-bit number: sizes stay 64-bit in the module.
const limits = call(loaded, 'kv_open');
assert.equal(call(loaded, 'kv_add', limits, 'one.dxf', new Uint8Array(1)), 1);
assert.equal(call(loaded, 'kv_add', limits, 'big.dxf', new Uint8Array(64 * 1024 * 1024 + 1)), 0);
const info = json(loaded, call(loaded, 'kv_info', limits));
assert.deepEqual(info.files, [{ bytes: 1, name: 'one.dxf' }]);
assert.deepEqual(info.unreadable, ['big.dxf']);
call(loaded, 'kv_close', limits);
assert.equal(call(loaded, 'kv_open'), limits, 'a closed slot is taken again');
assert.equal(take(loaded, call(loaded, 'kv_output')), null);
assert.deepEqual(json(loaded, call(loaded, 'kv_call', '{"op":"x"}', '', 0, limits)),
  { refused: { detail: 'unknown request x', reason: 'invalid' } });

function files(folder) {
  const out = [];
  const walk = (at) => {
    for (const name of readdirSync(at).sort()) {
      const path = join(at, name);
      if (statSync(path).isDirectory()) walk(path); else out.push(path);
    }
  };
  walk(folder);
  return out.map((path) => [relative(folder, path).split(sep).join('/'), readFileSync(path)]);
}

function delivery(folder) {
  const handle = call(loaded, 'kv_open');
  for (const [name, bytes] of files(folder)) assert.equal(call(loaded, 'kv_add', handle, name, bytes), 1);
  return handle;
}

for (let i = 0; i < folders.length; i += 2) {
  const [a, b] = [delivery(folders[i]), delivery(folders[i + 1])];
  const proposal = json(loaded, call(loaded, 'kv_propose', a, b));
  const spec = JSON.stringify(proposal.spec);
  assert.equal(json(loaded, call(loaded, 'kv_plan', spec, a, b)).run_id, proposal.run_id);
  partials.length = 0;
  const answer = take(loaded, call(loaded, 'kv_run', spec, a, b, START));
  const result = JSON.parse(new TextDecoder().decode(answer)).result;
  assert.ok(result.timings.elapsed_ms >= 0);
  assert.equal(partials.length, result.matches.length);
  // The native engine's answer to the same call: the texts differ only in the run time.
  const nativeText = execFileSync(nativeRunner, [folders[i], folders[i + 1], START],
    { maxBuffer: 1 << 30 }).toString();
  const strip = (text) => text.replace(/"elapsed_ms":[^,}]*/, '"elapsed_ms":0');
  assert.equal(strip(new TextDecoder().decode(answer)), strip(nativeText),
    `${folders[i]} against ${folders[i + 1]}`);
  console.log(`core_check: ${folders[i]} against ${folders[i + 1]}: ${result.matches.length} matches, same as native`);
}
console.log('core_check: passed');
