// The texts of one position that the list and the detail panel show.
import { lookupMessage } from '../../messages/lookup.js';
import { changeText, codeText, diagnosticText, type ChangeLike } from '../../messages/view_text.js';
import type { Position } from '../../state/result_types.js';

export interface PositionView extends Position {
  evidence?: string[];
}

const lastSegment = (name: string): string => name.slice(name.lastIndexOf('/') + 1);

// The key: the part key, else the last segment of the B file, else of the A file; the tooltip is
// the full name.
export function positionKey(position: Position): { key: string; title: string } {
  if (position.part_key) return { key: position.part_key, title: position.part_key };
  const file = position.after || position.before;
  return file ? { key: lastSegment(file), title: file } : { key: '', title: '' };
}

export const changesOf = (position: Position): ChangeLike[] =>
  [...(position.geometry ?? []), ...(position.process ?? []), ...(position.commercial ?? [])] as unknown as ChangeLike[];

// What was found, in one line: the changes and the quality findings; else the evidence (but the
// bill-of-materials key, which every paired row has); else the status.
export function positionSummary(locale: string, position: PositionView): string {
  const found = [
    ...changesOf(position).map((change) => changeText(locale, change)),
    ...(position.quality ?? []).map((diagnostic) =>
      diagnosticText(locale, diagnostic as { code: string; params?: Record<string, unknown> })),
  ];
  if (found.length > 0) return found.join(' · ');
  const evidence = (position.evidence ?? []).filter((code) => code !== 'evidence.bom_key').map((code) => codeText(locale, code));
  if (evidence.length > 0) return evidence.join(' · ');
  return lookupMessage(locale, `status.${position.status}`);
}
