// The page's one store of the comparison: one state record, replaced whole on every change,
// read by the views, which call the operations below. Engine work goes to the pool, reports to
// the report client; a generation counter drops answers that an operation made obsolete.
import type { SolidModule } from '../engine/page_modules.js';
import type { Delivery, EnginePool, RunHandle } from '../engine/pool/engine_pool.js';
import { Cancelled, EngineFailure, Refused } from '../engine/pool/errors.js';
import type { Progress, Source } from '../engine/pool/messages.js';
import type { ReportClient } from '../engine/report/report_client.js';
import { cutText, wellFormed } from '../readers/well_formed.js';
import {
  drawingsNeeded, exportBundle, exportFileName, exportFormat, scopeMatches, type ExportChoice,
} from './exports.js';
import { filterRows, NO_FILTER, stepSelection, type Filter } from './filter.js';
import {
  countAdded, KEPT_KINDS, KeptItems, projectFileName, projectWithReviews, reviewFromProject, templateFileName,
  type KeptRecord, type Project,
} from './projects.js';

interface LibraryIndex {
  format: string;
  format_version: number;
  name: string;
  entries: unknown[];
}

interface Pending {
  project: unknown;
  differs: { a: unknown; b: unknown };
}
import type { Position, Result } from './result_types.js';
import {
  addDecision, emptyReview, reviewConflicts, undoDecision, type Action, type Review,
} from './review.js';
import { deliverySource, greyToPng, isValidResult, utcNow, type PickedFile } from './session_helpers.js';

export type Side = 'a' | 'b';
export type Pool = Pick<EnginePool, 'delivery' | 'inspect' | 'propose' | 'plan' | 'view' | 'call' | 'run' | 'release'
  | 'setKernel' | 'forgetResults'>;
export type Reports = Pick<ReportClient, 'write'>;

export interface Loaded {
  delivery: Delivery;
  info: unknown;
  sample: boolean;
}

export type Exporting =
  | { state: 'idle' | 'working' | 'unavailable' | 'failed' }
  | { state: 'done'; name: string; bytes: number };

export interface Kernel {
  state: 'unknown' | 'absent' | 'installing' | 'ready' | 'failed';
  percent: number;
  megabytes: number;
}

export interface SessionState {
  engine: 'loading' | 'ready' | 'failed';
  sides: { a: Loaded | null; b: Loaded | null };
  spec: unknown;
  applied: unknown;
  tables: unknown[];
  running: boolean;
  progress: Progress | null;
  arrived: number;
  cancelled: boolean;
  result: Result | null;
  problem: { code: string } | null;
  review: Review;
  filter: Filter;
  selected: string | null;
  mode: 'a' | 'b' | 'overlay' | 'split' | 'slider';
  grid: boolean;
  measuring: boolean;
  dialog: null | 'settings' | 'help' | 'export' | 'project' | 'library';
  exporting: Exporting;
  project: unknown;
  pending: unknown;
  reviewer: string;
  storage: 'available' | 'unavailable';
  kept: { projects: KeptRecord[]; libraries: KeptRecord[]; templates: KeptRecord[] };
  notice: { code: string; params: Record<string, unknown> } | null;
  busy: boolean;
  similar: unknown;
  kernel: Kernel;
}

export const initialState = (): SessionState => ({
  engine: 'loading', sides: { a: null, b: null }, spec: null, applied: null, tables: [], running: false, progress: null,
  arrived: 0, cancelled: false, result: null, problem: null, review: emptyReview(''), filter: NO_FILTER, selected: null,
  mode: 'overlay', grid: true, measuring: false, dialog: null, exporting: { state: 'idle' }, project: null, pending: null,
  reviewer: '', storage: 'unavailable', kept: { projects: [], libraries: [], templates: [] }, notice: null, busy: false,
  similar: null, kernel: { state: 'unknown', percent: 0, megabytes: 0 },
});

export interface ShownView {
  view: unknown;
  none?: string;
  sheet?: { pages: unknown; page: unknown; kind: unknown; partial: boolean };
  picture?: { box: unknown; url: string };
}

const VIEW_CACHE = 64;
const SCENE_CACHE = 2;
const REVIEWER_KEY = 'kv-reviewer';
const REVIEWER_LENGTH = 80;

