// A lane of the PDF reader: a module worker holding the PDF library and one copy of a document,
// reading the pages it is asked for.
import type { FromLane, ToLane } from './pdf_lane.js';
import { PdfPages } from './pdf_pages.js';

interface WorkerScope {
  postMessage(message: FromLane, transfer?: Transferable[]): void;
  onmessage: ((event: MessageEvent<ToLane>) => void) | null;
}

const scope = self as unknown as WorkerScope;
let pages: Promise<PdfPages> | undefined;

// The raster bytes before each page, as they arrive from the reader.
const before = new Map<number, { bytes: Promise<number>; give: (bytes: number) => void }>();
const rastersBefore = (number: number) => {
  let entry = before.get(number);
  if (!entry) {
    let give!: (bytes: number) => void;
    const bytes = new Promise<number>((resolve) => { give = resolve; });
    entry = { bytes, give };
    before.set(number, entry);
  }
  return entry;
};

async function answer(message: Exclude<ToLane, { kind: 'rasters_before' }>): Promise<[unknown, Transferable[]]> {
  const lane = await (pages ??= PdfPages.load(message.folder));
  if (message.kind === 'load') return [null, []];
  if (message.kind === 'open') {
    before.clear();
    return [await lane.open(message.bytes), []];
  }
  if (message.kind === 'close') {
    before.clear();
    await lane.close();
    return [null, []];
  }
  try {
    const page = await lane.page(message.number, () => rastersBefore(message.number).bytes);
    return [page, [...new Set(page.rasters.parts.map((part) => part.buffer))]];
  } finally {
    before.delete(message.number);
  }
}

scope.onmessage = ({ data }) => {
  if (data.kind === 'rasters_before') {
    rastersBefore(data.number).give(data.bytes);
    return;
  }
  answer(data).then(
    ([value, transfer]) => scope.postMessage({ id: data.id, answer: value }, transfer),
    () => scope.postMessage({ id: data.id, failed: true }),
  );
};
