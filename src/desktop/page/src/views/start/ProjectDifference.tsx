import { useTexts } from '../../frame/text_context.js';
import type { Side } from '../../state/comparison_session.js';

export interface Difference {
  changed?: string[];
  missing?: string[];
  added?: string[];
}

// How the chosen files of one side differ from those a waiting project was made from.
export function ProjectDifference({ side, difference }: { side: Side; difference: Difference }) {
  const { t } = useTexts();
  const lines = (['changed', 'missing', 'added'] as const).filter((kind) => (difference[kind] ?? []).length > 0);
  return (
    <div class="kv-notice kv-warning" role="alert">
      <div>
        <strong>{side.toUpperCase()}</strong> · {t('ui.project.differs')}
        <ul class="kv-differs">
          {lines.map((kind) => <li key={kind}>{t(`ui.project.differs_${kind}`, { files: difference[kind]!.join(', ') })}</li>)}
        </ul>
      </div>
    </div>
  );
}