// A map that forgets its oldest entries beyond a size.
class Recent<T> extends Map<string, T> {
  constructor(private readonly most: number) {
    super();
  }

  keep(key: string, value: T): T {
    this.set(key, value);
    for (const oldest of this.keys()) {
      if (this.size <= this.most) break;
      this.delete(oldest);
    }
    return value;
  }
}

const problemCode = (error: unknown): string =>
  error instanceof EngineFailure ? error.diagnostic.code : error instanceof Refused ? 'engine.inputs_changed' : 'engine.failed';

const segmentsOf = (view: unknown): number =>
  ((view as { paths?: { segments?: unknown[] }[] })?.paths ?? []).reduce((sum, path) => sum + (path.segments?.length ?? 0), 0);

export class ComparisonSession {
  private current = initialState();
  private readonly listeners: (() => void)[] = [];
  private pool?: Pool;
  private reports?: Reports;
  private solid?: SolidModule;
  private handle?: RunHandle;
  private generation = 0;
  private readonly views = new Recent<Promise<ShownView>>(VIEW_CACHE);
  private readonly scenes = new Recent<Promise<unknown>>(SCENE_CACHE);
  private readonly otherReviews = new Map<string, Review>();
  private keptProjectId?: string;

  constructor(private readonly storage: Pick<Storage, 'getItem' | 'setItem' | 'removeItem'> | undefined = globalThis.localStorage,
    private readonly keptItems: KeptItems = new KeptItems()) {}

  get state(): SessionState {
    return this.current;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.push(listener);
    return () => {
      const at = this.listeners.indexOf(listener);
      if (at >= 0) this.listeners.splice(at, 1);
    };
  }

  get rows(): Position[] {
    const { result, filter, review } = this.current;
    return result ? filterRows(result, filter, review) : [];
  }

  get selectedPosition(): Position | undefined {
    return this.current.result?.matches.find((position) => position.id === this.current.selected);
  }

  get stale(): boolean {
    return this.current.result !== null && this.current.spec !== this.current.applied;
  }

  get conflicts() {
    return reviewConflicts(this.current.review);
  }

  engineReady(pool: Pool | null): void {
    this.pool = pool ?? undefined;
    this.change({ engine: pool ? 'ready' : 'failed' });
  }

  reportsReady(reports: Reports): void {
    this.reports = reports;
  }

  storageReady(): void {
    let reviewer = '';
    try {
      reviewer = this.storage?.getItem(REVIEWER_KEY) ?? '';
    } catch {
      reviewer = '';
    }
    this.change({ reviewer, storage: 'available' });
    void this.refreshKept();
  }

  // The content of a kept item, or none.
  keptContent(kind: keyof SessionState['kept'], id: string): Promise<Uint8Array | undefined> {
    return this.keptItems.get(kind, id);
  }

  async removeKept(kind: keyof SessionState['kept'], id: string): Promise<void> {
    await this.keptItems.remove(kind, id).catch(() => {});
    await this.refreshKept();
  }

  private async refreshKept(): Promise<void> {
    try {
      const [projects, libraries, templates] = await Promise.all(KEPT_KINDS.map((kind) => this.keptItems.list(kind)));
      this.change({ kept: { projects, libraries, templates } });
    } catch {
      this.change({ storage: 'unavailable', kept: { projects: [], libraries: [], templates: [] } });
    }
  }

  put(side: Side, files: readonly PickedFile[], sample = false): void {
    if (!this.pool || files.length === 0) return;
    void this.load(side, deliverySource(files), sample);
  }

  // Loads a side from a source; gives the delivery's description, or none when it failed or the
  // side holds another delivery by then.
  private async load(side: Side, source: Source, sample: boolean): Promise<unknown> {
    const pool = this.pool!;
    this.clear(side);
    const delivery = pool.delivery(source);
    this.change({ sides: { ...this.current.sides, [side]: { delivery, info: null, sample } }, problem: null });
    const holds = () => this.current.sides[side]?.delivery === delivery;
    try {
      const info = await pool.inspect(delivery);
      if (!holds()) return undefined;
      this.change({ sides: { ...this.current.sides, [side]: { ...this.current.sides[side]!, info } } });
      if (this.current.pending) await this.identify(side, delivery).catch((error) => this.fail(error));
      return info;
    } catch (error) {
      if (holds()) {
        this.change({ sides: { ...this.current.sides, [side]: null } });
        this.fail(error);
      }
      return undefined;
    }
  }

