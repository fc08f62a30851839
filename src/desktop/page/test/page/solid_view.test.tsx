import { render, type ComponentChildren } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { AppFrame } from '../../src/frame/AppFrame.js';
import { TextContext } from '../../src/frame/text_context.js';
import type { Kernel, SessionState } from '../../src/state/comparison_session.js';
import type { Position } from '../../src/state/result_types.js';
import { KernelModulePanel } from '../../src/views/solid/KernelModulePanel.js';
import { SolidView, type SceneAnswer, type SceneSource } from '../../src/views/solid/SolidView.js';
import { box, makeScene } from './fakes/solid_scene.js';
import { comparedSession, position as match } from './views/session_fixture.js';

// Texts as their keys with their arguments, so the tests read which message is shown.
const t = (key: string, args?: Record<string, unknown>) => (args ? `${key}${JSON.stringify(args)}` : key);

const cube = box([0, 0, 0], [10, 10, 10]);
const position: Position = { id: 'p1', status: 'modified', before: 'a.step', after: 'b.step' };
const ready: Kernel = { state: 'ready', percent: 100, megabytes: 63 };

let host: HTMLElement;
beforeEach(() => {
  host = document.createElement('div');
  document.body.append(host);
});
afterEach(() => {
  render(null, host);
  host.remove();
});

function sessionAnswering(...answers: SceneAnswer[]) {
  const asked: Position[] = [];
  return {
    asked,
    scene: vi.fn(async (shown: Position) => {
      asked.push(shown);
      return answers[Math.min(asked.length - 1, answers.length - 1)];
    }),
    installKernel: vi.fn(async () => {}),
  };
}

interface Shown {
  session: SceneSource;
  mode?: SessionState['mode'];
  kernel?: Kernel;
  position?: Position;
  finding?: string | null;
}

const base = new URL('http://page.test/');
const inTexts = (children: ComponentChildren) => <TextContext.Provider value={{ locale: 'en', t }}>{children}</TextContext.Provider>;

async function show(shown: Shown) {
  const { session, mode = 'overlay', kernel = ready, finding = null } = shown;
  const state = { mode, kernel, result: { run_id: 'r1', report_version: 1, matches: [] } };
  await act(async () => {
    render(inTexts(<SolidView session={session} state={state} position={shown.position ?? position} fit={0} finding={finding} base={base} />), host);
  });
  await act(async () => {});
  return shown;
}

const texts = (selector: string) => [...host.querySelectorAll(selector)].map((element) => element.textContent);

const changedPair = () => makeScene(
  { parts: [cube], placed: [{ path: ['asm', 'bracket'], part: 0 }] },
  { parts: [cube], placed: [{ path: ['asm', 'bracket'], part: 0 }, { path: ['asm', 'extra'], part: 0 }] },
  [{ a: 0, b: 0, verdict: 'changed', removed: box([0, 0, 8], [10, 10, 10]), added: box([10, 0, 0], [12, 10, 10]) },
    { a: null, b: 1, verdict: 'added' }],
);

describe('what the view says', () => {
  test.each<[string, SceneAnswer, string]>([
    ['no engine or deliveries', { none: 'missing' }, 'ui.solid.none'],
    ['a scene that could not be built', { none: 'unreadable' }, 'ui.solid.unreadable'],
    ['another reason', { none: 'stale' }, 'ui.solid.unreadable'],
  ])('%s', async (_, answer, message) => {
    await show({ session: sessionAnswering(answer) });
    expect(texts('.kv-solid-message')).toEqual([message]);
  });

  test('loading until the answer comes', async () => {
    let answer: (value: SceneAnswer) => void = () => {};
    const session = { scene: () => new Promise<SceneAnswer>((resolve) => (answer = resolve)), installKernel: async () => {} };
    await show({ session });
    expect(texts('.kv-solid-message')).toEqual(['ui.solid.loading']);
    await act(async () => answer({ none: 'missing' }));
    expect(texts('.kv-solid-message')).toEqual(['ui.solid.none']);
  });

  test('an answer for a key no longer shown is dropped', async () => {
    let first: (value: SceneAnswer) => void = () => {};
    const session = {
      scene: vi.fn().mockImplementationOnce(() => new Promise((resolve) => (first = resolve)))
        .mockImplementationOnce(async () => ({ none: 'missing' })),
      installKernel: async () => {},
    };
    const props = await show({ session });
    await show({ ...props, position: { ...position, id: 'p2' } });
    await act(async () => first(changedPair()));
    expect(texts('.kv-solid-message')).toEqual(['ui.solid.none']);
  });
});

