// Opens each dialog of the page over a comparison state of a chosen size, for screenshots and
// timings in the browser: window.dialogs.open(name, positions, tables) draws one and answers the
// milliseconds until it was laid out (window.dialogs.allCards() until the last table card was);
// window.dialogs.watch() opens "This computer" over a shell whose status record never changes.
import { render } from 'preact';
import { ExportDialog } from '../../src/dialogs/ExportDialog.js';
import { LibraryDialog } from '../../src/dialogs/LibraryDialog.js';
import { ProjectDialog } from '../../src/dialogs/ProjectDialog.js';
import { TablesDialog } from '../../src/dialogs/TablesDialog.js';
import { ThisComputerDialog, type StationShell } from '../../src/dialogs/ThisComputerDialog.js';
import '../../src/frame/fonts.js';
import '../../src/frame/theme.css';
import '../../src/frame/frame.css';
import { prepareSavedDates } from '../../src/messages/saved_date.js';
import { ComparisonSession, type SessionState } from '../../src/state/comparison_session.js';
import { KeptItems } from '../../src/state/projects.js';
import type { Position } from '../../src/state/result_types.js';

const app = document.getElementById('app')!;
// What the page's frame does once it has started: the language's date formatter made while idle.
prepareSavedDates('en');
const STATUSES = ['modified', 'added', 'removed', 'review', 'same', 'equivalent'] as const;
const FIELDS = ['key', 'part_number', 'file', 'quantity', 'unit', 'material', 'thickness', 'revision'];
const saved = (day: number) => `2026-03-${String(day).padStart(2, '0')}T09:30:00Z`;
const kept = (name: string, day: number) => ({ id: `${name}-${day}`, name, saved: saved(day), bytes: 48_000 + day * 1000 });

function positions(count: number): Position[] {
  return Array.from({ length: count }, (_, i) => ({
    id: `m${i}`, status: STATUSES[i % STATUSES.length], part_key: `P-${1000 + i}`,
    before: `plates/P-${1000 + i}.dxf`, after: `plates/P-${1000 + i}.dxf`, geometry: [], process: [], commercial: [], quality: [],
  }));
}

function readings(count: number) {
  return Array.from({ length: count }, (_, i) => ({
    side: i % 2 === 0 ? 'a' : 'b', file: `lists/bom-${i + 1}.xlsx`, sheet: 'Parts', sheets: i % 3 === 0 ? ['Parts', 'Notes'] : ['Parts'],
    header_row: i % 5 === 4 ? null : 2, decimal: i % 4 === 0 ? 'undecided' : 'comma', rows: 40 + i, used: i % 7 !== 6,
    columns: Array.from({ length: 12 }, (_, c) => ({ field: FIELDS[c] ?? null, column: String.fromCharCode(65 + c),
      header: ['Pos', 'Article', 'Drawing', 'Qty', 'Unit', 'Material', 'Thickness', 'Rev', 'Note', 'Weight', 'Price', 'Supplier'][c] })),
  }));
}

// The comparison state as the dialogs see it after a finished comparison; the session's own
// operations then act on it.
function stateFor(count: number, tables: number): Partial<SessionState> {
  const spec = { manual_matches: [{ a: 'plates/old-bracket.dxf', b: 'plates/bracket-v2.dxf' }, { a: 'plates/cover.dxf', b: null }],
    tables: [], tolerance_profile: { id: 'standard', compare_abs_mm: 0.1, notice_abs_mm: 0.5 } };
  const matches = positions(count);
  return {
    engine: 'ready', storage: 'available', spec, applied: spec, tables: readings(tables), selected: 'm0', reviewer: 'A. Nowak',
    result: { run_id: 'r2', report_version: 1, matches, completeness: 'complete',
      unmatched: { a: ['plates/spacer.dxf', 'plates/hinge-left.dxf'], b: ['plates/spacer-2.dxf', 'plates/hinge-l.dxf', 'plates/tab.dxf'] } } as never,
    filter: { group: 'changed', query: '', onlyOpen: false },
    project: { reference: 'Order 2026-114', current: 2, versions: ['r0', 'r1', 'r2'].map((run_id, i) =>
      ({ run_id, saved_utc: saved(i + 3), positions: count, review: [], spec })) },
    kept: { projects: [kept('Order 2026-114', 6), kept('Order 2026-098', 2)], libraries: [kept('Laser parts', 4), kept('Brackets', 1)],
      templates: [kept('Supplier Weber', 5)] },
  };
}

const DIALOGS = {
  export: ExportDialog, project: ProjectDialog, library: LibraryDialog, tables: TablesDialog,
} as const;

const noShelf = new KeptItems({ names: async () => [], read: async () => new Uint8Array(), write: async () => {},
  remove: async () => {}, clear: async () => 0 });

function session(count: number, tables: number): ComparisonSession {
  const made = new ComparisonSession(undefined, noShelf);
  (made as unknown as { change(changes: Partial<SessionState>): void }).change(stateFor(count, tables));
  return made;
}

const laidOut = () => document.body.getBoundingClientRect().height;

let opened = { at: 0, tables: 0 };

function open(name: keyof typeof DIALOGS, count = 10_000, tables = 20): number {
  render(null, app);
  const shown = session(count, tables);
  const Dialog = DIALOGS[name];
  const start = performance.now();
  opened = { at: start, tables };
  render(<Dialog session={shown} state={shown.state} />, app);
  laidOut();
  return performance.now() - start;
}

// The milliseconds from opening the tables dialog until its last table card was laid out.
async function allCards(): Promise<number> {
  while (document.querySelectorAll('.kv-d-card').length < opened.tables) await new Promise((done) => setTimeout(done, 0));
  laidOut();
  return performance.now() - opened.at;
}

const record = {
  version: '1.8.0', folder: { path: '/srv/kavrin/jobs', on: true }, updates: false,
  status: { phase: 'watching', events: [
    { event: 'done', job: 'order-2026-117', outcome: 'changed', folder: '/srv/kavrin/jobs/order-2026-117.result' },
    { event: 'failed', job: 'order-2026-116' },
    { event: 'inputs_changed', job: 'order-2026-115' },
    { event: 'done', job: 'order-2026-114', outcome: 'same', folder: '/srv/kavrin/jobs/order-2026-114.result' },
  ] },
};

// Each answer is a fresh copy, as one read from the shell would be.
let asked = 0;
const shell: StationShell = {
  about: async () => {
    asked += 1;
    return JSON.parse(JSON.stringify(record));
  },
  chooseFolder: async () => null, watch: async () => null, show: async () => null,
};

function watch(): void {
  render(null, app);
  asked = 0;
  render(<ThisComputerDialog shell={shell} onClose={() => {}} />, app);
}

(window as unknown as { dialogs: unknown }).dialogs = {
  open, allCards, watch, asked: () => asked, close: () => render(null, app),
  theme: (theme: string) => document.documentElement.setAttribute('data-theme', theme),
};
