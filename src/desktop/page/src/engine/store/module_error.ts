// The module store's error: "module: " and the reason.
export type ModuleReason = 'offline' | 'unknown' | 'corrupt' | 'absent';

export class ModuleError extends Error {
  constructor(readonly reason: ModuleReason) {
    super(`module: ${reason}`);
    this.name = 'ModuleError';
  }
}
