// The readers an engine worker starts for its reader questions: the PDF library is loaded at
// once, the recogniser on the first picture. A reader that overran its time is stopped and
// starts afresh on the next question.
import type { PageReaders } from '../engine/worker/engine_worker_handler.js';
import { ocrReader } from './ocr_reader.js';
import { loadPdfLibrary, pdfReader } from './pdf_reader.js';

export async function startReaders(address: string): Promise<PageReaders> {
  const pdfFolder = new URL('pdf/', address).href;
  const ocrFolder = new URL('ocr/', address).href;
  const [library, versions] = await Promise.all([
    loadPdfLibrary(pdfFolder),
    fetch(new URL('versions.json', address)).then((response) => response.json() as Promise<Record<string, string>>),
  ]);
  const pdf = pdfReader(library, pdfFolder);
  let ocr: ReturnType<typeof ocrReader> | undefined;
  const recogniser = () => (ocr ??= ocrReader(ocrFolder, versions['tesseract.js'] ?? ''));
  return {
    pdf: (bytes) => pdf.read(bytes),
    ocr: (picture) => recogniser().read(picture),
    reset(kind) {
      if (kind === 'pdf') pdf.stop();
      else recogniser().stop();
    },
  };
}
