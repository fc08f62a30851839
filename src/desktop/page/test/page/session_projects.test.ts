import { describe, expect, it } from 'vitest';
import type { Delivery, RunHandle } from '../../src/engine/pool/engine_pool';
import type { Source } from '../../src/engine/pool/messages';
import { ComparisonSession, type Pool } from '../../src/state/comparison_session';
import { KeptItems, type Shelf } from '../../src/state/projects';

const position = (id: string) => ({ id, status: 'modified', part_key: null, after: 'b.dxf', geometry: [], process: [], commercial: [],
  quality: [], evidence: [], alternatives: [] });
const resultOf = (runId: string) => ({ schema_version: 1, run_id: runId, report_version: 1, matches: [position('m1')],
  tables: [], unresolved: [], inventory: {}, unmatched: {},
  issue_counts: { same: 0, equivalent: 0, added: 0, removed: 0, review: 0, modified: 1 } });
const decision = (id: string, runMatch = 'm1') => ({ id, match_id: runMatch, change_id: null, report_version: 1,
  action: 'deferred', note: '', reviewer: 'x', at_utc: '2026', after: [] });

// A pool that runs every specification {id} at once to a result of that run identifier, and
// answers the project operations the way the core module would, in outline.
class ProjectPool implements Pool {
  keys = 0;
  projectFile = new Blob(['project']);
  opened: unknown;
  delivery(source: Source): Delivery { this.lastSource = source; return { key: `d${++this.keys}`, source, info: null }; }
  inspect = async (delivery: Delivery) => ({ content_id: delivery.source.kind === 'zip'
    ? (delivery.source as { under?: string }).under ?? 'zip' : delivery.source.files[0]?.name.slice(0, 1) });
  propose = async () => ({ spec: { id: 'r1' }, runId: 'r1', tables: [] });
  plan = async () => ({ runId: 'r1', tables: [] });
  view = async () => ({ view: null });
  release = () => {};
  setKernel = () => {};
  forgetResults = () => {};
  run(spec: unknown): RunHandle {
    const id = (spec as { id: string }).id;
    return { runId: Promise.resolve(id), result: Promise.resolve(resultOf(id)), cancel: () => {} };
  }
  call = async (op: Record<string, unknown>) => {
    if (op.op === 'project.save') {
      const project = { versions: [{ run_id: 'r1', spec: op.spec, review: op.review }], current: 0, saved_utc: op.saved_utc,
        a: { content_id: 'a' }, b: { content_id: 'b' } };
      return { answer: { project }, output: new Uint8Array([1, 2, 3]) };
    }
    if (op.op === 'project.open') return { answer: this.opened, output: null };
    if (op.op === 'project.merge') {
      const mine = op.mine as { versions: { review: unknown[] }[] };
      const theirs = op.theirs as { versions: { run_id: string; review: unknown[] }[] };
      const review = [...mine.versions[0].review, ...theirs.versions.filter((v) => v.run_id === 'r1').flatMap((v) => v.review)];
      return { answer: { project: { ...mine, versions: [{ ...mine.versions[0], review }] } }, output: null };
    }
    if (op.op === 'template.make') return { answer: { template: { format: 'kavrin.template', name: op.name } }, output: null };
    if (op.op === 'template.apply') return { answer: { spec: { id: 'r2' }, tables: ['t'], unmatched: ['x', 'y'] }, output: null };
    if (op.op === 'project.identify') {
      const kind = (this.lastSource as { under?: string; files?: { name: string }[] });
      const same = kind.files?.[0]?.name === `${op.side}.dxf`;
      return { answer: same ? { identity: 'same' } : { identity: 'other', different: ['files'] }, output: null };
    }
    if (op.op === 'library.index') return { answer: { index: { format: 'kavrin.index', format_version: 1, name: op.name,
      entries: [{ shape: {} }, { shape: null }] } }, output: null };
    if (op.op === 'library.describe') return { answer: { entry: { file: op.file } }, output: null };
    if (op.op === 'library.search') return { answer: { hits: [{ part: 'p' }] }, output: null };
    return { answer: {}, output: null };
  };
  lastSource: unknown;
}

