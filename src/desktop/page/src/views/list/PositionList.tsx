import type { RefObject } from 'preact';
import type { ComparisonSession, SessionState } from '../../state/comparison_session.js';
import { useTexts } from '../../frame/text_context.js';

export function PositionList(_: { session: ComparisonSession; state: SessionState; active: boolean; search: RefObject<HTMLInputElement | null> }) {
  const { t } = useTexts();
  return <h2>{t('ui.list.title')}</h2>;
}