  clear(side: Side): void {
    const loaded = this.current.sides[side];
    if (!loaded) return;
    this.pool?.release(loaded.delivery);
    this.change({ sides: { ...this.current.sides, [side]: null } });
  }

  reset(): void {
    this.handle?.cancel();
    this.handle = undefined;
    for (const side of ['a', 'b'] as const) {
      const loaded = this.current.sides[side];
      if (loaded) this.pool?.release(loaded.delivery);
    }
    this.pool?.forgetResults();
    this.views.clear();
    this.scenes.clear();
    this.otherReviews.clear();
    this.keptProjectId = undefined;
    this.generation += 1;
    const { engine, mode, grid, reviewer, storage, kept, kernel } = this.current;
    this.replace({ ...initialState(), engine, mode, grid, reviewer, storage, kept, kernel });
  }

  async compare(): Promise<void> {
    const pair = this.pair();
    if (!this.pool || !pair || this.current.running) return;
    const generation = this.begin();
    try {
      const { spec, tables } = await this.pool.propose(pair[0], pair[1]);
      if (generation !== this.generation) return;
      this.change({ spec, tables: tables as unknown[] });
      await this.runSpec(spec, pair, generation);
    } catch (error) {
      if (generation === this.generation) this.fail(error);
    }
  }

  async recalculate(): Promise<void> {
    const pair = this.pair();
    const spec = this.current.spec;
    if (!this.pool || !pair || spec === null) return;
    const generation = this.begin();
    try {
      await this.runSpec(spec, pair, generation);
    } catch (error) {
      if (generation === this.generation) this.fail(error);
    }
  }

  cancel(): void {
    if (!this.current.running) return;
    this.generation += 1;
    this.handle?.cancel();
    this.handle = undefined;
    this.change({ running: false, progress: null, cancelled: true });
  }

  async edit(change: (spec: unknown) => unknown): Promise<void> {
    const pair = this.pair();
    if (!this.pool || !pair || this.current.spec === null) return;
    const spec = change(this.current.spec);
    const generation = this.raise();
    this.change({ spec });
    try {
      const { tables } = await this.pool.plan(spec, pair[0], pair[1]);
      if (generation === this.generation) this.change({ tables: tables as unknown[] });
    } catch (error) {
      if (generation === this.generation) this.fail(error);
    }
  }

  shown(side: Side, file: string, page = 1): Promise<ShownView> {
    const pair = this.pair();
    const { applied, result } = this.current;
    const pool = this.pool;
    if (!pool || !pair || applied === null || !result) return Promise.resolve({ view: null, none: 'missing' });
    const sheet = /\.pdf$/i.test(file);
    const key = `${result.run_id}\n${side}\n${file}${sheet ? `\n${page}` : ''}`;
    const cached = this.views.get(key);
    if (cached) return cached;
    const asked: Promise<ShownView> = sheet
      ? pool.call({ op: 'sheet.view', side, file, page }, { a: pair[0], b: pair[1] }).then(({ answer, output }) => {
        const found = (answer as { sheet?: Record<string, unknown>; none?: string }).sheet;
        if (!found) return { view: null, none: (answer as { none?: string }).none ?? 'unreadable' };
        const shown: ShownView = { view: found.view, sheet: { pages: found.pages, page: found.page, kind: found.kind,
          partial: segmentsOf(found.view) < Number(found.strokes ?? 0) } };
        const picture = found.picture as { box: unknown; width: number; height: number } | undefined;
        const url = picture && output ? greyToPng(output, picture.width, picture.height) : undefined;
        if (picture && url) shown.picture = { box: picture.box, url };
        return shown;
      })
      : pool.view(applied, pair[0], pair[1], side, file);
    asked.catch(() => {
      if (this.views.get(key) === asked) this.views.delete(key);
    });
    return this.views.keep(key, asked);
  }

