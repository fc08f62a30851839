import { describe, expect, it } from 'vitest';
import type { ShownView } from '../../../src/state/comparison_session.js';
import {
  findingPages, pageCount, panesFor, positionKind, sideMarks, stepPages, type Pages,
} from '../../../src/views/drawing/stage_model.js';
import type { DrawnPosition, MarkedChange } from '../../../src/views/drawing/view_types.js';

const onPage = (side: 'a' | 'b', page: number) => ({ type: 'pdf_region', side, file: 'x.pdf', page, box: [0, 0, 1, 1] });
const change = (id: string, extra: Partial<MarkedChange> = {}): MarkedChange => ({ id, kind: 'geometry.hole_added', ...extra });
const position = (extra: Partial<DrawnPosition> = {}): DrawnPosition =>
  ({ id: 'p1', status: 'modified', before: 'plate.dxf', after: 'plate.dxf', ...extra });

describe('kinds of position', () => {
  it.each([
    [{ before: 'a.dxf', after: 'B.STEP' }, 'model'], [{ before: 'x.stp', after: null }, 'model'], [{ after: 'x.P21' }, 'model'],
    [{ before: 'a.step', after: 'a.pdf' }, 'sheet'], [{ before: 'sheet.PDF', after: null }, 'sheet'],
    [{ before: 'a.dxf', after: 'a.dwg' }, 'drawing'], [{ before: null, after: null }, 'drawing'],
  ] as [Partial<DrawnPosition>, string][])('%o is a %s', (files, kind) => expect(positionKind(position(files))).toBe(kind));
});

describe('marks', () => {
  const marked = position({
    geometry: [change('g1', { bbox_a: [0, 0, 10, 5], bbox_b: [1, 1, 2, 2] })],
    process: [change('p1', { bbox_b: [3, 3, 4, 4], source_refs: [onPage('b', 2)] })],
    commercial: [change('c1', { bbox_a: [5, 5, 6, 6], bbox_b: [5, 5, 6, 6], source_refs: [onPage('a', 1), onPage('b', 3)] })],
  });

  it('marks each change with a box on that side, placed with the transform', () => {
    const turned = { rotation_rad: Math.PI / 2, translation_mm: [0, 0] as [number, number], mirrored: false };
    const marks = sideMarks(marked, 'a', turned, undefined);
    expect(marks.map((mark) => mark.id)).toEqual(['g1', 'c1']);
    [-5, 0, 0, 10].forEach((value, i) => expect(marks[0].box[i]).toBeCloseTo(value, 9));
  });

  it.each([
    ['b', 2, ['g1', 'p1']], ['b', 3, ['g1', 'c1']], ['b', 1, ['g1']], ['a', 1, ['g1', 'c1']], ['a', 2, ['g1']],
  ] as ['a' | 'b', number, string[]][])('on a sheet, side %s page %d marks only that page and pageless changes', (side, page, ids) => {
    expect(sideMarks(marked, side, null, page).map((mark) => mark.id)).toEqual(ids);
  });
});

describe('panes of the modes', () => {
  const shown = { a: { view: { bbox_mm: [0, 0, 1, 1] } }, b: { view: { bbox_mm: [0, 0, 2, 2] } } } as { a: ShownView; b: ShownView };
  const transform = { rotation_rad: 1, translation_mm: [2, 3] as [number, number], mirrored: true };
  const changed = position({ transform, geometry: [change('g1', { bbox_a: [0, 0, 1, 1], bbox_b: [0, 0, 1, 1] })] });
  const layersOf = (mode: Parameters<typeof panesFor>[1]) => panesFor(changed, mode, shown, { a: 1, b: 1 }, false)
    .map((pane) => ({ tag: pane.tag, split: pane.split, marks: pane.marks.map((mark) => mark.side),
      layers: pane.layers.map((layer) => [layer.side, layer.solo, layer.transform ? 'placed' : 'as is']) }));

  it.each([
    ['a', [{ tag: ['a'], split: false, marks: ['a'], layers: [['a', true, 'as is']] }]],
    ['b', [{ tag: ['b'], split: false, marks: ['b'], layers: [['b', true, 'as is']] }]],
    ['overlay', [{ tag: ['a', 'b'], split: false, marks: ['a', 'b'], layers: [['a', false, 'placed'], ['b', false, 'as is']] }]],
    ['slider', [{ tag: ['a', 'b'], split: true, marks: ['a', 'b'], layers: [['a', false, 'placed'], ['b', false, 'as is']] }]],
    ['split', [{ tag: ['a'], split: false, marks: ['a'], layers: [['a', true, 'as is']] },
      { tag: ['b'], split: false, marks: ['b'], layers: [['b', true, 'as is']] }]],
  ] as const)('mode %s', (mode, panes) => expect(layersOf(mode)).toEqual(panes));
});

describe('sheet pages', () => {
  it('steps both sides together, each within its own count', () => {
    const counts: Pages = { a: 3, b: 5 };
    let pages: Pages = { a: 1, b: 1 };
    for (let i = 0; i < 4; i++) pages = stepPages(pages, counts, 1);
    expect(pages).toEqual({ a: 3, b: 5 });
    expect(stepPages(pages, counts, 1)).toEqual(pages);
    for (let i = 0; i < 6; i++) pages = stepPages(pages, counts, -1);
    expect(pages).toEqual({ a: 1, b: 1 });
  });

  it.each([
    [{ view: {}, sheet: { pages: 4, page: 1, kind: 'vector', partial: false } }, 4],
    [{ view: null, none: 'unreadable' }, 1], [undefined, 1], [{ view: {}, sheet: { pages: 'x', page: 1, kind: '', partial: false } }, 1],
  ] as [ShownView | undefined, number][])('page count of %o is %d', (shown, count) => expect(pageCount(shown)).toBe(count));

  it('jumps to the pages a finding names, keeping a side it does not name', () => {
    const sheet = position({ before: 'a.pdf', after: 'b.pdf', geometry: [change('both', { source_refs: [onPage('a', 2), onPage('b', 2)] }),
      change('only-b', { source_refs: [onPage('b', 4)] }), change('none')] });
    const pages = { a: 3, b: 1 };
    expect(findingPages(sheet, 'both', pages)).toEqual({ a: 2, b: 2 });
    expect(findingPages(sheet, 'only-b', pages)).toEqual({ a: 3, b: 4 });
    expect(findingPages(sheet, 'none', pages)).toEqual(pages);
    expect(findingPages(sheet, 'elsewhere', pages)).toBe(pages);
    expect(findingPages(sheet, null, pages)).toBe(pages);
  });
});
