import { describe, expect, it } from 'vitest';
import { greyRaster, PictureKind, rasterStep } from '../../src/readers/grey_raster';
import { OCR_LIMITS, pgmSize, wordsOf } from '../../src/readers/ocr_answer';
import { frame, LIMITS, multiply, paintsImages, pathList, Rasters, walkPage, type Ops } from '../../src/readers/pdf_walk';
import { cutText, wellFormed } from '../../src/readers/well_formed';

const ops = Object.fromEntries(['save', 'restore', 'transform', 'setLineWidth', 'paintFormXObjectBegin',
  'paintFormXObjectEnd', 'constructPath', 'stroke', 'closeStroke', 'fill', 'eoFill', 'fillStroke', 'eoFillStroke',
  'closeFillStroke', 'closeEOFillStroke', 'paintImageXObject', 'paintInlineImageXObject', 'paintImageMaskXObject',
  'shadingFill', 'paintImageXObjectRepeat', 'paintImageMaskXObjectRepeat', 'paintImageMaskXObjectGroup',
  'paintInlineImageXObjectGroup', 'paintSolidColorImageMask', 'endPath'].map((name, code) => [name, code + 1])) as
  unknown as Ops & { endPath: number };

const list = (...steps: [number, unknown[]][]) => ({ fnArray: steps.map(([fn]) => fn), argsArray: steps.map(([, args]) => args) });
const path = (paint: number, ...data: number[]): [number, unknown[]] => [ops.constructPath, [paint, [new Float32Array(data)], null]];
const walk = (operators: ReturnType<typeof list>, picture = async () => null) => walkPage(operators, ops, new Rasters(), picture);

