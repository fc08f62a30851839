import { act, cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { FolderEvent, StatusRecord } from '../../../src/dialogs/about_poll';
import { ThisComputerDialog, type StationShell } from '../../../src/dialogs/ThisComputerDialog';
import { TextContext } from '../../../src/frame/text_context';
import { translator } from '../../../src/messages/lookup';

const t = translator('en');
const action = (name: string) => document.querySelector<HTMLButtonElement>(`[data-action="${name}"]`);
const field = () => document.querySelector<HTMLInputElement>('input[type="text"]')!;
const settle = () => act(async () => { for (let i = 0; i < 10; i++) await Promise.resolve(); });

const record = (phase: StatusRecord['status']['phase'], events: FolderEvent[] = [], path = '/srv/jobs'): StatusRecord =>
  ({ version: '2.4.1', folder: { path, on: phase !== 'off' }, status: { phase, events }, updates: false });

// A shell whose about answers the record the test sets; the other commands are spies.
function shellWith(first: StatusRecord) {
  let now = first;
  const shell = {
    about: vi.fn(async () => now),
    chooseFolder: vi.fn(async (): Promise<unknown> => null),
    watch: vi.fn(async (): Promise<unknown> => null),
    show: vi.fn(async (): Promise<unknown> => null),
  };
  return { shell, answer: (next: StatusRecord) => { now = next; } };
}

async function open(first: StatusRecord) {
  const made = shellWith(first);
  const onClose = vi.fn();
  render(<ThisComputerDialog shell={made.shell as StationShell} onClose={onClose} />);
  await settle();
  return { ...made, onClose };
}

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('ThisComputerDialog', () => {
  it('draws nothing until the first status record arrives', async () => {
    const about = vi.fn(() => new Promise<unknown>(() => {}));
    render(<ThisComputerDialog shell={{ about } as unknown as StationShell} onClose={() => {}} />);
    await settle();
    expect(document.querySelector('dialog')).toBeNull();
    expect(about).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['off', false, 'folder-start', 'desktop.folder.start'],
    ['watching', true, 'folder-stop', 'desktop.folder.stop'],
    ['folder_lost', true, 'folder-stop', 'desktop.folder.stop'],
  ] as const)('in phase %s the field and chooser are disabled: %s', async (phase, locked, name, label) => {
    await open(record(phase));
    expect([field().disabled, action('folder-choose')!.disabled]).toEqual([locked, locked]);
    expect(action(name)!.textContent).toBe(t(label));
    expect(screen.getByRole('status').textContent).toBe(t(`desktop.phase.${phase}`));
    expect(field().value).toBe('/srv/jobs');
  });

  it('starting on a folder that does not exist warns and stays off', async () => {
    const { shell } = await open({ ...record('off'), folder: null });
    expect(action('folder-start')!.disabled).toBe(true);
    fireEvent.input(Object.assign(field(), { value: '  /nowhere ' }));
    shell.watch.mockRejectedValueOnce('no_folder');
    fireEvent.click(action('folder-start')!);
    await settle();
    expect(shell.watch).toHaveBeenCalledWith('/nowhere', true, 'en');
    expect(screen.getByText(t('desktop.folder.missing'))).toBeTruthy();
    expect(screen.queryByText(t('desktop.problem.failed'))).toBeNull();
    expect(screen.getByRole('status').textContent).toBe(t('desktop.phase.off'));
    expect(shell.about).toHaveBeenCalledTimes(2);
  });

  it.each([
    [new Error('boom')],
    ['denied'],
  ])('any other failure (%s) shows the problem line', async (failure) => {
    const { shell } = await open(record('watching'));
    shell.watch.mockRejectedValueOnce(failure);
    fireEvent.click(action('folder-stop')!);
    await settle();
    expect(shell.watch).toHaveBeenCalledWith('/srv/jobs', false, 'en');
    expect(screen.getByText(t('desktop.problem.failed'))).toBeTruthy();
    expect(screen.queryByText(t('desktop.folder.missing'))).toBeNull();
  });

  it('cancelling the chooser keeps the typed text; a chosen folder replaces it', async () => {
    const { shell } = await open(record('off'));
    fireEvent.input(Object.assign(field(), { value: '/typed' }));
    fireEvent.click(action('folder-choose')!);
    await settle();
    expect(field().value).toBe('/typed');
    shell.chooseFolder.mockResolvedValueOnce('/chosen');
    fireEvent.click(action('folder-choose')!);
    await settle();
    expect(field().value).toBe('/chosen');
  });

  it('disables the actions while one runs', async () => {
    const { shell } = await open(record('off'));
    let finish!: (value: unknown) => void;
    shell.chooseFolder.mockReturnValueOnce(new Promise((resolve) => { finish = resolve; }));
    fireEvent.click(action('folder-choose')!);
    await settle();
    expect([action('folder-choose')!.disabled, action('folder-start')!.disabled]).toEqual([true, true]);
    finish(null);
    await settle();
    expect([action('folder-choose')!.disabled, action('folder-start')!.disabled]).toEqual([false, false]);
  });

  it('lists the events newest first; finished jobs can be opened, failed ones not', async () => {
    const events: FolderEvent[] = [
      { event: 'done', job: 'order-17', outcome: 'changed', folder: '/srv/jobs/order-17.result' },
      { event: 'failed', job: 'order-16' },
      { event: 'inputs_changed', job: 'order-15' },
      { event: 'done', job: 'order-14', outcome: 'same', folder: '/srv/jobs/order-14.result' },
    ];
    const { shell } = await open(record('watching', events));
    const items = [...document.querySelectorAll('li')];
    expect(items.map((item) => item.querySelector('span')!.textContent)).toEqual([
      t('desktop.event.changed', { job: 'order-17' }), t('desktop.event.failed', { job: 'order-16' }),
      t('desktop.event.inputs_changed', { job: 'order-15' }), t('desktop.event.same', { job: 'order-14' }),
    ]);
    expect(items.map((item) => item.querySelector('[data-action="show-result"]') !== null)).toEqual([true, false, false, true]);
    shell.show.mockRejectedValueOnce('failed');
    fireEvent.click(items[0].querySelector('button')!);
    await settle();
    expect(shell.show).toHaveBeenCalledWith('/srv/jobs/order-17.result');
    expect(screen.queryByText(t('desktop.problem.failed'))).toBeNull();
  });

  it('shows the version with the system note and no update controls', async () => {
    await open(record('off'));
    expect(screen.getByText(t('desktop.version.current', { version: '2.4.1' }))).toBeTruthy();
    expect(screen.getByText(t('desktop.version.by_system'))).toBeTruthy();
    expect([...document.querySelectorAll('[data-action]')].map((element) => element.getAttribute('data-action')))
      .toEqual(['folder-choose', 'folder-start']);
  });

  it('asks every second, redraws only for a changed record, and stops when closed', async () => {
    vi.useFakeTimers();
    const { shell, answer } = shellWith(record('off'));
    // Every drawing of the dialog looks up its title once.
    const drawn = vi.fn();
    const texts = { locale: 'en' as const, t: (key: string, args?: Record<string, unknown>) => {
      if (key === 'desktop.title') drawn();
      return t(key, args);
    } };
    render(<TextContext.Provider value={texts}><ThisComputerDialog shell={shell as StationShell} onClose={() => {}} /></TextContext.Provider>);
    await act(async () => { await vi.advanceTimersByTimeAsync(0); });
    expect(drawn).toHaveBeenCalledTimes(1);
    await act(async () => { await vi.advanceTimersByTimeAsync(3000); });
    expect(shell.about).toHaveBeenCalledTimes(4);
    expect(drawn).toHaveBeenCalledTimes(1);
    answer(record('watching'));
    await act(async () => { await vi.advanceTimersByTimeAsync(1000); });
    expect(drawn).toHaveBeenCalledTimes(2);
    expect(screen.getByRole('status').textContent).toBe(t('desktop.phase.watching'));
    cleanup();
    await vi.advanceTimersByTimeAsync(5000);
    expect(shell.about).toHaveBeenCalledTimes(5);
  });
});
