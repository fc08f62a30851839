// What the export, project and library dialogs show, worked out from the comparison state.
import { EXPORT_SCOPES, hasDrawingExport, scopeMatches, type ExportChoice, type ExportScope } from '../state/exports.js';
import type { Filter } from '../state/filter.js';
import type { Position, Result } from '../state/result_types.js';
import type { Decision, Review } from '../state/review.js';
import type { PickedFile } from '../state/session_helpers.js';

export const firstChoice = (): ExportChoice => ({ kind: 'pdf_a4', table: 'Changes', scope: 'all', anonymous: false, reference: '' });

export const isDrawingKind = (choice: ExportChoice): boolean => choice.kind === 'svg' || choice.kind === 'dxf';

// A drawing export needs a selected position of a group other than "same", not anonymised.
export const exportBlocked = (choice: ExportChoice, selected: Position | undefined): boolean =>
  isDrawingKind(choice) && !hasDrawingExport(selected, choice.anonymous);

export const scopeCounts = (result: Result, review: Review, filter: Filter): Record<ExportScope, number> =>
  Object.fromEntries(EXPORT_SCOPES.map((scope) => [scope, scopeMatches(result, review, filter, scope).length])) as
    Record<ExportScope, number>;

export interface SavedVersion {
  run_id: string;
  saved_utc: string;
  positions: number;
  review: Decision[];
}

export interface VersionLine {
  index: number;
  saved: string;
  positions: number;
  decisions: number;
  current: boolean;
}

// The saved calculations of a project, in its order; none when it holds only one. The one on
// screen counts the decisions of the review under way.
export function versionLines(versions: readonly SavedVersion[], runId: string | undefined, review: Review): VersionLine[] {
  if (versions.length <= 1) return [];
  return versions.map((version, index) => {
    const current = version.run_id === runId;
    return { index, saved: version.saved_utc, positions: version.positions, current,
      decisions: current ? review.decisions.length : version.review.length };
  });
}

// The name of a library: the typed one, else the chosen folder's name.
export function libraryName(typed: string, files: readonly PickedFile[]): string {
  if (typed.trim() !== '') return typed;
  const path = (files[0]?.webkitRelativePath || files[0]?.name || '').replace(/\\/g, '/');
  return path.split('/')[0];
}
