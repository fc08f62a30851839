// Small helpers of the comparison state: delivery sources from picked or dropped files, the time
// of a decision, the check of an answered result, the picture of a PDF sheet, and a finding's page.
import type { Source } from '../engine/pool/messages.js';
import { utcSeconds } from '../engine/worker/utc_seconds.js';

export const STATUSES = ['same', 'equivalent', 'modified', 'added', 'removed', 'review'] as const;

export const utcNow = (): string => utcSeconds();

// A picked or dropped file; a file picked as part of a folder has its relative path.
export interface PickedFile {
  name: string;
  webkitRelativePath?: string;
  blob: Blob;
}

export function deliverySource(files: readonly PickedFile[]): Source {
  if (files.length === 1 && /\.zip$/i.test(files[0].name) && !files[0].webkitRelativePath) {
    return { kind: 'zip', blob: files[0].blob };
  }
  const named = files.map((file) => ({ name: (file.webkitRelativePath || file.name).replace(/\\/g, '/'), blob: file.blob }));
  const first = named[0]?.name ?? '';
  const slash = first.indexOf('/');
  const top = slash >= 0 ? first.slice(0, slash + 1) : '';
  const cut = top !== '' && named.every((file) => file.name.startsWith(top));
  return { kind: 'files', files: cut ? named.map((file) => ({ name: file.name.slice(top.length), blob: file.blob })) : named };
}

const isList = (value: unknown): boolean => Array.isArray(value);

export function isValidResult(result: unknown, runId: string): boolean {
  const r = result as Record<string, unknown> | null;
  if (!r || typeof r !== 'object' || r.schema_version !== 1 || r.run_id !== runId) return false;
  if (!isList(r.matches) || !isList(r.tables) || !isList(r.unresolved)) return false;
  if (r.issue_counts == null || r.inventory == null || r.unmatched == null) return false;
  const counts = new Map<string, number>(STATUSES.map((status) => [status, 0]));
  const ids = new Set<string>();
  for (const position of r.matches as Record<string, unknown>[]) {
    if (typeof position?.id !== 'string' || ids.has(position.id)) return false;
    ids.add(position.id);
    if (!counts.has(position.status as string)) return false;
    if (!['geometry', 'process', 'commercial', 'quality', 'evidence', 'alternatives'].every((key) => isList(position[key]))) {
      return false;
    }
    counts.set(position.status as string, counts.get(position.status as string)! + 1);
  }
  const issueCounts = r.issue_counts as Record<string, unknown>;
  return STATUSES.every((status) => issueCounts[status] === counts.get(status));
}

// Grey bytes (0 black, 255 white, rows from the top) as a PNG data URL, or none when the bytes
// do not fill the size.
export function greyToPng(bytes: Uint8Array, width: number, height: number): string | undefined {
  if (!(width > 0) || !(height > 0) || bytes.length !== width * height) return undefined;
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d');
  if (!context) return undefined;
  const image = context.createImageData(width, height);
  for (let i = 0; i < bytes.length; i++) {
    image.data.fill(bytes[i], i * 4, i * 4 + 3);
    image.data[i * 4 + 3] = 255;
  }
  context.putImageData(image, 0, 0);
  return canvas.toDataURL('image/png');
}

interface SourceReference {
  type?: string;
  side?: string;
  page?: unknown;
}

export function pdfPageOf(finding: { source_refs?: SourceReference[] }, side: 'a' | 'b'): number | undefined {
  const reference = (finding.source_refs ?? []).find((ref) =>
    ref.type === 'pdf_region' && ref.side === side && typeof ref.page === 'number' && ref.page > 0);
  return reference?.page as number | undefined;
}
