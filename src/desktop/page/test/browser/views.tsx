// Draws the page's views alone, on made-up results, for screenshots and timings in the browser.
import { render } from 'preact';
import '../../src/frame/theme.css';
import '../../src/frame/frame.css';
import { initialState, type SessionState, type ShownView } from '../../src/state/comparison_session.js';
import type { Position } from '../../src/state/result_types.js';
import { TextContext } from '../../src/frame/text_context.js';
import { DrawingStage, type StageSession } from '../../src/views/drawing/DrawingStage.js';
import { snapPoints } from '../../src/views/drawing/snap.js';
import type { Contour, DrawnPosition, Segment, View } from '../../src/views/drawing/view_types.js';

class Session implements StageSession {
  state: SessionState;
  private listeners: (() => void)[] = [];

  constructor(position: DrawnPosition, private readonly views: { a?: View; b?: View }, changes: Partial<SessionState> = {}) {
    this.state = { ...initialState(), result: { run_id: 'r', report_version: 1, matches: [position] }, selected: position.id, ...changes };
  }

  get selectedPosition(): Position | undefined {
    return this.state.result?.matches[0];
  }

  subscribe(listener: () => void) {
    this.listeners.push(listener);
    return () => { this.listeners = this.listeners.filter((each) => each !== listener); };
  }

  shown(side: 'a' | 'b'): Promise<ShownView> {
    const view = this.views[side];
    return Promise.resolve(view ? { view } : { view: null, none: 'unreadable' });
  }

  view(changes: Partial<SessionState>) {
    this.state = { ...this.state, ...changes };
    this.listeners.forEach((listener) => listener());
  }
}

const t = (key: string, args?: Record<string, unknown>) =>
  key.split('.').pop()!.replace(/_/g, ' ') + (args ? ` ${Object.values(args).join(' / ')}` : '');

const rectangle = (x: number, y: number, w: number, h: number): Segment[] => [
  { t: 'line', a: [x, y], b: [x + w, y] }, { t: 'line', a: [x + w, y], b: [x + w, y + h] },
  { t: 'line', a: [x + w, y + h], b: [x, y + h] }, { t: 'line', a: [x, y + h], b: [x, y] },
];

// A bracket: a plate with a rounded corner, two holes and a slot; B's second hole has moved.
function bracket(moved: boolean): View {
  const outline: Segment[] = [
    { t: 'line', a: [0, 0], b: [120, 0] }, { t: 'line', a: [120, 0], b: [120, 50] },
    { t: 'arc', c: [100, 50], r: 20, start: 0, sweep: Math.PI / 2, a: [120, 50], b: [100, 70] },
    { t: 'line', a: [100, 70], b: [0, 70] }, { t: 'line', a: [0, 70], b: [0, 0] },
  ];
  const paths: Contour[] = [
    { process: 'cut', closed: true, segments: outline },
    { process: 'cut', closed: true, segments: [{ t: 'circle', c: [20, 20], r: 6 }] },
    { process: 'cut', closed: true, segments: [{ t: 'circle', c: [moved ? 70 : 60, 20], r: 6 }] },
    { process: 'cut', closed: true, segments: [
      { t: 'line', a: [30, 45], b: [80, 45] }, { t: 'arc', c: [80, 50], r: 5, start: -Math.PI / 2, sweep: Math.PI, a: [80, 45], b: [80, 55] },
      { t: 'line', a: [80, 55], b: [30, 55] }, { t: 'arc', c: [30, 50], r: 5, start: Math.PI / 2, sweep: Math.PI, a: [30, 55], b: [30, 45] }] },
    { process: 'etch', closed: false, segments: rectangle(5, 60, 20, 6).slice(0, 3) },
  ];
  return { unit: 'mm', bbox_mm: [0, 0, 120, 70], paths, texts: [{ at: [8, 61], content: 'BR-12', height: 4, rotation_deg: 0 }] };
}

// A drawing of `segments` segments: closed contours of 100 lines and arcs, laid out in rows.
export function large(segments: number): View {
  const paths: Contour[] = [];
  for (let k = 0; k * 100 < segments; k++) {
    const [ox, oy] = [(k % 40) * 30, Math.floor(k / 40) * 30];
    const ring: Segment[] = [];
    for (let i = 0; i < 100; i++) {
      const [u, v] = [(2 * Math.PI * i) / 100, (2 * Math.PI * (i + 1)) / 100];
      const r = i % 2 ? 10 : 12;
      const a: [number, number] = [ox + r * Math.cos(u), oy + r * Math.sin(u)];
      const b: [number, number] = [ox + (i % 2 ? 12 : 10) * Math.cos(v), oy + (i % 2 ? 12 : 10) * Math.sin(v)];
      ring.push(i % 10 === 5 ? { t: 'arc', c: [ox, oy], r, start: u, sweep: v - u, a, b } : { t: 'line', a, b });
    }
    paths.push({ process: 'cut', closed: true, segments: ring });
  }
  const rows = Math.ceil(paths.length / 40);
  return { unit: 'mm', bbox_mm: [-12, -12, Math.min(paths.length, 40) * 30 - 18, rows * 30 - 18], paths, texts: [] };
}

