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
// The first run also waits for the engine's code to be optimised; the second shows the
// steady rate.
const run = () => {
  started = performance.now();
  const answer = take(loaded, call(loaded, 'kv_run', spec, a, b, '2026-01-02T03:04:05Z'));
  return [performance.now() - started, JSON.parse(new TextDecoder().decode(answer)).result.matches.length];
};
const [runMs, matches] = run();
const [warmMs] = run();
call(loaded, 'kv_close', a);
call(loaded, 'kv_close', b);

// The archive is placed in the module's memory first; the export itself is timed.
const zip = readFileSync(archive);
const pointer = loaded.instance.exports.kv_alloc(zip.length);
loaded.memory().set(zip, pointer);
const unzip = () => {
  started = performance.now();
  const opened = loaded.instance.exports.kv_unzip(pointer, zip.length);
  const ms = performance.now() - started;
  const count = json(loaded, call(loaded, 'kv_info', opened)).files.length;
  call(loaded, 'kv_close', opened);
  return [ms, count];
};
const [unzipMs, files] = unzip();
const [warmUnzipMs] = unzip();

console.log(JSON.stringify({ instantiate_ms: instantiateMs, run_ms: runMs, warm_run_ms: warmMs, matches, unzip_ms: unzipMs, warm_unzip_ms: warmUnzipMs, files }));
