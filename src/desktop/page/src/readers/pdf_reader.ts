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

export function pdfReader(library: Library, folder: string): PdfReader {
  const reader = `pdfjs-dist ${library.version}`;
  let worker: any;
  const started = () => {
    worker ??= new library.PDFWorker({
      port: new Worker(new URL('pdf.worker.min.mjs', folder).href, { type: 'module' }),
    });
    return worker;
  };
  const answer = (rest: Record<string, unknown>, rasters = new Rasters()) =>
    frame({ format: 'kavrin.pdf/1', reader, ...rest }, rasters);
  return {
    stop() {
      worker?.destroy();
      worker = undefined;
    },
    async read(bytes) {
      if (bytes.length === 0) return answer({ status: 'error', error: 'empty' });
      const task = library.getDocument({
        data: bytes.slice(),
        worker: started(),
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
        cMapUrl: new URL('cmaps/', folder).href,
        cMapPacked: true,
        standardFontDataUrl: new URL('standard_fonts/', folder).href,
      });
      let document: any;
      try {
        document = await task.promise;
      } catch (error) {
        await task.destroy().catch(() => {});
        return answer({ status: 'error', error: (error as Error)?.name === 'PasswordException' ? 'encrypted' : 'damaged' });
      }
      try {
        if (document.numPages > LIMITS.pages) return answer({ status: 'error', error: 'too_large' });
        const rasters = new Rasters();
        const pages = [];
        for (let number = 1; number <= document.numPages; number++) {
          const page = await document.getPage(number);
          try {
            pages.push(await readPage(library, page, rasters));
          } finally {
            page.cleanup();
          }
        }
        return answer({ status: 'ok', pages }, rasters);
      } catch {
        return answer({ status: 'error', error: 'damaged' });
      } finally {
        await document.destroy().catch(() => {});
      }
    },
  };
}

async function readPage(library: Library, page: any, rasters: Rasters) {
  const content = await page.getTextContent({ includeMarkedContent: false, disableNormalization: false });
  const texts = [];
  let over = 0;
  for (const item of content.items as { str?: string; transform: number[]; width: number; height: number }[]) {
    if (!item.str) continue;
    if (texts.length >= LIMITS.texts) {
      over += 1;
      continue;
    }
    texts.push({ s: wellFormed(item.str), m: Array.from(item.transform), w: item.width, h: item.height });
  }
  const list = await page.getOperatorList({ annotationMode: library.AnnotationMode.DISABLE });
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
