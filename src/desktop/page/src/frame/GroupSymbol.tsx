import type { Group } from '../state/review.js';
import { useTexts } from './text_context.js';

export const GROUP_GLYPHS: Readonly<Record<Group, string>> = { changed: 'Δ', new: '+', removed: '−', review: '?', same: '=' };

// The glyph of a group of positions in the group's frame and colour.
export function GroupSymbol({ group }: { group: Group }) {
  const { t } = useTexts();
  const label = t(`ui.group.${group}`);
  return (
    <span class={`kv-group kv-group-${group}`} title={label}>
      <span aria-hidden="true">{GROUP_GLYPHS[group]}</span>
      <span class="kv-hidden">{label}</span>
    </span>
  );
}