describe('the solid module', () => {
  test('without it the view offers the install, and after installing asks for the scene again', async () => {
    const session = sessionAnswering({ none: 'kernel' }, changedPair());
    const props = await show({ session, kernel: { state: 'absent', percent: 0, megabytes: 63 } });
    expect(texts('.kv-solid-message')).toEqual(['ui.solid.unchecked']);
    const install = host.querySelector<HTMLButtonElement>('[data-action="install-kernel"]')!;
    await act(async () => install.click());
    expect(session.installKernel).toHaveBeenCalledTimes(1);
    await show({ ...props, kernel: { state: 'installing', percent: 40, megabytes: 63 } });
    await show({ ...props, kernel: ready });
    expect(session.scene).toHaveBeenCalledTimes(3);
    expect(host.querySelectorAll('.kv-solid-pane')).toHaveLength(1);
  });

  test.each<[Kernel['state'], string[], boolean]>([
    ['unknown', [], false],
    ['absent', ['ui.solid.module', 'ui.solid.module_hint{"size":63}', 'ui.solid.licence'], true],
    ['installing', ['ui.solid.module', 'ui.solid.module_hint{"size":63}', 'ui.solid.installing{"percent":40}', 'ui.solid.licence'], false],
    ['failed', ['ui.solid.module', 'ui.solid.module_hint{"size":63}', 'ui.solid.failed', 'ui.solid.licence'], true],
    ['ready', ['ui.solid.installed', 'ui.solid.licence'], false],
  ])('panel while %s', async (state, lines, button) => {
    await act(async () => {
      render(inTexts(<KernelModulePanel kernel={{ state, percent: 40, megabytes: 63 }} install={() => {}} base={base} />), host);
    });
    expect(texts('p')).toEqual(lines);
    expect(host.querySelector('[data-action="install-kernel"]') !== null).toBe(button);
  });

  test('the licence link shows the module\'s text in a dialog of the page, not in a new window', async () => {
    const fetched = vi.fn(async () => new Response('what the 3-D module is'));
    vi.stubGlobal('fetch', fetched);
    const opened = vi.spyOn(window, 'open');
    await act(async () => {
      render(inTexts(<KernelModulePanel kernel={{ state: 'absent', percent: 0, megabytes: 63 }} install={() => {}} base={base} />), host);
    });
    const link = host.querySelector('a')!;
    expect(link.getAttribute('href')).toBe('http://page.test/licenses/kavrin-solid/KAVRIN.txt');
    const click = new MouseEvent('click', { bubbles: true, cancelable: true });
    await act(async () => {
      link.dispatchEvent(click);
    });
    await act(async () => {});
    expect(click.defaultPrevented).toBe(true);
    expect(opened).not.toHaveBeenCalled();
    expect(String((fetched.mock.calls[0] as unknown[])[0])).toBe('http://page.test/licenses/kavrin-solid/KAVRIN.txt');
    expect(host.querySelector('dialog h2')!.textContent).toBe('ui.solid.licence');
    await vi.waitFor(() => expect(host.querySelector('dialog pre')!.textContent).toBe('what the 3-D module is'));
    vi.unstubAllGlobals();
  });
});

