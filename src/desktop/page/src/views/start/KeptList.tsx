import { saveThroughShell } from '../../frame/save_through_shell.js';
import { savedDate } from '../../messages/saved_date.js';
import { useTexts } from '../../frame/text_context.js';
import type { ComparisonSession, SessionState } from '../../state/comparison_session.js';
import { keptFileName, type KeptRecord } from '../../state/projects.js';
import type { ShelfKind } from '../../state/shell.js';

interface Props {
  session: Pick<ComparisonSession, 'keptContent' | 'removeKept'>;
  state: Pick<SessionState, 'kept' | 'engine' | 'busy'>;
  kind: ShelfKind;
  onOpen?: (item: KeptRecord) => void;
  openLabel?: string;
}

// The kept items of one kind, newest first, each with open, save-a-copy and remove.
export function KeptList({ session, state, kind, onOpen, openLabel }: Props) {
  const { t, locale } = useTexts();
  const items = state.kept[kind];
  if (items.length === 0) return null;
  const save = async (item: KeptRecord) => {
    const bytes = await session.keptContent(kind, item.id).catch(() => undefined);
    if (bytes) await saveThroughShell({ name: keptFileName(kind, item.name), bytes });
  };
  return (
    <ul class="kv-kept">
      {items.map((item) => (
        <li key={item.id}>
          <span>{t('ui.storage.entry', { name: item.name || t('ui.storage.unnamed'), date: savedDate(locale, item.saved), bytes: item.bytes })}</span>
          {onOpen && (
            <button type="button" class="kv-button kv-line" data-action="kept-open" disabled={state.engine !== 'ready' || state.busy}
              onClick={() => onOpen(item)}>{openLabel ?? t('ui.storage.open')}</button>
          )}
          <button type="button" class="kv-button" data-action="kept-save" onClick={() => void save(item)}>{t('ui.storage.save_as')}</button>
          <button type="button" class="kv-button" data-action="kept-remove" onClick={() => void session.removeKept(kind, item.id)}>
            {t('ui.storage.remove')}
          </button>
        </li>
      ))}
    </ul>
  );
}
