import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { ExportDialog } from '../../../src/dialogs/ExportDialog';
import { LibraryDialog } from '../../../src/dialogs/LibraryDialog';
import { ProjectDialog } from '../../../src/dialogs/ProjectDialog';
import { TablesDialog } from '../../../src/dialogs/TablesDialog';
import { NoticeStrip } from '../../../src/frame/NoticeStrip';
import { translator } from '../../../src/messages/lookup';
import { ComparisonSession } from '../../../src/state/comparison_session';
import { KeptItems } from '../../../src/state/projects';
import type { Decision } from '../../../src/state/review';
import type { RunSpec, TableReading } from '../../../src/state/run_edits';
import { FakeSession, Live, position, resultOf } from './store';

const t = translator('en');
const action = (name: string) => document.querySelector<HTMLButtonElement>(`[data-action="${name}"]`);
const select = (name: string) => document.querySelector<HTMLSelectElement>(`select[name="${name}"]`)!;
const choose = (element: HTMLSelectElement | HTMLInputElement, value: string) => {
  element.value = value;
  fireEvent[element instanceof HTMLSelectElement ? 'change' : 'input'](element);
};
const pick = (input: HTMLInputElement, files: File[]) => {
  Object.defineProperty(input, 'files', { configurable: true, value: files });
  fireEvent.change(input);
};
const tick = async () => { for (let i = 0; i < 10; i++) await Promise.resolve(); };

let shellCalls: [string, unknown][] = [];
beforeEach(() => {
  shellCalls = [];
  (globalThis as { __KAVRIN_SHELL__?: unknown }).__KAVRIN_SHELL__ = {
    invoke: async (name: string, payload: unknown) => {
      shellCalls.push([name, payload]);
      return '/home/u/Downloads/kavrin-report.pdf';
    },
  };
});
afterEach(() => {
  cleanup();
  localStorage.clear();
  delete (globalThis as { __KAVRIN_SHELL__?: unknown }).__KAVRIN_SHELL__;
});

describe('ExportDialog', () => {
  const forty = resultOf(Array.from({ length: 40 }, (_, i) => position(`m${i}`, i < 3 ? 'added' : 'modified')));
  const open = (extra: Partial<FakeSession['state']> = {}, selected?: ReturnType<typeof position>) => {
    const session = new FakeSession({ result: forty, spec: 's', applied: 's', dialog: 'export', ...extra });
    session.selected = selected;
    render(<Live session={session} dialog={ExportDialog} />);
    return session;
  };

  it.each([
    ['svg', 'no selection', undefined, false],
    ['svg', 'a "same" position', position('m', 'same'), false],
    ['svg', 'anonymise ticked', position('m'), true],
    ['dxf', 'an equivalent position', position('m', 'equivalent'), false],
  ] as const)('a %s export with %s cannot be saved', (kind, _, selected, anonymous) => {
    open({}, selected);
    choose(select('kind'), kind);
    if (anonymous) fireEvent.click(document.querySelector('input[name="anonymous"]')!);
    expect(action('export-save')!.disabled).toBe(true);
    expect(screen.getByText(t('ui.export.unavailable'))).toBeTruthy();
  });

  it('offers the scopes with their counts, except for the drawing exports', () => {
    open({ filter: { group: 'new', query: '', onlyOpen: false } }, position('m1'));
    expect(screen.getByText(t('ui.export.scope_filter', { shown: 3, total: 40 }))).toBeTruthy();
    expect(screen.getByText(t('ui.export.scope_queries', { shown: 0, total: 40 }))).toBeTruthy();
    expect(action('export-save')!.disabled).toBe(false);
    for (const kind of ['svg', 'dxf']) {
      choose(select('kind'), kind);
      expect(document.querySelectorAll('input[name="scope"]')).toHaveLength(0);
      expect(screen.getByText(t('ui.export.drawing_hint'))).toBeTruthy();
      expect(action('export-save')!.disabled).toBe(false);
    }
    choose(select('kind'), 'csv');
    expect(document.querySelectorAll('input[name="scope"]')).toHaveLength(3);
    expect(select('table').value).toBe('Changes');
  });

  it('clears the outcome of the last export when the reference changes', () => {
    const session = open({ exporting: { state: 'done', name: 'kavrin-report.pdf', bytes: 2048 } });
    const done = t('ui.export.done', { name: 'kavrin-report.pdf', bytes: 2048 });
    expect(screen.getByText(done)).toBeTruthy();
    choose(document.querySelector<HTMLInputElement>('input[type="text"]')!, 'PO 4711');
    expect(screen.queryByText(done)).toBeNull();
    expect(session.calls).toContainEqual(['view', { dialog: 'export' }]);
  });

  it('cannot save while an export is working and warns of stale and incomplete results', () => {
    open({ exporting: { state: 'working' }, spec: 'edited', result: { ...forty, completeness: 'partial' } as typeof forty });
    expect(action('export-save')!.disabled).toBe(true);
    for (const key of ['ui.export.working', 'ui.export.stale', 'ui.export.incomplete']) expect(screen.getByText(t(key))).toBeTruthy();
  });

  it('saves the written file through the shell with the choice made', async () => {
    const session = open();
    session.export.mockResolvedValue({ name: 'kavrin-report.pdf', mime: 'application/pdf', bytes: new Uint8Array([1, 2]) });
    choose(select('kind'), 'pdf_letter');
    fireEvent.click(action('export-save')!);
    await waitFor(() => expect(screen.getByText(t('desktop.saved', { path: '/home/u/Downloads/kavrin-report.pdf' }))).toBeTruthy());
    expect(session.export).toHaveBeenCalledWith({ kind: 'pdf_letter', table: 'Changes', scope: 'all', anonymous: false, reference: '' }, 'en');
    expect(shellCalls.map(([name]) => name)).toEqual(['save_file']);
  });

  it('cuts the reference at 80 characters without splitting a character', () => {
    const session = open();
    const field = document.querySelector<HTMLInputElement>('input[type="text"]')!;
    choose(field, `${'a'.repeat(79)}😀b`);
    expect(field.value).toBe('a'.repeat(79));
    expect(session.calls.length).toBeGreaterThan(0);
  });
});

