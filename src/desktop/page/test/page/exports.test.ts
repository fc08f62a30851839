import { describe, expect, it } from 'vitest';
import {
  drawingsNeeded, exportBundle, exportFileName, exportFormat, scopeMatches, type ExportChoice, type ReportFormat,
} from '../../src/state/exports';
import { NO_FILTER } from '../../src/state/filter';
import type { Decision, Review } from '../../src/state/review';
import type { Position, Result } from '../../src/state/result_types';

const position = (id: string, extra: Partial<Position> = {}): Position =>
  ({ id, status: 'modified', before: `${id}-a.dxf`, after: `${id}-b.dxf`, ...extra });
const result = (...matches: Position[]): Result => ({ run_id: 'r1', report_version: 1, matches });
const choice = (extra: Partial<ExportChoice> = {}): ExportChoice =>
  ({ kind: 'pdf_a4', table: 'Changes', scope: 'all', anonymous: false, reference: '', ...extra });
const query = (match: string): Decision => ({ id: `q${match}`, match_id: match, change_id: null, report_version: 1,
  action: 'query', note: '', reviewer: '', at_utc: '', after: [] });
const review = (...decisions: Decision[]): Review => ({ runId: 'r1', decisions, made: [] });
const pdf: ReportFormat = { kind: 'pdf', paper: 'a4' };

describe('exports', () => {
  it.each([
    ['pdf_letter', undefined, { kind: 'pdf', paper: 'letter' }],
    ['csv', undefined, { kind: 'csv', table: 'Changes' }],
    ['svg', position('m1'), { kind: 'svg', match_id: 'm1' }],
    ['svg', position('m1', { status: 'same' }), undefined],
    ['dxf', undefined, undefined],
  ] as const)('the format of %s', (kind, current, expected) => {
    expect(exportFormat(choice({ kind }), current)).toEqual(expected);
    expect(exportFormat(choice({ kind: 'svg', anonymous: true }), position('m1'))).toBeUndefined();
  });

  it('draws no position of the group "same" and only the positions of the scope', () => {
    const all = result(position('m1', { status: 'same' }), position('m2', { before: null }), position('m3'));
    expect(drawingsNeeded(pdf, scopeMatches(result(all.matches[0]), review(), NO_FILTER, 'all'), false)).toEqual([]);
    expect(drawingsNeeded(pdf, scopeMatches(all, review(query('m2')), NO_FILTER, 'queries'), false))
      .toEqual([{ side: 'b', file: 'm2-b.dxf' }]);
    const filtered = scopeMatches(all, review(), { ...NO_FILTER, query: 'm3' }, 'filter');
    expect(drawingsNeeded({ kind: 'svg', match_id: 'm2' }, filtered, false)).toEqual([]);
    expect(drawingsNeeded(pdf, all.matches, true)).toEqual([]);
  });

  it.each([
    ['a reference of blanks', '   ', 'all', null, { group: null, query: '', only_open: false, only_queries: false }],
    ['a reference with blanks around it', ' Order 7 ', 'filter', 'Order 7',
      { group: 'changed', query: ' Br ', only_open: true, only_queries: false }],
    ['the queries scope', 'x', 'queries', 'x', { group: null, query: '', only_open: false, only_queries: true }],
  ] as const)('sends %s and the filter of its scope', (_, reference, scope, sentReference, filter) => {
    const bundle = exportBundle({}, result(), review(), { group: 'changed', query: ' Br ', onlyOpen: true }, 'de',
      choice({ reference, scope }), pdf, []);
    expect([bundle.reference, bundle.filter]).toEqual([sentReference, filter]);
  });

  it.each([
    [{ kind: 'csv', table: 'Estimates' }, 'csv', undefined, 'kavrin-estimates.csv'],
    [pdf, 'pdf', undefined, 'kavrin-report.pdf'],
    [{ kind: 'xlsx' }, 'xlsx', undefined, 'kavrin-report.xlsx'],
    [{ kind: 'svg', match_id: 'm' }, 'svg', { part_key: 'Bracket / left #2' }, 'kavrin-Bracket_left_2.svg'],
    [{ kind: 'svg', match_id: 'm' }, 'svg', { part_key: null }, 'kavrin-position.svg'],
    [{ kind: 'dxf', match_id: 'm' }, 'dxf', { part_key: '..x' }, 'kavrin-x.dxf'],
    [{ kind: 'dxf', match_id: 'm' }, 'dxf', { part_key: 'a'.repeat(80) }, `kavrin-${'a'.repeat(60)}.dxf`],
    [{ kind: 'dxf', match_id: 'm' }, 'dxf', { part_key: `${'a'.repeat(59)}😀z` }, `kavrin-${'a'.repeat(59)}_.dxf`],
  ] as const)('names the file of %j', (format, extension, extra, name) => {
    expect(exportFileName(format as ReportFormat, extension, extra ? position('m', extra) : undefined)).toBe(name);
  });
});
