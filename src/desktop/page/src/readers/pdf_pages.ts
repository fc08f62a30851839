// The pages of one PDF document read in this thread: the PDF library runs its parser here too,
// joined to it by a port that hands messages over within the thread, so a page's operator list is
// walked where it is made, and only the page's JSON text and its rasters leave the thread.
import type { Picture } from './grey_raster.js';
import { HandOverPort } from './hand_over_port.js';
import { LIMITS, paintsImages, Rasters, walkPage } from './pdf_walk.js';
import { wellFormed } from './well_formed.js';

// The library's own decoding stops at this many pixels; a larger picture never arrives and
// counts as not ready.
export const LARGEST_DECODED_PICTURE = 40_000_000;

/* eslint-disable @typescript-eslint/no-explicit-any */
type Library = any;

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

export async function loadPdfLibrary(folder: string): Promise<Library> {
  return import(/* @vite-ignore */ new URL('pdf.min.mjs', folder).href);
}

// An opened document's page count, or the error word of a file that does not open.
export type Opened = { pages: number } | { error: 'encrypted' | 'damaged' };

// One page's record as JSON text, with the rasters its images keep.
export interface ReadPage {
  text: string;
  rasters: Pick<Rasters, 'parts' | 'bytes'>;
}

export class PdfPages {
  private task: any;
  private document: any;

  private constructor(private readonly library: Library, private readonly folder: string, private readonly worker: any) {}

  // The library with its parser loaded into this thread, the two joined by one port.
  static async load(folder: string): Promise<PdfPages> {
    const [library, parser] = await Promise.all([loadPdfLibrary(folder),
      import(/* @vite-ignore */ new URL('pdf.worker.min.mjs', folder).href)]);
    const port = new HandOverPort();
    parser.WorkerMessageHandler.initializeFromPort(port);
    return new PdfPages(library, folder, new library.PDFWorker({ port }));
  }

  async open(bytes: Uint8Array): Promise<Opened> {
    await this.close();
    this.task = this.library.getDocument({
      ...DOCUMENT_OPTIONS,
      data: bytes,
      worker: this.worker,
      cMapUrl: new URL('cmaps/', this.folder).href,
      standardFontDataUrl: new URL('standard_fonts/', this.folder).href,
    });
    try {
      this.document = await this.task.promise;
    } catch (error) {
      return { error: (error as Error)?.name === 'PasswordException' ? 'encrypted' : 'damaged' };
    }
    return { pages: this.document.numPages };
  }

  async close(): Promise<void> {
    const task = this.task;
    this.task = this.document = undefined;
    await task?.destroy().catch(() => {});
  }

  // Page `number`; `rastersBefore` gives the bytes of the rasters the earlier pages keep, asked
  // only when the page has images (the limit on rasters holds for the whole answer).
  async page(number: number, rastersBefore: () => Promise<number>): Promise<ReadPage> {
    const page = await this.document.getPage(number);
    try {
      const [items, list] = await Promise.all([
        textItems(page),
        page.getOperatorList({ annotationMode: this.library.AnnotationMode.DISABLE }),
      ]);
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
      const rasters = new Rasters(paintsImages(list, this.library.OPS) ? await rastersBefore() : 0);
      const drawing = await walkPage(list, this.library.OPS, rasters, (id) => picture(page, id));
      if (over > 0) drawing.skipped.texts_over_limit = over;
      const rotate = ((page.rotate % 360) + 360) % 360;
      const record = { box: Array.from(page.view), rotate, unit: page.userUnit || 1, texts, ...drawing };
      return { text: JSON.stringify(record), rasters: { parts: rasters.parts, bytes: rasters.bytes } };
    } finally {
      page.cleanup();
    }
  }
}

interface TextItem { str?: string; transform: number[]; width: number; height: number }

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