const decision = (id: string): Decision => ({ id, match_id: 'm1', change_id: null, report_version: 1, action: 'confirmed', note: '',
  reviewer: '', at_utc: '2026-01-01T00:00:00Z', after: [] });
const version = (run_id: string, decisions: number) => ({ run_id, saved_utc: '2026-03-01T10:00:00Z', positions: 12,
  review: Array.from({ length: decisions }, (_, i) => decision(`${run_id}-${i}`)), spec: {} });

describe('ProjectDialog', () => {
  const open = (extra: Partial<FakeSession['state']> = {}) => {
    const session = new FakeSession({ result: resultOf([position('m1')]), spec: 's', applied: 's', dialog: 'project', ...extra });
    render(<Live session={session} dialog={ProjectDialog} />);
    return session;
  };

  it.each<[string, Partial<FakeSession['state']>, string[], string]>([
    ['edited settings', { spec: 'edited' }, ['project-save', 'project-keep', 'project-merge'], 'ui.export.stale'],
    ['storage unavailable', { storage: 'unavailable' }, ['project-keep'], 'ui.storage.unavailable'],
    ['a busy state', { busy: true }, ['project-save', 'project-keep', 'project-merge'], 'ui.storage.keep_hint'],
    ['nothing in the way', {}, [], 'ui.storage.keep_hint'],
  ])('with %s disables %j and notes %s', (_, extra, disabled, note) => {
    open(extra);
    for (const name of ['project-save', 'project-keep', 'project-merge']) {
      expect([name, action(name)!.disabled]).toEqual([name, disabled.includes(name)]);
    }
    expect(screen.getByText(t(note))).toBeTruthy();
  });

  it('stores the reviewer, and clearing the field removes the stored name', () => {
    const session = new ComparisonSession(localStorage, new KeptItems({ names: async () => [], read: async () => new Uint8Array(),
      write: async () => {}, remove: async () => {}, clear: async () => 0 }));
    const fake = new FakeSession({ result: resultOf([position('m1')]) });
    fake.setReviewer.mockImplementation((name: string) => {
      session.setReviewer(name);
      fake.change({ reviewer: session.state.reviewer });
    });
    render(<Live session={fake} dialog={ProjectDialog} />);
    const reviewer = document.querySelectorAll<HTMLInputElement>('input[type="text"]')[0];
    choose(reviewer, 'Anna');
    expect(localStorage.getItem('kv-reviewer')).toBe('Anna');
    choose(reviewer, '');
    expect(localStorage.getItem('kv-reviewer')).toBeNull();
  });

  it('lists saved calculations only when there is more than one', () => {
    open({ project: { reference: 'P-1', versions: [version('r1', 2)], current: 0 } });
    expect(screen.queryByText(t('ui.project.versions'))).toBeNull();
    expect(document.querySelectorAll<HTMLInputElement>('input[type="text"]')[1].value).toBe('P-1');
  });

  it('marks the calculation on screen among three and opens another one', () => {
    const session = open({ project: { versions: [version('r0', 1), version('r1', 5), version('r2', 0)], current: 1 },
      review: { runId: 'r1', decisions: [decision('x')], made: [] } });
    expect(screen.getByText(t('ui.project.versions'))).toBeTruthy();
    const lines = [...document.querySelectorAll('.kv-d-lines > li')];
    expect(lines.map((line) => Boolean(line.querySelector('.kv-d-badge')))).toEqual([false, true, false]);
    expect(lines[1].textContent).toContain(t('ui.project.version_current'));
    expect(lines[1].textContent).toContain('1 decision');
    const buttons = document.querySelectorAll<HTMLButtonElement>('[data-action="version-open"]');
    expect(buttons).toHaveLength(2);
    fireEvent.click(buttons[1]);
    expect(session.openVersion).toHaveBeenCalledWith(2);
  });

  it('saves the project with both deliveries unless unticked, and hands a chosen copy to the merge', async () => {
    const session = open();
    session.saveProject.mockResolvedValue({ name: 'p.kavrin', mime: 'application/octet-stream', bytes: new Uint8Array([7]) });
    choose(document.querySelectorAll<HTMLInputElement>('input[type="text"]')[1], 'Order 12');
    fireEvent.click(document.querySelector('input[name="originals"]')!);
    fireEvent.click(action('project-save')!);
    await tick();
    expect(session.saveProject).toHaveBeenCalledWith(false, 'Order 12');
    expect(shellCalls.map(([name]) => name)).toEqual(['save_file']);
    const copy = new File(['x'], 'theirs.kavrin');
    pick(action('project-merge')!.nextElementSibling as HTMLInputElement, [copy]);
    expect(session.mergeProject).toHaveBeenCalledWith(copy);
  });
});

