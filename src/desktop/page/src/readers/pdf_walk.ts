// One page's drawing operations as the PDF answer lists them: painted paths with their painting
// and line width in page units, images with their matrix and grey raster, and the counts of
// what was skipped. The operation codes are the PDF library's.
import { greyRaster, rasterSize, type Picture, type Raster } from './grey_raster.js';

export const LIMITS = {
  pages: 400,
  texts: 60_000,
  numbers: 4_000_000,
  images: 400,
  rasterBytes: 192 * 1024 * 1024,
  pictureWaitMs: 10_000,
};

export type Matrix = [number, number, number, number, number, number];

export interface OperatorList {
  fnArray: ArrayLike<number>;
  argsArray: ArrayLike<unknown>;
}

// The codes of the operations the walk looks at.
export interface Ops {
  save: number; restore: number; transform: number; setLineWidth: number;
  paintFormXObjectBegin: number; paintFormXObjectEnd: number; constructPath: number;
  stroke: number; closeStroke: number; fill: number; eoFill: number;
  fillStroke: number; eoFillStroke: number; closeFillStroke: number; closeEOFillStroke: number;
  paintImageXObject: number; paintInlineImageXObject: number; paintImageMaskXObject: number;
  shadingFill: number; paintImageXObjectRepeat: number; paintImageMaskXObjectRepeat: number;
  paintImageMaskXObjectGroup: number; paintInlineImageXObjectGroup: number; paintSolidColorImageMask: number;
}

export interface PathRecord { p: 'S' | 'F' | 'B'; w: number; d: number[] }
export interface ImageRecord { m: Matrix; w?: number; h?: number; grey?: { at: number; w: number; h: number } }

export interface PageDrawing {
  paths: PathRecord[];
  images: ImageRecord[];
  skipped: Record<string, number>;
}

// The rasters of one answer, appended in the order of their offsets; those of one page start
// where the earlier pages' rasters end.
export class Rasters {
  readonly parts: Uint8Array[] = [];
  bytes: number;

  constructor(start = 0) {
    this.bytes = start;
  }

  fits(size: number): boolean {
    return this.bytes + size <= LIMITS.rasterBytes;
  }

  add(raster: Raster): number {
    const at = this.bytes;
    this.parts.push(raster.data);
    this.bytes += raster.data.length;
    return at;
  }

  // The rasters of a page read with `new Rasters(this.bytes)`.
  append(page: Pick<Rasters, 'parts' | 'bytes'>): void {
    this.parts.push(...page.parts);
    this.bytes = page.bytes;
  }
}

const IDENTITY: Matrix = [1, 0, 0, 1, 0, 0];

// The given matrix followed by the current one: a point goes through `given` first.
export const multiply = (given: ArrayLike<number>, current: Matrix): Matrix => {
  const [a, b, c, d, e, f] = Array.from(given);
  const [A, B, C, D, E, F] = current;
  return [a * A + b * C, a * B + b * D, c * A + d * C, c * B + d * D, e * A + f * C + E, e * B + f * D + F];
};

const POINTS = [1, 1, 3, 2, 0]; // per path command: move, line, cubic, quadratic, close

// The library's path data under the current matrix, or undefined when it is not understood.
export function pathList(data: ArrayLike<number>, m: Matrix): number[] | undefined {
  const out: number[] = [];
  for (let i = 0; i < data.length;) {
    const code = data[i++];
    const points = POINTS[code];
    if (points === undefined || i + 2 * points > data.length) return undefined;
    out.push(code);
    for (let p = 0; p < points; p++, i += 2) {
      const x = data[i];
      const y = data[i + 1];
      out.push(m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]);
    }
  }
  return out;
}

// Whether the walk of a list meets an image it may keep a raster of.
export function paintsImages(list: OperatorList, ops: Ops): boolean {
  for (let i = 0; i < list.fnArray.length; i++) {
    const fn = list.fnArray[i];
    if (fn === ops.paintImageXObject || fn === ops.paintInlineImageXObject || fn === ops.paintImageMaskXObject) return true;
  }
  return false;
}

