import { useTexts } from '../../frame/text_context.js';
import { changeText, codeText, sourceText, type ChangeLike, type SourceReference } from '../../messages/view_text.js';
import type { Position } from '../../state/result_types.js';
import { findingAction, type Review } from '../../state/review.js';

export interface ChangeView extends ChangeLike {
  id: string;
  source_refs?: SourceReference[];
  confidence_reason?: string;
}

interface Props {
  title: string;
  position: Position;
  changes: readonly ChangeView[];
  review: Review;
  finding: string | null;
  setFinding: (id: string | null) => void;
}

// One titled list of changes; each is a toggle that selects the finding for the drawing.
export function FindingSection({ title, position, changes, review, finding, setFinding }: Props) {
  const { t, locale } = useTexts();
  if (changes.length === 0) return null;
  return (
    <section class="kv-detail-section">
      <h3>{title}</h3>
      {changes.map((change) => {
        const action = findingAction(position, change.id, review);
        const reason = change.confidence_reason ? codeText(locale, change.confidence_reason) : '';
        const decided = action && action !== 'rematched' ? t(`ui.state.${action}`) : '';
        return (
          <button key={change.id} type="button" class="kv-finding" aria-pressed={finding === change.id} data-finding={change.id}
            onClick={() => setFinding(finding === change.id ? null : change.id)}>
            <span class="kv-finding-text">{changeText(locale, change)}</span>
            <span class="kv-finding-meta">{sourceText(change.source_refs)}</span>
            <span class="kv-finding-meta">{[reason, decided].filter((part) => part !== '').join(' · ')}</span>
          </button>
        );
      })}
    </section>
  );
}
