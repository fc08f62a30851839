import { describe, expect, it } from 'vitest';
import { HandOverPort } from '../../src/readers/hand_over_port';

const received = (port: HandOverPort) => new Promise<unknown>((resolve) => port.addEventListener('message', ({ data }) => resolve(data)));

describe('hand-over port', () => {
  it('copies what the sender may change and hands transferred buffers over', async () => {
    const port = new HandOverPort();
    const arrived = received(port);
    const moved = new Float32Array([1, 2]);
    const kept = new Uint8Array([3]);
    const shared = { n: 1 };
    const message: Record<string, unknown> = { ops: [1, [moved], kept], shared, again: shared, when: new Date(5), error: new TypeError('x') };
    message.self = message;
    port.postMessage(message, [moved.buffer]);
    (message.ops as unknown[]).length = 0;
    kept[0] = 9;
    shared.n = 2;
    const data = await arrived as Record<string, any>;
    expect(data.ops[1][0]).toBe(moved);
    expect(Array.from(data.ops[2])).toEqual([3]);
    expect(data.shared).toEqual({ n: 1 });
    expect(data.again).toBe(data.shared);
    expect(data.self).toBe(data);
    expect(data.when).toBeInstanceOf(Date);
    expect(data.when).not.toBe(message.when);
    expect([data.error.name, data.error.message]).toEqual(['TypeError', 'x']);
  });

  it('delivers after the sender goes on, and no more once the listener is aborted', async () => {
    const port = new HandOverPort();
    const seen: unknown[] = [];
    const stop = new AbortController();
    port.addEventListener('message', ({ data }) => seen.push(data), { signal: stop.signal });
    port.postMessage(1);
    expect(seen).toEqual([]);
    await Promise.resolve();
    stop.abort();
    port.postMessage(2);
    await new Promise((done) => setTimeout(done, 0));
    expect(seen).toEqual([1]);
  });
});
