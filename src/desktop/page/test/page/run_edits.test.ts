import { describe, expect, it } from 'vitest';
import {
  tableSettingFor, thresholdOf, withColumn, withDecimal, withManualMatch, withoutManualMatch, withSheet, withSumDuplicates,
  withTableSetting, withThreshold, withUnitOverride, type RunSpec, type TableReading, type TableSetting,
} from '../../src/state/run_edits';

const reading = (extra: Partial<TableReading> = {}): TableReading => ({
  side: 'b', file: 'bom.xlsx', sheet: 'Parts', sheets: ['Parts', 'Notes'], header_row: 2, decimal: 'undecided',
  columns: [
    { field: 'key', column: 'A', header: 'Pos' },
    { field: null, column: 'B', header: 'Text' },
    { field: 'unit', column: 'C', header: 'Qty' },
  ],
  rows: 12, used: true, ...extra,
});
const setting = (extra: Partial<TableSetting> = {}): TableSetting => ({
  side: 'b', file: 'bom.xlsx', sheet: 'Parts', header_row: 2, decimal: null, columns: [], sum_duplicates: false, ...extra,
});
const spec = (extra: Partial<RunSpec> = {}): RunSpec => ({
  schema_version: 1, manual_matches: [], unit_overrides: [], tables: [],
  tolerance_profile: { id: 'standard', compare_abs_mm: 0.1, notice_abs_mm: 0.5 }, ...extra,
});

// Every edit answers a new specification; a frozen input shows that none is changed in place.
const frozen = (value: RunSpec): RunSpec => {
  for (const list of ['manual_matches', 'unit_overrides', 'tables'] as const) {
    for (const item of value[list] ?? []) Object.freeze(item);
    Object.freeze(value[list]);
  }
  return Object.freeze(value);
};

describe('manual matches', () => {
  it.each([
    ['replaces the match of the same A file', [{ a: 'x.dxf', b: 'z.dxf' }], ['x.dxf', 'y.dxf'], [{ a: 'x.dxf', b: 'y.dxf' }]],
    ['replaces the match of the same B file', [{ a: 'w.dxf', b: 'y.dxf' }, { a: 'v.dxf', b: 'u.dxf' }], ['x.dxf', 'y.dxf'],
      [{ a: 'v.dxf', b: 'u.dxf' }, { a: 'x.dxf', b: 'y.dxf' }]],
    ['keeps other one-sided matches when a side is none', [{ a: null, b: 'q.dxf' }, { a: 'x.dxf', b: 'z.dxf' }],
      ['x.dxf', null], [{ a: null, b: 'q.dxf' }, { a: 'x.dxf', b: null }]],
    ['treats an empty name like none', [{ a: 'k.dxf', b: '' }], ['m.dxf', ''], [{ a: 'k.dxf', b: '' }, { a: 'm.dxf', b: '' }]],
  ] as const)('%s', (_, before, [a, b], after) => {
    const edited = withManualMatch(frozen(spec({ manual_matches: before.map((match) => ({ ...match })) })), a, b);
    expect(edited.manual_matches).toEqual(after);
  });

  it('removes exactly the pair asked for', () => {
    const before = spec({ manual_matches: [{ a: 'x.dxf', b: null }, { a: 'x.dxf', b: 'y.dxf' }, { a: null, b: 'y.dxf' }] });
    expect(withoutManualMatch(frozen(before), 'x.dxf', null).manual_matches)
      .toEqual([{ a: 'x.dxf', b: 'y.dxf' }, { a: null, b: 'y.dxf' }]);
    expect(withManualMatch({}, 'x.dxf', null).manual_matches).toEqual([{ a: 'x.dxf', b: null }]);
  });

  it('sets and removes a unit override of one side and file', () => {
    const before = frozen(spec({ unit_overrides: [{ side: 'a', file: 'p.dxf', unit: 'mm' }, { side: 'b', file: 'p.dxf', unit: 'mm' }] }));
    expect(withUnitOverride(before, 'a', 'p.dxf', 'inch').unit_overrides)
      .toEqual([{ side: 'b', file: 'p.dxf', unit: 'mm' }, { side: 'a', file: 'p.dxf', unit: 'inch' }]);
    expect(withUnitOverride(before, 'b', 'p.dxf', null).unit_overrides).toEqual([{ side: 'a', file: 'p.dxf', unit: 'mm' }]);
  });
});

