// Texts of findings shared by the views: values with their units, codes, changes, diagnostics and
// source references.
import type { Arguments } from './format.js';
import { lookupMessage } from './lookup.js';
import { formatNumber } from './number.js';

export type Value = { state: 'known'; value: number | string | boolean } | { state: 'unknown' } | { state: 'empty' };

export interface SourceReference {
  type?: string;
  side: 'a' | 'b';
  file?: string;
  sheet?: string;
  cell?: string;
  layer?: string;
  handle?: string;
}

export interface ChangeLike {
  kind: string;
  before_value?: Value;
  after_value?: Value;
  unit?: string;
}

const UNIT_SYMBOLS: Readonly<Record<string, string>> = { mm: 'mm', mm2: 'mm²', mm3: 'mm³', kg: 'kg', min: 'min', rad: 'rad' };

export function formatValue(locale: string, value: Value | undefined, unit?: string): string {
  if (!value || value.state === 'unknown') return lookupMessage(locale, 'ui.value.unknown');
  if (value.state === 'empty') return lookupMessage(locale, 'ui.value.empty');
  if (typeof value.value !== 'number') return String(value.value);
  const symbol = unit !== undefined && Object.hasOwn(UNIT_SYMBOLS, unit) ? UNIT_SYMBOLS[unit] : undefined;
  const number = formatNumber(locale, value.value);
  return symbol ? `${number} ${symbol}` : number;
}

export const codeText = (locale: string, code: string, params: Arguments = {}): string => lookupMessage(locale, `code.${code}`, params);

export function changeText(locale: string, change: ChangeLike): string {
  const kind = codeText(locale, change.kind);
  const absent = (value: Value | undefined) =>
    !value || value.state === 'unknown' || (value.state === 'empty' && !change.kind.startsWith('commercial.'));
  const before = formatValue(locale, change.before_value, change.unit);
  const after = formatValue(locale, change.after_value, change.unit);
  if (absent(change.before_value) && !absent(change.after_value)) return `${kind}: ${after}`;
  if (absent(change.after_value) && !absent(change.before_value)) return `${kind}: ${before}`;
  return `${kind}: ${before} → ${after}`;
}

export const diagnosticText = (locale: string, diagnostic: { code: string; params?: Arguments }): string =>
  codeText(locale, diagnostic.code, diagnostic.params ?? {});

export const sourceText = (references: readonly SourceReference[] | undefined): string =>
  (references ?? []).map((reference) => [
    reference.side.toUpperCase(), reference.file, reference.sheet, reference.cell, reference.layer,
    reference.handle !== undefined && reference.handle !== null ? `#${reference.handle}` : undefined,
  ].filter((part) => part !== undefined && part !== null && part !== '').join(' · ')).join('  |  ');
