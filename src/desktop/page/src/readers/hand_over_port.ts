// A message port between the PDF library's two halves when both run in one thread. The library's
// own in-thread port clones every message as a worker boundary would; that cloning (and the
// buffers it detaches: two per painted path) is most of a drawing page's cost. Here a message is
// copied only as far as the sender may still change it: arrays and plain objects are copied,
// the buffers the sender transfers are handed over as they are, anything else is cloned.
type Listener = (event: { data: unknown }) => void;

export class HandOverPort {
  private readonly listeners = new Set<Listener>();
  private readonly queue = Promise.resolve();

  postMessage(message: unknown, transfer?: Transferable[]): void {
    const event = { data: handOver(message, new Set(transfer ?? []), new Map()) };
    void this.queue.then(() => {
      for (const listener of [...this.listeners]) listener.call(this, event);
    });
  }

  addEventListener(_type: string, listener: Listener, options?: { signal?: AbortSignal } | null): void {
    const signal = options?.signal;
    if (signal?.aborted) return;
    this.listeners.add(listener);
    signal?.addEventListener('abort', () => this.listeners.delete(listener), { once: true });
  }

  removeEventListener(_type: string, listener: Listener): void {
    this.listeners.delete(listener);
  }

  terminate(): void {
    this.listeners.clear();
  }
}

function handOver(value: unknown, moved: Set<unknown>, made: Map<object, unknown>): unknown {
  if (typeof value !== 'object' || value === null) return value;
  const known = made.get(value);
  if (known !== undefined) return known;
  let copy: unknown;
  if (Array.isArray(value)) {
    const array: unknown[] = new Array(value.length);
    made.set(value, array);
    for (let i = 0; i < value.length; i++) array[i] = handOver(value[i], moved, made);
    return array;
  }
  if (ArrayBuffer.isView(value)) copy = moved.has(value.buffer) ? value : structuredClone(value);
  else if (value instanceof ArrayBuffer) copy = moved.has(value) ? value : value.slice(0);
  else {
    const prototype = Object.getPrototypeOf(value);
    if (prototype !== Object.prototype && prototype !== null) copy = structuredClone(value);
    else {
      const object: Record<string, unknown> = {};
      made.set(value, object);
      for (const key of Object.keys(value)) object[key] = handOver((value as Record<string, unknown>)[key], moved, made);
      return object;
    }
  }
  made.set(value, copy);
  return copy;
}
