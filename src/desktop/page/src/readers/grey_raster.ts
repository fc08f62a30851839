// The grey raster of a decoded picture: reduced by box averaging so its longer side is at most
// 2,400 pixels, one byte per pixel, rows from the top.
export const LONGEST_SIDE = 2400;

// The library's picture kinds: one bit per pixel, 8-bit RGB, 8-bit RGBA.
export const enum PictureKind {
  Grey1 = 1,
  Rgb = 2,
  Rgba = 3,
}

export interface Picture {
  width: number;
  height: number;
  kind?: number;
  data?: Uint8Array | Uint8ClampedArray;
}

export interface Raster {
  width: number;
  height: number;
  data: Uint8Array;
}

export const rasterStep = (width: number, height: number): number =>
  Math.max(1, Math.ceil(Math.max(width, height) / LONGEST_SIDE));

export function rasterSize(picture: Picture): { width: number; height: number } | undefined {
  const { width, height, kind, data } = picture;
  if (!data || (kind !== PictureKind.Grey1 && kind !== PictureKind.Rgb && kind !== PictureKind.Rgba)) return undefined;
  const step = rasterStep(width, height);
  const size = { width: Math.floor(width / step), height: Math.floor(height / step) };
  return size.width > 0 && size.height > 0 ? size : undefined;
}

export function greyRaster(picture: Picture): Raster | undefined {
  const size = rasterSize(picture);
  if (!size) return undefined;
  const { width, kind } = picture;
  const data = picture.data!;
  const step = rasterStep(picture.width, picture.height);
  const rowBytes = kind === PictureKind.Grey1 ? Math.ceil(width / 8) : width * (kind === PictureKind.Rgb ? 3 : 4);
  const channels = kind === PictureKind.Rgb ? 3 : 4;
  const value = (x: number, y: number): number => {
    if (kind === PictureKind.Grey1) return (data[y * rowBytes + (x >> 3)] >> (7 - (x & 7))) & 1 ? 255 : 0;
    const at = y * rowBytes + x * channels;
    return 0.299 * data[at] + 0.587 * data[at + 1] + 0.114 * data[at + 2];
  };
  const out = new Uint8Array(size.width * size.height);
  const area = step * step;
  for (let row = 0; row < size.height; row++) {
    for (let column = 0; column < size.width; column++) {
      let sum = 0;
      for (let y = row * step; y < (row + 1) * step; y++) {
        for (let x = column * step; x < (column + 1) * step; x++) sum += value(x, y);
      }
      out[row * size.width + column] = Math.floor(sum / area + 0.5);
    }
  }
  return { ...size, data: out };
}
