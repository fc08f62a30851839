// What the drawing stage shows for a position: its kind, the panes of each mode with their layers
// and marks, and the stepping of sheet pages.
import type { ShownView } from '../../state/comparison_session.js';
import { pdfPageOf } from '../../state/session_helpers.js';
import { placedBox } from './placement.js';
import type { Box, DrawnPosition, MarkedChange, Transform, View } from './view_types.js';

export type Side = 'a' | 'b';
export type Mode = 'a' | 'b' | 'overlay' | 'split' | 'slider';
export type Kind = 'model' | 'sheet' | 'drawing';

export function positionKind(position: DrawnPosition): Kind {
  const name = (position.after ?? position.before ?? '').toLowerCase();
  if (/\.(step|stp|p21)$/.test(name)) return 'model';
  return name.endsWith('.pdf') ? 'sheet' : 'drawing';
}

// What a pane draws for one side; `shown` is none while the side is loading.
export interface Layer {
  side: Side;
  shown?: ShownView;
  transform?: Transform | null;
  solo: boolean;
}

export interface Mark {
  id: string;
  side: Side;
  box: Box;
}

export interface PaneModel {
  tag: string[]; // the side names joined by " + "
  layers: Layer[];
  marks: Mark[];
  split: boolean;
}

export const viewOf = (shown: ShownView | undefined): View | undefined => (shown?.view as View | null) ?? undefined;

export const changesOf = (position: DrawnPosition): MarkedChange[] =>
  [...(position.geometry ?? []), ...(position.process ?? []), ...(position.commercial ?? [])];

// The marks of one side: every change with a box there, placed with the layer's transform; on a
// sheet only the changes of the page shown (or of no page).
export function sideMarks(position: DrawnPosition, side: Side, transform: Transform | null | undefined,
  page: number | undefined): Mark[] {
  return changesOf(position).flatMap((change) => {
    const box = side === 'a' ? change.bbox_a : change.bbox_b;
    if (!box) return [];
    const on = page === undefined ? undefined : pdfPageOf(change, side);
    if (on !== undefined && on !== page) return [];
    return [{ id: change.id, side, box: placedBox(box, transform) }];
  });
}

export interface Shown {
  a?: ShownView;
  b?: ShownView;
}

export function panesFor(position: DrawnPosition, mode: Mode, shown: Shown, pages: { a: number; b: number },
  sheet: boolean): PaneModel[] {
  const page = (side: Side) => (sheet ? pages[side] : undefined);
  const solo = (side: Side): PaneModel => ({
    tag: [side], layers: [{ side, shown: shown[side], solo: true }], marks: sideMarks(position, side, null, page(side)), split: false,
  });
  if (mode === 'a' || mode === 'b') return [solo(mode)];
  if (mode === 'split') return [solo('a'), solo('b')];
  const transform = position.transform ?? null;
  return [{
    tag: ['a', 'b'],
    layers: [{ side: 'a', shown: shown.a, transform, solo: false }, { side: 'b', shown: shown.b, solo: false }],
    marks: [...sideMarks(position, 'a', transform, page('a')), ...sideMarks(position, 'b', null, page('b'))],
    split: mode === 'slider',
  }];
}

// The page count of a side's sheet; a side without a view has one page.
export const pageCount = (shown: ShownView | undefined): number => {
  const pages = Number(shown?.sheet?.pages);
  return shown?.view && Number.isInteger(pages) && pages > 0 ? pages : 1;
};

export interface Pages {
  a: number;
  b: number;
}

export const stepPages = (pages: Pages, counts: Pages, direction: 1 | -1): Pages => ({
  a: Math.min(Math.max(pages.a + direction, 1), counts.a),
  b: Math.min(Math.max(pages.b + direction, 1), counts.b),
});

// The pages a selected finding names on each side; a side it names no page of keeps its page.
export function findingPages(position: DrawnPosition, finding: string | null | undefined, pages: Pages): Pages {
  const change = finding ? changesOf(position).find((each) => each.id === finding) : undefined;
  if (!change) return pages;
  return { a: pdfPageOf(change, 'a') ?? pages.a, b: pdfPageOf(change, 'b') ?? pages.b };
}