describe('LibraryDialog', () => {
  const folderFile = (path: string) => {
    const file = new File(['0'], path.split('/').at(-1)!);
    Object.defineProperty(file, 'webkitRelativePath', { value: path });
    return file;
  };

  it.each([
    ['', 'parts'],
    ['Sheet metal 2026', 'Sheet metal 2026'],
  ])('indexing the folder "parts" with the name %j names the library %j', (typed, name) => {
    const session = new FakeSession();
    render(<Live session={session} dialog={LibraryDialog} />);
    if (typed) choose(document.querySelector<HTMLInputElement>('input[type="text"]')!, typed);
    const input = action('library-index')!.nextElementSibling as HTMLInputElement;
    pick(input, [folderFile('parts/a.dxf'), folderFile('parts/sub/b.dxf')]);
    expect(session.indexFolder).toHaveBeenCalledWith([
      expect.objectContaining({ name: 'a.dxf', webkitRelativePath: 'parts/a.dxf' }),
      expect.objectContaining({ name: 'b.dxf', webkitRelativePath: 'parts/sub/b.dxf' }),
    ], name);
    expect(input.value).toBe('');
  });

  it.each([
    ['storage unavailable', { storage: 'unavailable' as const }, true],
    ['the engine loading', { engine: 'loading' as const }, false],
    ['a busy state', { busy: true }, false],
  ])('with %s, Index and Import are disabled', (_, extra, warned) => {
    render(<Live session={new FakeSession(extra)} dialog={LibraryDialog} />);
    expect([action('library-index')!.disabled, action('library-import')!.disabled]).toEqual([true, true]);
    expect(Boolean(screen.queryByText(t('ui.storage.unavailable')))).toBe(warned);
  });

  it('lists the kept libraries, or says there are none', () => {
    const session = new FakeSession();
    render(<Live session={session} dialog={LibraryDialog} />);
    expect(screen.getByText(t('ui.library.none'))).toBeTruthy();
    act(() => session.change({ kept: { projects: [], templates: [],
      libraries: [{ id: 'l1', name: 'Plates', saved: '2026-01-01T00:00:00Z', bytes: 9 }] } }));
    expect(screen.queryByText(t('ui.library.none'))).toBeNull();
    expect(document.querySelector('.kv-kept')!.textContent).toContain('Plates');
  });
});

