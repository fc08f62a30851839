import { describe, expect, it } from 'vitest';
import { fitCamera, toDrawing, toScreen, zoomAt } from '../../../src/views/drawing/camera.js';
import { contourPath } from '../../../src/views/drawing/contour_path.js';
import { gridLines, gridStep } from '../../../src/views/drawing/grid.js';
import { placedBox, placementMatrix, placePoint } from '../../../src/views/drawing/placement.js';
import { nearestSnap, snapPoints, type SnapPoint } from '../../../src/views/drawing/snap.js';
import { planeSlices } from '../../../src/views/drawing/plane_slices.js';
import type { Contour, Point, Segment, Transform, View } from '../../../src/views/drawing/view_types.js';

const contour = (segments: Segment[], closed = false): Contour => ({ process: 'cut', closed, segments });
const arc = (sweep: number): Segment => ({ t: 'arc', c: [0, 0], r: 10, start: 0, sweep, a: [10, 0], b: [0, 10] });

describe('contourPath', () => {
  it.each([
    ['a quarter arc the short way', [arc(Math.PI / 2)], false, 'M10 0A10 10 0 0 0 0 -10'],
    ['the same ends the long way round', [arc((-3 * Math.PI) / 2)], false, 'M10 0A10 10 0 1 1 0 -10'],
    ['a half turn clockwise is not the large arc', [arc(-Math.PI)], false, 'M10 0A10 10 0 0 1 0 -10'],
    ['a joined outline moves once and closes', [{ t: 'line', a: [0, 0], b: [5, 0] }, { t: 'line', a: [5, 1e-10], b: [5, 5] },
      { t: 'line', a: [5, 5], b: [0, 0] }], true, 'M0 0L5 0L5 -5L0 0Z'],
    ['a gap moves the pen again', [{ t: 'line', a: [0, 0], b: [5, 0] }, { t: 'line', a: [6, 0], b: [7, 0] }], false,
      'M0 0L5 0M6 0L7 0'],
    ['4 decimals, negative zero as 0', [{ t: 'line', a: [-0.00001, 1.23456789], b: [2.00004, -0] }], false, 'M0 -1.2346L2 0'],
    ['a circle as two half arcs', [{ t: 'circle', c: [1, 2], r: 3 }], true, 'M4 -2A3 3 0 1 0 -2 -2A3 3 0 1 0 4 -2Z'],
    ['a line from the circle start needs no move', [{ t: 'circle', c: [0, 0], r: 3 }, { t: 'line', a: [3, 0], b: [9, 0] }], false,
      'M3 0A3 3 0 1 0 -3 0A3 3 0 1 0 3 0L9 0'],
    ['a curve through its points, the pen at its end', [{ t: 'curve', points: [[0, 0], [1, 1], [2, 0]] },
      { t: 'line', a: [2, 0], b: [3, 0] }], false, 'M0 0L1 -1L2 0L3 0'],
    ['an empty curve draws nothing', [{ t: 'curve', points: [] }], true, ''],
  ] as [string, Segment[], boolean, string][])('%s', (_, segments, closed, path) => {
    expect(contourPath(contour(segments, closed))).toBe(path);
  });
});

const turn = (degrees: number, mirrored = false, translation: Point = [0, 0]): Transform =>
  ({ rotation_rad: (degrees * Math.PI) / 180, translation_mm: translation, mirrored });
const close = (p: Point, q: Point) => {
  expect(p[0]).toBeCloseTo(q[0], 9);
  expect(p[1]).toBeCloseTo(q[1], 9);
};

describe('placement', () => {
  it.each([
    ['no transform', null, [3, 4], [3, 4]],
    ['a quarter turn', turn(90), [1, 0], [0, 1]],
    ['a quarter turn and a move', turn(90, false, [10, 20]), [1, 2], [8, 21]],
    ['mirrored only', turn(0, true), [1, 2], [1, -2]],
    ['mirrored across x before the turn', turn(90, true), [1, 2], [2, 1]],
  ] as [string, Transform | null, Point, Point][])('%s', (_, transform, p, placed) => {
    close(placePoint(transform, p), placed);
    // The matrix does the same in the graphic, where y is negated.
    const [a, b, c, d, e, f] = placementMatrix(transform);
    const [x, y] = [p[0], -p[1]];
    close([a * x + c * y + e, -(b * x + d * y + f)], placed);
  });

  it('places a box by its corners', () => {
    const box = placedBox([0, 0, 10, 5], turn(90));
    [-5, 0, 0, 10].forEach((value, i) => expect(box[i]).toBeCloseTo(value, 9));
    expect(placedBox([0, 0, 10, 5], null)).toEqual([0, 0, 10, 5]);
  });
});

