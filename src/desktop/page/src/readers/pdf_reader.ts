// The PDF reader: the PDF library (loaded from the readers folder, with its own worker) turns a
// PDF file into the framed answer "kavrin.pdf/1".
import type { Picture } from './grey_raster.js';
import { frame, LIMITS, Rasters, walkPage, type Ops } from './pdf_walk.js';
import { wellFormed } from './well_formed.js';

// The library's own decoding stops at this many pixels; a larger picture never arrives and
// counts as not ready.
export const LARGEST_DECODED_PICTURE = 40_000_000;

/* eslint-disable @typescript-eslint/no-explicit-any */
type Library = any;

export interface PdfReader {
  read(bytes: Uint8Array): Promise<Uint8Array>;
  stop(): void;
}

export async function loadPdfLibrary(folder: string): Promise<Library> {
  return import(/* @vite-ignore */ new URL('pdf.min.mjs', folder).href);
}

// Pages are read by up to this many library workers side by side, each holding its own copy of
// the document: most of a drawing page's time goes into the library's worker listing the page's
// operations and handing them over, which the workers do in parallel.
export const PDF_LANES = 3;

const DOCUMENT_OPTIONS = {
  enableXfa: false,
  disableFontFace: true,
  useSystemFonts: false,
  stopAtErrors: true,
  disableStream: true,
  disableRange: true,
  disableAutoFetch: true,
  isEvalSupported: false,
  isImageDecoderSupported: false,
  isOffscreenCanvasSupported: false,
  maxImageSize: LARGEST_DECODED_PICTURE,
  cMapPacked: true,
};

interface TextItem { str?: string; transform: number[]; width: number; height: number }
interface FetchedPage { page: any; items: TextItem[]; list: any }

export function pdfReader(library: Library, folder: string): PdfReader {
  const reader = `pdfjs-dist ${library.version}`;
  const workers: any[] = [];
  const worker = (lane: number) => (workers[lane] ??= new library.PDFWorker({
    port: new Worker(new URL('pdf.worker.min.mjs', folder).href, { type: 'module' }),
  }));
  const open = (bytes: Uint8Array, lane: number) => library.getDocument({
    ...DOCUMENT_OPTIONS,
    data: bytes.slice(),
    worker: worker(lane),
    cMapUrl: new URL('cmaps/', folder).href,
    standardFontDataUrl: new URL('standard_fonts/', folder).href,
  });
  const answer = (rest: Record<string, unknown>, rasters = new Rasters()) =>
    frame({ format: 'kavrin.pdf/1', reader, ...rest }, rasters);
  return {
    stop() {
      for (const each of workers) each?.destroy();
      workers.length = 0;
    },
    async read(bytes) {
      if (bytes.length === 0) return answer({ status: 'error', error: 'empty' });
      const tasks = [open(bytes, 0)];
      try {
        let first: any;
        try {
          first = await tasks[0].promise;
        } catch (error) {
          return answer({ status: 'error', error: (error as Error)?.name === 'PasswordException' ? 'encrypted' : 'damaged' });
        }
        const count: number = first.numPages;
        if (count > LIMITS.pages) return answer({ status: 'error', error: 'too_large' });
        while (tasks.length < Math.min(PDF_LANES, count)) tasks.push(open(bytes, tasks.length));
        const documents = [first, ...await Promise.all(tasks.slice(1).map((task) => task.promise))];
        // Page n is read by lane (n - 1) mod lanes; each lane works one page ahead of the walk,
        // which takes the pages in order (the rasters' offsets follow it).
        const pending = new Map<number, Promise<FetchedPage>>();
        const request = (number: number) => {
          if (number > count || pending.has(number)) return;
          const fetched = fetchPage(library, documents[(number - 1) % documents.length], number);
          fetched.catch(() => {});
          pending.set(number, fetched);
        };
        const rasters = new Rasters();
        const pages = [];
        for (let number = 1; number <= count; number++) {
          for (let ahead = number; ahead < number + documents.length; ahead++) request(ahead);
          const { page, items, list } = await pending.get(number)!;
          pending.delete(number);
          try {
            pages.push(await readPage(library, page, items, list, rasters));
          } finally {
            page.cleanup();
          }
        }
        return answer({ status: 'ok', pages }, rasters);
      } catch {
        return answer({ status: 'error', error: 'damaged' });
      } finally {
        await Promise.all(tasks.map((task) => task.destroy().catch(() => {})));
      }
    },
  };
}

// One page with its texts and its operator list, asked of the page's library worker together.
async function fetchPage(library: Library, document: any, number: number): Promise<FetchedPage> {
  const page = await document.getPage(number);
  const [items, list] = await Promise.all([
    textItems(page),
    page.getOperatorList({ annotationMode: library.AnnotationMode.DISABLE }),
  ]);
  return { page, items, list };
}

// The page's text items from the library's text stream, read chunk by chunk: the library's own
// collecting iterates the stream with for await, which WebKit's streams do not offer.
async function textItems(page: any): Promise<TextItem[]> {
  const stream = page.streamTextContent({ includeMarkedContent: false, disableNormalization: false });
  const reader = stream.getReader();
  const items: TextItem[] = [];
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return items;
    for (const item of value.items as TextItem[]) items.push(item);
  }
}

async function readPage(library: Library, page: any, items: TextItem[], list: any, rasters: Rasters) {
  const texts = [];
  let over = 0;
  for (const item of items) {
    if (!item.str) continue;
    if (texts.length >= LIMITS.texts) {
      over += 1;
      continue;
    }
    texts.push({ s: wellFormed(item.str), m: Array.from(item.transform), w: item.width, h: item.height });
  }
  const drawing = await walkPage(list, library.OPS as Ops, rasters, (id) => picture(page, id));
  if (over > 0) drawing.skipped.texts_over_limit = over;
  const rotate = ((page.rotate % 360) + 360) % 360;
  return { box: Array.from(page.view), rotate, unit: page.userUnit || 1, texts, ...drawing };
}

// The decoded picture of an image object, waited for at most 10 seconds.
function picture(page: any, id: string): Promise<Picture | null> {
  const objects = id.startsWith('g_') ? page.commonObjs : page.objs;
  return new Promise((resolve) => {
    const timer = setTimeout(() => resolve(null), LIMITS.pictureWaitMs);
    objects.get(id, (data: Picture | null) => {
      clearTimeout(timer);
      resolve(data ?? null);
    });
  });
}
