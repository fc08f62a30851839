// The points a measurement snaps to: ends of lines, arcs and curves, and centres of arcs and circles.
import { placePoint } from './placement.js';
import type { Point, Transform, View } from './view_types.js';

export interface SnapPoint {
  kind: 'end' | 'centre' | 'free';
  at: Point;
}

export function snapPoints(view: View, transform: Transform | null | undefined): SnapPoint[] {
  const points: SnapPoint[] = [];
  const seen = new Set<string>();
  const add = (kind: 'end' | 'centre', p: Point) => {
    const at = placePoint(transform, p);
    const key = `${kind[0]}${Math.round(at[0] * 1e4)},${Math.round(at[1] * 1e4)}`;
    if (seen.has(key)) return;
    seen.add(key);
    points.push({ kind, at });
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
