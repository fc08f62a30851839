// The text recogniser: a WebAssembly build of Tesseract with the English trained data, started on
// the first picture, in a worker of its own.
import { OCR_LIMITS, pgmSize, wordsOf, type Block } from './ocr_answer.js';

/* eslint-disable @typescript-eslint/no-explicit-any */
export interface OcrReader {
  read(picture: Uint8Array): Promise<Uint8Array>;
  stop(): void;
}

const encode = (answer: unknown) => new TextEncoder().encode(JSON.stringify(answer));

export function ocrReader(folder: string, version: string): OcrReader {
  const reader = `tesseract.js ${version} eng`;
  let recogniser: Promise<any> | undefined;
  const start = async () => {
    const library = (await import(/* @vite-ignore */ new URL('tesseract.esm.min.js', folder).href)).default;
    const worker = await library.createWorker('eng', library.OEM.LSTM_ONLY, {
      workerPath: new URL('worker.min.js', folder).href,
      corePath: new URL('core/', folder).href,
      langPath: new URL('lang', folder).href,
      workerBlobURL: false,
      cacheMethod: 'none',
      gzip: true,
    });
    await worker.setParameters({ tessedit_pageseg_mode: '11', debug_file: '/dev/null' });
    return worker;
  };
  return {
    stop() {
      const running = recogniser;
      recogniser = undefined;
      void running?.then((worker) => worker.terminate(), () => {});
    },
    async read(picture) {
      const size = pgmSize(picture);
      if (!size) return encode({ format: 'kavrin.ocr/1', reader, status: 'error', error: 'picture' });
      recogniser ??= start();
      const worker = await recogniser;
      const { data } = await worker.recognize(picture, {}, { blocks: true, text: false, hocr: false, tsv: false });
      const words = wordsOf(data.blocks as Block[], size.width, size.height);
      return encode({ format: 'kavrin.ocr/1', reader, status: 'ok', words: words.slice(0, OCR_LIMITS.words) });
    },
  };
}
