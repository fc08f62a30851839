// Drives the page's engine in the browser: the real module store, pool and workers, with the
// deliveries the test server lists under demo/.
import { solidModule, startEngine } from '../../src/engine/page_modules.js';
import { startKernel } from '../../src/kernel/start_kernel.js';
import { startReaders } from '../../src/readers/page_readers.js';
import { delivery, root } from './served.js';

async function compare(a: string, b: string) {
  const pool = await startEngine(root);
  const quote = pool.delivery(await delivery(a));
  const order = pool.delivery(await delivery(b));
  const { spec } = await pool.propose(quote, order);
  const stages = new Set<string>();
  const watch = watchThread();
  const started = performance.now();
  const run = pool.run(spec, quote, order, { slot: 'main', onProgress: (progress) => stages.add(progress.stage) });
  const result = (await run.result) as { run_id: string; matches: unknown[] };
  const runMs = performance.now() - started;
  const codes = [...new Set(JSON.stringify(result).match(/(?<="code":")[^"]+/g) ?? [])].sort();
  return { runId: await run.runId, resultRunId: result.run_id, matches: result.matches.length, stages: [...stages], codes,
    runMs, ...watch.stop() };
}

// The page thread's longest tasks while watched: the tasks the browser reports as long (over
// 50 ms) and the longest gap between two turns of a timer loop (about 4 ms apart when idle),
// which any task delays.
function watchThread() {
  const long: number[] = [];
  const observer = typeof PerformanceObserver !== 'undefined'
    && PerformanceObserver.supportedEntryTypes?.includes('longtask')
    ? new PerformanceObserver((list) => { for (const entry of list.getEntries()) long.push(entry.duration); })
    : undefined;
  observer?.observe({ type: 'longtask' });
  let last = performance.now();
  let gap = 0;
  let timer = 0;
  const tick = () => {
    const now = performance.now();
    gap = Math.max(gap, now - last);
    last = now;
    timer = window.setTimeout(tick, 0);
  };
  tick();
  return {
    stop() {
      clearTimeout(timer);
      for (const entry of observer?.takeRecords() ?? []) long.push(entry.duration);
      observer?.disconnect();
      return { longTasks: long.length, longestTaskMs: Math.max(0, ...long), longestGapMs: gap };
    },
  };
}

// The readers on the page's thread, for checks of their answers.
const readers = startReaders(new URL('readers/', root).href);

async function pdf(base64: string, timed = false) {
  const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  const started = performance.now();
  const answer = await (await readers).pdf(bytes);
  if (timed) return { ms: performance.now() - started, bytes: answer.length };
  const length = new DataView(answer.buffer).getUint32(0, true);
  return { json: JSON.parse(new TextDecoder().decode(answer.subarray(4, 4 + length))), rasterBytes: answer.length - 4 - length };
}

// A picture with printed words, drawn on a canvas and written as a binary PGM.
async function ocr(words: string, width = 900, height = 200) {
  const canvas = new OffscreenCanvas(width, height);
  const context = canvas.getContext('2d')!;
  context.fillStyle = '#fff';
  context.fillRect(0, 0, width, height);
  context.fillStyle = '#000';
  context.font = '64px sans-serif';
  for (let y = 120; y < height; y += 160) context.fillText(words, 40, y);
  const { data } = context.getImageData(0, 0, width, height);
  const header = new TextEncoder().encode(`P5 ${width} ${height} 255\n`);
  const picture = new Uint8Array(header.length + width * height);
  picture.set(header);
  for (let i = 0; i < width * height; i++) picture[header.length + i] = data[i * 4];
  return JSON.parse(new TextDecoder().decode(await (await readers).ocr(picture)));
}

// A comparison of two deliveries with STEP models in the page's workers, the solid module
// installed and handed to the pool first when asked, then the model scene of one file on both
// sides; with the times of the steps (the module also started once on the page's thread).
async function models(a: string, b: string, file: string, kernel: boolean) {
  const pool = await startEngine(root);
  const ms: Record<string, number> = {};
  const timed = async <T>(name: string, work: () => Promise<T>): Promise<T> => {
    const at = performance.now();
    const done = await work();
    ms[name] = performance.now() - at;
    return done;
  };
  if (kernel) {
    const solid = solidModule(root);
    await timed('install', () => solid.install());
    const module = await timed('compile', () => solid.load());
    await timed('instantiate', () => startKernel(module));
    pool.setKernel(module);
  }
  const quote = pool.delivery(await delivery(a));
  const order = pool.delivery(await delivery(b));
  const { spec } = await pool.propose(quote, order);
  const result = await timed('run', () => pool.run(spec, quote, order, { slot: 'main' }).result);
  const { answer, output } = await timed('scene', () =>
    pool.call({ op: 'model.scene', spec, file_a: file, file_b: file }, { a: quote, b: order }));
  const scene = (answer as { scene?: { pairs: { verdict: unknown }[] } }).scene;
  return {
    codes: [...new Set(JSON.stringify(result).match(/(?<="(code|kind)":")[^"]+/g) ?? [])].sort(),
    none: (answer as { none?: string }).none ?? null,
    verdicts: scene?.pairs.map((pair) => pair.verdict) ?? [],
    bytes: output?.length ?? 0,
    ms,
  };
}

(window as unknown as { harness: unknown }).harness = { compare, pdf, ocr, models };
