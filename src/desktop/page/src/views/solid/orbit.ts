// The orbit camera of the 3-D panes: turning, moving and zooming, fitting to the scene's box and
// the orthographic projection. The model's z axis points up.
import type { Box } from './scene_items.js';

export interface Orbit {
  yaw: number;
  pitch: number;
  scale: number; // screen pixels per model unit
  target: [number, number, number];
}

export type Vector = [number, number, number];

export const PITCH_LIMIT = 1.55;
const TURN = 0.008;
const ZOOM = 1.2;

// The camera's axes: right and up on the screen, back towards the eye.
export function orbitAxes(orbit: Pick<Orbit, 'yaw' | 'pitch'>): { right: Vector; up: Vector; back: Vector } {
  const [sy, cy, sp, cp] = [Math.sin(orbit.yaw), Math.cos(orbit.yaw), Math.sin(orbit.pitch), Math.cos(orbit.pitch)];
  return { right: [-sy, cy, 0], up: [-sp * cy, -sp * sy, cp], back: [cp * cy, cp * sy, sp] };
}

const dot = (u: Vector, v: Vector): number => u[0] * v[0] + u[1] * v[1] + u[2] * v[2];

export const boxDiagonal = (box: Box): number =>
  Math.hypot(box.max[0] - box.min[0], box.max[1] - box.min[1], box.max[2] - box.min[2]);

// The orbit that shows the whole box in a pane, looking from the current direction (or from the
// front right and above for the first one).
export function fitOrbit(box: Box, width: number, height: number, current: Orbit | null): Orbit {
  const diagonal = boxDiagonal(box) || 1;
  return {
    yaw: current?.yaw ?? -Math.PI / 3,
    pitch: current?.pitch ?? Math.PI / 6,
    scale: (Math.min(width, height) * 0.9) / diagonal,
    target: [0, 1, 2].map((i) => (box.min[i] + box.max[i]) / 2) as Vector,
  };
}

// A drag of dx, dy screen pixels: turning, with the pitch kept short of straight up or down.
export const turnOrbit = (orbit: Orbit, dx: number, dy: number): Orbit => ({
  ...orbit,
  yaw: orbit.yaw - TURN * dx,
  pitch: Math.min(PITCH_LIMIT, Math.max(-PITCH_LIMIT, orbit.pitch + TURN * dy)),
});

// A drag with Shift or the middle button: the model follows the pointer.
export function moveOrbit(orbit: Orbit, dx: number, dy: number): Orbit {
  const { right, up } = orbitAxes(orbit);
  return {
    ...orbit,
    target: orbit.target.map((value, i) => value - (right[i] * dx - up[i] * dy) / orbit.scale) as Vector,
  };
}

export const zoomOrbit = (orbit: Orbit, closer: boolean): Orbit =>
  ({ ...orbit, scale: closer ? orbit.scale * ZOOM : orbit.scale / ZOOM });

// What a key does to the orbit, or null for keys the canvas leaves alone.
export function keyOrbit(orbit: Orbit, key: string, shift: boolean): Orbit | null {
  const step = shift ? 1 : 12;
  switch (key) {
    case 'ArrowLeft': return turnOrbit(orbit, step, 0);
    case 'ArrowRight': return turnOrbit(orbit, -step, 0);
    case 'ArrowUp': return turnOrbit(orbit, 0, step);
    case 'ArrowDown': return turnOrbit(orbit, 0, -step);
    case '+': case '=': return zoomOrbit(orbit, true);
    case '-': case '\u2212': return zoomOrbit(orbit, false);
    default: return null;
  }
}

// The orthographic projection as a 4 × 4 matrix, rows first. Depth is the box's diagonal, so the
// model stays inside the clipping volume however it is turned.
export function orbitMatrix(orbit: Orbit, width: number, height: number, depth: number): number[] {
  const { right, up, back } = orbitAxes(orbit);
  const rows: [Vector, number][] = [
    [right, (2 * orbit.scale) / width],
    [up, (2 * orbit.scale) / height],
    [back, -1 / Math.max(depth, 1e-6)],
  ];
  return [...rows.flatMap(([axis, factor]) => [...axis.map((value) => value * factor), -dot(axis, orbit.target) * factor]),
    0, 0, 0, 1];
}

// The section plane: normal along the axis, offset at the share of the box along it; everything
// beyond the offset is cut away.
export type Section = { axis: 'x' | 'y' | 'z'; share: number } | null;

export function sectionPlane(section: Section, box: Box | null): [number, number, number, number] | null {
  if (!section || !box) return null;
  const i = 'xyz'.indexOf(section.axis);
  const normal = [0, 0, 0, box.min[i] + (box.max[i] - box.min[i]) * section.share] as [number, number, number, number];
  normal[i] = 1;
  return normal;
}

export const cameraText = (orbit: Orbit): string => [orbit.yaw, orbit.pitch, orbit.scale].map((value) => value.toFixed(4)).join(',');