  scene(position: Position): Promise<unknown> {
    const pair = this.pair();
    const { applied, result } = this.current;
    const pool = this.pool;
    if (!pool || !pair || applied === null || !result) return Promise.resolve({ none: 'missing' });
    const key = `${result.run_id}\n${position.id}`;
    const cached = this.scenes.get(key);
    if (cached) return cached;
    const asked = pool.call({ op: 'model.scene', spec: applied, file_a: position.before ?? null, file_b: position.after ?? null },
      { a: pair[0], b: pair[1] }).then(({ answer, output }) => {
      const scene = (answer as { scene?: unknown }).scene;
      return scene && output ? { scene, bytes: output } : { none: (answer as { none?: string }).none ?? 'unreadable' };
    }, () => ({ none: 'unreadable' }));
    return this.scenes.keep(key, asked);
  }

  async kernelFrom(access: SolidModule): Promise<void> {
    this.solid = access;
    const megabytes = await access.megabytes();
    if (megabytes === undefined) return;
    this.change({ kernel: { state: 'absent', percent: 0, megabytes } });
    if (await access.installed()) await this.loadKernel();
  }

  async installKernel(): Promise<void> {
    const { state, megabytes } = this.current.kernel;
    if (!this.solid || state === 'installing' || state === 'ready' || state === 'unknown') return;
    this.change({ kernel: { state: 'installing', percent: 0, megabytes } });
    try {
      await this.solid.install((done, total) => {
        const percent = Math.floor((100 * done) / Math.max(total, 1));
        if (percent !== this.current.kernel.percent) this.change({ kernel: { ...this.current.kernel, percent } });
      });
    } catch {
      this.change({ kernel: { ...this.current.kernel, state: 'failed' } });
      return;
    }
    await this.loadKernel();
  }

  select(id: string | null): void {
    this.change({ selected: id, measuring: false, similar: null });
  }

  step(direction: 1 | -1, openOnly: boolean): void {
    this.select(stepSelection(this.rows, this.current.selected, direction, this.current.review, openOnly));
  }

  filter(changes: Partial<Filter>): void {
    this.change({ filter: { ...this.current.filter, ...changes } });
  }

  // Files dropped beside the two zones are taken by no side: the notice says where they go.
  droppedAside(): void {
    this.change({ notice: { code: 'ui.start.drop_outside', params: {} } });
  }

  view(changes: Partial<Pick<SessionState, 'mode' | 'grid' | 'measuring' | 'dialog'>>): void {
    this.change('dialog' in changes ? { ...changes, exporting: { state: 'idle' }, notice: null } : changes);
  }

  decide(position: string, finding: string | null, action: Action, note: string): void {
    const result = this.current.result;
    if (!result) return;
    const added = addDecision(this.current.review, result, position, finding, action, wellFormed(note),
      { id: `d_${crypto.randomUUID()}`, reviewer: wellFormed(this.current.reviewer.trim()), at: utcNow() });
    if ('error' in added) throw new Error(added.error);
    this.change({ review: added.review });
  }

  undo(): void {
    this.change({ review: undoDecision(this.current.review) });
  }

  setReviewer(name: string): void {
    const reviewer = cutText(name, REVIEWER_LENGTH);
    try {
      if (reviewer.trim() === '') this.storage?.removeItem(REVIEWER_KEY);
      else this.storage?.setItem(REVIEWER_KEY, reviewer);
    } catch {
      // The name then lives only in memory.
    }
    this.change({ reviewer });
  }

  async export(choice: ExportChoice, locale: string): Promise<{ name: string; mime: string; bytes: Uint8Array } | undefined> {
    const { applied, result, review, filter, exporting } = this.current;
    if (!this.reports || applied === null || !result || exporting.state === 'working') return undefined;
    const current = this.selectedPosition;
    const format = exportFormat(choice, current);
    if (!format) {
      this.change({ exporting: { state: 'unavailable' } });
      return undefined;
    }
    const generation = this.generation;
    this.change({ exporting: { state: 'working' } });
    try {
      const drawings = [];
      for (const { side, file } of drawingsNeeded(format, scopeMatches(result, review, filter, choice.scope), choice.anonymous)) {
        const shown = await this.shown(side, file);
        if (shown.view) drawings.push({ side, file, view: shown.view });
      }
      const written = await this.reports.write(exportBundle(applied, result, review, filter, locale, choice, format, drawings));
      if (generation !== this.generation || this.current.exporting.state !== 'working') return undefined;
      if (!written) {
        this.change({ exporting: { state: 'unavailable' } });
        return undefined;
      }
      const name = exportFileName(format, String(written.file.extension ?? ''), current);
      this.change({ exporting: { state: 'done', name, bytes: written.bytes.length } });
      return { name, mime: String(written.file.mime ?? 'application/octet-stream'), bytes: written.bytes };
    } catch {
      if (generation === this.generation && this.current.exporting.state === 'working') this.change({ exporting: { state: 'failed' } });
      return undefined;
    }
  }

