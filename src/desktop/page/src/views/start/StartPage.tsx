import type { ComparisonSession, SessionState } from '../../state/comparison_session.js';
import { useTexts } from '../../frame/text_context.js';

export function StartPage(_: { session: ComparisonSession; state: SessionState; loadSample: () => Promise<void> }) {
  const { t } = useTexts();
  return <section class="kv-start"><h1>{t('ui.start.title')}</h1></section>;
}
