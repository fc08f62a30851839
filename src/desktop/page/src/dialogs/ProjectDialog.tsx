import { useState } from 'preact/hooks';
import { DialogFrame } from '../frame/DialogFrame.js';
import { NoticeLine } from '../frame/NoticeLine.js';
import { saveThroughShell } from '../frame/save_through_shell.js';
import { useTexts } from '../frame/text_context.js';
import type { ComparisonSession, SessionState } from '../state/comparison_session.js';
import { KeptList } from '../views/start/KeptList.js';
import { CutField } from './CutField.js';
import { savedDate } from '../messages/saved_date.js';
import { versionLines, type SavedVersion } from './dialog_facts.js';
import { FilePicker } from './FilePicker.js';
import './dialogs.css';

const REVIEWER_LENGTH = 80;
const REFERENCE_LENGTH = 120;

interface Props {
  session: Pick<ComparisonSession, 'setReviewer' | 'saveProject' | 'keepProject' | 'openVersion' | 'mergeProject' | 'view'
    | 'stale' | 'keptContent' | 'removeKept'>;
  state: Pick<SessionState, 'engine' | 'busy' | 'running' | 'storage' | 'reviewer' | 'project' | 'result' | 'review' | 'kept'
    | 'notice'>;
}

interface ShownProject {
  reference?: string | null;
  versions?: SavedVersion[];
}

// Saves and keeps the comparison as a project, names the reviewer, opens earlier calculations
// of the project and merges a colleague's copy.
export function ProjectDialog({ session, state }: Props) {
  const { t, locale } = useTexts();
  const project = state.project as ShownProject | null;
  const [reference, setReference] = useState(project?.reference ?? '');
  const [originals, setOriginals] = useState(true);
  const { busy, running, storage } = state;
  const stale = session.stale;
  const versions = versionLines(project?.versions ?? [], state.result?.run_id, state.review);
  const save = async () => {
    const file = await session.saveProject(originals, reference);
    if (file) await saveThroughShell(file);
  };
  const note = stale ? 'ui.export.stale' : storage === 'available' ? 'ui.storage.keep_hint' : 'ui.storage.unavailable';

  return (
    <DialogFrame title={t('ui.project.title')} onClose={() => session.view({ dialog: null })}
      footer={<span class="kv-muted kv-d-note">{t('ui.export.local')}</span>}>
      <NoticeLine notice={state.notice} />
      <section class="kv-d-section">
        <div class="kv-d-row">
          <CutField label={t('ui.project.reviewer')} value={state.reviewer} most={REVIEWER_LENGTH}
            onText={(name) => session.setReviewer(name)} />
          <CutField label={t('ui.project.reference')} value={reference} most={REFERENCE_LENGTH} onText={setReference} />
        </div>
        <p class="kv-d-lead">{t('ui.project.reviewer_hint')}</p>
        <label class="kv-d-check">
          <input type="checkbox" name="originals" checked={originals}
            onChange={(event) => setOriginals(event.currentTarget.checked)} />
          <span>{t('ui.project.originals')}</span>
        </label>
        <p class="kv-d-lead">{t('ui.project.originals_hint')}</p>
        <div class="kv-d-row">
          <button type="button" class="kv-button kv-line" data-action="project-save" disabled={busy || stale}
            onClick={() => void save()}>{t('ui.project.save')}</button>
          <button type="button" class="kv-button" data-action="project-keep" disabled={busy || stale || storage !== 'available'}
            onClick={() => void session.keepProject(reference)}>{t('ui.storage.keep')}</button>
        </div>
        <p class="kv-d-lead" data-note={note}>{t(note)}</p>
      </section>
      {versions.length > 0 && (
        <section class="kv-d-section">
          <h3>{t('ui.project.versions')}</h3>
          <ul class="kv-d-lines">
            {versions.map((line) => (
              <li key={line.index}>
                <span>{t('ui.project.version', { date: savedDate(locale, line.saved), positions: line.positions,
                  decisions: line.decisions })}</span>
                {line.current ? <span class="kv-d-badge">{t('ui.project.version_current')}</span> : (
                  <button type="button" class="kv-button" data-action="version-open" disabled={running}
                    onClick={() => void session.openVersion(line.index)}>{t('ui.project.version_open')}</button>
                )}
              </li>
            ))}
          </ul>
        </section>
      )}
      <section class="kv-d-section">
        <h3>{t('ui.merge.title')}</h3>
        <p class="kv-d-lead">{t('ui.merge.hint')}</p>
        <FilePicker label={t('ui.merge.choose')} action="project-merge" disabled={busy || stale}
          onFiles={(files) => void session.mergeProject(files[0])} />
      </section>
      {state.kept.projects.length > 0 && (
        <section class="kv-d-section">
          <h3>{t('ui.storage.title')}</h3>
          <KeptList session={session} state={state} kind="projects" />
        </section>
      )}
    </DialogFrame>
  );
}
