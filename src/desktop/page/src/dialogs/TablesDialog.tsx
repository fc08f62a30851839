import { useEffect, useState } from 'preact/hooks';
import { DialogFrame } from '../frame/DialogFrame.js';
import { useTexts } from '../frame/text_context.js';
import type { ComparisonSession, SessionState } from '../state/comparison_session.js';
import {
  thresholdOf, withManualMatch, withoutManualMatch, withThreshold, type RunSpec, type TableReading,
} from '../state/run_edits.js';
import { TableCard, type SpecEdit } from './TableCard.js';
import { TemplateSection, type TemplateSession } from './TemplateSection.js';
import './dialogs.css';

interface Props {
  session: Pick<ComparisonSession, 'edit' | 'recalculate' | 'view'> & TemplateSession;
  state: Pick<SessionState, 'spec' | 'applied' | 'tables' | 'result' | 'running' | 'busy' | 'engine' | 'kept' | 'notice'>;
}

// The dialog opens with the cards that fill its body in a window of usual height (two); the others
// follow a few at a time, each step in a task of its own, so that many tables never hold up the
// opening. Every card costs the opening about as much as the rest of the dialog.
const FIRST_CARDS = 2;
const CARDS_PER_STEP = 3;

interface Unmatched {
  a?: string[];
  b?: string[];
}

// Corrects how the deliveries were read: the bills of materials, the files paired by hand and the
// comparison threshold; every change is an edit of the specification, calculated on request.
export function TablesDialog({ session, state }: Props) {
  const { t } = useTexts();
  const spec = (state.spec ?? {}) as RunSpec;
  const compare = spec.tolerance_profile?.compare_abs_mm;
  const [threshold, setThreshold] = useState(compare === undefined ? '' : String(compare));
  const [invalid, setInvalid] = useState(false);
  const [picked, setPicked] = useState<Record<string, string>>({});
  const edit: SpecEdit = (change) => void session.edit((now) => change(now as RunSpec));
  const readings = state.tables as TableReading[];
  const [drawn, setDrawn] = useState(FIRST_CARDS);
  useEffect(() => {
    if (drawn >= readings.length) return undefined;
    const step = setTimeout(() => setDrawn(drawn + CARDS_PER_STEP), 0);
    return () => clearTimeout(step);
  }, [drawn, readings.length]);

  const matches = spec.manual_matches ?? [];
  const unmatched = ((state.result as { unmatched?: Unmatched } | null)?.unmatched) ?? {};
  const pairedA = new Set(matches.map((match) => match.a));
  const lonelyA = (unmatched.a ?? []).filter((file) => !pairedA.has(file));
  const lonelyB = unmatched.b ?? [];
  const differs = state.spec !== state.applied;
  const none = t('ui.map.no_counterpart');

  const typeThreshold = (text: string) => {
    setThreshold(text);
    const value = thresholdOf(text);
    setInvalid(value === undefined);
    if (value !== undefined && value !== compare) edit((now) => withThreshold(now, value));
  };
  const recalculate = () => {
    session.view({ dialog: null });
    void session.recalculate();
  };

  return (
    <DialogFrame title={t('ui.top.settings')} onClose={() => session.view({ dialog: null })} footer={(
      <>
        <span class="kv-muted kv-d-note">{differs ? t('ui.map.changed') : ''}</span>
        <button type="button" class="kv-cta" data-action="recalculate" disabled={!differs || state.running || invalid}
          onClick={recalculate}>{t('ui.map.apply')}</button>
      </>
    )}>
      <section class="kv-d-section">
        <h3>{t('ui.map.tables')}</h3>
        <div class="kv-d-cards">
          {readings.slice(0, drawn).map((reading) => (
            <TableCard key={`${reading.side}:${reading.file}`} reading={reading} spec={spec} edit={edit} />
          ))}
        </div>
      </section>
      <section class="kv-d-section">
        <h3>{t('ui.map.pairing')}</h3>
        <ul class="kv-d-lines" data-list="pairing">
          {matches.length === 0 && <li class="kv-muted">{t('ui.map.pairing_none')}</li>}
          {matches.map((match, index) => (
            <li key={`m${index}`} data-pair="manual">
              <span class="kv-d-mono">A · {match.a ?? none}</span>
              <span aria-hidden="true">↔</span>
              <span class="kv-d-mono">B · {match.b ?? none}</span>
              <button type="button" class="kv-button" onClick={() => edit((now) => withoutManualMatch(now, match.a, match.b))}>
                {t('ui.map.pair_remove')}
              </button>
            </li>
          ))}
          {lonelyA.map((file) => (
            <li key={`a${file}`} data-pair="open">
              <span class="kv-d-mono">A · {file}</span>
              <span aria-hidden="true">↔</span>
              <select class="kv-field" name={`pair:${file}`} aria-label={`A · ${file}`} value={picked[file] ?? ''}
                onChange={(event) => {
                  const value = event.currentTarget.value;
                  setPicked((now) => ({ ...now, [file]: value }));
                }}>
                <option value="">{none}</option>
                {lonelyB.map((other) => <option key={other} value={other}>B · {other}</option>)}
              </select>
              <button type="button" class="kv-button"
                onClick={() => edit((now) => withManualMatch(now, file, picked[file] || null))}>{t('ui.detail.use_candidate')}</button>
            </li>
          ))}
        </ul>
      </section>
      <section class="kv-d-section">
        <div class="kv-d-row">
          <label class="kv-d-field">
            <span>{t('ui.map.tolerance')}</span>
            <input class="kv-field" type="text" inputMode="decimal" name="threshold" value={threshold} aria-invalid={invalid}
              onInput={(event) => typeThreshold(event.currentTarget.value)} />
          </label>
        </div>
        <p class="kv-d-lead" role={invalid ? 'alert' : undefined}>{t(invalid ? 'ui.map.tolerance_invalid' : 'ui.map.tolerance_hint')}</p>
      </section>
      <TemplateSection session={session} state={state} />
    </DialogFrame>
  );
}
