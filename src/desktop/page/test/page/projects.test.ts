import { describe, expect, it } from 'vitest';
import {
  countAdded, KeptItems, projectFileName, projectWithReviews, reviewFromProject, templateFileName, type Shelf,
} from '../../src/state/projects';
import type { Decision } from '../../src/state/review';

// A shelf in memory, one folder per kind; writes can be made to fail.
class MemoryShelf implements Shelf {
  files = new Map<string, Uint8Array>();
  failWrite?: (name: string) => unknown;
  log: string[] = [];

  async names(kind: string) { return [...this.files.keys()].filter((key) => key.startsWith(`${kind}/`)).map((key) => key.slice(kind.length + 1)); }
  async read(kind: string, name: string) {
    const file = this.files.get(`${kind}/${name}`);
    if (!file) throw 'missing';
    return file;
  }
  async write(kind: string, name: string, bytes: Uint8Array) {
    this.log.push(`write ${name}`);
    const failure = this.failWrite?.(name);
    if (failure) throw failure;
    this.files.set(`${kind}/${name}`, bytes);
  }
  async remove(kind: string, name: string) { this.log.push(`remove ${name}`); this.files.delete(`${kind}/${name}`); }
  async clear() { this.files.clear(); return 0; }
  names_() { return [...this.files.keys()].sort(); }
}

const bytes = (...values: number[]) => new Uint8Array(values);
const record = (id: string, saved: string) => new TextEncoder().encode(JSON.stringify({ id, name: id, saved, bytes: 1 }));

describe('kept items', () => {
  it('lists newest first, equal times by identifier; drops an orphan content file and keeps an orphan record', async () => {
    const shelf = new MemoryShelf();
    for (const [id, saved] of [['b', '2026-01-01'], ['a', '2026-01-01'], ['c', '2026-02-01']]) {
      shelf.files.set(`projects/${id}.json`, record(id, saved));
      shelf.files.set(`projects/${id}.bin`, bytes(1));
    }
    shelf.files.set('projects/orphan.bin', bytes(1));
    shelf.files.set('projects/lonely.json', record('lonely', '2027'));
    shelf.files.set('projects/broken.json', bytes(123));
    const kept = new KeptItems(shelf);
    expect((await kept.list('projects')).map((item) => item.id)).toEqual(['c', 'a', 'b']);
    expect(shelf.files.has('projects/orphan.bin')).toBe(false);
    expect(shelf.files.has('projects/lonely.json')).toBe(true);
  });

  it('a full disk while keeping a new item answers the size needed and leaves neither file', async () => {
    const shelf = new MemoryShelf();
    shelf.failWrite = (name) => name.endsWith('.json') && 'quota';
    const answer = await new KeptItems(shelf).put('templates', 't', '2026', bytes(1, 2, 3), 'n1');
    expect(answer).toEqual({ ok: false, reason: 'quota', needed: 3 });
    expect(shelf.names_()).toEqual([]);
  });

  it('a replacement that fails leaves the item kept before', async () => {
    const shelf = new MemoryShelf();
    const kept = new KeptItems(shelf);
    await kept.put('projects', 'p', '2026-01', bytes(1), 'p1');
    shelf.failWrite = (name) => name.endsWith('.bin') && 'failed';
    expect(await kept.put('projects', 'p', '2026-02', bytes(2, 2), 'p1')).toEqual({ ok: false, reason: 'failed' });
    expect((await kept.list('projects')).map((item) => item.saved)).toEqual(['2026-01']);
    expect(await kept.get('projects', 'p1')).toEqual(bytes(1));
    shelf.failWrite = undefined;
    await kept.put('projects', 'p', '2026-03', bytes(3), 'p1');
    expect((await kept.list('projects')).map((item) => [item.saved, item.bytes])).toEqual([['2026-03', 1]]);
  });

  it('runs every operation through one queue, so a listing never removes a keep half done', async () => {
    const shelf = new MemoryShelf();
    const kept = new KeptItems(shelf);
    const keeping = kept.put('libraries', 'l', '2026', bytes(1), 'l1');
    const listing = kept.list('libraries');
    await Promise.all([keeping, listing]);
    expect(shelf.names_()).toEqual(['libraries/l1.bin', 'libraries/l1.json']);
    expect(shelf.log.filter((line) => line.startsWith('remove'))).toEqual([]);
  });

  it('removes the record first and counts what a clearing leaves', async () => {
    const shelf = new MemoryShelf();
    const kept = new KeptItems(shelf);
    await kept.put('projects', 'p', '2026', bytes(1), 'p1');
    shelf.log = [];
    await kept.remove('projects', 'p1');
    expect(shelf.log).toEqual(['remove p1.json', 'remove p1.bin']);
    await kept.put('templates', 't', '2026', bytes(1), 't1');
    expect(await kept.clear()).toEqual({ left: 0 });
  });
});

describe('project names and reviews', () => {
  it.each([
    ['Order 4711', 'Order_4711.kavrin'],
    [null, 'kavrin-project.kavrin'],
    ['..._x', 'x.kavrin'],
    ['ä'.repeat(70), `${'ä'.repeat(60)}.kavrin`],
  ])('the project file of %s is %s', (stem, name) => {
    expect(projectFileName(stem)).toBe(name);
  });

  it('names a template file after its trimmed name', () => {
    expect(templateFileName(' Standard / Steel ')).toBe('Standard_Steel.kavrin-template.json');
  });

  const decision = (id: string) => ({ id } as Decision);

  it('counts the added decisions and carries reviews into and out of versions', () => {
    expect(countAdded([decision('a')], [decision('a'), decision('b'), decision('c')])).toBe(2);
    const project = { versions: [{ run_id: 'r1', spec: {}, review: [] }, { run_id: 'r2', spec: {}, review: [decision('x')] }], current: 1 };
    const updated = projectWithReviews(project, new Map([['r1', { runId: 'r1', decisions: [decision('n')], made: ['n'] }]]));
    expect(updated.versions.map((version) => version.review.map((d) => d.id))).toEqual([['n'], ['x']]);
    expect(reviewFromProject(updated, 'r2')).toEqual({ runId: 'r2', decisions: [decision('x')], made: [] });
    expect(reviewFromProject(updated, 'r3')).toBeUndefined();
  });
});