  saveProject(withDeliveries: boolean, reference: string):
    Promise<{ name: string; mime: string; bytes: Uint8Array } | undefined> {
    return this.guarded('ui.project.failed', async () => {
      const trimmed = wellFormed(reference.trim());
      const made = await this.makeProject(withDeliveries, trimmed === '' ? null : trimmed);
      if (!made) return undefined;
      this.change({ project: made.project, notice: { code: 'ui.project.saved', params: { bytes: made.bytes.length } } });
      return { name: projectFileName(trimmed), mime: 'application/octet-stream', bytes: made.bytes };
    });
  }

  async keepProject(reference: string): Promise<void> {
    await this.guarded('ui.storage.failed', async () => {
      const trimmed = wellFormed(reference.trim());
      const made = await this.makeProject(true, trimmed === '' ? null : trimmed);
      if (!made) return;
      const saved = String((made.project as { saved_utc?: unknown }).saved_utc ?? utcNow());
      const kept = await this.keptItems.put('projects', trimmed, saved, made.bytes, this.keptProjectId);
      if (kept.ok) {
        this.keptProjectId = kept.kept.id;
        this.change({ project: made.project, notice: { code: 'ui.storage.kept', params: { bytes: kept.kept.bytes } } });
      } else if (kept.reason === 'quota') {
        this.change({ notice: { code: 'ui.storage.quota', params: { needed: kept.needed } } });
      } else {
        this.change({ notice: { code: 'ui.storage.failed', params: {} } });
      }
      await this.refreshKept();
    });
  }

  async openProject(content: Blob, keptId: string | null): Promise<void> {
    const pool = this.pool;
    if (!pool) return;
    this.reset();
    const generation = this.generation;
    try {
      const { answer } = await pool.call({ op: 'project.open' }, { payload: content });
      if (generation !== this.generation) return;
      const opened = answer as { project?: Project & { a?: { content_id?: unknown }; b?: { content_id?: unknown } };
        problem?: string; embedded?: boolean };
      const project = opened.project;
      if (!project) return this.change({ problem: { code: `ui.project.${opened.problem ?? 'damaged'}` } });
      if (!project.a) return this.change({ problem: { code: 'ui.project.one_sided' } });
      this.keptProjectId = keptId ?? undefined;
      if (opened.embedded === false) return this.change({ pending: { project, differs: { a: null, b: null } } });
      const [a, b] = await Promise.all((['a', 'b'] as const).map((side) =>
        this.load(side, { kind: 'zip', blob: content, under: side }, false)));
      if (generation !== this.generation) return;
      const id = (info: unknown) => (info as { content_id?: unknown } | undefined)?.content_id;
      if (id(a) !== project.a.content_id || id(b) !== project.b?.content_id) {
        this.reset();
        return this.change({ problem: { code: 'ui.project.damaged' } });
      }
      await this.openVersionOf(project, project.current);
    } catch (error) {
      if (generation === this.generation) this.fail(error);
    }
  }

  async openVersion(index: number): Promise<void> {
    const project = this.current.project as Project | null;
    if (!project || !this.pair() || this.current.running) return;
    this.generation += 1;
    try {
      await this.openVersionOf(projectWithReviews(project, this.reviewsNow()), index);
    } catch (error) {
      this.fail(error);
    }
  }

