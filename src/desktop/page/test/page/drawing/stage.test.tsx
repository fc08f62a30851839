import { act, cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { initialState, type SessionState, type ShownView } from '../../../src/state/comparison_session.js';
import type { Position } from '../../../src/state/result_types.js';
import { TextContext } from '../../../src/frame/text_context.js';
import { DrawingStage, type StageProps, type StageSession } from '../../../src/views/drawing/DrawingStage.js';
import type { DrawnPosition, Segment, View } from '../../../src/views/drawing/view_types.js';

// The panes measure 800 × 600 px.
const sizes = ['clientWidth', 'clientHeight'] as const;
beforeAll(() => sizes.forEach((name, i) => Object.defineProperty(HTMLElement.prototype, name, {
  configurable: true, get() { return (this as HTMLElement).classList.contains('kv-pane') ? [800, 600][i] : 0; },
})));
afterAll(() => sizes.forEach((name) => delete (HTMLElement.prototype as unknown as Record<string, unknown>)[name]));
afterEach(cleanup);

const t = (key: string, args?: Record<string, unknown>) => (args ? `${key} ${JSON.stringify(args)}` : key);

// A plate 100 × 50 mm with a hole of radius 5 at (20, 25); fitted into 800 × 600 it is drawn at
// 6.72 px per mm from screen (64, 468).
const plate: View = {
  unit: 'mm', bbox_mm: [0, 0, 100, 50], texts: [{ at: [1, 2], content: 'PLATE', height: 0, rotation_deg: 90 }],
  paths: [
    { process: 'cut', closed: true, segments: [{ t: 'line', a: [0, 0], b: [100, 0] }, { t: 'line', a: [100, 0], b: [100, 50] },
      { t: 'line', a: [100, 50], b: [0, 50] }, { t: 'line', a: [0, 50], b: [0, 0] }] },
    { process: 'cut', closed: true, segments: [{ t: 'circle', c: [20, 25], r: 5 }] },
  ],
};
const SCALE = 6.72;
const screenOf = (x: number, y: number) => ({ clientX: 64 + x * SCALE, clientY: 468 - y * SCALE });

class FakeSession implements StageSession {
  state: SessionState;
  asked: [string, string, number | undefined][] = [];
  private listeners: (() => void)[] = [];

  constructor(readonly position: DrawnPosition, readonly answer: (side: string, file: string, page?: number) => Promise<ShownView>,
    changes: Partial<SessionState> = {}) {
    this.state = { ...initialState(), result: { run_id: 'r1', report_version: 1, matches: [position] }, selected: position.id, ...changes };
  }

  get selectedPosition(): Position | undefined {
    return this.state.result?.matches.find((each) => each.id === this.state.selected);
  }

  subscribe(listener: () => void) {
    this.listeners.push(listener);
    return () => { this.listeners = this.listeners.filter((each) => each !== listener); };
  }

  shown(side: 'a' | 'b', file: string, page?: number) {
    this.asked.push([side, file, page]);
    return this.answer(side, file, page);
  }

  view(changes: Partial<SessionState>) {
    this.state = { ...this.state, ...changes };
    this.listeners.forEach((listener) => listener());
  }
}

const drawing = (extra: Partial<DrawnPosition> = {}): DrawnPosition =>
  ({ id: 'p1', status: 'modified', before: 'plate.dxf', after: 'plate.dxf', ...extra });
const always = (view: View | null) => () => Promise.resolve(view ? { view } : { view: null, none: 'unreadable' });

// Lets the answers arrive and the effects they start run.
const settle = async () => {
  await act(async () => {});
  await act(async () => {});
};

const stage = (props: Partial<StageProps> & { session: StageSession }) => (
  <TextContext.Provider value={{ locale: 'en', t }}>
    <DrawingStage active fit={0} finding={null} onFit={() => {}} {...props} />
  </TextContext.Provider>
);

async function show(session: FakeSession, finding: string | null = null) {
  const shown = render(stage({ session, finding }));
  await settle();
  return shown;
}

const pane = () => document.querySelector('.kv-pane') as HTMLElement;
const layerMatrices = () => [...document.querySelectorAll('g.geo')].map((g) => `${g.getAttribute('class')} ${g.getAttribute('transform')}`);
// The camera the pane shows: its geometry's plane drawn at one camera, moved by a CSS transform.
const cameraOf = () => {
  const plane = document.querySelector('.kv-pane-plane') as SVGSVGElement | null;
  if (!plane) return undefined;
  const numbers = (text: string) => text.match(/-?\d+(\.\d+)?(e-?\d+)?/g)!.map(Number);
  const [x, y, k] = numbers(plane.style.transform);
  const [dx, dy, scale] = numbers(plane.firstElementChild!.getAttribute('transform')!);
  const round = (value: number) => Math.round(value * 1e9) / 1e9;
  return `translate(${round(x + k * (dx - 800))} ${round(y + k * (dy - 600))}) scale(${round(k * scale)})`;
};
const drawnAt = () => document.querySelector('.kv-pane-plane > g')!.getAttribute('transform');
const readout = () => document.querySelector('.kv-stage-readout')!.textContent;

describe('modes and sides', () => {
  it('a position added in B shows no drawing in mode a and names revision A in the overlay', async () => {
    const session = new FakeSession(drawing({ before: null, status: 'added' }), always(plate), { mode: 'a' });
    await show(session);
    expect(pane().querySelector('.kv-pane-message')!.textContent).toBe('ui.view.none');
    expect(session.asked).toEqual([['b', 'plate.dxf', 1]]);
    await act(() => session.view({ mode: 'overlay' }));
    expect(layerMatrices()).toEqual(['geo b matrix(1 0 0 1 0 0)']);
    expect(pane().querySelector('.kv-pane-strip')!.textContent).toBe('ui.side.a: ui.view.none');
    expect(pane().querySelector('.kv-pane-tag')!.textContent).toBe('ui.side.a + ui.side.b');
  });

  it('an overlay turns A and its marks onto B and says so; mode a draws A as it is', async () => {
    const turned = drawing({ transform: { rotation_rad: Math.PI / 2, translation_mm: [50, 0], mirrored: false },
      geometry: [{ id: 'g1', kind: 'geometry.hole_moved', bbox_a: [15, 20, 25, 30], bbox_b: [15, 20, 25, 30] }] });
    const session = new FakeSession(turned, always(plate));
    await show(session);
    const [a, b] = layerMatrices();
    expect(a).toMatch(/^geo a matrix\(6\.12\d*e-17 -1 1 6\.12\d*e-17 50 0\)$/);
    expect(b).toBe('geo b matrix(1 0 0 1 0 0)');
    expect(readout()).toBe('ui.view.aligned');
    const marks = [...document.querySelectorAll('rect.kv-mark')];
    expect(marks.map((mark) => mark.getAttribute('class'))).toEqual(['kv-mark a', 'kv-mark b']);
    // A's hole box [15, 20, 25, 30] turned and moved becomes [20, 15, 30, 25]: 10 × 10 mm either way, but
    // placed elsewhere than B's.
    expect(marks[0].getAttribute('x')).not.toBe(marks[1].getAttribute('x'));
    await act(() => session.view({ mode: 'a' }));
    expect(layerMatrices()).toEqual(['geo solo matrix(1 0 0 1 0 0)']);
    expect(readout()).toBe('');
  });

  it('split draws two solo panes; the slider clips both layers at its share', async () => {
    const session = new FakeSession(drawing(), always(plate), { mode: 'split' });
    await show(session);
    expect([...document.querySelectorAll('.kv-pane-tag')].map((tag) => tag.textContent)).toEqual(['ui.side.a', 'ui.side.b']);
    await act(() => session.view({ mode: 'slider' }));
    expect(layerMatrices()).toEqual(['geo solo matrix(1 0 0 1 0 0)', 'geo solo matrix(1 0 0 1 0 0)']);
    expect(document.querySelector('#uisideauisideb-a rect')!.getAttribute('width')).toBe('400');
    fireEvent.input(screen.getByLabelText('ui.view.slider_label'), { target: { value: '25' } });
    await act(async () => {});
    expect(document.querySelector('#uisideauisideb-b rect')!.getAttribute('x')).toBe('200');
    expect(document.querySelector('.kv-divider')!.getAttribute('x1')).toBe('200');
  });

  it('a side that cannot be read shows its reason while the other is drawn', async () => {
    const session = new FakeSession(drawing(), (side) => (side === 'a' ? Promise.reject(new Error('x')) : Promise.resolve({ view: plate })));
    await show(session);
    expect(layerMatrices()).toEqual(['geo b matrix(1 0 0 1 0 0)']);
    expect(pane().querySelector('.kv-pane-strip')!.textContent).toBe('ui.side.a: ui.view.unreadable');
  });

  it.each([
    [{ view: null, none: 'reader' }, { view: null, none: 'unreadable' }, 'ui.view.reader'],
    [{ view: null, none: 'unreadable' }, { view: null, none: 'missing' }, 'ui.view.unreadable'],
    [{ view: { ...plate, unit: null } }, { view: { ...plate, unit: 'mm' } }, 'ui.view.unit_unknown'],
  ] as [ShownView, ShownView, string][])('reasons: %o and %o show %s', async (a, b, text) => {
    await show(new FakeSession(drawing(), (side) => Promise.resolve(side === 'a' ? a : b)));
    expect(pane().textContent).toContain(text);
  });

  it('a late answer for a position no longer selected is never shown', async () => {
    let late: (shown: ShownView) => void = () => {};
    const session = new FakeSession(drawing({ before: null }),
      (_, file) => (file === 'old.dxf' ? new Promise((resolve) => { late = resolve; }) : Promise.resolve({ view: plate })));
    session.state = { ...session.state, result: { run_id: 'r1', report_version: 1,
      matches: [drawing({ id: 'old', before: null, after: 'old.dxf' }), drawing({ id: 'new', before: null, after: 'new.dxf' })] }, selected: 'old' };
    await show(session);
    expect(pane().textContent).toContain('ui.view.loading');
    await act(() => session.view({ selected: 'new' } as Partial<SessionState>));
    const tiny: View = { ...plate, bbox_mm: [0, 0, 1, 1] };
    await act(async () => late({ view: tiny }));
    expect(cameraOf()).toBe('translate(64 468) scale(6.72)');
  });
});

describe('pointer and wheel', () => {
  it('the wheel zooms about the pointer', async () => {
    await show(new FakeSession(drawing(), always(plate)));
    expect(cameraOf()).toBe('translate(64 468) scale(6.72)');
    const wheel = new WheelEvent('wheel', { deltaY: -100, bubbles: true, cancelable: true });
    Object.entries(screenOf(20, 25)).forEach(([name, value]) => Object.defineProperty(wheel, name, { value }));
    fireEvent(pane(), wheel);
    await act(async () => {});
    const [, x, y, scale] = cameraOf()!.match(/translate\((\S+) (\S+)\) scale\((\S+)\)/)!.map(Number);
    expect(scale).toBeCloseTo(SCALE * 1.2, 9);
    // The hole's centre stays under the pointer.
    expect(x + 20 * scale).toBeCloseTo(screenOf(20, 25).clientX, 9);
    expect(y - 25 * scale).toBeCloseTo(screenOf(20, 25).clientY, 9);
    // Once the wheel rests, the geometry is drawn afresh at the new scale.
    await act(() => new Promise((resolve) => setTimeout(resolve, 200)));
    expect(drawnAt()).toMatch(new RegExp(`scale\\(${scale}\\)$`));
  });

  const drag = (from: { clientX: number; clientY: number }, by: number) => {
    fireEvent.pointerDown(pane(), { pointerId: 1, ...from });
    fireEvent.pointerMove(pane(), { pointerId: 1, clientX: from.clientX + by, clientY: from.clientY });
    fireEvent.pointerUp(pane(), { pointerId: 1, clientX: from.clientX + by, clientY: from.clientY });
  };

  it.each([[3, 'translate(64 468) scale(6.72)', 1], [5, 'translate(69 468) scale(6.72)', 0]])(
    'a press moving %d px: camera %s, %d measuring points', async (by, camera, points) => {
      await show(new FakeSession(drawing(), always(plate), { measuring: true }));
      drag(screenOf(50, 10), by);
      await act(async () => {});
      expect(cameraOf()).toBe(camera);
      expect(document.querySelectorAll('.kv-measure circle')).toHaveLength(points);
    });

  it('panning moves the drawn plane alone and draws it afresh at the new camera on release', async () => {
    await show(new FakeSession(drawing(), always(plate)));
    const [first, drawn] = [document.querySelector('g.geo path'), drawnAt()];
    fireEvent.pointerDown(pane(), { pointerId: 1, clientX: 100, clientY: 100 });
    for (const x of [110, 400, 900]) fireEvent.pointerMove(pane(), { pointerId: 1, clientX: x, clientY: 100 });
    await act(async () => {});
    expect(cameraOf()).toBe('translate(864 468) scale(6.72)'); // 800 px: the plane still covers the pane
    expect(drawnAt()).toBe(drawn);
    expect(document.querySelector('g.geo path')).toBe(first);
    fireEvent.pointerMove(pane(), { pointerId: 1, clientX: 1800, clientY: 100 });
    await act(async () => {});
    expect(cameraOf()).toBe('translate(1764 468) scale(6.72)');
    expect(drawnAt()).toBe('translate(2564 1068) scale(6.72)');
    fireEvent.pointerUp(pane(), { pointerId: 1, clientX: 1700, clientY: 100 });
    await act(async () => {});
    expect(cameraOf()).toBe('translate(1764 468) scale(6.72)');
    expect(document.querySelector('g.geo path')).toBe(first);
  });

  it('a large drawing is drawn over planes of runs of its contours that move together', async () => {
    // 30 rings of 1,000 segments: three planes of 10 rings, the label on the last.
    const ring = (k: number): Segment[] => Array.from({ length: 1000 }, (_, i) => {
      const at = (j: number): [number, number] => [10 * k + 4 * Math.cos(j / 160), 4 * Math.sin(j / 160)];
      return { t: 'line', a: at(i), b: at(i + 1) };
    });
    const large: View = { unit: 'mm', bbox_mm: [-4, -4, 294, 4], texts: [{ at: [0, 0], content: 'BIG' }],
      paths: Array.from({ length: 30 }, (_, k) => ({ process: k === 29 ? 'etch' : 'cut', closed: true, segments: ring(k) })) };
    await show(new FakeSession(drawing(), always(large), { mode: 'b' }));
    const planes = () => [...document.querySelectorAll('.kv-pane-plane')] as SVGSVGElement[];
    const shape = () => planes().map((plane) => [plane.querySelectorAll('path').length, plane.querySelectorAll('path.etch').length,
      plane.querySelectorAll('text').length, plane.style.transform, plane.firstElementChild!.getAttribute('transform')]);
    expect(shape().map(([paths, etched, texts]) => [paths, etched, texts])).toEqual([[10, 0, 0], [10, 0, 0], [10, 1, 1]]);
    const first = document.querySelector('g.geo path');
    fireEvent.pointerDown(pane(), { pointerId: 1, clientX: 100, clientY: 100 });
    fireEvent.pointerMove(pane(), { pointerId: 1, clientX: 160, clientY: 130 });
    fireEvent.wheel(pane(), { deltaY: -1, clientX: 300, clientY: 300 });
    await act(async () => {});
    const moved = shape();
    expect(new Set(moved.map(([, , , transform, drawnAt]) => `${transform} ${drawnAt}`)).size).toBe(1);
    expect(moved[0][3]).not.toBe('translate(0px, 0px) scale(1)');
    expect(document.querySelector('g.geo path')).toBe(first);
  });

  it('measuring snaps to a centre within 10 px, takes a free point beyond, and starts anew on a third click', async () => {
    const session = new FakeSession(drawing(), always(plate), { measuring: true });
    await show(session);
    expect(readout()).toBe('ui.view.measure_hint');
    const click = (x: number, y: number) => {
      fireEvent.pointerDown(pane(), { pointerId: 1, clientX: x, clientY: y });
      fireEvent.pointerUp(pane(), { pointerId: 1, clientX: x, clientY: y });
    };
    const centre = screenOf(20, 25);
    const corner = screenOf(100, 50);
    click(centre.clientX + 8, centre.clientY);
    click(corner.clientX - 3, corner.clientY + 4);
    await act(async () => {});
    expect(readout()).toBe(`ui.view.measure_result ${JSON.stringify({ length: 83.815, dx: 80, dy: 25 })}`);
    expect(document.querySelectorAll('.kv-measure circle.free')).toHaveLength(0);
    click(centre.clientX + 12, centre.clientY);
    await act(async () => {});
    expect(readout()).toBe('ui.view.measure_hint');
    expect(document.querySelectorAll('.kv-measure circle')).toHaveLength(1);
    click(corner.clientX, corner.clientY);
    await act(async () => {});
    expect(readout()).toContain('ui.view.measure_free');
    expect(readout()).toContain('"dx":78.214');
    await act(() => session.view({ measuring: false }));
    await act(() => session.view({ measuring: true }));
    expect(document.querySelectorAll('.kv-measure circle')).toHaveLength(0);
    expect(readout()).toBe('ui.view.measure_hint');
  });
});

describe('sheets', () => {
  const sheetOf = (pages: number, page: number): ShownView =>
    ({ view: { ...plate, paths: [] }, sheet: { pages, page, kind: 'vector', partial: page === 2 } });
  const sheets = drawing({ before: 'a.pdf', after: 'b.pdf', geometry: [
    { id: 'on2', kind: 'sheet.text_changed', bbox_a: [1, 1, 2, 2], bbox_b: [1, 1, 2, 2],
      source_refs: [{ type: 'pdf_region', side: 'a', page: 2 }, { type: 'pdf_region', side: 'b', page: 2 }] },
    { id: 'on1', kind: 'sheet.text_changed', bbox_b: [3, 3, 4, 4], source_refs: [{ type: 'pdf_region', side: 'b', page: 1 }] },
    { id: 'any', kind: 'sheet.text_changed', bbox_b: [5, 5, 6, 6] },
  ] as DrawnPosition['geometry'] });
  const answer = (side: string, _: string, page?: number) => Promise.resolve(sheetOf(side === 'a' ? 3 : 5, page ?? 1));

  it('steps the pages of both sides together until both are on their last', async () => {
    const session = new FakeSession(sheets, answer);
    await show(session);
    expect(screen.queryByRole('button', { name: 'ui.view.measure' })).toBeNull();
    expect(readout()).toBe('ui.sheet.scale_note');
    const next = document.querySelector('[data-action="page-next"]') as HTMLButtonElement;
    const previous = document.querySelector('[data-action="page-previous"]') as HTMLButtonElement;
    expect(previous.disabled).toBe(true);
    for (let i = 0; i < 4; i++) {
      fireEvent.click(next);
      await act(async () => {});
    }
    expect(session.asked.slice(-2)).toEqual([['a', 'a.pdf', 3], ['b', 'b.pdf', 5]]);
    expect(next.disabled).toBe(true);
    expect(previous.disabled).toBe(false);
    expect(document.querySelector('.kv-stage-pages span')!.textContent).toBe('ui.sheet.page {"page":5,"pages":5}');
  });

  it('a finding on page 2 of both sides shows page 2 and marks only its page and pageless findings', async () => {
    const session = new FakeSession(sheets, answer);
    const shown = await show(session);
    expect([...document.querySelectorAll('rect.kv-mark')].map((mark) => mark.getAttribute('data-finding'))).toEqual(['on1', 'any']);
    shown.rerender(stage({ session, finding: 'on2' }));
    await settle();
    expect(session.asked.slice(-2)).toEqual([['a', 'a.pdf', 2], ['b', 'b.pdf', 2]]);
    const marks = [...document.querySelectorAll('rect.kv-mark')];
    expect(marks.map((mark) => `${mark.getAttribute('data-finding')} ${mark.getAttribute('class')}`))
      .toEqual(['on2 kv-mark a active', 'on2 kv-mark b active', 'any kv-mark b']);
    expect(pane().querySelector('.kv-pane-strip')!.textContent).toBe('ui.sheet.partial');
  });
});

describe('toolbar', () => {
  it('sets the mode, grid and measuring; a model offers no slider, grid or measure', async () => {
    const session = new FakeSession(drawing(), always(plate));
    await show(session);
    expect(document.querySelector('.kv-grid')).not.toBeNull();
    fireEvent.click(document.querySelector('[data-mode="split"]')!);
    fireEvent.click(document.querySelector('[data-action="grid"]')!);
    fireEvent.click(document.querySelector('[data-action="measure"]')!);
    expect([session.state.mode, session.state.grid, session.state.measuring]).toEqual(['split', false, true]);
    cleanup();
    const model = new FakeSession(drawing({ after: 'part.step' }), always(plate), { mode: 'slider' });
    render(stage({ session: model, model: () => <p>3-D</p> }));
    expect([...document.querySelectorAll('[data-mode]')].map((button) => button.getAttribute('data-mode'))).toEqual(['a', 'b', 'overlay', 'split']);
    expect(document.querySelector('[aria-pressed="true"]')!.getAttribute('data-mode')).toBe('overlay');
    expect(document.querySelectorAll('[data-action="grid"], [data-action="measure"], .kv-stage-readout')).toHaveLength(0);
    expect(screen.getByText('3-D')).not.toBeNull();
    expect(model.asked).toEqual([]);
  });

  it('fit and a stage shown again discard pan and zoom', async () => {
    const session = new FakeSession(drawing(), always(plate));
    const shown = await show(session);
    const pan = () => {
      fireEvent.pointerDown(pane(), { pointerId: 1, clientX: 100, clientY: 100 });
      fireEvent.pointerMove(pane(), { pointerId: 1, clientX: 150, clientY: 100 });
      fireEvent.pointerUp(pane(), { pointerId: 1, clientX: 150, clientY: 100 });
    };
    pan();
    await settle();
    expect(cameraOf()).toBe('translate(114 468) scale(6.72)');
    shown.rerender(stage({ session, fit: 1 }));
    await settle();
    expect(cameraOf()).toBe('translate(64 468) scale(6.72)');
    pan();
    shown.rerender(stage({ session, fit: 1, active: false }));
    shown.rerender(stage({ session, fit: 1, active: true }));
    await settle();
    expect(cameraOf()).toBe('translate(64 468) scale(6.72)');
  });

  it('without a position the stage asks to choose one', async () => {
    const session = new FakeSession(drawing(), always(plate), { selected: null });
    await show(session);
    expect(pane().textContent).toBe('ui.view.choose');
  });
});
