// The errors with which the engine pool's operations fail.
export class Cancelled extends Error {
  constructor() {
    super('cancelled');
    this.name = 'Cancelled';
  }
}

export class Refused extends Error {
  constructor(readonly reason: string) {
    super(`refused: ${reason}`);
    this.name = 'Refused';
  }
}

export interface Diagnostic {
  code: string;
  severity: 'error';
  params: Record<string, unknown>;
  source_refs: unknown[];
}

export type FailureCode = 'engine.failed' | 'engine.out_of_memory' | 'engine.inputs_changed';

export class EngineFailure extends Error {
  readonly diagnostic: Diagnostic;

  constructor(code: FailureCode | Diagnostic) {
    const diagnostic = typeof code === 'string'
      ? { code, severity: 'error' as const, params: {}, source_refs: [] }
      : code;
    super(diagnostic.code);
    this.name = 'EngineFailure';
    this.diagnostic = diagnostic;
  }
}

// The failure of a worker's "failed" answer: "memory" keeps the worker, anything else ends it.
export const failureOf = (reason: string): EngineFailure =>
  new EngineFailure(reason === 'memory' ? 'engine.out_of_memory' : 'engine.failed');
