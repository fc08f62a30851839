// Placing side A's drawing onto side B's with the position's transform: mirrored across x first,
// then rotated, then moved.
import type { Box, Point, Transform } from './view_types.js';

export function placePoint(transform: Transform | null | undefined, p: Point): Point {
  if (!transform) return p;
  const x = p[0];
  const y = transform.mirrored ? -p[1] : p[1];
  const cos = Math.cos(transform.rotation_rad);
  const sin = Math.sin(transform.rotation_rad);
  return [cos * x - sin * y + transform.translation_mm[0], sin * x + cos * y + transform.translation_mm[1]];
}

export type Matrix = [number, number, number, number, number, number];

// The same placement for the y-flipped graphic, as an SVG matrix (a, b, c, d, e, f).
export function placementMatrix(transform: Transform | null | undefined): Matrix {
  if (!transform) return [1, 0, 0, 1, 0, 0];
  const m = transform.mirrored ? -1 : 1;
  const cos = Math.cos(transform.rotation_rad);
  const sin = Math.sin(transform.rotation_rad);
  return [cos, -sin, m * sin, m * cos, transform.translation_mm[0], -transform.translation_mm[1]];
}

export function placedBox(box: Box, transform: Transform | null | undefined): Box {
  const corners = ([[box[0], box[1]], [box[2], box[1]], [box[2], box[3]], [box[0], box[3]]] as Point[])
    .map((corner) => placePoint(transform, corner));
  const xs = corners.map((p) => p[0]);
  const ys = corners.map((p) => p[1]);
  return [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)];
}
