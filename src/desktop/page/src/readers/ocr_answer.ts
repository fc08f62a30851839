// The text recogniser's side that needs no recogniser: the check of the binary PGM picture and
// the mapping of recognised words onto the answer "kavrin.ocr/1".
import { cutText, wellFormed } from './well_formed.js';

export const OCR_LIMITS = { inputBytes: 4_000_100, pixels: 4_000_000, words: 2000, characters: 80 };

const HEADER = /^P5\s(\d{1,5})\s(\d{1,5})\s255\s/;

// The picture's size when it is a binary PGM within the limits, else undefined.
export function pgmSize(picture: Uint8Array): { width: number; height: number } | undefined {
  if (picture.length > OCR_LIMITS.inputBytes) return undefined;
  const head = String.fromCharCode(...picture.subarray(0, 32));
  const match = HEADER.exec(head);
  if (!match) return undefined;
  const width = Number(match[1]);
  const height = Number(match[2]);
  if (width < 1 || height < 1 || width * height > OCR_LIMITS.pixels) return undefined;
  if (picture.length !== match[0].length + width * height) return undefined;
  return { width, height };
}

export interface RecognisedWord {
  text?: string;
  confidence?: number;
  bbox?: { x0: number; y0: number; x1: number; y1: number } | null;
}

export interface Block {
  paragraphs?: { lines?: { words?: RecognisedWord[] }[] }[];
}

export interface Word { t: string; c: number; b: [number, number, number, number] }

const CONTROL = /\p{Cc}/gu;

export function wordsOf(blocks: Block[] | null | undefined, width: number, height: number): Word[] {
  const words: Word[] = [];
  for (const block of blocks ?? []) {
    for (const paragraph of block.paragraphs ?? []) {
      for (const line of paragraph.lines ?? []) {
        for (const word of line.words ?? []) {
          const text = cutText(wellFormed((word.text ?? '').replace(CONTROL, '').trim()), OCR_LIMITS.characters);
          if (!text || !word.bbox || words.length >= OCR_LIMITS.words) continue;
          const box: Word['b'] = [Math.max(0, word.bbox.x0), Math.max(0, word.bbox.y0),
            Math.min(width, word.bbox.x1), Math.min(height, word.bbox.y1)];
          if (box[0] >= box[2] || box[1] >= box[3]) continue;
          const confidence = Number.isFinite(word.confidence) ? Math.min(100, Math.max(0, word.confidence!)) : 0;
          words.push({ t: text, c: Math.round(confidence * 10) / 10, b: box });
        }
      }
    }
  }
  return words;
}
