// How the page obtains its checked engine modules, starts the engine pool and the report client,
// and offers the solid kernel. Every store is made over the page's one memory store, which
// nothing survives, and fetches without any cached copy.
import { EnginePool } from './pool/engine_pool.js';
import type { WorkerPort } from './pool/messages.js';
import type { ReportPort } from './report/messages.js';
import { ReportClient } from './report/report_client.js';
import { MemoryStore } from './store/memory_store.js';
import { ModuleStore, type ModuleId, type Progress } from './store/module_store.js';

const pageMemory = new MemoryStore();
const installs = new Map<ModuleId, Promise<void>>();

export function pageStore(base: URL | string): ModuleStore {
  return new ModuleStore({
    base: new URL('engine/', base),
    store: pageMemory,
    fetch: (address) => fetch(address, { cache: 'no-store' }),
  });
}

// Installs a module unless it is installed; callers while an install of the id runs share it.
export function ensureInstalled(store: ModuleStore, id: ModuleId, progress?: Progress): Promise<void> {
  let task = installs.get(id);
  if (!task) {
    task = (async () => {
      if ((await store.status(id)) !== 'installed') await store.install(id, progress);
    })().finally(() => installs.delete(id));
    installs.set(id, task);
  }
  return task;
}

export async function startEngine(base: URL | string): Promise<EnginePool> {
  const store = pageStore(base);
  await ensureInstalled(store, 'core');
  return new EnginePool({
    module: await store.load('core'),
    readers: new URL('readers/', base).href,
    spawn: () => new Worker(new URL('./worker/engine_worker.ts', import.meta.url), { type: 'module' }) as WorkerPort,
    processors: navigator.hardwareConcurrency,
  });
}

export function startReports(base: URL | string): ReportClient {
  return new ReportClient(async () => {
    const store = pageStore(base);
    await ensureInstalled(store, 'report');
    return store.load('report');
  }, () => new Worker(new URL('./report/report_worker.ts', import.meta.url), { type: 'module' }) as ReportPort);
}

export function preinstallReports(base: URL | string): Promise<void> {
  return ensureInstalled(pageStore(base), 'report');
}

export interface SolidModule {
  megabytes(): Promise<number | undefined>;
  installed(): Promise<boolean>;
  install(progress?: Progress): Promise<void>;
  load(): Promise<WebAssembly.Module>;
}

export function solidModule(base: URL | string): SolidModule {
  const store = pageStore(base);
  return {
    async megabytes() {
      try {
        const entry = (await store.manifest()).modules.find((module) => module.id === 'solid');
        return entry ? Math.round(entry.bytes / 1_000_000) : undefined;
      } catch {
        return undefined;
      }
    },
    installed: () => store.bytes('solid').then(() => true, () => false),
    install: (progress) => ensureInstalled(store, 'solid', progress),
    load: () => store.load('solid'),
  };
}
