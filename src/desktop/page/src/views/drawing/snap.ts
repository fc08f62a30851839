// The points a measurement snaps to: ends of lines, arcs and curves, and centres of arcs and circles.
import type { Point, Transform, View } from './view_types.js';

export interface SnapPoint {
  kind: 'end' | 'centre' | 'free';
  at: Point;
}

// The final mixing step of MurmurHash3: every input bit affects every output bit.
const mix = (h: number): number => {
  h = Math.imul(h ^ (h >>> 16), 0x85ebca6b);
  h = Math.imul(h ^ (h >>> 13), 0xc2b2ae35);
  return h ^ (h >>> 16);
};

// Keys of placed points (kind and coordinates in units of 1e-4) in an open-addressing table, so
// that a drawing of 100,000 segments drops its duplicates without making a text per point.
class PointKeys {
  private size = 0;
  private used: Uint8Array; // kind + 1 of the key in a slot, 0 when the slot is free
  private coordinates: Float64Array;

  constructor(expected: number) {
    const slots = 2 ** Math.ceil(Math.log2(Math.max(16, 2 * expected)));
    this.used = new Uint8Array(slots);
    this.coordinates = new Float64Array(2 * slots);
  }

  // Adds the key; false when it was there already.
  add(kind: number, x: number, y: number): boolean {
    const { used, coordinates } = this;
    const mask = used.length - 1;
    let at = mix(mix(Math.imul(x | 0, 0x9e3779b1) ^ (y | 0)) ^ kind ^ ((x / 2 ** 32) | 0) ^ ((y / 2 ** 16) | 0)) & mask;
    for (; used[at] !== 0; at = (at + 1) & mask) {
      if (used[at] === kind + 1 && coordinates[2 * at] === x && coordinates[2 * at + 1] === y) return false;
    }
    used[at] = kind + 1;
    coordinates[2 * at] = x;
    coordinates[2 * at + 1] = y;
    if (++this.size * 2 > used.length) this.grow();
    return true;
  }

  private grow(): void {
    const { used, coordinates } = this;
    this.used = new Uint8Array(used.length * 2);
    this.coordinates = new Float64Array(coordinates.length * 2);
    this.size = 0;
    for (let at = 0; at < used.length; at++) {
      if (used[at] !== 0) this.add(used[at] - 1, coordinates[2 * at], coordinates[2 * at + 1]);
    }
  }
}

export function snapPoints(view: View, transform: Transform | null | undefined): SnapPoint[] {
  const points: SnapPoint[] = [];
  const segments = view.paths.reduce((sum, contour) => sum + contour.segments.length, 0);
  const seen = new PointKeys(segments);
  // The placement of placePoint, with its sine and cosine taken once.
  const cos = transform ? Math.cos(transform.rotation_rad) : 1;
  const sin = transform ? Math.sin(transform.rotation_rad) : 0;
  const m = transform?.mirrored ? -1 : 1;
  const [tx, ty] = transform?.translation_mm ?? [0, 0];
  const add = (kind: 'end' | 'centre', p: Point) => {
    const y = m * p[1];
    const x = cos * p[0] - sin * y + tx;
    const placedY = sin * p[0] + cos * y + ty;
    // Rounded to 4 decimals, a negative zero as zero.
    if (seen.add(kind === 'end' ? 0 : 1, Math.round(x * 1e4) + 0, Math.round(placedY * 1e4) + 0)) {
      points.push({ kind, at: [x, placedY] });
    }
  };
  for (const contour of view.paths) {
    for (const segment of contour.segments) {
      if (segment.t === 'line') {
        add('end', segment.a);
        add('end', segment.b);
      } else if (segment.t === 'arc') {
        add('end', segment.a);
        add('end', segment.b);
        add('centre', segment.c);
      } else if (segment.t === 'circle') {
        add('centre', segment.c);
      } else if (segment.points.length > 0) {
        add('end', segment.points[0]);
        add('end', segment.points[segment.points.length - 1]);
      }
    }
  }
  return points;
}

// The point nearest to p within the distance most; of equally near points the later one.
export function nearestSnap(points: readonly SnapPoint[], p: Point, most: number): SnapPoint | undefined {
  let best: SnapPoint | undefined;
  let bestDistance = most;
  for (const point of points) {
    const distance = Math.hypot(point.at[0] - p[0], point.at[1] - p[1]);
    if (distance <= bestDistance) {
      best = point;
      bestDistance = distance;
    }
  }
  return best;
}
