// Shows the 3-D view on made-up scenes in the browser, with counts of the graphics calls that
// matter: vertex arrays made (one per mesh and canvas) and pixel read-backs (the census).
import { render } from 'preact';
import { solidModule, startEngine } from '../../src/engine/page_modules.js';
import { TextContext } from '../../src/frame/text_context.js';
import type { SessionState } from '../../src/state/comparison_session.js';
import type { Position } from '../../src/state/result_types.js';
import { boxDiagonal, fitOrbit } from '../../src/views/solid/orbit.js';
import type { Scene } from '../../src/views/solid/scene.js';
import { sceneBox, sideItems } from '../../src/views/solid/scene_items.js';
import { SolidRenderer } from '../../src/views/solid/solid_renderer.js';
import { SolidView, type SceneAnswer } from '../../src/views/solid/SolidView.js';
import { box, makeScene, shifted, sphere, type Solid } from '../page/fakes/solid_scene.js';
import { delivery, root } from './served.js';

const counts = { vertexArrays: 0, readPixels: 0 };
const gl = WebGL2RenderingContext.prototype;
const makeArray = gl.createVertexArray;
gl.createVertexArray = function createVertexArray(this: WebGL2RenderingContext) {
  counts.vertexArrays += 1;
  return makeArray.call(this);
};
const readBack = gl.readPixels as (...args: unknown[]) => void;
(gl as unknown as { readPixels: (...args: unknown[]) => void }).readPixels = function readPixels(this: WebGL2RenderingContext, ...args: unknown[]) {
  counts.readPixels += 1;
  readBack.apply(this, args);
};

const plate = box([0, 0, 0], [40, 20, 10]);

// A plate shortened by 10 at one end and grown by 10 at the other; a plate that moved; a model
// only in B; a cube; and 50 spheres of about 20,000 triangles each.
function scene(name: string): SceneAnswer {
  switch (name) {
    case 'changed': return makeScene(
      { parts: [plate], placed: [{ path: ['frame', 'plate'], part: 0 }] },
      { parts: [box([10, 0, 0], [50, 20, 10])], placed: [{ path: ['frame', 'plate'], part: 0 }] },
      [{ a: 0, b: 0, verdict: 'changed', removed: box([0, 0, 0], [10, 20, 10]), added: box([40, 0, 0], [50, 20, 10]) }]);
    case 'moved': return makeScene(
      { parts: [plate], placed: [{ path: ['plate'], part: 0 }] },
      { parts: [plate], placed: [{ path: ['plate'], part: 0, placement: shifted(0, 30, 0) }] },
      [{ a: 0, b: 0, verdict: 'same', moved: { shift_mm: 30, angle_rad: 0 } }]);
    case 'solo': return makeScene(null, { parts: [plate], placed: [{ path: ['plate'], part: 0 }] });
    case 'cube': return makeScene(null, { parts: [box([0, 0, 0], [10, 10, 10])], placed: [{ path: ['cube'], part: 0 }] });
    case 'large': {
      const parts: Solid[] = Array.from({ length: 50 }, (_, i) => sphere([(i % 10) * 25, Math.floor(i / 10) * 25, 0], 10, 71));
      return makeScene(null, { parts, placed: parts.map((_, i) => ({ path: ['asm', `ball ${i}`], part: i })) });
    }
    default: return { none: name };
  }
}

const position: Position = { id: 'p1', status: 'modified', before: 'a.step', after: 'b.step' };
const t = (key: string, args?: Record<string, unknown>) => (args ? `${key} ${JSON.stringify(args)}` : key);
const session = { scene: async () => answer, installKernel: async () => {} };
let answer: SceneAnswer = { none: 'missing' };

interface Shown {
  mode: SessionState['mode'];
  position: Position;
  fit: number;
  finding: string | null;
}
let shown: Shown = { mode: 'overlay', position, fit: 0, finding: null };

