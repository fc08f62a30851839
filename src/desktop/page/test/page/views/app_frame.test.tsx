import { act, cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { AppFrame } from '../../../src/frame/AppFrame';
import { ComparisonSession } from '../../../src/state/comparison_session';
import { comparedSession, noShelf, position, t } from './session_fixture';

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  document.documentElement.removeAttribute('data-theme');
});

const base = new URL('http://page.test/app/');

const draw = (session: ComparisonSession, storage?: Storage) =>
  render(<AppFrame session={session} base={base} loadSample={async () => {}} preferences={{ locale: 'en', theme: 'dark' }}
    storage={storage ?? localStorage} />);

const press = (key: string, options: KeyboardEventInit = {}, target: Element = document.activeElement ?? document.body) =>
  act(() => void fireEvent.keyDown(target, { key, bubbles: true, ...options }));

describe('AppFrame', () => {
  it('marks its outer element with the engine, the run and whether it runs', async () => {
    const { session } = await comparedSession([position('m1')]);
    const { container } = draw(session);
    const frame = container.querySelector('main')!;
    expect([frame.dataset.engine, frame.dataset.running, frame.dataset.run]).toEqual(['ready', 'no', 'r1']);
    expect(container.querySelector('.kv-facts')!.textContent).toContain(`${t('summary.positions', { count: 1 })} · ${t('ui.top.open', { count: 1 })}`);
  });

  it.each<[string, KeyboardEventInit, string | null]>([
    ['j', {}, 'm2'],
    ['J', {}, 'm2'],
    ['j', { ctrlKey: true }, 'm1'],
    ['j', { metaKey: true }, 'm1'],
    ['j', { altKey: true }, 'm1'],
    ['n', {}, 'm3'],
    ['k', {}, 'm1'],
  ])('%s with %j selects %s', async (key, options, selected) => {
    const { session } = await comparedSession([position('m1'), position('m2', { status: 'same' }), position('m3')]);
    session.select('m1');
    draw(session);
    await press(key, options);
    expect(session.state.selected).toBe(selected);
  });

  it('lets the search field take letters and gives up its focus on Escape', async () => {
    const { session } = await comparedSession([position('m1'), position('m2')]);
    session.select('m1');
    draw(session);
    await press('/');
    const search = screen.getByRole('searchbox');
    expect(document.activeElement).toBe(search);
    await press('j', {}, search);
    expect(session.state.selected).toBe('m1');
    await press('Escape', {}, search);
    expect(document.activeElement).not.toBe(search);
  });

  it('closes a dialog on Escape before it switches measuring off; modes, fit and help by key', async () => {
    const { session } = await comparedSession([position('m1')]);
    draw(session);
    await press('m');
    await press('2');
    await act(() => session.view({ dialog: 'export' }));
    await press('1'); // ignored behind a dialog of the state
    expect([session.state.measuring, session.state.mode]).toEqual([true, 'b']);
    await press('Escape');
    expect([session.state.dialog, session.state.measuring]).toEqual([null, true]);
    await press('Escape');
    expect(session.state.measuring).toBe(false);
    const stage = document.querySelector('.kv-panel-stage') as HTMLElement;
    await press('f');
    expect(stage.dataset.fit).toBe('1');
    await press('?');
    expect(session.state.dialog).toBe('help');
  });

  it('lets the keys act behind the This computer dialog; Escape closes it and stops measuring', async () => {
    const about = { version: '0.1.0', folder: null, status: { phase: 'off', events: [] }, saved: '/home/u', updates: false, previous: null };
    (globalThis as { __KAVRIN_SHELL__?: unknown }).__KAVRIN_SHELL__ = { invoke: async (name: string) => (name === 'about' ? about : null) };
    const { session } = await comparedSession([position('m1'), position('m2')]);
    session.select('m1');
    draw(session);
    await press('m');
    await act(() => void fireEvent.click(document.querySelector('[data-action="station"]')!));
    expect(await screen.findByRole('dialog', { hidden: true })).toBeTruthy();
    await press('j');
    expect(session.state.selected).toBe('m2');
    const dialog = screen.getByRole('dialog', { hidden: true });
    await act(() => {
      dialog.dispatchEvent(new Event('cancel', { cancelable: true }));
      fireEvent.keyDown(dialog, { key: 'Escape', bubbles: true });
    });
    expect(screen.queryByRole('dialog', { hidden: true })).toBeNull();
    expect(session.state.measuring).toBe(false);
    delete (globalThis as { __KAVRIN_SHELL__?: unknown }).__KAVRIN_SHELL__;
  });

  it.each<[string, string]>([['export', 'ui.export.title'], ['project', 'ui.project.title'], ['settings', 'ui.top.settings'],
    ['library', 'ui.library.title']])('opens the dialog %s from the state', async (dialog, title) => {
    const { session } = await comparedSession([position('m1')]);
    draw(session);
    await act(() => session.view({ dialog: dialog as 'export' }));
    expect(screen.getByRole('heading', { hidden: true, name: t(title) })).toBeTruthy();
  });

  it('ignores every key but Escape without a result', async () => {
    const session = new ComparisonSession(undefined, noShelf());
    draw(session);
    for (const key of ['?', 'm', '2']) await press(key);
    expect([session.state.dialog, session.state.measuring, session.state.mode]).toEqual([null, false, 'overlay']);
  });

  it('opens the licences in a dialog of the page, not a window', async () => {
    const open = vi.spyOn(window, 'open');
    const fetched = vi.spyOn(globalThis, 'fetch').mockResolvedValue(new Response('Inter: SIL Open Font License'));
    const session = new ComparisonSession(undefined, noShelf());
    draw(session);
    await act(() => void fireEvent.click(document.querySelector('[data-action="help"]')!));
    await act(() => void fireEvent.click(screen.getByText(t('ui.help.licences'))));
    expect(await screen.findByText('Inter: SIL Open Font License')).toBeTruthy();
    expect(String(fetched.mock.calls[0][0])).toBe('http://page.test/app/licenses/licenses.txt');
    expect(open).not.toHaveBeenCalled();
  });

  it('keeps a file dropped outside the zones from replacing the page', () => {
    const session = new ComparisonSession(undefined, noShelf());
    draw(session);
    for (const type of ['dragover', 'drop']) {
      const event = new Event(type, { cancelable: true, bubbles: true });
      document.body.dispatchEvent(event);
      expect(event.defaultPrevented).toBe(true);
    }
  });

  it('applies the chosen appearance at once and forgets a dark one', async () => {
    const session = new ComparisonSession(undefined, noShelf());
    draw(session);
    const theme = screen.getAllByRole('combobox')[1];
    await act(() => void fireEvent.input(theme, { target: { value: 'light' } }));
    expect([document.documentElement.dataset.theme, localStorage.getItem('kv-theme')]).toEqual(['light', 'light']);
    await act(() => void fireEvent.input(theme, { target: { value: 'dark' } }));
    expect([document.documentElement.dataset.theme, localStorage.getItem('kv-theme')]).toEqual(['dark', null]);
  });
});
