// Fetches, checks and keeps the engine's module files. A file's name carries its digest, so an
// address never serves two contents; the store keeps a manifest of its own beside the files.
import type { CacheStorageLike, ResponseCache } from './memory_store.js';
import { ModuleError } from './module_error.js';

export type ModuleId = 'core' | 'report' | 'solid';

export interface ModuleEntry {
  id: string;
  file: string;
  bytes: number;
  sha256: string;
  abi: number;
}

export interface Manifest {
  version: string;
  modules: ModuleEntry[];
}

export type ModuleStatus = 'absent' | 'installed' | 'outdated';
export type Progress = (received: number, announced: number) => void;

export interface ModuleStoreSettings {
  base: string | URL; // the engine/ folder
  store: CacheStorageLike;
  fetch: (address: string) => Promise<Response>;
  cacheName?: string;
}

export async function sha256Hex(data: Uint8Array): Promise<string> {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', data as Uint8Array<ArrayBuffer>));
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

export class ModuleStore {
  private readonly base: URL;
  private readonly manifestAddress: string;

  constructor(private readonly settings: ModuleStoreSettings) {
    this.base = new URL(settings.base);
    this.manifestAddress = this.address('modules.json');
  }

  async manifest(): Promise<Manifest> {
    try {
      return await this.live();
    } catch {
      const kept = await this.kept();
      if (!kept) throw new ModuleError('offline');
      return kept;
    }
  }

  async status(id: ModuleId): Promise<ModuleStatus> {
    const entry = (await this.kept())?.modules.find((module) => module.id === id);
    if (!entry || !(await (await this.cache()).match(this.address(entry.file)))) return 'absent';
    let live: Manifest;
    try {
      live = await this.manifest();
    } catch {
      return 'installed';
    }
    return live.modules.find((module) => module.id === id)?.sha256 === entry.sha256 ? 'installed' : 'outdated';
  }

  async install(id: ModuleId, progress?: Progress): Promise<ModuleEntry> {
    const { manifest, entry, body } = await this.fetchModule(id);
    const data = await receive(body, entry.bytes, progress);
    if (data.length !== entry.bytes || (await sha256Hex(data)) !== entry.sha256) {
      throw new ModuleError('corrupt');
    }
    const cache = await this.cache();
    await cache.put(this.address(entry.file), new Response(data as Uint8Array<ArrayBuffer>, {
      headers: { 'content-type': 'application/wasm' },
    }));
    const before = await this.kept();
    const previous = before?.modules.find((module) => module.id === id);
    const kept: Manifest = {
      version: manifest.version,
      modules: [...(before?.modules.filter((module) => module.id !== id) ?? []), entry],
    };
    await cache.put(this.manifestAddress, new Response(JSON.stringify(kept), {
      headers: { 'content-type': 'application/json' },
    }));
    if (previous && previous.file !== entry.file) await cache.delete(this.address(previous.file));
    return entry;
  }

  async bytes(id: ModuleId): Promise<{ entry: ModuleEntry; data: Uint8Array }> {
    const entry = (await this.kept())?.modules.find((module) => module.id === id);
    const response = entry && (await (await this.cache()).match(this.address(entry.file)));
    if (!entry || !response) throw new ModuleError('absent');
    const data = new Uint8Array(await response.arrayBuffer());
    if ((await sha256Hex(data)) !== entry.sha256) throw new ModuleError('corrupt');
    return { entry, data };
  }

  async load(id: ModuleId): Promise<WebAssembly.Module> {
    const { data } = await this.bytes(id);
    return WebAssembly.compile(data as Uint8Array<ArrayBuffer>);
  }

  private address(file: string): string {
    return new URL(file, this.base).href;
  }

  private cache(): Promise<ResponseCache> {
    return this.settings.store.open(this.settings.cacheName ?? 'kavrin-modules-v1');
  }

  private async kept(): Promise<Manifest | undefined> {
    const response = await (await this.cache()).match(this.manifestAddress);
    return response ? ((await response.json()) as Manifest) : undefined;
  }

  private async live(): Promise<Manifest> {
    const response = await this.settings.fetch(this.manifestAddress);
    if (!response.ok) throw new ModuleError('offline');
    return (await response.json()) as Manifest;
  }

  // The live manifest's entry of id and the response of its file; every failure is "offline",
  // except a manifest without the id.
  private async fetchModule(id: ModuleId): Promise<{ manifest: Manifest; entry: ModuleEntry; body: Response }> {
    let manifest: Manifest;
    try {
      manifest = await this.live();
    } catch {
      throw new ModuleError('offline');
    }
    const entry = manifest.modules?.find((module) => module.id === id);
    if (!entry) throw new ModuleError('unknown');
    let body: Response;
    try {
      body = await this.settings.fetch(this.address(entry.file));
    } catch {
      throw new ModuleError('offline');
    }
    if (!body.ok) throw new ModuleError('offline');
    return { manifest, entry, body };
  }
}

// Receives a body piece by piece, abandoning it as soon as it grows beyond the announced size.
async function receive(response: Response, announced: number, progress?: Progress): Promise<Uint8Array> {
  const pieces: Uint8Array[] = [];
  let total = 0;
  const add = (piece: Uint8Array): void => {
    total += piece.length;
    if (total > announced) throw new ModuleError('corrupt');
    pieces.push(piece);
    progress?.(total, announced);
  };
  const reader = response.body?.getReader();
  try {
    if (!reader) {
      add(new Uint8Array(await response.arrayBuffer()));
    } else {
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        add(value);
      }
    }
  } catch (error) {
    void reader?.cancel().catch(() => {});
    throw error instanceof ModuleError ? error : new ModuleError('offline');
  }
  const data = new Uint8Array(total);
  let at = 0;
  for (const piece of pieces) {
    data.set(piece, at);
    at += piece.length;
  }
  return data;
}