function mount(session: Session) {
  document.body.innerHTML = '<div id="app" style="height: 100vh"></div>';
  let fit = 0;
  const draw = () => render(
    <TextContext.Provider value={{ locale: 'en', t }}>
      <DrawingStage session={session} active fit={fit} finding="g2" onFit={() => { fit += 1; draw(); }} />
    </TextContext.Provider>,
    document.getElementById('app')!);
  draw();
}

const frame = () => new Promise<number>((resolve) => requestAnimationFrame(resolve));
const camera = () => {
  const plane = document.querySelector('.kv-pane-plane') as SVGSVGElement | null;
  return `${plane?.style.transform} ${plane?.firstElementChild?.getAttribute('transform')}`;
};

async function drawn(): Promise<void> {
  while (!document.querySelector('g.geo path')) await frame();
  await frame();
  await frame();
}

const views = {
  // The bracket with its findings, A turned by a quarter turn onto B.
  async bracket(mode: SessionState['mode'], measuring = false) {
    const turn = { rotation_rad: Math.PI / 2, translation_mm: [120, 0] as [number, number], mirrored: false };
    const unturned = bracket(false);
    const a: View = { ...unturned, paths: unturned.paths.map((path) => ({ ...path, segments: path.segments.map((s) => turnBack(s)) })),
      texts: unturned.texts.map((label) => ({ ...label, at: back(label.at), rotation_deg: -90 })),
      bbox_mm: [0, 0, 70, 120] };
    const position: DrawnPosition = { id: 'p', status: 'modified', before: 'bracket.dxf', after: 'bracket.dxf', transform: turn,
      geometry: [{ id: 'g1', kind: 'geometry.hole_moved', bbox_a: [14, 54, 26, 66], bbox_b: [64, 14, 76, 26] },
        { id: 'g2', kind: 'geometry.slot_changed', bbox_b: [25, 45, 85, 55] }] };
    mount(new Session(position, { a, b: bracket(true) }, { mode, measuring }));
    await drawn();
  },

  // Milliseconds until a drawing of `segments` segments is first drawn.
  async first(segments: number) {
    const view = large(segments);
    const position: DrawnPosition = { id: 'big', status: 'same', before: null, after: 'big.dxf' };
    const started = performance.now();
    mount(new Session(position, { b: view }, { mode: 'b', grid: true }));
    await drawn();
    return performance.now() - started;
  },

  // Milliseconds per frame while panning (pointer moves) or zooming (wheel turns), one change a frame.
  async frames(kind: 'pan' | 'zoom', count: number) {
    const pane = document.querySelector('.kv-pane') as HTMLElement;
    const paths = document.querySelectorAll('g.geo path')[0];
    const before = camera();
    pane.dispatchEvent(new PointerEvent('pointerdown', { pointerId: 7, clientX: 400, clientY: 300, bubbles: true }));
    const times: number[] = [];
    let last = await frame();
    for (let i = 1; i <= count; i++) {
      if (kind === 'pan') {
        pane.dispatchEvent(new PointerEvent('pointermove', { pointerId: 7, clientX: 400 + i * 3, clientY: 300 + i, bubbles: true }));
      } else {
        pane.dispatchEvent(new WheelEvent('wheel', { deltaY: i % 20 < 10 ? -1 : 1, clientX: 400, clientY: 300, bubbles: true, cancelable: true }));
      }
      const now = await frame();
      times.push(now - last);
      last = now;
    }
    pane.dispatchEvent(new PointerEvent('pointerup', { pointerId: 7, clientX: 0, clientY: 0, bubbles: true }));
    times.sort((x, y) => x - y);
    return { mean: times.reduce((sum, time) => sum + time, 0) / times.length, p95: times[Math.floor(times.length * 0.95)],
      moved: camera() !== before, kept: document.querySelectorAll('g.geo path')[0] === paths };
  },

  // Milliseconds to collect the snap points of a drawing of `segments` segments, and their count.
  snap(segments: number) {
    const view = large(segments);
    const started = performance.now();
    const points = snapPoints(view, { rotation_rad: 0.3, translation_mm: [5, 5], mirrored: true });
    return { ms: performance.now() - started, points: points.length };
  },
};

// A quarter turn back, so that turning A by a quarter turn lays it onto B.
const back = ([x, y]: [number, number]): [number, number] => [y, 120 - x];

function turnBack(segment: Segment): Segment {
  const p = back;
  switch (segment.t) {
    case 'line': return { ...segment, a: p(segment.a), b: p(segment.b) };
    case 'arc': return { ...segment, c: p(segment.c), a: p(segment.a), b: p(segment.b), start: segment.start - Math.PI / 2 };
    case 'circle': return { ...segment, c: p(segment.c) };
    case 'curve': return { ...segment, points: segment.points.map(p) };
  }
}

(window as unknown as { views: typeof views }).views = views;