describe('a shown scene', () => {
  test.each<[SessionState['mode'], string[], string[]]>([
    ['overlay', ['ui.side.a + ui.side.b'], ['ui.solid.removed', 'ui.solid.added', 'ui.solid.exact']],
    ['slider', ['ui.side.a + ui.side.b'], ['ui.solid.removed', 'ui.solid.added', 'ui.solid.exact']],
    ['a', ['ui.side.a'], ['ui.solid.exact']],
    ['split', ['ui.side.a', 'ui.side.b'], ['ui.solid.linked', 'ui.solid.exact']],
  ])('mode %s: panes and readout', async (mode, tags, readout) => {
    await show({ session: sessionAnswering(changedPair()), mode });
    expect(texts('.kv-solid-tag')).toEqual(tags);
    expect(texts('.kv-solid-readout > span')).toEqual(readout);
  });

  test('a part that only moved shows the swatch of its position before', async () => {
    const moved = makeScene({ parts: [cube], placed: [{ path: ['p'], part: 0 }] }, { parts: [cube], placed: [{ path: ['p'], part: 0 }] },
      [{ a: 0, b: 0, verdict: 'same', moved: { shift_mm: 3, angle_rad: 0 } }]);
    await show({ session: sessionAnswering(moved) });
    expect(texts('.kv-solid-readout > span')).toEqual(['ui.solid.before', 'ui.solid.exact']);
  });

  test('a model only in B: mode a says there is none, the overlay shows B', async () => {
    const onlyB = makeScene(null, { parts: [cube], placed: [{ path: ['p'], part: 0 }] });
    const props = await show({ session: sessionAnswering(onlyB), mode: 'a' });
    expect(texts('.kv-solid-pane .kv-solid-message')).toEqual(['ui.solid.none']);
    await show({ ...props, mode: 'overlay' });
    // the simulated document has no WebGL 2: the pane has items and says so
    expect(texts('.kv-solid-pane .kv-solid-message')).toEqual(['ui.solid.no_webgl']);
  });

  test('the selected finding marks its faces and shows the swatch', async () => {
    const finding = { id: 'g1', kind: 'hole.diameter', source_refs: [{ type: 'step_face', side: 'b', file: 'b.step', component_path: ['asm', 'bracket'], face: 2 }] };
    await show({ session: sessionAnswering(changedPair()), position: { ...position, geometry: [finding] }, finding: 'g1' });
    expect(texts('.kv-solid-readout > span')).toContain('ui.solid.marked');
  });

  test('a mesh outside the bytes leaves its part undrawn and says the model is unreadable', async () => {
    const { scene, bytes } = changedPair();
    const broken = { ...scene, b: { ...scene.b!, parts: [{ mesh: { ...scene.b!.parts[0].mesh, at: bytes.length - 8 } }] } };
    await show({ session: sessionAnswering({ scene: broken, bytes }), mode: 'b' });
    expect(texts('[role="alert"]')).toEqual(['ui.solid.unreadable']);
    expect(texts('.kv-solid-pane .kv-solid-message')).toEqual(['ui.solid.none']);
  });

  test('parts list: hiding, the section controls, and a fresh start for a new position', async () => {
    const session = sessionAnswering(changedPair());
    const props = await show({ session });
    expect(texts('.kv-solid-part-name')).toEqual(['bracket', 'extra']);
    expect(texts('.kv-chip')).toEqual(['ui.solid.verdict.changed', 'ui.solid.verdict.added']);
    const bracket = host.querySelector<HTMLInputElement>('[data-part="asm / bracket"] input')!;
    expect(bracket.getAttribute('aria-label')).toBe('ui.solid.show_part{"part":"asm / bracket"}');
    await act(async () => bracket.click());
    expect(bracket.checked).toBe(false);
    const pressed = () => [...host.querySelectorAll('[data-section][aria-pressed="true"]')].map((button) => button.getAttribute('data-section'));
    expect(pressed()).toEqual(['off']);
    await act(async () => host.querySelector<HTMLButtonElement>('[data-section="z"]')!.click());
    const range = host.querySelector<HTMLInputElement>('input[type="range"]')!;
    expect([pressed(), range.value]).toEqual([['z'], '50']);
    range.value = '20';
    await act(async () => {
      range.dispatchEvent(new Event('input', { bubbles: true }));
    });
    await act(async () => host.querySelector<HTMLButtonElement>('[data-section="x"]')!.click());
    expect([pressed(), host.querySelector<HTMLInputElement>('input[type="range"]')!.value]).toEqual([['x'], '20']);
    await show({ ...props, position: { ...position, id: 'p2' } });
    expect(host.querySelector<HTMLInputElement>('[data-part="asm / bracket"] input')!.checked).toBe(true);
    expect(pressed()).toEqual(['off']);
  });
});

test('the frame shows the 3-D view in the middle panel for a pair of models only', async () => {
  const { session, pool } = await comparedSession([match('m1', { before: 'a/m1.STEP', after: 'b/m1.stp' }), match('m2')]);
  pool.call = async () => ({ answer: { none: 'kernel' }, output: null });
  await act(async () => {
    render(<AppFrame session={session} base={base} loadSample={async () => {}} preferences={{ locale: 'en', theme: 'dark' }} storage={localStorage} />, host);
  });
  const stage = () => host.querySelector('.kv-panel-stage')!;
  await act(async () => session.select('m1'));
  await act(async () => {});
  expect(stage().querySelector('.kv-solid')).not.toBeNull();
  expect(stage().querySelector('[data-action="install-kernel"]')).toBeNull(); // the module's state is still unknown
  await act(async () => session.select('m2'));
  expect(stage().querySelector('.kv-solid')).toBeNull();
});