describe('PDF operator walk', () => {
  it('keeps painted paths with their painting, under forms, saves and restores', async () => {
    const drawing = await walk(list(
      [ops.paintFormXObjectBegin, [[2, 0, 0, 2, 0, 0], null]],
      path(ops.closeFillStroke, 0, 1, 1, 4),
      [ops.paintFormXObjectEnd, []],
      [ops.save, []], [ops.transform, [1, 0, 0, 1, 5, 5]], [ops.setLineWidth, [3]], [ops.restore, []], [ops.restore, []],
      path(ops.eoFill, 0, 1, 1, 2, 0, 0, 1, 1, 2, 2, 3, 1, 1, 2, 2),
      path(ops.endPath, 0, 0, 0),
    ));
    expect(drawing.paths).toEqual([
      { p: 'B', w: 2, d: [0, 2, 2, 4] },
      { p: 'F', w: 1, d: [0, 1, 1, 2, 0, 0, 1, 1, 2, 2, 3, 1, 1, 2, 2] },
    ]);
    expect(drawing.skipped).toEqual({});
  });

  it.each([
    ['a command code above 4', [5, 0, 0]],
    ['points running past the data', [0, 1, 1, 1, 2]],
  ])('drops a path with %s as not understood', async (_, data) => {
    expect((await walk(list(path(ops.stroke, ...data)))).skipped).toEqual({ path_not_understood: 1 });
  });

  it('drops every path once the page passes its count of numbers', async () => {
    const long = new Float32Array(LIMITS.numbers - 1).fill(0);
    for (let i = 0; i < long.length; i += 3) long[i] = 1;
    const drawing = await walk(list([ops.constructPath, [ops.stroke, [long], null]],
      path(ops.stroke, 0, 1, 1), path(ops.stroke, 0, 1, 1)));
    expect(drawing.paths).toHaveLength(1);
    expect(drawing.skipped).toEqual({ paths_over_limit: 2 });
  });

  it('counts images over the limit, pictures that never come and the other kinds of painting', async () => {
    const images = Array.from({ length: LIMITS.images + 1 }, () => [ops.paintImageXObject, ['img']] as [number, unknown[]]);
    const drawing = await walk(list(...images, [ops.shadingFill, []], [ops.paintImageXObjectRepeat, []]));
    expect(drawing.images).toHaveLength(LIMITS.images);
    expect(drawing.images[0]).toEqual({ m: [1, 0, 0, 1, 0, 0] });
    expect(drawing.skipped).toEqual({ picture_not_ready: 400, images_over_limit: 1, shading: 1, image_of_another_kind: 1 });
  });

  it('keeps an image without raster once the answer\'s rasters would pass their limit', async () => {
    const rasters = new Rasters();
    rasters.bytes = LIMITS.rasterBytes - 3;
    const picture = { width: 2, height: 2, kind: PictureKind.Rgb, data: new Uint8Array(12) };
    const drawing = await walkPage(list([ops.paintInlineImageXObject, [picture]]), ops, rasters, async () => null);
    expect(drawing.images).toEqual([{ m: [1, 0, 0, 1, 0, 0], w: 2, h: 2 }]);
    expect(drawing.skipped).toEqual({ pixels_over_limit: 1 });
  });

  it('places a page\'s rasters after those of the pages before it', async () => {
    const answer = new Rasters();
    answer.add({ width: 1, height: 3, data: new Uint8Array([1, 2, 3]) });
    const page = new Rasters(answer.bytes);
    const picture = { width: 2, height: 1, kind: PictureKind.Rgb, data: new Uint8Array(6).fill(90) };
    const operators = list([ops.paintInlineImageXObject, [picture]]);
    expect([paintsImages(operators, ops), paintsImages(list(path(ops.stroke, 0, 0, 0)), ops)]).toEqual([true, false]);
    const drawing = await walkPage(operators, ops, page, async () => null);
    expect(drawing.images[0].grey).toEqual({ at: 3, w: 2, h: 1 });
    answer.append(page);
    expect(Array.from(frame({}, answer).subarray(6))).toEqual([1, 2, 3, 90, 90]);
  });

  it('applies a given matrix before the current one', () => {
    expect(multiply([1, 0, 0, 1, 10, 0], [2, 0, 0, 2, 0, 0])).toEqual([2, 0, 0, 2, 20, 0]);
    expect(pathList([0, 1, 1], [0, 1, -1, 0, 0, 0])).toEqual([0, -1, 1]);
  });

  it('frames the answer: its length, the JSON text, the rasters', () => {
    const rasters = new Rasters();
    rasters.add({ width: 1, height: 2, data: new Uint8Array([7, 8]) });
    const framed = frame({ a: 1 }, rasters);
    expect(Array.from(framed)).toEqual([7, 0, 0, 0, ...new TextEncoder().encode('{"a":1}'), 7, 8]);
  });
});

describe('grey raster', () => {
  it.each([[2400, 1], [2401, 2], [5000, 3], [7201, 4]])('a longer side of %i gives the step %i', (side, step) => {
    expect(rasterStep(side, 10)).toBe(step);
  });

  it.each([
    ['one bit per pixel, most significant first, rows padded', { width: 10, height: 1, kind: PictureKind.Grey1,
      data: new Uint8Array([0b10100000, 0b01000000]) }, [255, 0, 255, 0, 0, 0, 0, 0, 0, 255]],
    ['RGB by its luma', { width: 2, height: 1, kind: PictureKind.Rgb, data: new Uint8Array([255, 0, 0, 0, 0, 255]) }, [76, 29]],
    ['RGBA with the alpha ignored', { width: 1, height: 1, kind: PictureKind.Rgba, data: new Uint8Array([0, 255, 0, 0]) }, [150]],
  ])('%s', (_, picture, expected) => {
    expect(Array.from(greyRaster(picture)!.data)).toEqual(expected);
  });

  it('averages the pixels a raster pixel covers, halves up', () => {
    const width = 2401;
    const data = new Uint8Array(width * 3 * 2);
    for (let at = 0; at < data.length; at += 3) data.fill((at / 3) % width % 2 ? 255 : 0, at, at + 3);
    const raster = greyRaster({ width, height: 2, kind: PictureKind.Rgb, data })!;
    expect([raster.width, raster.height, raster.data[0], raster.data[1199]]).toEqual([1200, 1, 128, 128]);
  });

  it.each([
    ['no pixel data', { width: 4, height: 4, kind: PictureKind.Rgb }],
    ['another kind', { width: 4, height: 4, kind: 9, data: new Uint8Array(16) }],
    ['a side reduced to nothing', { width: 7200, height: 2, kind: PictureKind.Rgb, data: new Uint8Array(7200 * 6) }],
  ])('gives no raster for %s', (_, picture) => {
    expect(greyRaster(picture)).toBeUndefined();
  });
});