  async mergeProject(content: Blob): Promise<void> {
    await this.guarded('ui.project.failed', async () => {
      const pool = this.pool;
      const result = this.current.result;
      if (!pool || !result) return;
      const { answer } = await pool.call({ op: 'project.open' }, { payload: content });
      const theirs = (answer as { project?: Project; problem?: string });
      if (!theirs.project) {
        this.change({ notice: { code: `ui.project.${theirs.problem ?? 'damaged'}`, params: {} } });
        return;
      }
      const project = this.current.project as Project | null;
      const mine = project ? projectWithReviews(project, this.reviewsNow()) : (await this.makeProject(false, null))?.project;
      if (!mine) return;
      let merged: Project;
      try {
        merged = ((await pool.call({ op: 'project.merge', mine, theirs: theirs.project })).answer as { project: Project }).project;
      } catch (error) {
        if (!(error instanceof Refused)) throw error;
        this.change({ notice: { code: 'ui.merge.other_files', params: {} } });
        return;
      }
      const before = this.current.review.decisions;
      const review = { ...(reviewFromProject(merged, result.run_id) ?? this.current.review), made: [] };
      this.otherReviews.clear();
      const sameRun = theirs.project.versions.some((version) => version.run_id === result.run_id);
      this.change({ project: merged, review, notice: { code: sameRun ? 'ui.merge.done' : 'ui.merge.other_settings',
        params: { added: countAdded(before, review.decisions), conflicts: reviewConflicts(review).length } } });
    });
  }

  async clearStorage(): Promise<void> {
    let left = 1;
    try {
      left = (await this.keptItems.clear()).left;
      this.storage?.removeItem(REVIEWER_KEY);
      if (this.storage?.getItem(REVIEWER_KEY) != null) left += 1;
    } catch {
      // The count stays as it was.
    }
    this.keptProjectId = undefined;
    this.change(left === 0 ? { reviewer: '', notice: { code: 'ui.storage.cleared', params: {} } }
      : { notice: { code: 'ui.storage.not_cleared', params: {} } });
    await this.refreshKept();
  }

  saveTemplate(name: string): Promise<{ name: string; mime: string; bytes: Uint8Array } | undefined> {
    return this.guarded('ui.template.invalid', async () => {
      const pair = this.pair();
      const trimmed = wellFormed(name.trim());
      if (!this.pool || !pair || this.current.spec === null || trimmed === '') return undefined;
      const { answer } = await this.pool.call({ op: 'template.make', name: trimmed, spec: this.current.spec }, { a: pair[0], b: pair[1] });
      const bytes = new TextEncoder().encode(`${JSON.stringify((answer as { template: unknown }).template, null, 1)}\n`);
      const kept = await this.keptItems.put('templates', trimmed, utcNow(), bytes);
      await this.refreshKept();
      this.change({ notice: { code: kept.ok ? 'ui.template.saved' : 'ui.template.saved_file_only', params: {} } });
      return { name: templateFileName(trimmed), mime: 'application/json', bytes };
    });
  }

  async applyTemplate(content: Blob): Promise<void> {
    await this.guarded('ui.template.invalid', async () => {
      const pair = this.pair();
      if (!this.pool || !pair || this.current.spec === null) return;
      const template = JSON.parse(await content.text());
      const { answer } = await this.pool.call({ op: 'template.apply', template, spec: this.current.spec }, { a: pair[0], b: pair[1] });
      const applied = answer as { spec: unknown; tables: unknown[]; unmatched?: unknown[] };
      this.raise();
      const count = applied.unmatched?.length ?? 0;
      this.change({ spec: applied.spec, tables: applied.tables,
        notice: { code: count === 0 ? 'ui.template.applied' : 'ui.template.applied_partly', params: { count } } });
    });
  }

  async indexFolder(files: readonly PickedFile[], name: string): Promise<void> {
    const pool = this.pool;
    if (!pool || files.length === 0 || this.current.busy) return;
    this.change({ busy: true, notice: null });
    const delivery = pool.delivery(deliverySource(files));
    try {
      const { answer } = await pool.call({ op: 'library.index', name: name.trim() || '–' }, { b: delivery });
      await this.keepLibrary((answer as { index: LibraryIndex }).index);
    } catch {
      this.change({ notice: { code: 'ui.library.failed', params: {} } });
    } finally {
      pool.release(delivery);
      this.change({ busy: false });
    }
  }

  async importLibrary(content: Blob): Promise<void> {
    await this.guarded('ui.library.not_a_library', async () => {
      const index = JSON.parse(await content.text()) as LibraryIndex;
      if (index?.format !== 'kavrin.index' || index.format_version !== 1 || typeof index.name !== 'string'
        || !Array.isArray(index.entries)) {
        this.change({ notice: { code: 'ui.library.not_a_library', params: {} } });
        return;
      }
      await this.keepLibrary(index);
    });
  }

