// Drives the page's engine in the browser: the real module store, pool and workers, with the
// deliveries the test server lists under demo/.
import { startEngine } from '../../src/engine/page_modules.js';
import type { Source } from '../../src/engine/pool/messages.js';

const root = new URL('/', location.href);

async function delivery(side: string): Promise<Source> {
  const names = (await (await fetch(new URL(`demo/${side}/index.json`, root))).json()) as string[];
  const files = await Promise.all(names.map(async (name) =>
    ({ name, blob: await (await fetch(new URL(`demo/${side}/${name}`, root))).blob() })));
  return { kind: 'files', files };
}

async function compare(a: string, b: string) {
  const pool = await startEngine(root);
  const quote = pool.delivery(await delivery(a));
  const order = pool.delivery(await delivery(b));
  const { spec } = await pool.propose(quote, order);
  const stages = new Set<string>();
  const run = pool.run(spec, quote, order, { slot: 'main', onProgress: (progress) => stages.add(progress.stage) });
  const result = (await run.result) as { run_id: string; matches: unknown[] };
  return { runId: await run.runId, resultRunId: result.run_id, matches: result.matches.length, stages: [...stages] };
}

(window as unknown as { harness: unknown }).harness = { compare };
