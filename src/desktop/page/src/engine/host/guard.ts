// One instance's guard: a call on a broken instance fails without entering it; "memory" leaves
// it usable; anything else breaks it and becomes "failed".
import { EngineError } from './errors.js';

export class Guard {
  private usable = true;

  run<T>(call: () => T): T {
    if (!this.usable) throw new EngineError('failed');
    try {
      return call();
    } catch (error) {
      if (error instanceof EngineError && error.reason === 'memory') throw error;
      this.usable = false;
      throw new EngineError('failed');
    }
  }

  get broken(): boolean {
    return !this.usable;
  }
}
