// The rows of the parts list: one per body pair, then one per placed part of B and then of A that
// no pair names, sorted by key with numbers compared by value.
import type { Scene, Verdict } from './scene.js';
import { partKeys } from './scene_items.js';

export interface PartRow {
  key: string;
  path: string[];
  verdict: Verdict | null;
  moved: boolean;
}

const collator = new Intl.Collator('en', { numeric: true });

export function partRows(scene: Scene): PartRow[] {
  const aKeys = partKeys(scene, 'a');
  const bKeys = partKeys(scene, 'b');
  const rows = new Map<string, PartRow>();
  for (const pair of scene.pairs) {
    const placedB = pair.b === null ? undefined : scene.b?.placed[pair.b];
    const placedA = pair.a === null ? undefined : scene.a?.placed[pair.a];
    const placed = placedB ?? placedA;
    if (!placed) continue;
    const key = placedB ? bKeys[pair.b!] : aKeys[pair.a!];
    if (!rows.has(key)) rows.set(key, { key, path: placed.path, verdict: pair.verdict ?? null, moved: Boolean(pair.moved) });
  }
  for (const [side, keys] of [['b', bKeys], ['a', aKeys]] as const) {
    (scene[side]?.placed ?? []).forEach((placed, i) => {
      if (!rows.has(keys[i])) rows.set(keys[i], { key: keys[i], path: placed.path, verdict: null, moved: false });
    });
  }
  return [...rows.values()].sort((one, other) => collator.compare(one.key, other.key));
}

// The catalogue name of a row's verdict chip, or null when the row shows none.
export function verdictChip(verdict: Verdict | null): string | null {
  if (verdict === null || verdict === 'same') return null;
  return typeof verdict === 'string' ? verdict : 'unclear';
}