describe('camera', () => {
  it('fits a box with a margin of 8 % on every side', () => {
    expect(fitCamera([0, 0, 100, 50], { width: 1000, height: 500 })).toEqual({ x: 80, y: 460, scale: 8.4 });
    const point = fitCamera([5, 5, 5, 5], { width: 100, height: 100 });
    expect(toScreen(point, [5, 5])).toEqual([50, 50]);
    expect(Number.isFinite(point.scale)).toBe(true);
  });

  it.each([1.2, 1 / 1.2, 7])('zooming by %d keeps the drawing point under the pointer', (factor) => {
    const camera = { x: 80, y: 460, scale: 8.4 };
    const pointer: Point = [300, 120];
    const zoomed = zoomAt(camera, pointer, factor);
    expect(zoomed.scale).toBeCloseTo(8.4 * factor, 9);
    close(toDrawing(zoomed, pointer), toDrawing(camera, pointer));
  });

  it.each([[90_000, 1.2, 100_000], [0.0011, 1 / 1.2, 0.001]])('zoom stops at the limit (%d px per unit)', (scale, factor, limit) => {
    let camera = { x: 0, y: 0, scale };
    for (let i = 0; i < 5; i++) camera = zoomAt(camera, [10, 10], factor);
    expect(camera.scale).toBe(limit);
  });
});

describe('grid', () => {
  it.each([[2, 50], [0.5, 200], [56, 1], [28, 2], [1, 100], [0.056, 1000], [1000, 0.1]])('at %d px per mm the step is %d mm',
    (scale, step) => expect(gridStep(scale)).toBeCloseTo(step, 9));

  it('draws lines at the multiples of the step inside the pane', () => {
    const lines = gridLines({ x: 10, y: 190, scale: 2 }, { width: 300, height: 200 });
    expect(lines.step).toBe(50);
    expect(lines.xs).toEqual([10, 110, 210]); // drawing x 0, 50, 100
    expect(lines.ys).toEqual([190, 90]); // drawing y 0, 50
  });
});

const view = (segments: Segment[]): View => ({ unit: 'mm', bbox_mm: [0, 0, 10, 10], paths: [contour(segments)], texts: [] });

describe('snap points', () => {
  it('takes ends and centres, placed, without duplicates', () => {
    const points = snapPoints(view([
      { t: 'line', a: [0, 0], b: [10, 0] },
      { t: 'arc', c: [10, 5], r: 5, start: -Math.PI / 2, sweep: Math.PI, a: [10, 0.00001], b: [10, 10] },
      { t: 'circle', c: [10, 5], r: 2 },
      { t: 'curve', points: [[10, 10], [5, 12], [0, 10]] },
    ]), turn(0, false, [1, 0]));
    expect(points).toEqual([
      { kind: 'end', at: [1, 0] }, { kind: 'end', at: [11, 0] }, { kind: 'end', at: [11, 10] }, { kind: 'centre', at: [11, 5] },
      { kind: 'end', at: [1, 10] },
    ]);
  });

  it('keeps every distinct point of a large drawing once', () => {
    const lines: Segment[] = Array.from({ length: 300 }, (_, i) => ({ t: 'line', a: [i, 0], b: [i, -1e-5] }));
    const arcs: Segment[] = lines.map((line, i) => ({ t: 'arc', c: [i, 0], r: 1, start: 0, sweep: 1, a: [i, 0], b: [i + 0.5, 1] }));
    const points = snapPoints(view([...lines, ...arcs]), null);
    expect(points).toHaveLength(300 + 300 + 300);
    expect(points.filter((point) => point.kind === 'centre')).toHaveLength(300);
    // A line's end 1e-5 below its start is the same point at 4 decimals.
    expect(points.slice(0, 2)).toEqual([{ kind: 'end', at: [0, 0] }, { kind: 'end', at: [1, 0] }]);
  });

  const points: SnapPoint[] = [{ kind: 'end', at: [0, 0] }, { kind: 'centre', at: [10, 0] }, { kind: 'end', at: [10, 0] }];
  it.each([
    ['the nearest within reach', [9, 0], 2, points[2]],
    ['of equally near points the later', [5, 0], 5, points[2]],
    ['exactly at the reach', [0, 3], 3, points[0]],
    ['none beyond the reach', [0, 4], 3, undefined],
  ] as [string, Point, number, SnapPoint | undefined][])('%s', (_, p, most, found) => expect(nearestSnap(points, p, most)).toBe(found));
});

describe('plane slices', () => {
  const line: Segment = { t: 'line', a: [0, 0], b: [1, 0] };
  const viewOf = (sizes: number[]): View => ({ unit: 'mm', bbox_mm: null, texts: [],
    paths: sizes.map((size) => contour(Array.from({ length: size }, () => line))) });
  it.each([
    ['no contours: one empty run', [], [[0, 0]]],
    ['fewer segments than a run: one run', [3, 4], [[0, 2]]],
    ['a run ends at the contour that reaches the limit', [6, 5, 3, 7, 1], [[0, 2], [2, 4], [4, 5]]],
    ['a contour longer than a run is a run of its own', [2, 25, 1], [[0, 2], [2, 3]]],
    ['the last contour reaching the limit leaves no empty run', [5, 5], [[0, 2]]],
  ] as [string, number[], [number, number][]][])('%s', (_, sizes, runs) =>
    expect(planeSlices(viewOf(sizes), 10).map((slice) => [slice.from, slice.to])).toEqual(runs));
});
