// What an export asks of the report module: its format, the positions of its scope, the drawings
// it needs, the bundle, and the name of the written file.
import { filterRows, NO_FILTER, type Filter } from './filter.js';
import { decisionsForExport, groupOf, positionAction, type Review } from './review.js';
import type { Position, Result } from './result_types.js';
import { wellFormed } from '../readers/well_formed.js';

export const EXPORT_KINDS = ['pdf_a4', 'pdf_letter', 'xlsx', 'csv', 'json', 'svg', 'dxf'] as const;
export const REPORT_TABLES = ['Summary', 'Parts', 'Changes', 'Issues', 'Sources', 'Decisions', 'Estimates'] as const;
export const EXPORT_SCOPES = ['all', 'filter', 'queries'] as const;

export type ExportKind = (typeof EXPORT_KINDS)[number];
export type ReportTable = (typeof REPORT_TABLES)[number];
export type ExportScope = (typeof EXPORT_SCOPES)[number];

export interface ExportChoice {
  kind: ExportKind;
  table: ReportTable;
  scope: ExportScope;
  anonymous: boolean;
  reference: string;
}

export type ReportFormat =
  | { kind: 'pdf'; paper: 'a4' | 'letter' }
  | { kind: 'xlsx' | 'json' }
  | { kind: 'csv'; table: ReportTable }
  | { kind: 'svg' | 'dxf'; match_id: string };

export interface Drawing {
  side: 'a' | 'b';
  file: string;
}

export const hasDrawingExport = (position: Position | undefined, anonymous: boolean): boolean =>
  position !== undefined && !anonymous && groupOf(position.status) !== 'same';

export function exportFormat(choice: ExportChoice, current: Position | undefined): ReportFormat | undefined {
  switch (choice.kind) {
    case 'pdf_a4': return { kind: 'pdf', paper: 'a4' };
    case 'pdf_letter': return { kind: 'pdf', paper: 'letter' };
    case 'xlsx':
    case 'json': return { kind: choice.kind };
    case 'csv': return { kind: 'csv', table: choice.table };
    case 'svg':
    case 'dxf': return hasDrawingExport(current, choice.anonymous) ? { kind: choice.kind, match_id: current!.id } : undefined;
  }
}

export function scopeMatches(result: Result, review: Review, filter: Filter, scope: ExportScope): Position[] {
  if (scope === 'filter') return filterRows(result, filter, review);
  if (scope === 'queries') return result.matches.filter((position) => positionAction(position, review) === 'query');
  return result.matches;
}

export function drawingsNeeded(format: ReportFormat, positions: readonly Position[], anonymous: boolean): Drawing[] {
  if (anonymous) return [];
  const drawn = format.kind === 'pdf' ? positions
    : format.kind === 'svg' || format.kind === 'dxf' ? positions.filter((position) => position.id === format.match_id) : [];
  return drawn.filter((position) => groupOf(position.status) !== 'same').flatMap((position) => [
    ...(position.before ? [{ side: 'a' as const, file: position.before }] : []),
    ...(position.after ? [{ side: 'b' as const, file: position.after }] : []),
  ]);
}

export function exportBundle(spec: unknown, result: Result, review: Review, filter: Filter, locale: string,
  choice: ExportChoice, format: ReportFormat, drawings: (Drawing & { view: unknown })[]) {
  const sent = choice.scope === 'filter' ? filter : NO_FILTER;
  const reference = wellFormed(choice.reference.trim());
  return {
    spec,
    result,
    decisions: decisionsForExport(review),
    locale,
    reference: reference === '' ? null : reference,
    filter: { group: sent.group, query: sent.query, only_open: sent.onlyOpen, only_queries: choice.scope === 'queries' },
    anonymous: choice.anonymous,
    drawings,
    format,
  };
}

// A part key made safe for a file name: runs of other characters become one "_", leading "."
// and "_" go, at most 60 code points; "position" when nothing is left.
function safeName(key: string | null | undefined): string {
  const safe = Array.from((key ?? '').replace(/[^\p{L}\p{N}._-]+/gu, '_').replace(/^[._]+/, '')).slice(0, 60).join('');
  return safe || 'position';
}

export function exportFileName(format: ReportFormat, extension: string, current: Position | undefined): string {
  if (format.kind === 'csv') return `kavrin-${format.table.toLowerCase()}.${extension}`;
  if (format.kind === 'svg' || format.kind === 'dxf') return `kavrin-${safeName(current?.part_key)}.${extension}`;
  return `kavrin-report.${extension}`;
}
