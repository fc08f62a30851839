// The PDF reader: turns a PDF file into the framed answer "kavrin.pdf/1". Its pages are read by
// lanes, module workers each holding the PDF library (parser included) and its own copy of the
// document: a drawing page's time goes into listing its operations and walking them, which the
// lanes do side by side; the reader puts their pages together in page order.
import type { FromLane, ToLane } from './pdf_lane.js';
import type { Opened, ReadPage } from './pdf_pages.js';
import { frame, frameText, LIMITS, Rasters } from './pdf_walk.js';

export { LARGEST_DECODED_PICTURE, loadPdfLibrary } from './pdf_pages.js';

/* eslint-disable @typescript-eslint/no-explicit-any */
type Library = any;

export interface PdfReader {
  read(bytes: Uint8Array): Promise<Uint8Array>;
  stop(): void;
}

export const PDF_LANES = 4;

type Question = ToLane extends infer T ? T extends { id: number } ? Omit<T, 'id' | 'folder'> : never : never;

class Lane {
  private readonly worker = new Worker(new URL('./pdf_lane_worker.ts', import.meta.url), { type: 'module' });
  private readonly waiting = new Map<number, { resolve: (answer: any) => void; reject: (error: Error) => void }>();
  private asked = 0;
  stopped = false;

  constructor(private readonly folder: string) {
    this.worker.onmessage = ({ data }: MessageEvent<FromLane>) => {
      const waiting = this.waiting.get(data.id);
      this.waiting.delete(data.id);
      if ('failed' in data) waiting?.reject(new Error('the lane failed'));
      else waiting?.resolve(data.answer);
    };
    this.worker.onerror = () => this.stop();
    this.ask({ kind: 'load' }).catch(() => {});
  }

  ask<T>(question: Question, transfer: Transferable[] = []): Promise<T> {
    const id = ++this.asked;
    return new Promise<T>((resolve, reject) => {
      this.waiting.set(id, { resolve, reject });
      this.worker.postMessage({ ...question, id, folder: this.folder }, transfer);
    });
  }

  tell(message: Extract<ToLane, { kind: 'rasters_before' }>): void {
    this.worker.postMessage(message);
  }

  stop(): void {
    this.stopped = true;
    this.worker.terminate();
    for (const { reject } of this.waiting.values()) reject(new Error('the lane was stopped'));
    this.waiting.clear();
  }
}

export function pdfReader(library: Library, folder: string): PdfReader {
  const reader = `pdfjs-dist ${library.version}`;
  const lanes: Lane[] = [];
  const lane = (index: number) => {
    if (!lanes[index] || lanes[index].stopped) lanes[index] = new Lane(folder);
    return lanes[index];
  };
  const open = (index: number, bytes: Uint8Array) => {
    const copy = bytes.slice();
    return lane(index).ask<Opened>({ kind: 'open', bytes: copy }, [copy.buffer]);
  };
  // The lanes load the library as soon as the reader starts.
  for (let index = 0; index < PDF_LANES; index++) lane(index);
  const answer = (rest: Record<string, unknown>) => frame({ format: 'kavrin.pdf/1', reader, ...rest }, new Rasters());
  return {
    stop() {
      for (const each of lanes) each.stop();
      lanes.length = 0;
    },
    async read(bytes) {
      if (bytes.length === 0) return answer({ status: 'error', error: 'empty' });
      const used = [lane(0)];
      try {
        const first = await open(0, bytes);
        if ('error' in first) return answer({ status: 'error', error: first.error });
        const count = first.pages;
        if (count > LIMITS.pages) return answer({ status: 'error', error: 'too_large' });
        while (used.length < Math.min(PDF_LANES, count)) used.push(lane(used.length));
        const others = await Promise.all(used.slice(1).map((_, index) => open(index + 1, bytes)));
        if (others.some((opened) => 'error' in opened)) return answer({ status: 'error', error: 'damaged' });
        // Page n is read by lane (n - 1) mod lanes, each lane two pages ahead of the reader,
        // which takes the pages in order (the rasters' offsets follow it).
        const laneOf = (number: number) => used[(number - 1) % used.length];
        const pending = new Map<number, Promise<ReadPage>>();
        const request = (number: number) => {
          if (number > count || pending.has(number)) return;
          const page = laneOf(number).ask<ReadPage>({ kind: 'page', number });
          page.catch(() => {});
          pending.set(number, page);
        };
        const rasters = new Rasters();
        const pages: string[] = [];
        for (let number = 1; number <= count; number++) {
          for (let ahead = number; ahead < number + 2 * used.length; ahead++) request(ahead);
          laneOf(number).tell({ kind: 'rasters_before', number, bytes: rasters.bytes });
          const page = await pending.get(number)!;
          pending.delete(number);
          pages.push(page.text);
          rasters.append(page.rasters);
        }
        const head = JSON.stringify({ format: 'kavrin.pdf/1', reader, status: 'ok', pages: [] });
        return frameText(`${head.slice(0, -2)}${pages.join(',')}]}`, rasters);
      } catch {
        return answer({ status: 'error', error: 'damaged' });
      } finally {
        await Promise.all(used.map((each) => each.ask({ kind: 'close' }).catch(() => {})));
      }
    },
  };
}
