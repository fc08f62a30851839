// The errors of a module host: "engine: " and the reason.
export type EngineReason = 'incompatible' | 'failed' | 'memory';

export class EngineError extends Error {
  constructor(readonly reason: EngineReason) {
    super(`engine: ${reason}`);
    this.name = 'EngineError';
  }
}