  async findSimilar(): Promise<void> {
    const position = this.selectedPosition;
    const side: Side | undefined = position?.after ? 'b' : position?.before ? 'a' : undefined;
    const loaded = side && this.current.sides[side];
    const pool = this.pool;
    if (!position || !side || !loaded || !pool) return;
    const matchId = position.id;
    this.change({ similar: { matchId, state: 'working' } });
    const concerned = () => (this.current.similar as { matchId?: string } | null)?.matchId === matchId
      && this.current.selected === matchId;
    try {
      const libraries = [];
      for (const record of this.current.kept.libraries) {
        try {
          const content = await this.keptItems.get('libraries', record.id);
          if (content) libraries.push(JSON.parse(new TextDecoder().decode(content)));
        } catch {
          // An unreadable library is left out of the search.
        }
      }
      const file = side === 'b' ? position.after : position.before;
      const described = (await pool.call({ op: 'library.describe', file }, { b: loaded.delivery })).answer as { entry: unknown };
      const found = (await pool.call({ op: 'library.search', libraries, query: described.entry, most: 8 })).answer as
        { hits: unknown[] };
      if (concerned()) this.change({ similar: { matchId, state: 'done', hits: found.hits, libraries: libraries.length } });
    } catch {
      if (concerned()) this.change({ similar: { matchId, state: 'none' } });
    }
  }

  private async keepLibrary(index: LibraryIndex): Promise<void> {
    const count = index.entries.filter((entry) => (entry as { shape?: unknown }).shape != null).length;
    const bytes = new TextEncoder().encode(JSON.stringify(index));
    const kept = await this.keptItems.put('libraries', index.name, utcNow(), bytes);
    await this.refreshKept();
    this.change({ notice: kept.ok ? { code: 'ui.library.indexed', params: { count, name: index.name } }
      : kept.reason === 'quota' ? { code: 'ui.storage.quota', params: { needed: kept.needed } }
        : { code: 'ui.storage.failed', params: {} } });
  }

  // A delivery dropped while a project waits for its deliveries: the project says whether it
  // is one of its own.
  private async identify(side: Side, delivery: Delivery): Promise<void> {
    const pending = this.current.pending as Pending | null;
    const pool = this.pool;
    if (!pending || !pool) return;
    const generation = this.generation;
    const { answer } = await pool.call({ op: 'project.identify', project: pending.project, side }, { b: delivery });
    const now = this.current.pending as Pending | null;
    if (!now || generation !== this.generation || now.project !== pending.project
      || this.current.sides[side]?.delivery !== delivery) return;
    const identified = answer as { identity?: string; different?: unknown };
    if (identified.identity !== 'same') {
      pool.release(delivery);
      this.change({ sides: { ...this.current.sides, [side]: null },
        pending: { ...now, differs: { ...now.differs, [side]: identified.different ?? null } } });
      return;
    }
    this.change({ pending: { ...now, differs: { ...now.differs, [side]: null } } });
    const project = now.project as Project & { a?: { content_id?: unknown }; b?: { content_id?: unknown } };
    const id = (which: Side) => (this.current.sides[which]?.info as { content_id?: unknown } | null)?.content_id;
    if (id('a') !== undefined && id('a') === project.a?.content_id && id('b') === project.b?.content_id) {
      await this.openVersionOf(project, project.current);
    }
  }

  // One project, template or library operation at a time; a failure shows its notice.
  private async guarded<T>(failure: string, work: () => Promise<T>): Promise<T | undefined> {
    if (this.current.busy) return undefined;
    const generation = this.generation;
    this.change({ busy: true, notice: null });
    try {
      const answer = await work();
      this.change({ busy: false });
      return generation === this.generation ? answer : undefined;
    } catch (error) {
      this.change(error instanceof Cancelled ? { busy: false } : { busy: false, notice: { code: failure, params: {} } });
      return undefined;
    }
  }

  // The reviews of other runs with the current one, by run identifier.
  private reviewsNow(): Map<string, Review> {
    const reviews = new Map(this.otherReviews);
    if (this.current.review.runId !== '') reviews.set(this.current.review.runId, this.current.review);
    return reviews;
  }

