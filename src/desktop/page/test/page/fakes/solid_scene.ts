// Small 3-D scenes laid out as the core module answers them: boxes (24 vertices, 12 triangles,
// one face group per side) and finer spheres, packed into one byte string.
import type { Mesh, Placed, Scene, ScenePair } from '../../../src/views/solid/scene.js';

type Triple = [number, number, number];

export interface Solid {
  positions: number[];
  normals: number[];
  triangles: number[];
}

// An axis-aligned box, each side its own face (numbers 1 to 6), wound outwards.
export function box(min: Triple, max: Triple): Solid {
  const solid: Solid = { positions: [], normals: [], triangles: [] };
  for (let axis = 0; axis < 3; axis += 1) {
    for (const high of [false, true]) {
      const u = (axis + 1) % 3;
      const v = (axis + 2) % 3;
      const first = solid.positions.length / 3;
      for (const [du, dv] of [[0, 0], [1, 0], [1, 1], [0, 1]]) {
        const point: Triple = [0, 0, 0];
        point[axis] = high ? max[axis] : min[axis];
        point[u] = du ? max[u] : min[u];
        point[v] = dv ? max[v] : min[v];
        const normal: Triple = [0, 0, 0];
        normal[axis] = high ? 1 : -1;
        solid.positions.push(...point);
        solid.normals.push(...normal);
      }
      const quad = high ? [0, 1, 2, 0, 2, 3] : [0, 2, 1, 0, 3, 2];
      solid.triangles.push(...quad.map((corner) => first + corner));
    }
  }
  return solid;
}

// A UV sphere of about 2 × rings × rings triangles.
export function sphere(centre: Triple, radius: number, rings: number): Solid {
  const solid: Solid = { positions: [], normals: [], triangles: [] };
  const around = 2 * rings;
  for (let i = 0; i <= rings; i += 1) {
    for (let j = 0; j <= around; j += 1) {
      const theta = (Math.PI * i) / rings;
      const phi = (2 * Math.PI * j) / around;
      const normal: Triple = [Math.sin(theta) * Math.cos(phi), Math.sin(theta) * Math.sin(phi), Math.cos(theta)];
      solid.normals.push(...normal);
      solid.positions.push(...normal.map((value, k) => centre[k] + radius * value));
    }
  }
  for (let i = 0; i < rings; i += 1) {
    for (let j = 0; j < around; j += 1) {
      const p = i * (around + 1) + j;
      const q = p + around + 1;
      solid.triangles.push(p, q, p + 1, p + 1, q, q + 1);
    }
  }
  return solid;
}

export interface SideParts {
  parts: Solid[];
  placed: { path: string[]; part: number; placement?: number[] }[];
}

export interface PairSpec {
  a: number | null;
  b: number | null;
  verdict?: ScenePair['verdict'];
  moved?: unknown;
  removed?: Solid;
  added?: Solid;
}

const IDENTITY = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0];

// Faces of a mesh: face groups of 6 indices each (the box's sides), or none.
const facesOf = (solid: Solid): [number, number, number][] =>
  solid.triangles.length === 36 ? [0, 1, 2, 3, 4, 5].map((i) => [6 * i, 6, i + 1]) : [];

export function makeScene(a: SideParts | null, b: SideParts | null, pairs: PairSpec[] = []): { scene: Scene; bytes: Uint8Array } {
  const chunks: Uint8Array[] = [];
  let length = 0;
  const append = (solid: Solid): Mesh => {
    const vertices = solid.positions.length / 3;
    const triangles = solid.triangles.length / 3;
    const bytes = new Uint8Array(24 * vertices + 12 * triangles);
    const view = new DataView(bytes.buffer);
    [...solid.positions, ...solid.normals].forEach((value, i) => view.setFloat32(4 * i, value, true));
    solid.triangles.forEach((value, i) => view.setUint32(24 * vertices + 4 * i, value, true));
    const mesh = { at: length, vertices, triangles, faces: facesOf(solid) };
    chunks.push(bytes);
    length += bytes.length;
    return mesh;
  };
  const side = (parts: SideParts | null) => parts && {
    parts: parts.parts.map((solid) => ({ mesh: append(solid) })),
    placed: parts.placed.map((placed): Placed => ({ path: placed.path, part: placed.part, placement: placed.placement ?? IDENTITY })),
  };
  const sceneA = side(a);
  const sceneB = side(b);
  const scenePairs = pairs.map((pair): ScenePair => ({
    a: pair.a, b: pair.b, verdict: pair.verdict ?? 'same', moved: pair.moved ?? null,
    removed: pair.removed ? append(pair.removed) : null, added: pair.added ? append(pair.added) : null,
  }));
  const bytes = new Uint8Array(length);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return { scene: { a: sceneA, b: sceneB, pairs: scenePairs }, bytes };
}

export const shifted = (x: number, y: number, z: number): number[] => [1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z];
