import type { ComparisonSession, SessionState } from '../state/comparison_session.js';
import { Notice } from './Notice.js';
import { NoticeLine } from './NoticeLine.js';
import { ProgressBar } from './ProgressBar.js';
import { SavedNotice } from './SavedNotice.js';
import type { Translate } from '../messages/lookup.js';
import { useTexts } from './text_context.js';

// A problem's code names its message; one that no catalogue knows reads as a general failure
// rather than breaking the frame.
export function problemText(t: Translate, code: string): string {
  try {
    return t(code.startsWith('ui.') ? code : `code.${code}`);
  } catch {
    return t('code.engine.failed');
  }
}

export function NoticeStrip({ session, state }: { session: ComparisonSession; state: SessionState }) {
  const { t } = useTexts();
  const { engine, problem, dialog, result } = state;
  return (
    <div class="kv-strip">
      {engine === 'loading' && <Notice warning={false}>{t('ui.engine.loading')}</Notice>}
      {engine === 'failed' && <Notice warning={true}>{t('ui.engine.unavailable')}</Notice>}
      {problem && <Notice warning={true}>{problemText(t, problem.code)}</Notice>}
      {dialog === null && <NoticeLine notice={state.notice} />}
      {dialog === null && <SavedNotice />}
      {state.cancelled && !state.running && <Notice warning={false}>{t('ui.progress.cancelled')}</Notice>}
      {state.running && <ProgressBar progress={state.progress} onCancel={() => session.cancel()} />}
      {result && result.completeness !== undefined && result.completeness !== 'complete'
        && <Notice warning={true}>{t(`completeness.${result.completeness}`)}</Notice>}
      {result && session.stale && !state.running && (
        <Notice warning={false}>
          {t('ui.map.changed')}
          <button type="button" class="kv-button" data-action="recalculate-bar" onClick={() => void session.recalculate()}>
            {t('ui.map.apply')}
          </button>
        </Notice>
      )}
    </div>
  );
}