  private async makeProject(originals: boolean, reference: string | null): Promise<{ project: unknown; bytes: Uint8Array } | undefined> {
    const pair = this.pair();
    const { applied, result, review } = this.current;
    const project = this.current.project as Project | null;
    if (!this.pool || !pair || applied === null || !result) return undefined;
    const { answer, output } = await this.pool.call({
      op: 'project.save', project: project ? projectWithReviews(project, this.reviewsNow()) : null, spec: applied, result,
      review: review.decisions, reference, saved_utc: utcNow(), originals, job: null,
    }, { a: pair[0], b: pair[1] });
    const made = (answer as { project?: unknown }).project;
    return made && output ? { project: made, bytes: output } : undefined;
  }

  private async openVersionOf(project: Project, index: number): Promise<void> {
    const version = project.versions[index];
    const pair = this.pair();
    if (!version || !pair) return this.change({ problem: { code: 'ui.project.damaged' } });
    this.change({ project, pending: null, spec: version.spec });
    const generation = this.begin();
    await this.runSpec(version.spec, pair, generation);
    if (generation === this.generation && this.current.result && this.current.result.run_id !== version.run_id) {
      this.change({ notice: { code: 'ui.project.recalculated', params: {} } });
    }
  }

  private pair(): [Delivery, Delivery] | undefined {
    const { a, b } = this.current.sides;
    return a && b ? [a.delivery, b.delivery] : undefined;
  }

  // Raises the generation; a run under way is dropped with it, so it no longer holds the page.
  private raise(): number {
    this.generation += 1;
    if (this.current.running) {
      this.handle?.cancel();
      this.handle = undefined;
      this.change({ running: false, progress: null });
    }
    return this.generation;
  }

  private begin(): number {
    const generation = this.raise();
    this.change({ running: true, cancelled: false, problem: null, progress: null, arrived: 0 });
    return generation;
  }

  private async runSpec(spec: unknown, pair: [Delivery, Delivery], generation: number): Promise<void> {
    const pool = this.pool!;
    const handle = pool.run(spec, pair[0], pair[1], {
      slot: 'main',
      onProgress: (progress) => {
        if (generation === this.generation) this.change({ progress });
      },
      onPartial: (matches) => {
        if (generation === this.generation) this.change({ arrived: this.current.arrived + matches.length });
      },
    });
    this.handle = handle;
    const [runId, result] = await Promise.all([handle.runId, handle.result]);
    if (generation !== this.generation) return;
    if (!isValidResult(result, runId)) {
      this.change({ running: false, progress: null, problem: { code: 'ui.error.invalid_result' } });
      return;
    }
    const accepted = result as Result & { tables: unknown[] };
    this.views.clear();
    this.scenes.clear();
    const present = this.current.review;
    if (present.runId !== '' && present.runId !== runId) this.otherReviews.set(present.runId, present);
    const review = present.runId === runId ? present
      : this.otherReviews.get(runId) ?? reviewFromProject(this.current.project as Project | null, runId) ?? emptyReview(runId);
    const before = this.selectedPosition;
    const selected = accepted.matches.find((position) => position.id === before?.id)
      ?? (before?.part_key ? accepted.matches.find((position) => position.part_key === before.part_key) : undefined)
      ?? (accepted.matches.length === 1 ? accepted.matches[0] : undefined);
    this.handle = undefined;
    this.change({
      running: false, progress: null, result: accepted, applied: spec, tables: accepted.tables, review,
      selected: selected?.id ?? null, dialog: null, similar: null,
    });
  }

  private async loadKernel(): Promise<void> {
    if (!this.solid || !this.pool) return;
    try {
      this.pool.setKernel(await this.solid.load());
    } catch {
      this.change({ kernel: { ...this.current.kernel, state: 'failed' } });
      return;
    }
    this.scenes.clear();
    this.change({ kernel: { ...this.current.kernel, state: 'ready', percent: 100 } });
    const unchecked = this.current.result?.matches.some((position) =>
      (position.quality ?? []).some((finding) => finding.code === 'file.model_unchecked'));
    if (unchecked && !this.current.running) await this.recalculate();
  }

  private fail(error: unknown): void {
    if (error instanceof Cancelled) return;
    this.change({ running: false, progress: null, problem: { code: problemCode(error) } });
  }

  private change(changes: Partial<SessionState>): void {
    this.replace({ ...this.current, ...changes });
  }

  private replace(next: SessionState): void {
    this.current = next;
    for (const listener of [...this.listeners]) listener();
  }
}
