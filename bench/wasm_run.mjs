// The core module's side of wasm_run_bench: instantiation, one comparison of two folders and
// the opening of one archive, timed in node. Prints one JSON line.
// Usage: node wasm_run.mjs <kavrin-core.wasm> <folder A> <folder B> <archive>
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { call, instantiate, json, take } from '../src/wasm/check/host.mjs';

const [file, folderA, folderB, archive] = process.argv.slice(2);

let started = performance.now();
const loaded = await instantiate(file, {
  kv_now_ms: () => performance.now(),
  kv_progress: () => {},
  kv_partial: () => {},
  kv_tool: () => 0n,
});
json(loaded, call(loaded, 'kv_about'));
const instantiateMs = performance.now() - started;

function delivery(folder) {
  const handle = call(loaded, 'kv_open');
  for (const name of readdirSync(folder).sort()) {
    call(loaded, 'kv_add', handle, name, readFileSync(join(folder, name)));
  }
  return handle;
}
const [a, b] = [delivery(folderA), delivery(folderB)];
const spec = JSON.stringify(json(loaded, call(loaded, 'kv_propose', a, b)).spec);
started = performance.now();
const answer = take(loaded, call(loaded, 'kv_run', spec, a, b, '2026-01-02T03:04:05Z'));
const runMs = performance.now() - started;
const matches = JSON.parse(new TextDecoder().decode(answer)).result.matches.length;
call(loaded, 'kv_close', a);
call(loaded, 'kv_close', b);

const zip = readFileSync(archive);
started = performance.now();
const opened = call(loaded, 'kv_unzip', zip);
const unzipMs = performance.now() - started;
const files = json(loaded, call(loaded, 'kv_info', opened)).files.length;

console.log(JSON.stringify({ instantiate_ms: instantiateMs, run_ms: runMs, matches, unzip_ms: unzipMs, files }));
