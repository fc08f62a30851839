// The files of a drop: the dropped files as they are, or, when a folder is among them, every file
// below it with its path. The walk stops after DROP_LIMIT files: one more than a delivery takes,
// so the delivery is marked incomplete as it would be with all of them, without the page hanging
// on a folder of a million files.
import type { PickedFile } from '../../state/session_helpers.js';

export const DROP_LIMIT = 5001;

interface Entry {
  isFile: boolean;
  isDirectory: boolean;
  name: string;
  fullPath: string;
  file?: (success: (file: File) => void, failure?: (error: unknown) => void) => void;
  createReader?: () => { readEntries: (success: (entries: Entry[]) => void, failure?: (error: unknown) => void) => void };
}

const fileOf = (entry: Entry): Promise<File | undefined> =>
  new Promise((resolve) => entry.file!(resolve, () => resolve(undefined)));

const batchOf = (reader: ReturnType<NonNullable<Entry['createReader']>>): Promise<Entry[]> =>
  new Promise((resolve) => reader.readEntries(resolve, () => resolve([])));

async function walk(entry: Entry, into: PickedFile[], limit: number): Promise<void> {
  if (into.length >= limit) return;
  if (entry.isFile) {
    const file = await fileOf(entry);
    if (file && into.length < limit) {
      into.push({ name: file.name, webkitRelativePath: entry.fullPath.replace(/^\/+/, ''), blob: file });
    }
    return;
  }
  if (!entry.isDirectory || !entry.createReader) return;
  const reader = entry.createReader();
  for (;;) {
    const batch = await batchOf(reader);
    if (batch.length === 0) return;
    for (const child of batch) {
      await walk(child, into, limit);
      if (into.length >= limit) return;
    }
  }
}

export async function droppedFiles(transfer: DataTransfer, limit = DROP_LIMIT): Promise<PickedFile[]> {
  // The items are readable only while the drop event runs: take the entries and files first.
  const items = Array.from(transfer.items ?? []).filter((item) => item.kind === 'file');
  const entries = items.map((item) => (item as { webkitGetAsEntry?: () => Entry | null }).webkitGetAsEntry?.() ?? null);
  const files = Array.from(transfer.files ?? []);
  if (!entries.some((entry) => entry?.isDirectory)) {
    return files.slice(0, limit).map((file) => ({ name: file.name, blob: file }));
  }
  const found: PickedFile[] = [];
  for (const entry of entries) {
    if (entry) await walk(entry, found, limit);
    if (found.length >= limit) break;
  }
  return found;
}
