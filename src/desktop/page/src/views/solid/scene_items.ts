// What the panes draw: the draw items of one side or of the overlay, the faces the selected
// finding names, and the box of the scene.
import { IDENTITY, type Mesh, type Placed, type Scene, type SideName, type SideScene } from './scene.js';

export type Paint = 'body' | 'a' | 'b' | 'removed' | 'added' | 'marked';

export interface DrawItem {
  key: string;
  mesh: Mesh;
  matrix: number[];
  paint: Paint;
  ghost: boolean;
  range?: [number, number]; // first index and index count of one face
}

export interface MarkedFace {
  side: SideName;
  path: string[];
  face: number;
}

export interface Box {
  min: [number, number, number];
  max: [number, number, number];
}

export const pathKey = (path: string[]): string => path.join(' / ');

// The key of each placed part of one side: its path, except that the A part of a pair with both
// sides takes the B part's key, so one key names both instances.
export function partKeys(scene: Scene, side: SideName): string[] {
  const keys = (scene[side]?.placed ?? []).map((placed) => pathKey(placed.path));
  if (side === 'a') {
    for (const pair of scene.pairs) {
      const b = pair.b === null ? undefined : scene.b?.placed[pair.b];
      if (pair.a !== null && pair.a < keys.length && b) keys[pair.a] = pathKey(b.path);
    }
  }
  return keys;
}

const samePath = (one: string[], other: string[]): boolean =>
  one.length === other.length && one.every((name, i) => name === other[i]);

// The items of one placed part: its body, then one marked item per marked face of it.
function partItems(side: SideScene, sideName: SideName, placed: Placed, key: string, paint: Paint, ghost: boolean,
  marked: MarkedFace[]): DrawItem[] {
  const mesh = side.parts[placed.part]?.mesh;
  if (!mesh) return [];
  return [{ key, mesh, matrix: placed.placement, paint, ghost }, ...markedItems(side, sideName, placed, key, marked)];
}

function markedItems(side: SideScene, sideName: SideName, placed: Placed, key: string, marked: MarkedFace[]): DrawItem[] {
  const mesh = side.parts[placed.part]?.mesh;
  if (!mesh) return [];
  const items: DrawItem[] = [];
  for (const face of marked) {
    if (face.side !== sideName || !samePath(face.path, placed.path)) continue;
    const group = mesh.faces.find((entry) => entry[2] === face.face);
    if (group) items.push({ key, mesh, matrix: placed.placement, paint: 'marked', ghost: false, range: [group[0], group[1]] });
  }
  return items;
}

// Side A's or side B's items: every shown part in the body colour, opaque, with its marked faces.
export function sideItems(scene: Scene, sideName: SideName, hidden: ReadonlySet<string>, marked: MarkedFace[]): DrawItem[] {
  const side = scene[sideName];
  if (!side) return [];
  const keys = partKeys(scene, sideName);
  return side.placed.flatMap((placed, i) =>
    hidden.has(keys[i]) ? [] : partItems(side, sideName, placed, keys[i], 'body', false, marked));
}

const needsReview = (verdict: unknown): boolean => typeof verdict === 'object' && verdict !== null;

// The overlay: both models in one pane, B as it is with the removed material in red and the
// added material in green, A only where it differs. With one side missing, that side alone.
export function overlayItems(scene: Scene, hidden: ReadonlySet<string>, marked: MarkedFace[]): DrawItem[] {
  const { a, b } = scene;
  if (!a || !b) return sideItems(scene, b ? 'b' : 'a', hidden, marked);
  const aKeys = partKeys(scene, 'a');
  const bKeys = partKeys(scene, 'b');
  const items: DrawItem[] = [];
  for (const pair of scene.pairs) {
    const placedA = pair.a === null ? undefined : a.placed[pair.a];
    const placedB = pair.b === null ? undefined : b.placed[pair.b];
    const key = placedB ? bKeys[pair.b!] : placedA ? aKeys[pair.a!] : undefined;
    if (key === undefined || hidden.has(key)) continue;
    if (!placedA) {
      items.push(...partItems(b, 'b', placedB!, key, 'added', false, marked));
      continue;
    }
    if (!placedB) {
      items.push(...partItems(a, 'a', placedA, key, 'removed', true, marked));
      continue;
    }
    const material = Boolean(pair.removed || pair.added);
    const ghost = material && (pair.verdict === 'changed' || needsReview(pair.verdict));
    items.push(...partItems(b, 'b', placedB, key, 'body', ghost, marked));
    if (pair.removed) items.push({ key, mesh: pair.removed, matrix: IDENTITY, paint: 'removed', ghost: false });
    if (pair.added) items.push({ key, mesh: pair.added, matrix: IDENTITY, paint: 'added', ghost: false });
    if (pair.moved) items.push(...partItems(a, 'a', placedA, key, 'a', true, []));
    items.push(...markedItems(a, 'a', placedA, key, marked));
  }
  return items;
}

interface SourceRef {
  type?: string;
  side?: string;
  component_path?: unknown;
  face?: unknown;
}

interface Finding {
  id: string;
  source_refs?: SourceRef[];
}

// The faces the selected finding names, when it is one of the position's changes.
export function markedFaces(changes: Finding[], selected: string | null): MarkedFace[] {
  const finding = selected === null ? undefined : changes.find((change) => change.id === selected);
  return (finding?.source_refs ?? []).flatMap((ref) =>
    ref.type === 'step_face' && (ref.side === 'a' || ref.side === 'b') && Array.isArray(ref.component_path)
      && Number.isInteger(ref.face) ? [{ side: ref.side, path: ref.component_path as string[], face: ref.face as number }] : []);
}

// The box of both sides' parts: every k-th vertex of each mesh (about 4000 per mesh), placed.
export function sceneBox(scene: Scene, bytes: Uint8Array, readable: (mesh: Mesh) => boolean): Box | null {
  const none = new Set<string>();
  const min: [number, number, number] = [Infinity, Infinity, Infinity];
  const max: [number, number, number] = [-Infinity, -Infinity, -Infinity];
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let read = 0;
  for (const item of [...sideItems(scene, 'a', none, []), ...sideItems(scene, 'b', none, [])]) {
    if (!readable(item.mesh)) continue;
    const { at, vertices } = item.mesh;
    const step = Math.max(1, Math.floor(vertices / 4000));
    const m = item.matrix;
    for (let v = 0; v < vertices; v += step) {
      const x = view.getFloat32(at + 12 * v, true);
      const y = view.getFloat32(at + 12 * v + 4, true);
      const z = view.getFloat32(at + 12 * v + 8, true);
      for (let row = 0; row < 3; row += 1) {
        const value = m[4 * row] * x + m[4 * row + 1] * y + m[4 * row + 2] * z + m[4 * row + 3];
        if (value < min[row]) min[row] = value;
        if (value > max[row]) max[row] = value;
      }
      read += 1;
    }
  }
  return read > 0 ? { min, max } : null;
}