// Shows a named scene (a new position for the view) or changes the view's other inputs; a fresh
// view starts with the first orbit.
function show({ scene: name, fresh, ...changes }: Partial<Shown> & { scene?: string; fresh?: boolean }) {
  const stage = document.getElementById('stage')!;
  if (fresh) render(null, stage);
  if (name) answer = scene(name);
  shown = { ...shown, ...changes, position: changes.position ?? (name ? { ...position, id: name } : shown.position) };
  const state = { mode: shown.mode, kernel: { state: 'ready' as const, percent: 100, megabytes: 63 }, result: { run_id: 'r1', report_version: 1, matches: [] } };
  render(
    <TextContext.Provider value={{ locale: 'en', t }}>
      <SolidView session={session} state={state} position={shown.position} fit={shown.fit} finding={shown.finding} base={new URL('/', location.href)} />
    </TextContext.Provider>, stage);
}

// Shows the scene that the page's engine computes with the solid module for one file of two
// served deliveries.
async function models(a: string, b: string, file: string) {
  const pool = await startEngine(root);
  const solid = solidModule(root);
  await solid.install();
  pool.setKernel(await solid.load());
  const quote = pool.delivery(await delivery(a));
  const order = pool.delivery(await delivery(b));
  const { spec } = await pool.propose(quote, order);
  const computed = await pool.call({ op: 'model.scene', spec, file_a: file, file_b: file }, { a: quote, b: order });
  const made = (computed.answer as { scene?: Scene }).scene;
  answer = made && computed.output ? { scene: made, bytes: computed.output } : { none: (computed.answer as { none?: string }).none ?? 'unreadable' };
  show({ mode: 'overlay', position: { ...position, id: `models ${file}` } });
}

// The colour of a canvas's pixel at a share of its width and height from the top left.
function pixel(pane: number, x: number, y: number): number[] {
  const canvas = document.querySelectorAll('canvas')[pane];
  const copy = new OffscreenCanvas(canvas.width, canvas.height);
  const context = copy.getContext('2d')!;
  context.drawImage(canvas, 0, 0);
  return [...context.getImageData(Math.floor(x * canvas.width), Math.floor(y * canvas.height), 1, 1).data.slice(0, 3)];
}

// Waits until the graphics process has drawn everything asked so far.
async function finished(gl: WebGL2RenderingContext) {
  const sync = gl.fenceSync(gl.SYNC_GPU_COMMANDS_COMPLETE, 0)!;
  gl.flush();
  while (gl.getSyncParameter(sync, gl.SYNC_STATUS) !== gl.SIGNALED) await new Promise((resolve) => setTimeout(resolve, 5));
  gl.deleteSync(sync);
}

// Times the renderer on the large scene in a canvas of its own: the first drawing (which makes
// the buffers), then later drawings, each only the page thread's part of the work and each after
// the graphics process has finished the one before, and the census of a finished frame.
async function timeDrawing(frames: number) {
  const { scene: large, bytes } = scene('large') as { scene: Scene; bytes: Uint8Array };
  const canvas = document.createElement('canvas');
  canvas.width = 1600;
  canvas.height = 1000;
  document.body.append(canvas);
  const renderer = new SolidRenderer(canvas);
  const gl = canvas.getContext('webgl2')!;
  const items = sideItems(large, 'b', new Set(), []);
  const box = sceneBox(large, bytes, () => true)!;
  const orbit = fitOrbit(box, 1600, 1000, null);
  const draw = (yaw: number) => renderer.draw(items, { ...orbit, yaw }, null, boxDiagonal(box), [255, 255, 255]);
  renderer.load(bytes);
  let at = performance.now();
  const triangles = draw(0);
  const first = performance.now() - at;
  const times: number[] = [];
  let frame = 0;
  for (let i = 1; i <= frames; i += 1) {
    await finished(gl);
    at = performance.now();
    draw(0.01 * i);
    times.push(performance.now() - at);
    at = performance.now();
    await finished(gl);
    frame += performance.now() - at;
  }
  at = performance.now();
  renderer.census();
  const census = performance.now() - at;
  renderer.dispose();
  canvas.remove();
  times.sort((one, other) => one - other);
  return { triangles, first, median: times[times.length >> 1], slowest: times[times.length - 1], census, made: renderer.made, frame: frame / frames };
}

(window as unknown as { solid: unknown }).solid = { show, models, pixel, counts, timeDrawing };
