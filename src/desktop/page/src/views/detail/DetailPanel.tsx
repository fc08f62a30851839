import type { ComparisonSession, SessionState } from '../../state/comparison_session.js';
import { useTexts } from '../../frame/text_context.js';

export function DetailPanel(_: { session: ComparisonSession; state: SessionState; active: boolean; finding: string | null;
  setFinding: (id: string | null) => void }) {
  const { t } = useTexts();
  return <h2>{t('ui.detail.title')}</h2>;
}