class MemoryShelf implements Shelf {
  files = new Map<string, Uint8Array>();
  full = false;
  async names(kind: string) { return [...this.files.keys()].filter((k) => k.startsWith(`${kind}/`)).map((k) => k.slice(kind.length + 1)); }
  async read(kind: string, name: string) { const f = this.files.get(`${kind}/${name}`); if (!f) throw 'missing'; return f; }
  async write(kind: string, name: string, bytes: Uint8Array) { if (this.full) throw 'quota'; this.files.set(`${kind}/${name}`, bytes); }
  async remove(kind: string, name: string) { this.files.delete(`${kind}/${name}`); }
  async clear() { this.files.clear(); return 0; }
}

const tick = async () => { for (let i = 0; i < 20; i++) await Promise.resolve(); };

async function compared() {
  const pool = new ProjectPool();
  const shelf = new MemoryShelf();
  const session = new ComparisonSession(undefined, new KeptItems(shelf));
  session.engineReady(pool);
  session.put('a', [{ name: 'a.dxf', blob: new Blob(['a']) }]);
  session.put('b', [{ name: 'b.dxf', blob: new Blob(['b']) }]);
  await tick();
  await session.compare();
  return { pool, shelf, session };
}

describe('projects in the session', () => {
  it('keeps a project twice as one item, and after a reset as a second', async () => {
    const { shelf, session } = await compared();
    await session.keepProject(' Order 7 ');
    await session.keepProject('Order 7');
    expect(session.state.kept.projects).toHaveLength(1);
    expect(session.state.notice).toEqual({ code: 'ui.storage.kept', params: { bytes: 3 } });
    session.reset();
    session.put('a', [{ name: 'a.dxf', blob: new Blob(['a']) }]);
    session.put('b', [{ name: 'b.dxf', blob: new Blob(['b']) }]);
    await tick();
    await session.compare();
    await session.keepProject('');
    expect(session.state.kept.projects).toHaveLength(2);
    expect(shelf.files.size).toBe(4);
  });

  it('a full disk while keeping names the size needed and keeps nothing', async () => {
    const { shelf, session } = await compared();
    shelf.full = true;
    await session.keepProject('x');
    expect([session.state.notice, shelf.files.size]).toEqual([{ code: 'ui.storage.quota', params: { needed: 3 } }, 0]);
  });

  it('saves a project file under its reference', async () => {
    const { session } = await compared();
    expect((await session.saveProject(false, 'Order 4711'))?.name).toBe('Order_4711.kavrin');
    expect(session.state.notice).toEqual({ code: 'ui.project.saved', params: { bytes: 3 } });
  });

  it.each([
    ['the same run', 'r1', ['p1'], null],
    ['a run that gives another identifier today', 'r0', [], 'ui.project.recalculated'],
  ])('opens a project of %s with its decisions', async (_, runId, decisions, notice) => {
    const { pool, session } = await compared();
    pool.opened = { embedded: true, project: { versions: [{ run_id: runId, spec: { id: 'r1' }, review: [decision('p1')] }],
      current: 0, a: { content_id: 'a' }, b: { content_id: 'b' } } };
    await session.openProject(new Blob(['file']), 'kept-1');
    expect(session.state.review.decisions.map((d) => d.id)).toEqual(decisions);
    expect(session.state.notice?.code ?? null).toBe(notice);
    expect(session.state.result?.run_id).toBe('r1');
  });

  it.each([
    [{ problem: 'newer' }, 'ui.project.newer'],
    [{}, 'ui.project.damaged'],
    [{ project: { versions: [], current: 0, b: { content_id: 'b' } } }, 'ui.project.one_sided'],
    [{ embedded: true, project: { versions: [], current: 0, a: { content_id: 'x' }, b: { content_id: 'b' } } }, 'ui.project.damaged'],
  ])('refuses to open %j', async (opened, problem) => {
    const { pool, session } = await compared();
    pool.opened = opened;
    await session.openProject(new Blob(['file']), null);
    expect(session.state.problem).toEqual({ code: problem });
  });

  it('waits for the deliveries of a project that does not hold them, refuses others and opens with the right two', async () => {
    const { pool, session } = await compared();
    const project = { versions: [{ run_id: 'r1', spec: { id: 'r1' }, review: [decision('p1')] }], current: 0,
      a: { content_id: 'a' }, b: { content_id: 'b' } };
    pool.opened = { embedded: false, project };
    await session.openProject(new Blob(['file']), null);
    expect(session.state.pending).toEqual({ project, differs: { a: null, b: null } });
    session.put('a', [{ name: 'x.dxf', blob: new Blob(['x']) }]);
    await tick();
    expect([session.state.sides.a, session.state.pending]).toEqual([null, { project, differs: { a: ['files'], b: null } }]);
    session.put('a', [{ name: 'a.dxf', blob: new Blob(['a']) }]);
    await tick();
    session.put('b', [{ name: 'b.dxf', blob: new Blob(['b']) }]);
    await tick();
    expect([session.state.pending, session.state.result?.run_id, session.state.review.decisions.map((d) => d.id)])
      .toEqual([null, 'r1', ['p1']]);
  });

  it('makes no template of a blank name and names one file after its name', async () => {
    const { session } = await compared();
    expect(await session.saveTemplate('   ')).toBeUndefined();
    const saved = await session.saveTemplate('Standard / Steel');
    expect(saved?.name).toBe('Standard_Steel.kavrin-template.json');
    expect(new TextDecoder().decode(saved?.bytes)).toBe('{\n "format": "kavrin.template",\n "name": "Standard / Steel"\n}\n');
    expect([session.state.notice?.code, session.state.kept.templates.length]).toEqual(['ui.template.saved', 1]);
  });

  it('applies a template: the specification changes and the result is stale', async () => {
    const { session } = await compared();
    await session.applyTemplate(new Blob(['{"format":"kavrin.template"}']));
    expect([session.state.notice, session.stale]).toEqual([{ code: 'ui.template.applied_partly', params: { count: 2 } }, true]);
    await session.applyTemplate(new Blob(['not json']));
    expect(session.state.notice?.code).toBe('ui.template.invalid');
  });

  it('indexes a folder under "–" without a name, refuses a file that is no index and finds similar parts', async () => {
    const { session } = await compared();
    await session.indexFolder([{ name: 'p.dxf', blob: new Blob(['p']) }], '  ');
    expect([session.state.notice, session.state.kept.libraries.map((item) => item.name)])
      .toEqual([{ code: 'ui.library.indexed', params: { count: 1, name: '–' } }, ['–']]);
    await session.importLibrary(new Blob(['{"format":"other"}']));
    expect(session.state.notice?.code).toBe('ui.library.not_a_library');
    session.select('m1');
    await session.findSimilar();
    expect(session.state.similar).toEqual({ matchId: 'm1', state: 'done', hits: [{ part: 'p' }], libraries: 1 });
  });

  it.each([
    ['the same run', 'r1', 'ui.merge.done'],
    ['another run', 'r9', 'ui.merge.other_settings'],
  ])('merges a copy of %s, and undo afterwards does nothing', async (_, runId, notice) => {
    const { pool, session } = await compared();
    session.decide('m1', null, 'deferred', '');
    pool.opened = { project: { versions: [{ run_id: runId, spec: {}, review: [decision('t1')] }], current: 0 } };
    await session.mergeProject(new Blob(['copy']));
    const added = runId === 'r1' ? 1 : 0;
    expect(session.state.notice).toEqual({ code: notice, params: { added, conflicts: 0 } });
    const review = session.state.review;
    session.undo();
    expect(session.state.review).toEqual(review);
  });
});
