// The position list's filter and the stepping of the selection through its rows.
import { groupOf, openness, type Group, type Review } from './review.js';
import type { Position, Result } from './result_types.js';

export interface Filter {
  group: Group | null;
  query: string;
  onlyOpen: boolean;
}

export const NO_FILTER: Filter = { group: null, query: '', onlyOpen: false };

export function filterRows(result: Result, filter: Filter, review: Review): Position[] {
  const search = filter.query.trim().toLowerCase();
  const isOpen = filter.onlyOpen ? openness(review) : () => true;
  return result.matches.filter((position) =>
    (filter.group === null || groupOf(position.status) === filter.group)
    && (search === '' || [position.part_key, position.before, position.after]
      .some((field) => typeof field === 'string' && field.toLowerCase().includes(search)))
    && isOpen(position));
}

// The row to select after a step; it stops at both ends and never wraps around.
export function stepSelection(rows: readonly Position[], selected: string | null, direction: 1 | -1, review: Review,
  openOnly: boolean): string | null {
  if (rows.length === 0) return null;
  const isOpen = openness(review);
  const qualifies = (position: Position) => !openOnly || isOpen(position);
  const at = selected === null ? -1 : rows.findIndex((position) => position.id === selected);
  if (at < 0) return rows.find(qualifies)?.id ?? selected;
  for (let i = at + direction; i >= 0 && i < rows.length; i += direction) {
    if (qualifies(rows[i])) return rows[i].id;
  }
  return selected;
}
