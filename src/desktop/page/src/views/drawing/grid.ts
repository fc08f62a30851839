// The background grid: a step of about 56 screen pixels in round drawing lengths, and its lines
// across the pane in screen space.
import type { Camera, Size } from './camera.js';

export function gridStep(scale: number): number {
  const n = 56 / scale;
  const power = 10 ** Math.floor(Math.log10(n));
  return [1, 2, 5, 10].map((m) => m * power).find((step) => step >= n * (1 - 1e-12)) ?? 10 * power;
}

export interface GridLines {
  step: number;
  xs: number[]; // screen x of the vertical lines
  ys: number[]; // screen y of the horizontal lines
}

const multiples = (from: number, to: number, step: number): number[] => {
  const found: number[] = [];
  for (let k = Math.ceil(from / step); k * step <= to; k++) found.push(k * step);
  return found;
};

export function gridLines(camera: Camera, size: Size): GridLines {
  const step = gridStep(camera.scale);
  const left = -camera.x / camera.scale;
  const right = (size.width - camera.x) / camera.scale;
  const bottom = (camera.y - size.height) / camera.scale;
  const top = camera.y / camera.scale;
  return {
    step,
    xs: multiples(left, right, step).map((x) => camera.x + x * camera.scale),
    ys: multiples(bottom, top, step).map((y) => camera.y - y * camera.scale),
  };
}
