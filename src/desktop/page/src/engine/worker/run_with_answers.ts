// The passes of a call that asks reader questions: each pass collects the questions the module
// could not have answered, the readers answer them, and the call is made again, at most five
// times in all.
import type { AnswerCache } from './answer_cache.js';

export const MOST_PASSES = 5;

export interface ToolHost {
  setTool(tool: ((name: string, input: Uint8Array) => Uint8Array | null) | undefined): void;
}

// Answers one question, or gives null (no reader, a failure, a time-out).
export type Ask = (name: string, input: Uint8Array) => Promise<Uint8Array | null>;

export async function runWithAnswers<T>(host: ToolHost, call: () => T, ask: Ask, cache: AnswerCache):
  Promise<{ output: T; answers: Map<string, Uint8Array | null> }> {
  const answers = new Map<string, Uint8Array | null>();
  const open = new Map<string, Uint8Array>();
  host.setTool((name, input) => {
    if (!answers.has(name)) {
      const cached = cache.get(name);
      if (cached) answers.set(name, cached);
      else if (!open.has(name)) open.set(name, input.slice());
    }
    return answers.get(name) ?? null;
  });
  try {
    for (let pass = 0; ; pass++) {
      open.clear();
      const output = call();
      if (open.size === 0 || pass === MOST_PASSES - 1) return { output, answers };
      for (const [name, input] of [...open]) {
        const answer = await ask(name, input);
        answers.set(name, answer);
        if (answer && answer.length > 0) cache.put(name, answer);
      }
    }
  } finally {
    host.setTool(undefined);
  }
}