describe('TablesDialog', () => {
  const reading = (extra: Partial<TableReading> = {}): TableReading => ({
    side: 'b', file: 'bom.xlsx', sheet: 'Parts', sheets: ['Parts', 'Notes'], header_row: 1, decimal: 'point', rows: 4, used: true,
    columns: [{ field: 'key', column: 'A', header: 'Pos' }, { field: 'unit', column: 'C', header: 'Qty' }, { field: null, column: 'D', header: 'Note' }],
    ...extra,
  });
  const baseSpec: RunSpec = { manual_matches: [], tables: [], tolerance_profile: { id: 'standard', compare_abs_mm: 0.1, notice_abs_mm: 0.5 } };
  const open = (spec: RunSpec = baseSpec, extra: Partial<FakeSession['state']> = {}) => {
    const session = new FakeSession({ spec, applied: spec, tables: [reading()], dialog: 'settings',
      result: resultOf([position('m1')], { unmatched: { a: ['x.dxf'], b: ['y.dxf', 'z.dxf'] } }), ...extra });
    render(<Live session={session} dialog={TablesDialog} />);
    return session;
  };
  const threshold = () => document.querySelector<HTMLInputElement>('input[name="threshold"]')!;
  const specOf = (session: FakeSession) => session.state.spec as RunSpec;

  it('takes "0,5" as 0.5 mm and enables Recalculate', () => {
    const session = open();
    expect(threshold().value).toBe('0.1');
    expect(action('recalculate')!.disabled).toBe(true);
    choose(threshold(), '0,5');
    expect(specOf(session).tolerance_profile).toEqual({ id: 'custom-0.5', compare_abs_mm: 0.5, notice_abs_mm: 0.5 });
    expect(action('recalculate')!.disabled).toBe(false);
    expect(screen.getByText(t('ui.map.changed'))).toBeTruthy();
  });

  it.each(['0', 'x', '0x10', '0b11', '0o7', ''])('marks %j invalid, edits nothing and disables Recalculate', (text) => {
    const session = open(baseSpec, { applied: { other: true } });
    expect(action('recalculate')!.disabled).toBe(false);
    choose(threshold(), text);
    expect(threshold().getAttribute('aria-invalid')).toBe('true');
    expect(screen.getByText(t('ui.map.tolerance_invalid'))).toBeTruthy();
    expect(action('recalculate')!.disabled).toBe(true);
    expect(session.calls.filter(([name]) => name === 'edit')).toHaveLength(0);
  });

  it('moves column C from unit to quantity, leaving unit without a column', () => {
    const session = open();
    expect([...select('unit').options].map((option) => option.value)).toEqual(['A', 'C', 'D']);
    expect([...select('quantity').options].map((option) => option.value)).toEqual(['', 'A', 'C', 'D']);
    choose(select('quantity'), 'C');
    expect(specOf(session).tables).toEqual([{ side: 'b', file: 'bom.xlsx', sheet: 'Parts', header_row: 1, decimal: 'point',
      columns: [{ field: 'key', column: 'A' }, { field: 'quantity', column: 'C' }], sum_duplicates: false }]);
  });

  it.each([
    ['another sheet clears the header row and the columns', () => choose(select('sheet'), 'Notes'),
      { sheet: 'Notes', header_row: null, columns: [] }],
    ['the undecided sign is stored as none', () => choose(select('decimal'), 'undecided'), { decimal: null }],
    ['adding up rows', () => fireEvent.click(document.querySelector('input[name="sum_duplicates"]')!), { sum_duplicates: true }],
  ])('%s', (_, change, expected) => {
    const session = open();
    change();
    expect(specOf(session).tables![0]).toMatchObject(expected);
  });

  it('shows the sheet choice only for a workbook of several sheets, and the reading facts', () => {
    open(baseSpec, { tables: [reading({ sheets: ['Parts'], header_row: null, used: false })] });
    expect(document.querySelector('select[name="sheet"]')).toBeNull();
    const card = document.querySelector('.kv-d-card')!.textContent!;
    for (const text of ['B · bom.xlsx', t('ui.map.no_header'), t('ui.map.rows', { count: 4 }), t('ui.map.not_used')]) {
      expect(card).toContain(text);
    }
  });

  it('draws many tables a few at a time until all are shown', async () => {
    const tables = Array.from({ length: 7 }, (_, i) => reading({ file: `bom-${i}.xlsx` }));
    open(baseSpec, { tables });
    expect(document.querySelectorAll('.kv-d-card').length).toBeLessThan(7);
    await waitFor(() => expect(document.querySelectorAll('.kv-d-card')).toHaveLength(7));
    expect([...document.querySelectorAll('.kv-d-card')].map((card) => card.getAttribute('data-table')))
      .toEqual(tables.map((table) => `b:${table.file}`));
  });

  it('pairs an unmatched A file with a B file, or with no counterpart, and removes a pairing', () => {
    const session = open();
    expect(screen.getByText(t('ui.map.pairing_none'))).toBeTruthy();
    choose(select('pair:x.dxf'), 'y.dxf');
    fireEvent.click(screen.getByText(t('ui.detail.use_candidate')));
    expect(specOf(session).manual_matches).toEqual([{ a: 'x.dxf', b: 'y.dxf' }]);
    expect(document.querySelector('select[name="pair:x.dxf"]')).toBeNull();
    fireEvent.click(screen.getByText(t('ui.map.pair_remove')));
    expect(specOf(session).manual_matches).toEqual([]);
    expect(select('pair:x.dxf').value).toBe('y.dxf');
    choose(select('pair:x.dxf'), '');
    fireEvent.click(screen.getByText(t('ui.detail.use_candidate')));
    expect(specOf(session).manual_matches).toEqual([{ a: 'x.dxf', b: null }]);
    const manual = document.querySelector('[data-pair="manual"]')!.textContent!;
    expect(manual).toContain('A · x.dxf');
    expect(manual).toContain(`B · ${t('ui.map.no_counterpart')}`);
  });

  it('closing after an edit leaves the frame offering to calculate again', () => {
    const session = open();
    choose(threshold(), '2');
    fireEvent.click(screen.getByText(t('ui.map.close')));
    expect(session.state.dialog).toBeNull();
    cleanup();
    render(<NoticeStrip session={session as never} state={session.state} />);
    expect(screen.getByText(t('ui.map.changed'))).toBeTruthy();
    expect(action('recalculate-bar')!.textContent).toBe(t('ui.map.apply'));
  });

  it('Recalculate closes the dialog and calculates', () => {
    const session = open(baseSpec, { applied: { other: true } });
    fireEvent.click(action('recalculate')!);
    expect(session.state.dialog).toBeNull();
    expect(session.recalculate).toHaveBeenCalledTimes(1);
  });

  it('saves a named template through the shell and applies a kept one', async () => {
    const session = open(baseSpec, { kept: { projects: [], libraries: [], templates: [{ id: 't1', name: 'Laser', saved: '2026-01-01T00:00:00Z', bytes: 2 }] } });
    expect(action('template-save')!.disabled).toBe(true);
    session.saveTemplate.mockResolvedValue({ name: 'Laser.kavrin-template.json', mime: 'application/json', bytes: new Uint8Array([1]) });
    choose(document.querySelector<HTMLInputElement>('.kv-d-section:last-child input[type="text"]')!, 'Laser');
    fireEvent.click(action('template-save')!);
    await tick();
    expect(session.saveTemplate).toHaveBeenCalledWith('Laser');
    expect(shellCalls.map(([name]) => name)).toEqual(['save_file']);
    fireEvent.click(screen.getByText(t('ui.template.apply')));
    await tick();
    expect(session.keptContent).toHaveBeenCalledWith('templates', 't1');
    expect(await (session.applyTemplate.mock.calls[0] as unknown as [Blob])[0].text()).toBe('{}');
  });
});
