// The 3-D scene of a pair of models as the core module answers it, and the checks the view makes
// on it before anything reaches the graphics interface.

// A triangle mesh in the scene's bytes: at `at` lie the positions (3 floats per vertex), then as
// many normals, then the triangles (3 unsigned 32-bit indices each), all little-endian.
export interface Mesh {
  at: number;
  vertices: number;
  triangles: number;
  faces: [number, number, number][]; // first index, index count, face number
}

export interface Placed {
  path: string[];
  part: number;
  placement: number[]; // 3 × 4, rows first
}

export interface SideScene {
  parts: { mesh: Mesh }[];
  placed: Placed[];
}

export type Verdict = string | Record<string, unknown>;

export interface ScenePair {
  a: number | null;
  b: number | null;
  verdict: Verdict;
  moved: unknown;
  removed: Mesh | null;
  added: Mesh | null;
}

export interface Scene {
  a: SideScene | null;
  b: SideScene | null;
  pairs: ScenePair[];
}

export type SideName = 'a' | 'b';

export const IDENTITY = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0];

// Bytes taken by a mesh: positions and normals, then the triangles.
export const meshBytes = (mesh: Mesh): number => 24 * mesh.vertices + 12 * mesh.triangles;

const count = (value: unknown): value is number => Number.isSafeInteger(value) && (value as number) >= 0;

// Whether a mesh's blocks lie within the bytes, its corner indices name its vertices and its face
// groups lie within its index list. Offsets and counts come from the module; a mesh that fails is
// never handed to the graphics interface.
export function meshReadable(mesh: Mesh | null | undefined, bytes: Uint8Array): boolean {
  if (!mesh || !count(mesh.at) || !count(mesh.vertices) || !count(mesh.triangles)) return false;
  if (mesh.at + meshBytes(mesh) > bytes.byteLength) return false;
  const corners = 3 * mesh.triangles;
  if (!Array.isArray(mesh.faces) || !mesh.faces.every((group) => Array.isArray(group) && count(group[0])
    && count(group[1]) && group[0] + group[1] <= corners)) return false;
  const view = new DataView(bytes.buffer, bytes.byteOffset + mesh.at + 24 * mesh.vertices, 4 * corners);
  for (let i = 0; i < corners; i += 1) if (view.getUint32(4 * i, true) >= mesh.vertices) return false;
  return true;
}

// Every mesh the scene refers to, each once.
export function sceneMeshes(scene: Scene): Mesh[] {
  const meshes = new Set<Mesh>();
  for (const side of [scene.a, scene.b]) for (const part of side?.parts ?? []) meshes.add(part.mesh);
  for (const pair of scene.pairs) {
    if (pair.removed) meshes.add(pair.removed);
    if (pair.added) meshes.add(pair.added);
  }
  return [...meshes];
}

// The meshes of a scene that cannot be drawn from its bytes.
export const unreadableMeshes = (scene: Scene, bytes: Uint8Array): Set<Mesh> =>
  new Set(sceneMeshes(scene).filter((mesh) => !meshReadable(mesh, bytes)));