describe('PGM pictures', () => {
  const pgm = (header: string, pixels: number) => new Uint8Array([...new TextEncoder().encode(header), ...new Uint8Array(pixels)]);

  it.each([
    ['a 10 x 10 picture', pgm('P5 10 10 255\n', 100), { width: 10, height: 10 }],
    ['tabs and returns as separators', pgm('P5\t3\r2\n255 ', 6), { width: 3, height: 2 }],
    ['missing one pixel byte', pgm('P5 10 10 255\n', 99), undefined],
    ['an extra byte', pgm('P5 10 10 255\n', 101), undefined],
    ['another magic number', pgm('P6 1 1 255\n', 1), undefined],
    ['six digits of width', pgm('P5 000001 1 255\n', 1), undefined],
    ['another maximum value', pgm('P5 1 1 65535\n', 2), undefined],
    ['a zero width', pgm('P5 0 1 255\n', 0), undefined],
    ['more than 4,000,000 pixels', pgm('P5 2001 2000 255\n', 2001 * 2000), undefined],
    ['more bytes than allowed', new Uint8Array(OCR_LIMITS.inputBytes + 1), undefined],
  ])('%s', (_, picture, size) => {
    expect(pgmSize(picture)).toEqual(size);
  });
});

describe('recognised words', () => {
  const box = (x0: number, y0: number, x1: number, y1: number) => ({ x0, y0, x1, y1 });
  const blocks = (...words: object[]) => [{ paragraphs: [{ lines: [{ words }] }] }];

  it('cleans, clips and rounds the words and skips the empty ones', () => {
    expect(wordsOf(blocks(
      { text: ' Ø10\u0007 ', confidence: 96.25, bbox: box(-5, 2, 120, 30) },
      { text: '\u0001 ', confidence: 50, bbox: box(0, 0, 1, 1) },
      { text: 'none', confidence: 50, bbox: null },
      { text: 'outside', confidence: 50, bbox: box(100, 0, 140, 10) },
      { text: 'odd', confidence: Number.NaN, bbox: box(0, 0, 5, 5) },
      { text: 'sure', confidence: 250, bbox: box(0, 0, 5, 5) },
    ), 100, 50)).toEqual([
      { t: 'Ø10', c: 96.3, b: [0, 2, 100, 30] },
      { t: 'odd', c: 0, b: [0, 0, 5, 5] },
      { t: 'sure', c: 100, b: [0, 0, 5, 5] },
    ]);
  });

  it('keeps at most 2,000 words of at most 80 code units, never half a pair', () => {
    const many = Array.from({ length: 2001 }, () => ({ text: `${'x'.repeat(79)}😀`, confidence: 1, bbox: box(0, 0, 1, 1) }));
    const words = wordsOf(blocks(...many), 10, 10);
    expect(words).toHaveLength(2000);
    expect(words[0].t).toBe('x'.repeat(79));
  });

  it('makes lone surrogates well formed', () => {
    expect(wellFormed('a\uD800b\uDC00c😀')).toBe('a\uFFFDb\uFFFDc😀');
    expect(cutText('ab😀', 3)).toBe('ab');
    expect(cutText('ab😀', 4)).toBe('ab😀');
  });
});
