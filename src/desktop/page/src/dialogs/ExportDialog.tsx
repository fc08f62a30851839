import { useMemo, useState } from 'preact/hooks';
import { DialogFrame } from '../frame/DialogFrame.js';
import { Notice } from '../frame/Notice.js';
import { SavedNotice } from '../frame/SavedNotice.js';
import { saveThroughShell } from '../frame/save_through_shell.js';
import { useTexts } from '../frame/text_context.js';
import type { ComparisonSession, SessionState } from '../state/comparison_session.js';
import { EXPORT_KINDS, EXPORT_SCOPES, REPORT_TABLES, type ExportChoice } from '../state/exports.js';
import { CutField } from './CutField.js';
import { exportBlocked, firstChoice, isDrawingKind, scopeCounts } from './dialog_facts.js';
import './dialogs.css';

const REFERENCE_LENGTH = 80;

interface Props {
  session: Pick<ComparisonSession, 'export' | 'view' | 'selectedPosition' | 'stale'>;
  state: Pick<SessionState, 'result' | 'review' | 'filter' | 'exporting'>;
}

// Writes the result on screen as a report file and saves it through the shell.
export function ExportDialog({ session, state }: Props) {
  const { t, locale } = useTexts();
  const [choice, setChoice] = useState<ExportChoice>(firstChoice);
  const { result, review, filter, exporting } = state;
  const counts = useMemo(() => (result ? scopeCounts(result, review, filter) : null), [result, review, filter]);
  if (!result || !counts) return null;

  // Any change of the choice returns the export state to idle, so an earlier outcome goes.
  const change = (changes: Partial<ExportChoice>) => {
    setChoice((now) => ({ ...now, ...changes }));
    session.view({ dialog: 'export' });
  };
  const blocked = exportBlocked(choice, session.selectedPosition);
  const working = exporting.state === 'working';
  const save = async () => {
    const file = await session.export(choice, locale);
    if (file) await saveThroughShell(file);
  };
  const complete = (result as { completeness?: string }).completeness === 'complete';

  return (
    <DialogFrame title={t('ui.export.title')} onClose={() => session.view({ dialog: null })} footer={(
      <>
        <span class="kv-muted kv-d-note">{t('ui.export.local')}</span>
        <button type="button" class="kv-button kv-line" data-action="export-save" disabled={working || blocked}
          onClick={() => void save()}>{t('ui.export.save')}</button>
      </>
    )}>
      {!complete && <Notice warning={true}>{t('ui.export.incomplete')}</Notice>}
      {session.stale && <Notice warning={false}>{t('ui.export.stale')}</Notice>}
      <div class="kv-d-row">
        <label class="kv-d-field">
          <span>{t('ui.export.format')}</span>
          <select class="kv-field" name="kind" value={choice.kind}
            onChange={(event) => change({ kind: event.currentTarget.value as ExportChoice['kind'] })}>
            {EXPORT_KINDS.map((kind) => <option key={kind} value={kind}>{t(`ui.export.${kind}`)}</option>)}
          </select>
        </label>
        {choice.kind === 'csv' && (
          <label class="kv-d-field">
            <span>{t('ui.export.table')}</span>
            <select class="kv-field" name="table" value={choice.table}
              onChange={(event) => change({ table: event.currentTarget.value as ExportChoice['table'] })}>
              {REPORT_TABLES.map((table) => <option key={table} value={table}>{t(`ui.export.table.${table}`)}</option>)}
            </select>
          </label>
        )}
        <CutField label={t('ui.export.reference')} value={choice.reference} most={REFERENCE_LENGTH}
          onText={(reference) => change({ reference })} />
      </div>
      {isDrawingKind(choice) ? <p class="kv-d-lead">{t('ui.export.drawing_hint')}</p> : (
        <>
          <fieldset class="kv-d-scopes">
            <legend>{t('ui.export.scope')}</legend>
            {EXPORT_SCOPES.map((scope) => (
              <label key={scope} class="kv-d-check">
                <input type="radio" name="scope" value={scope} checked={choice.scope === scope}
                  onChange={() => change({ scope })} />
                <span>{t(`ui.export.scope_${scope}`, { shown: counts[scope], total: counts.all })}</span>
              </label>
            ))}
          </fieldset>
          <p class="kv-d-lead">{t('ui.export.scope_note')}</p>
        </>
      )}
      <label class="kv-d-check">
        <input type="checkbox" name="anonymous" checked={choice.anonymous}
          onChange={(event) => change({ anonymous: event.currentTarget.checked })} />
        <span>{t('ui.export.anonymous')}</span>
      </label>
      <div aria-live="polite">
        <SavedNotice />
        {working && <Notice warning={false}>{t('ui.export.working')}</Notice>}
        {exporting.state === 'done' && <Notice warning={false}>{t('ui.export.done', { name: exporting.name, bytes: exporting.bytes })}</Notice>}
        {exporting.state === 'failed' && <Notice warning={true}>{t('ui.export.failed')}</Notice>}
        {(exporting.state === 'unavailable' || blocked) && <Notice warning={true}>{t('ui.export.unavailable')}</Notice>}
      </div>
    </DialogFrame>
  );
}
