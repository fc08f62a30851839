import { useTexts } from '../../frame/text_context.js';
import type { ComparisonSession, SessionState } from '../../state/comparison_session.js';

export const holdsKept = (state: Pick<SessionState, 'kept' | 'reviewer'>): boolean =>
  state.kept.projects.length + state.kept.libraries.length + state.kept.templates.length > 0 || state.reviewer !== '';

export function ClearStorageRow({ session, state }: { session: Pick<ComparisonSession, 'clearStorage'>; state: Pick<SessionState, 'kept' | 'reviewer'> }) {
  const { t } = useTexts();
  return (
    <div class="kv-row">
      <button type="button" class="kv-button" data-action="storage-clear" disabled={!holdsKept(state)}
        onClick={() => void session.clearStorage()}>{t('ui.storage.clear')}</button>
      <span class="kv-muted kv-small">{t('ui.storage.clear_hint')}</span>
    </div>
  );
}