describe('table settings', () => {
  it('starts a setting from the reading, or takes the one the specification holds', () => {
    expect(tableSettingFor(spec(), reading())).toEqual(setting({
      columns: [{ field: 'key', column: 'A' }, { field: 'unit', column: 'C' }],
    }));
    expect(tableSettingFor(spec(), reading({ decimal: 'comma' })).decimal).toBe('comma');
    const held = setting({ sheet: 'Notes', sum_duplicates: true });
    expect(tableSettingFor(spec({ tables: [setting({ side: 'a' }), held] }), reading())).toBe(held);
  });

  it.each([
    ['moves C from unit to quantity', 'quantity', 'C', [{ field: 'key', column: 'A' }, { field: 'quantity', column: 'C' }]],
    ['gives a field another column', 'key', 'B', [{ field: 'unit', column: 'C' }, { field: 'key', column: 'B' }]],
    ['takes the column of a field away', 'unit', null, [{ field: 'key', column: 'A' }]],
  ] as const)('%s', (_, field, column, columns) => {
    const edited = withColumn(frozen(spec()), reading(), field, column);
    expect(edited.tables).toEqual([setting({ columns: [...columns] })]);
  });

  it('replaces every setting of the same table and puts the new one last', () => {
    const other = setting({ side: 'a' });
    const before = frozen(spec({ tables: [setting({ decimal: 'comma' }), other, setting({ sheet: 'Notes' })] }));
    expect(withTableSetting(before, setting({ header_row: 4 })).tables).toEqual([other, setting({ header_row: 4 })]);
  });

  it.each([
    ['another sheet clears the header row and all columns', (s: RunSpec) => withSheet(s, reading(), 'Notes'),
      { sheet: 'Notes', header_row: null, columns: [] }],
    ['the undecided sign is stored as none', (s: RunSpec) => withDecimal(s, reading(), 'undecided'), { decimal: null }],
    ['a decimal sign', (s: RunSpec) => withDecimal(s, reading(), 'comma'), { decimal: 'comma' }],
    ['adding up rows of the same position', (s: RunSpec) => withSumDuplicates(s, reading(), true), { sum_duplicates: true }],
  ] as const)('%s', (_, edit, changed) => {
    const before = frozen(spec({ tables: [setting({ decimal: 'point', columns: [{ field: 'key', column: 'A' }] })] }));
    expect(edit(before).tables).toEqual([{ ...before.tables![0], ...changed }]);
  });
});

describe('the threshold', () => {
  it.each([
    ['a smaller threshold leaves the notice tolerance', 0.2, { id: 'custom-0.2', compare_abs_mm: 0.2, notice_abs_mm: 0.5 }],
    ['a larger one raises it', 2, { id: 'custom-2', compare_abs_mm: 2, notice_abs_mm: 2 }],
  ] as const)('%s', (_, t, profile) => {
    expect(withThreshold(frozen(spec()), t).tolerance_profile).toEqual(profile);
  });

  it.each([0, -1, Number.NaN, Number.POSITIVE_INFINITY])('refuses %s', (t) => {
    expect(() => withThreshold(spec(), t)).toThrow('threshold must be a positive length');
  });

  it.each([
    ['0,5', 0.5], ['0.5', 0.5], [' 2 ', 2], ['1.', 1], ['.25', 0.25], ['1e-1', 0.1], ['1,5E2', 150],
    ['0', undefined], ['0,0', undefined], ['x', undefined], ['', undefined], ['0x10', undefined], ['0b11', undefined],
    ['0o7', undefined], ['1,5,3', undefined], ['1.5,3', undefined], ['-1', undefined], ['+1', undefined],
    ['1e999', undefined], ['Infinity', undefined], ['1 000', undefined], ['e3', undefined],
  ] as const)('reads %j as %s', (text, value) => {
    expect(thresholdOf(text)).toBe(value);
  });
});
