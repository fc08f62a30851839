// The camera of a pane: drawing point (px, py) is drawn at screen point (x + px·scale, y − py·scale).
import type { Box, Point } from './view_types.js';

export interface Camera {
  x: number;
  y: number;
  scale: number;
}

export interface Size {
  width: number;
  height: number;
}

const MARGIN = 0.08;
export const LEAST_SCALE = 0.001;
export const MOST_SCALE = 100_000;

export function fitCamera(box: Box, size: Size): Camera {
  const w = Math.max(box[2] - box[0], 1e-6);
  const h = Math.max(box[3] - box[1], 1e-6);
  const scale = Math.min((size.width * (1 - 2 * MARGIN)) / w, (size.height * (1 - 2 * MARGIN)) / h);
  const cx = (box[0] + box[2]) / 2;
  const cy = (box[1] + box[3]) / 2;
  return { x: size.width / 2 - cx * scale, y: size.height / 2 + cy * scale, scale };
}

export const toDrawing = (camera: Camera, screen: Point): Point =>
  [(screen[0] - camera.x) / camera.scale, (camera.y - screen[1]) / camera.scale];

export const toScreen = (camera: Camera, p: Point): Point => [camera.x + p[0] * camera.scale, camera.y - p[1] * camera.scale];

// Zooms by a factor about a screen point, which keeps showing the same drawing point.
export function zoomAt(camera: Camera, screen: Point, factor: number): Camera {
  const scale = Math.min(MOST_SCALE, Math.max(LEAST_SCALE, camera.scale * factor));
  const [px, py] = toDrawing(camera, screen);
  return { x: screen[0] - px * scale, y: screen[1] + py * scale, scale };
}

// The geometry is drawn at one camera (`drawn`) on a plane one pane larger on every side, and
// moved to the current camera (`live`) by a transform of that plane alone: pan and zoom then only
// move a picture the browser already has. `shift` is that transform, a scale by k about the
// pane's top left corner followed by a move by (x, y).
export function shift(live: Camera, drawn: Camera): { x: number; y: number; k: number } {
  const k = live.scale / drawn.scale;
  return { x: live.x - k * drawn.x, y: live.y - k * drawn.y, k };
}

// Whether the plane drawn at `drawn`, moved to `live`, still covers the whole pane.
export function covers(live: Camera, drawn: Camera, size: Size): boolean {
  const { x, y, k } = shift(live, drawn);
  return -x / k >= -size.width && (size.width - x) / k <= 2 * size.width
    && -y / k >= -size.height && (size.height - y) / k <= 2 * size.height;
}