export async function walkPage(list: OperatorList, ops: Ops, rasters: Rasters,
  picture: (id: string) => Promise<Picture | null>): Promise<PageDrawing> {
  const painting = new Map<number, 'S' | 'F' | 'B'>([
    [ops.stroke, 'S'], [ops.closeStroke, 'S'], [ops.fill, 'F'], [ops.eoFill, 'F'],
    [ops.fillStroke, 'B'], [ops.eoFillStroke, 'B'], [ops.closeFillStroke, 'B'], [ops.closeEOFillStroke, 'B'],
  ]);
  const otherImages = new Set([ops.paintImageXObjectRepeat, ops.paintImageMaskXObjectRepeat,
    ops.paintImageMaskXObjectGroup, ops.paintInlineImageXObjectGroup, ops.paintSolidColorImageMask]);
  const drawing: PageDrawing = { paths: [], images: [], skipped: {} };
  const skip = (reason: string) => {
    drawing.skipped[reason] = (drawing.skipped[reason] ?? 0) + 1;
  };
  const stack: [Matrix, number][] = [];
  let matrix = IDENTITY;
  let width = 1;
  let numbers = 0;
  let imagesSeen = 0;
  for (let i = 0; i < list.fnArray.length; i++) {
    const fn = list.fnArray[i];
    const args = (list.argsArray[i] ?? []) as unknown[];
    if (fn === ops.save) stack.push([matrix, width]);
    else if (fn === ops.restore) [matrix, width] = stack.pop() ?? [matrix, width];
    else if (fn === ops.transform) matrix = multiply(args as number[], matrix);
    else if (fn === ops.setLineWidth) width = Number(args[0]);
    else if (fn === ops.paintFormXObjectBegin) {
      stack.push([matrix, width]);
      if (args[0]) matrix = multiply(args[0] as number[], matrix);
    } else if (fn === ops.paintFormXObjectEnd) [matrix, width] = stack.pop() ?? [matrix, width];
    else if (fn === ops.constructPath) {
      const paint = painting.get(args[0] as number);
      if (!paint) continue;
      const data = ((args[1] as unknown[] | undefined)?.[0] ?? []) as ArrayLike<number>;
      const list = pathList(data, matrix);
      if (!list) {
        skip('path_not_understood');
        continue;
      }
      if (list.length === 0) continue;
      numbers += list.length;
      if (numbers > LIMITS.numbers) {
        skip('paths_over_limit');
        continue;
      }
      const scale = Math.sqrt(Math.abs(matrix[0] * matrix[3] - matrix[1] * matrix[2]));
      drawing.paths.push({ p: paint, w: width * scale, d: list });
    } else if (fn === ops.paintImageXObject || fn === ops.paintInlineImageXObject || fn === ops.paintImageMaskXObject) {
      if (imagesSeen >= LIMITS.images) {
        skip('images_over_limit');
        continue;
      }
      imagesSeen += 1;
      const image: ImageRecord = { m: matrix };
      let decoded: Picture | null = null;
      if (fn === ops.paintImageXObject) {
        decoded = await picture(String(args[0]));
        if (!decoded) skip('picture_not_ready');
      } else decoded = (args[0] ?? null) as Picture | null;
      if (decoded && decoded.width && decoded.height) {
        image.w = decoded.width;
        image.h = decoded.height;
        const size = rasterSize(decoded);
        if (size && !rasters.fits(size.width * size.height)) skip('pixels_over_limit');
        else if (size) {
          const raster = greyRaster(decoded)!;
          image.grey = { at: rasters.add(raster), w: raster.width, h: raster.height };
        }
      }
      drawing.images.push(image);
    } else if (fn === ops.shadingFill) skip('shading');
    else if (otherImages.has(fn)) skip('image_of_another_kind');
  }
  return drawing;
}

// The framed answer: the JSON text's length (32-bit little-endian), the text, the rasters.
export const frame = (answer: unknown, rasters: Rasters): Uint8Array => frameText(JSON.stringify(answer), rasters);

export function frameText(json: string, rasters: Rasters): Uint8Array {
  const text = new TextEncoder().encode(json);
  const out = new Uint8Array(4 + text.length + rasters.bytes);
  new DataView(out.buffer).setUint32(0, text.length, true);
  out.set(text, 4);
  let at = 4 + text.length;
  for (const part of rasters.parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}
