// Reader answers by question name, oldest first out; one name stands for one input, so a kept
// answer is never replaced.
export const ANSWER_CACHE_BYTES = 96 * 1024 * 1024;
export const LARGEST_KEPT_ANSWER = 48 * 1024 * 1024;

export class AnswerCache {
  private readonly answers = new Map<string, Uint8Array>();
  private total = 0;

  get(name: string): Uint8Array | undefined {
    return this.answers.get(name);
  }

  put(name: string, answer: Uint8Array): void {
    if (answer.length > LARGEST_KEPT_ANSWER || this.answers.has(name)) return;
    this.answers.set(name, answer);
    this.total += answer.length;
    for (const [oldest, kept] of this.answers) {
      if (this.total <= ANSWER_CACHE_BYTES) break;
      this.answers.delete(oldest);
      this.total -= kept.length;
    }
  }
}
