import type { Progress } from '../engine/pool/messages.js';
import { progressLine } from './progress.js';
import { useTexts } from './text_context.js';

export function ProgressBar({ progress, onCancel }: { progress: Progress | null; onCancel: () => void }) {
  const { t } = useTexts();
  const line = progressLine(progress);
  return (
    <div class="kv-notice kv-info kv-progress" role="status">
      <span>{t(line.key, line.args)}</span>
      <span class="kv-progress-track" aria-hidden="true">
        <span class="kv-progress-fill" style={{ width: `${line.percent}%` }} />
      </span>
      <button type="button" class="kv-button" data-action="cancel" onClick={onCancel}>{t('ui.progress.cancel')}</button>
    </div>
  );
}
