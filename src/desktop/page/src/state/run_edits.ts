// Edits of the run specification made from the page: manual pairings, unit overrides, the table
// settings of the bills of materials and the comparison threshold. Each edit answers a new
// specification and leaves its input as it was.
export type Side = 'a' | 'b';
export type Decimal = 'point' | 'comma';

export const TABLE_FIELDS = ['key', 'part_number', 'file', 'quantity', 'unit', 'material', 'thickness', 'revision'] as const;
export type TableField = (typeof TABLE_FIELDS)[number];

export interface ManualMatch {
  a: string | null;
  b: string | null;
}

export interface UnitOverride {
  side: Side;
  file: string;
  unit: 'mm' | 'inch';
}

export interface TableColumn {
  field: TableField;
  column: string;
}

export interface TableSetting {
  side: Side;
  file: string;
  sheet: string | null;
  header_row: number | null;
  decimal: Decimal | null;
  columns: TableColumn[];
  sum_duplicates: boolean;
}

export interface ToleranceProfile {
  id: string;
  compare_abs_mm: number;
  notice_abs_mm: number;
}

export interface RunSpec {
  manual_matches?: ManualMatch[];
  unit_overrides?: UnitOverride[];
  tables?: TableSetting[];
  tolerance_profile?: ToleranceProfile;
  [field: string]: unknown;
}

// How the run read one table of a delivery.
export interface TableReading {
  side: Side;
  file: string;
  sheet: string | null;
  sheets: string[];
  header_row: number | null;
  decimal: Decimal | 'undecided';
  columns: { field: TableField | null; column: string; header: string }[];
  rows: number;
  used: boolean;
}

const named = (text: string | null): boolean => text !== null && text !== '';

export function withManualMatch(spec: RunSpec, a: string | null, b: string | null): RunSpec {
  const kept = (spec.manual_matches ?? []).filter((match) =>
    !(named(a) && match.a === a) && !(named(b) && match.b === b));
  return { ...spec, manual_matches: [...kept, { a, b }] };
}

export const withoutManualMatch = (spec: RunSpec, a: string | null, b: string | null): RunSpec =>
  ({ ...spec, manual_matches: (spec.manual_matches ?? []).filter((match) => match.a !== a || match.b !== b) });

export function withUnitOverride(spec: RunSpec, side: Side, file: string, unit: UnitOverride['unit'] | null): RunSpec {
  const kept = (spec.unit_overrides ?? []).filter((entry) => entry.side !== side || entry.file !== file);
  return { ...spec, unit_overrides: unit ? [...kept, { side, file, unit }] : kept };
}

export function tableSettingFor(spec: RunSpec, reading: TableReading): TableSetting {
  const found = (spec.tables ?? []).find((setting) => setting.side === reading.side && setting.file === reading.file);
  if (found) return found;
  return {
    side: reading.side,
    file: reading.file,
    sheet: reading.sheet,
    header_row: reading.header_row,
    decimal: reading.decimal === 'undecided' ? null : reading.decimal,
    columns: reading.columns.flatMap(({ field, column }) => (field ? [{ field, column }] : [])),
    sum_duplicates: false,
  };
}

export function withTableSetting(spec: RunSpec, setting: TableSetting): RunSpec {
  const kept = (spec.tables ?? []).filter((other) => other.side !== setting.side || other.file !== setting.file);
  return { ...spec, tables: [...kept, setting] };
}

const editSetting = (spec: RunSpec, reading: TableReading, change: (setting: TableSetting) => Partial<TableSetting>): RunSpec => {
  const setting = tableSettingFor(spec, reading);
  return withTableSetting(spec, { ...setting, ...change(setting) });
};

export const withColumn = (spec: RunSpec, reading: TableReading, field: TableField, column: string | null): RunSpec =>
  editSetting(spec, reading, (setting) => ({
    columns: [
      ...setting.columns.filter((entry) => entry.field !== field && entry.column !== column),
      ...(named(column) ? [{ field, column: column! }] : []),
    ],
  }));

export const withDecimal = (spec: RunSpec, reading: TableReading, decimal: Decimal | 'undecided'): RunSpec =>
  editSetting(spec, reading, () => ({ decimal: decimal === 'undecided' ? null : decimal }));

export const withSheet = (spec: RunSpec, reading: TableReading, sheet: string): RunSpec =>
  editSetting(spec, reading, () => ({ sheet, header_row: null, columns: [] }));

export const withSumDuplicates = (spec: RunSpec, reading: TableReading, flag: boolean): RunSpec =>
  editSetting(spec, reading, () => ({ sum_duplicates: flag }));

export function withThreshold(spec: RunSpec, t: number): RunSpec {
  if (!Number.isFinite(t) || t <= 0) throw new Error('threshold must be a positive length');
  const notice = spec.tolerance_profile?.notice_abs_mm;
  return {
    ...spec,
    tolerance_profile: {
      id: `custom-${t}`,
      compare_abs_mm: t,
      notice_abs_mm: typeof notice === 'number' && notice > t ? notice : t,
    },
  };
}

// Decimal notation only: digits with at most one decimal point and an optional exponent.
const DECIMAL = /^(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$/;

// The threshold typed by the user, with its first comma read as a point; none when the text is
// not a positive length in decimal notation (the number conversion of the script would also take
// "0x10", "0b11" or "0o7").
export function thresholdOf(text: string): number | undefined {
  const plain = text.trim().replace(',', '.');
  if (!DECIMAL.test(plain)) return undefined;
  const value = Number(plain);
  return Number.isFinite(value) && value > 0 ? value : undefined;
}
