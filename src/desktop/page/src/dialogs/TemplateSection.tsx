import { useState } from 'preact/hooks';
import { NoticeLine } from '../frame/NoticeLine.js';
import { saveThroughShell } from '../frame/save_through_shell.js';
import { useTexts } from '../frame/text_context.js';
import type { ComparisonSession, SessionState } from '../state/comparison_session.js';
import type { KeptRecord } from '../state/projects.js';
import { KeptList } from '../views/start/KeptList.js';
import { CutField } from './CutField.js';
import { FilePicker } from './FilePicker.js';
import './dialogs.css';

const NAME_LENGTH = 80;

export type TemplateSession = Pick<ComparisonSession, 'saveTemplate' | 'applyTemplate' | 'keptContent' | 'removeKept'>;

interface Props {
  session: TemplateSession;
  state: Pick<SessionState, 'busy' | 'engine' | 'kept' | 'notice'>;
}

// Saves the table settings and threshold as a template, and applies a template file or a kept one.
export function TemplateSection({ session, state }: Props) {
  const { t } = useTexts();
  const [name, setName] = useState('');
  const save = async () => {
    const file = await session.saveTemplate(name);
    if (file) await saveThroughShell(file);
  };
  const applyKept = async (item: KeptRecord) => {
    const content = await session.keptContent('templates', item.id);
    if (content) await session.applyTemplate(new Blob([content as BlobPart]));
  };
  return (
    <section class="kv-d-section">
      <h3>{t('ui.template.title')}</h3>
      <p class="kv-d-lead">{t('ui.template.hint')}</p>
      <NoticeLine notice={state.notice} />
      <div class="kv-d-row">
        <CutField label={t('ui.template.name')} value={name} most={NAME_LENGTH} onText={setName} />
      </div>
      <div class="kv-d-row">
        <button type="button" class="kv-button kv-line" data-action="template-save" disabled={state.busy || name.trim() === ''}
          onClick={() => void save()}>{t('ui.template.save')}</button>
        <FilePicker label={t('ui.template.apply_file')} action="template-file" disabled={state.busy}
          onFiles={(files) => void session.applyTemplate(files[0])} />
      </div>
      <KeptList session={session} state={state} kind="templates" onOpen={(item) => void applyKept(item)}
        openLabel={t('ui.template.apply')} />
    </section>
  );
}
