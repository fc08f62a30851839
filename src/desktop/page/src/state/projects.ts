// The page's side of projects and kept items: file names, reviews carried in and out of project
// versions, and KeptItems, the kept projects, libraries and templates over the shell's shelf.
import { emptyReview, type Decision, type Review } from './review.js';
import { ShellCommands, type ShelfKind } from './shell.js';

export const KEPT_KINDS: readonly ShelfKind[] = ['projects', 'libraries', 'templates'];

export interface ProjectVersion {
  run_id: string;
  spec: unknown;
  review: Decision[];
}

export interface Project {
  versions: ProjectVersion[];
  current: number;
  [field: string]: unknown;
}

// A stem made safe for a file name: runs of other characters become one "_", leading "." and
// "_" go, at most 60 code points.
export const safeStem = (stem: string): string =>
  Array.from(stem.replace(/[^\p{L}\p{N}._-]+/gu, '_').replace(/^[._]+/, '')).slice(0, 60).join('');

export const projectFileName = (stem: string | null | undefined): string => `${safeStem(stem ?? '') || 'kavrin-project'}.kavrin`;

const KEPT_EXTENSIONS: Readonly<Record<ShelfKind, string>> = {
  projects: 'kavrin', libraries: 'kavrin-library.json', templates: 'kavrin-template.json',
};

// The name a kept item is saved under: its name made safe, or "kavrin", and its kind's extension.
export const keptFileName = (kind: ShelfKind, name: string): string => `${safeStem(name) || 'kavrin'}.${KEPT_EXTENSIONS[kind]}`;

export const templateFileName = (name: string): string =>
  `${projectFileName(name.trim()).slice(0, -'.kavrin'.length)}.kavrin-template.json`;

export function countAdded(earlier: readonly Decision[], later: readonly Decision[]): number {
  const known = new Set(earlier.map((decision) => decision.id));
  return later.filter((decision) => !known.has(decision.id)).length;
}

export function projectWithReviews(project: Project, reviews: ReadonlyMap<string, Review>): Project {
  return {
    ...project,
    versions: project.versions.map((version) => {
      const review = reviews.get(version.run_id);
      return review ? { ...version, review: review.decisions } : version;
    }),
  };
}

export function reviewFromProject(project: Project | null | undefined, runId: string): Review | undefined {
  const version = project?.versions.find((candidate) => candidate.run_id === runId);
  return version ? { ...emptyReview(runId), decisions: version.review } : undefined;
}

// The shelf as the kept items use it: a failed removal counts as done, clearing passes its
// failure on.
export interface Shelf {
  names(kind: ShelfKind): Promise<string[]>;
  read(kind: ShelfKind, name: string): Promise<Uint8Array>;
  write(kind: ShelfKind, name: string, bytes: Uint8Array): Promise<void>;
  remove(kind: ShelfKind, name: string): Promise<void>;
  clear(): Promise<number>;
}

export const shelfAccess: Shelf = {
  names: async (kind) => (await ShellCommands.shelf.names(kind)) as string[],
  read: async (kind, name) => (await ShellCommands.shelf.read(kind, name)) as Uint8Array,
  write: async (kind, name, bytes) => {
    await ShellCommands.shelf.write(kind, name, bytes);
  },
  remove: (kind, name) => ShellCommands.shelf.remove(kind, name).then(() => {}, () => {}),
  clear: () => ShellCommands.shelf.clear().then(() => 0),
};

export interface KeptRecord {
  id: string;
  name: string;
  saved: string;
  bytes: number;
}

export type Kept = { ok: true; kept: KeptRecord } | { ok: false; reason: 'quota'; needed: number } | { ok: false; reason: 'failed' };

const isQuota = (error: unknown): boolean =>
  error === 'quota' || (error instanceof DOMException && error.name === 'QuotaExceededError');

const byNewest = (a: KeptRecord, b: KeptRecord): number =>
  (a.saved < b.saved ? 1 : a.saved > b.saved ? -1 : 0) || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0);

// Kept items, two shelf files each: <id>.bin (the content) and <id>.json (its record). Every
// operation runs through one queue, so a listing never meets a keep half done.
export class KeptItems {
  private queue: Promise<unknown> = Promise.resolve();

  constructor(private readonly shelf: Shelf = shelfAccess) {}

  list(kind: ShelfKind): Promise<KeptRecord[]> {
    return this.queued(async () => {
      const names = new Set(await this.shelf.names(kind));
      const records: KeptRecord[] = [];
      for (const name of names) {
        if (!name.endsWith('.json')) continue;
        try {
          const record = JSON.parse(new TextDecoder().decode(await this.shelf.read(kind, name))) as KeptRecord;
          if (names.has(`${record.id}.bin`)) records.push(record);
        } catch {
          // An unreadable record is skipped and left where it is.
        }
      }
      const kept = new Set(records.map((record) => `${record.id}.bin`));
      for (const name of names) if (name.endsWith('.bin') && !kept.has(name)) await this.shelf.remove(kind, name);
      return records.sort(byNewest);
    });
  }

  // Writes the content before the record. A new item that fails leaves neither file; a
  // replacement never removes the item kept before.
  put(kind: ShelfKind, name: string, saved: string, bytes: Uint8Array, id: string = crypto.randomUUID()): Promise<Kept> {
    return this.queued(async () => {
      const record: KeptRecord = { id, name, saved, bytes: bytes.length };
      let existing: Set<string>;
      try {
        existing = new Set(await this.shelf.names(kind));
      } catch {
        existing = new Set();
      }
      const written: string[] = [];
      try {
        for (const [file, content] of [[`${id}.bin`, bytes], [`${id}.json`, new TextEncoder().encode(JSON.stringify(record))]] as const) {
          await this.shelf.write(kind, file, content);
          written.push(file);
        }
        return { ok: true, kept: record } as Kept;
      } catch (error) {
        const replacing = existing.has(`${id}.json`);
        for (const file of [`${id}.json`, `${id}.bin`]) {
          if (!replacing || (written.includes(file) && !existing.has(file))) await this.shelf.remove(kind, file);
        }
        return isQuota(error) ? { ok: false, reason: 'quota', needed: bytes.length } : { ok: false, reason: 'failed' };
      }
    });
  }

  get(kind: ShelfKind, id: string): Promise<Uint8Array | undefined> {
    return this.queued(() => this.shelf.read(kind, `${id}.bin`).catch(() => undefined));
  }

  remove(kind: ShelfKind, id: string): Promise<void> {
    return this.queued(async () => {
      await this.shelf.remove(kind, `${id}.json`);
      await this.shelf.remove(kind, `${id}.bin`);
    });
  }

  async clear(): Promise<{ left: number }> {
    await this.queued(() => this.shelf.clear());
    const lists = await Promise.all(KEPT_KINDS.map((kind) => this.list(kind)));
    return { left: lists.reduce((sum, list) => sum + list.length, 0) };
  }

  private queued<T>(work: () => Promise<T>): Promise<T> {
    const next = this.queue.then(work, work);
    this.queue = next.catch(() => {});
    return next;
  }
}
