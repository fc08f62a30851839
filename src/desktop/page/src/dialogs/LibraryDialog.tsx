import { useState } from 'preact/hooks';
import { DialogFrame } from '../frame/DialogFrame.js';
import { Notice } from '../frame/Notice.js';
import { NoticeLine } from '../frame/NoticeLine.js';
import { useTexts } from '../frame/text_context.js';
import type { ComparisonSession, SessionState } from '../state/comparison_session.js';
import { pickedFiles } from '../state/folder_names.js';
import { KeptList } from '../views/start/KeptList.js';
import { CutField } from './CutField.js';
import { libraryName } from './dialog_facts.js';
import { FilePicker } from './FilePicker.js';
import './dialogs.css';

const NAME_LENGTH = 80;

interface Props {
  session: Pick<ComparisonSession, 'indexFolder' | 'importLibrary' | 'view' | 'keptContent' | 'removeKept'>;
  state: Pick<SessionState, 'engine' | 'busy' | 'storage' | 'kept' | 'notice'>;
}

// Builds part libraries from folders of drawings, imports library files and lists the kept ones.
export function LibraryDialog({ session, state }: Props) {
  const { t } = useTexts();
  const [name, setName] = useState('');
  const usable = state.engine === 'ready' && !state.busy && state.storage === 'available';
  const index = (files: File[]) => {
    const chosen = pickedFiles(files);
    void session.indexFolder(chosen, libraryName(name, chosen));
  };

  return (
    <DialogFrame title={t('ui.library.title')} onClose={() => session.view({ dialog: null })}
      footer={<span class="kv-muted kv-d-note">{t('ui.export.local')}</span>}>
      <NoticeLine notice={state.notice} />
      <p class="kv-d-lead">{t('ui.library.lead')}</p>
      {state.storage !== 'available' && <Notice warning={true}>{t('ui.storage.unavailable')}</Notice>}
      <div class="kv-d-row">
        <CutField label={t('ui.library.name')} value={name} most={NAME_LENGTH} onText={setName} />
      </div>
      <div class="kv-d-row">
        <FilePicker label={t('ui.library.index')} action="library-index" disabled={!usable} folder={true} line={true} onFiles={index} />
        <FilePicker label={t('ui.library.import')} action="library-import" disabled={!usable}
          onFiles={(files) => void session.importLibrary(files[0])} />
      </div>
      <section class="kv-d-section">
        <h3>{t('ui.storage.title')}</h3>
        {state.kept.libraries.length > 0 ? <KeptList session={session} state={state} kind="libraries" />
          : <p class="kv-d-lead">{t('ui.library.none')}</p>}
      </section>
    </DialogFrame>
  );
}
