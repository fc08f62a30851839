// The messages between the PDF reader and its lanes, the module workers that read pages.
export type ToLane =
  | { kind: 'load'; id: number; folder: string }
  | { kind: 'open'; id: number; folder: string; bytes: Uint8Array }
  | { kind: 'page'; id: number; folder: string; number: number }
  | { kind: 'close'; id: number; folder: string }
  // The bytes of the rasters the pages before `number` keep (no answer).
  | { kind: 'rasters_before'; number: number; bytes: number };

export type FromLane = { id: number; answer: unknown } | { id: number; failed: true };
