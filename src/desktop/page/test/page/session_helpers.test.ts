import { describe, expect, it } from 'vitest';
import { deliverySource, isValidResult, pdfPageOf, type PickedFile } from '../../src/state/session_helpers';

const file = (name: string, webkitRelativePath = ''): PickedFile => ({ name, webkitRelativePath, blob: new Blob([name]) });
const names = (files: PickedFile[]) => {
  const source = deliverySource(files);
  return source.kind === 'zip' ? 'zip' : source.files.map((entry) => entry.name);
};

describe('delivery sources', () => {
  it.each([
    ['one dropped ZIP archive', [file('DRAWINGS.ZIP')], 'zip'],
    ['the same archive inside a picked folder', [file('DRAWINGS.ZIP', 'offer/DRAWINGS.ZIP')], ['DRAWINGS.ZIP']],
    ['a picked folder with a subfolder', [file('a.dxf', 'offer/a.dxf'), file('b.dxf', 'offer/sub/b.dxf')], ['a.dxf', 'sub/b.dxf']],
    ['files of two folders', [file('a.dxf', 'one/a.dxf'), file('b.dxf', 'two/b.dxf')], ['one/a.dxf', 'two/b.dxf']],
    ['back slashes', [file('a.dxf', 'offer\\parts\\a.dxf'), file('b.dxf', 'offer\\b.dxf')], ['parts/a.dxf', 'b.dxf']],
    ['one plain file', [file('plate.dxf')], ['plate.dxf']],
    ['two ZIP archives', [file('a.zip'), file('b.zip')], ['a.zip', 'b.zip']],
  ])('%s', (_, files, expected) => {
    expect(names(files)).toEqual(expected);
  });
});

describe('result check', () => {
  const position = (id: string, status: string) => ({ id, status, geometry: [], process: [], commercial: [], quality: [],
    evidence: [], alternatives: [] });
  const result = (matches: object[], counts: Record<string, number>) => ({ schema_version: 1, run_id: 'r', matches,
    tables: [], unresolved: [], inventory: {}, unmatched: {},
    issue_counts: { same: 0, equivalent: 0, modified: 0, added: 0, removed: 0, review: 0, ...counts } });

  it.each([
    ['a result whose counts fit', result([position('m1', 'modified'), position('m2', 'modified')], { modified: 2 }), true],
    ['counts that say 2 while 3 are listed', result(['m1', 'm2', 'm3'].map((id) => position(id, 'modified')), { modified: 2 }), false],
    ['a position listed twice', result([position('m1', 'same'), position('m1', 'same')], { same: 2 }), false],
    ['an unknown status', result([position('m1', 'changed')], {}), false],
    ['a position without its lists', result([{ id: 'm1', status: 'same' }], { same: 1 }), false],
    ['another run', { ...result([], {}), run_id: 'x' }, false],
  ])('%s', (_, candidate, valid) => {
    expect(isValidResult(candidate, 'r')).toBe(valid);
  });
});

it('finds the page of a finding on a side', () => {
  const finding = { source_refs: [{ type: 'pdf_region', side: 'b', page: 0 }, { type: 'dxf_entity', side: 'a', page: 4 },
    { type: 'pdf_region', side: 'a', page: 3 }] };
  expect([pdfPageOf(finding, 'a'), pdfPageOf(finding, 'b')]).toEqual([3, undefined]);
});
