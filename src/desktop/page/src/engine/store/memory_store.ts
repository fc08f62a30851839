// Cache storage kept in memory: named caches of responses keyed by address. Nothing survives the
// page, so every start fetches and checks the modules again.

export interface ResponseCache {
  match(address: string): Promise<Response | undefined>;
  put(address: string, response: Response): Promise<void>;
  delete(address: string): Promise<boolean>;
}

export interface CacheStorageLike {
  open(name: string): Promise<ResponseCache>;
}

class MemoryCache implements ResponseCache {
  private readonly entries = new Map<string, Response>();

  async match(address: string): Promise<Response | undefined> {
    return this.entries.get(address)?.clone();
  }

  async put(address: string, response: Response): Promise<void> {
    this.entries.set(address, response);
  }

  async delete(address: string): Promise<boolean> {
    return this.entries.delete(address);
  }
}

export class MemoryStore implements CacheStorageLike {
  private readonly caches = new Map<string, MemoryCache>();

  async open(name: string): Promise<ResponseCache> {
    let cache = this.caches.get(name);
    if (!cache) {
      cache = new MemoryCache();
      this.caches.set(name, cache);
    }
    return cache;
  }
}
