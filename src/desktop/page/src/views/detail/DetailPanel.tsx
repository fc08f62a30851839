import './detail.css';
import { useState } from 'preact/hooks';
import { GroupSymbol } from '../../frame/GroupSymbol.js';
import { useTexts } from '../../frame/text_context.js';
import { codeText, type SourceReference } from '../../messages/view_text.js';
import { formatNumber } from '../../messages/number.js';
import type { ComparisonSession, SessionState } from '../../state/comparison_session.js';
import {
  conflictingDecisions, groupOf, isChecked, isOpen, positionAction, type Action, type Decision,
} from '../../state/review.js';
import { withManualMatch, withUnitOverride, type RunSpec } from '../../state/run_edits.js';
import { positionKey, type PositionView } from '../list/position_text.js';
import { FindingSection, type ChangeView } from './FindingSection.js';
import { QualitySection, type DiagnosticView } from './QualitySection.js';

const NOTE_LENGTH = 500;

interface Metrics {
  cut_length_mm?: number;
  net_area_mm2?: number;
  pierces?: number;
}

interface Detailed extends PositionView {
  geometry?: ChangeView[];
  process?: ChangeView[];
  commercial?: ChangeView[];
  quality?: DiagnosticView[];
  alternatives?: { side: 'a' | 'b'; file: string; score: number }[];
  metrics?: { a?: Metrics | null; b?: Metrics | null };
}

interface Similar {
  matchId: string;
  state: 'working' | 'done' | 'none';
  hits?: { library: string; path: string; identical?: boolean; score?: { total?: number }; size_mm?: [number, number] | null }[];
  libraries?: number;
}

interface Props {
  session: ComparisonSession;
  state: SessionState;
  active: boolean;
  finding: string | null;
  setFinding: (id: string | null) => void;
}

function Conflict({ decisions, finding }: { decisions: Decision[]; finding: boolean }) {
  const { t } = useTexts();
  return (
    <div class="kv-notice kv-warning kv-conflict" role="alert">
      <div>
        <strong>{t('ui.conflict.title')}</strong>{finding ? ` · ${t('ui.conflict.finding')}` : ''}
        {decisions.map((decision) => (
          <div key={decision.id}>
            {decision.reviewer || t('ui.conflict.unnamed')}: {decision.action === 'rematched' ? 'rematched' : t(`ui.state.${decision.action}`)}
            {decision.note ? ` · ${decision.note}` : ''}
          </div>
        ))}
        <div class="kv-small">{t('ui.conflict.hint')}</div>
      </div>
    </div>
  );
}

// The selected position: what was found, how it was paired, and the review actions.
export function DetailPanel({ session, state, active, finding, setFinding }: Props) {
  const { t, locale } = useTexts();
  const [note, setNote] = useState('');
  const position = session.selectedPosition as Detailed | undefined;
  if (!position) {
    return (
      <div class="kv-detail" data-active={active}>
        <div class="kv-detail-body">
          <h2>{t('ui.detail.title')}</h2>
          <p class="kv-muted">{t('ui.view.choose')}</p>
        </div>
      </div>
    );
  }
  const { review } = state;
  const group = groupOf(position.status);
  const decision = positionAction(position, review);
  const open = isOpen(position, review);
  const checked = isChecked(position);
  const { key } = positionKey(position);
  const changes = [...(position.geometry ?? []), ...(position.process ?? []), ...(position.commercial ?? [])];
  const quality = position.quality ?? [];
  const conflicts = [
    { change: null as string | null, decisions: conflictingDecisions(review, position.id, null) },
    ...changes.map((change) => ({ change: change.id as string | null, decisions: conflictingDecisions(review, position.id, change.id) })),
  ].filter((conflict) => conflict.decisions.length > 0);
  const spec = state.spec as RunSpec | null;
  const unitOf = (reference: SourceReference) =>
    spec?.unit_overrides?.find((override) => override.side === reference.side && override.file === reference.file)?.unit ?? '';
  const setUnit = (reference: SourceReference, unit: 'mm' | 'inch' | null) => {
    if (reference.file) void session.edit((current) => withUnitOverride(current as RunSpec, reference.side, reference.file!, unit));
  };
  const shown = position.after || position.before || '';
  const similar = (state.similar as Similar | null)?.matchId === position.id ? state.similar as Similar : null;
  const libraries = state.kept.libraries.length;
  const metrics = position.metrics ?? {};
  const decide = (action: Action) => {
    try {
      session.decide(position.id, finding, action, note.trim());
      setNote('');
    } catch {
      // A refused decision changes nothing.
    }
  };
  const metric = (value: number | undefined, most: number) => (value === undefined ? '–' : formatNumber(locale, value, most));
  return (
    <div class="kv-detail" data-active={active}>
      <div class="kv-detail-body">
        <h2>{t('ui.detail.title')}</h2>
        <div class="kv-detail-head">
          <GroupSymbol group={group} />
          <span class="kv-mono kv-detail-key">{key}</span>
          <span>{t(`status.${position.status}`)}</span>
          <span class={`kv-badge${!decision || decision === 'rematched' ? (open ? ' kv-badge-open' : '') : ''}`} data-badge>
            {decision && decision !== 'rematched' ? t(`ui.state.${decision}`) : open ? t('ui.state.open') : t('ui.group.same')}
          </span>
        </div>
        <dl class="kv-files kv-mono">
          <dt>A</dt><dd>{position.before || '–'}</dd>
          <dt>B</dt><dd>{position.after || '–'}</dd>
        </dl>
        {conflicts.map((conflict) => <Conflict key={conflict.change ?? ''} decisions={conflict.decisions} finding={conflict.change !== null} />)}
        {changes.length === 0 && quality.length === 0 && (
          <p>{position.status === 'same' || position.status === 'equivalent' ? t('ui.detail.none') : t(`status.${position.status}`)}</p>
        )}
        {([['geometry', 'ui.detail.geometry'], ['process', 'ui.detail.process'], ['commercial', 'ui.detail.commercial']] as const).map(
          ([field, title]) => (
            <FindingSection key={field} title={t(title)} position={position} changes={position[field] ?? []} review={review}
              finding={finding} setFinding={setFinding} />
          ))}
        <QualitySection diagnostics={quality} unitOf={unitOf} setUnit={setUnit} />
        {(position.evidence ?? []).length > 0 && (
          <section class="kv-detail-section">
            <h3>{t('ui.detail.evidence')}</h3>
            <p class="kv-small">{position.evidence!.map((code) => codeText(locale, code)).join(' · ')}</p>
          </section>
        )}
        {(position.alternatives ?? []).length > 0 && (
          <section class="kv-detail-section">
            <h3>{t('ui.detail.alternatives')}</h3>
            <ul class="kv-alternatives">
              {position.alternatives!.map((candidate) => (
                <li key={`${candidate.side}\n${candidate.file}`}>
                  <span class="kv-mono">{candidate.side.toUpperCase()} · {candidate.file}</span>
                  <span class="kv-muted">{t('ui.detail.similarity', { score: Number(formatNumber('en', candidate.score, 2)) })}</span>
                  <button type="button" class="kv-button" onClick={() => void session.edit((current) => candidate.side === 'a'
                    ? withManualMatch(current as RunSpec, candidate.file, position.after ?? null)
                    : withManualMatch(current as RunSpec, position.before ?? null, candidate.file))}>
                    {t('ui.detail.use_candidate')}
                  </button>
                </li>
              ))}
            </ul>
          </section>
        )}
        {(metrics.a || metrics.b) && (
          <section class="kv-detail-section">
            <h3>{t('ui.detail.measured')}</h3>
            <table class="kv-metrics">
              <thead><tr><th /><th>A</th><th>B</th></tr></thead>
              <tbody>
                <tr><td>{t('ui.metric.cut_length')} (mm)</td><td>{metric(metrics.a?.cut_length_mm, 2)}</td><td>{metric(metrics.b?.cut_length_mm, 2)}</td></tr>
                <tr><td>{t('ui.metric.net_area')} (mm²)</td><td>{metric(metrics.a?.net_area_mm2, 1)}</td><td>{metric(metrics.b?.net_area_mm2, 1)}</td></tr>
                <tr><td>{t('ui.metric.pierces')}</td><td>{metric(metrics.a?.pierces, 0)}</td><td>{metric(metrics.b?.pierces, 0)}</td></tr>
              </tbody>
            </table>
          </section>
        )}
        {/\.dxf$/i.test(shown) && (
          <section class="kv-detail-section" data-section="similar">
            <h3>{t('ui.similar.title')}</h3>
            <div class="kv-row">
              <button type="button" class="kv-button" data-action="similar" disabled={similar?.state === 'working' || libraries === 0}
                onClick={() => void session.findSimilar()}>{t('ui.similar.find')}</button>
              {libraries === 0 && <span class="kv-muted">{t('ui.similar.no_library')}</span>}
            </div>
            {similar?.state === 'working' && <p class="kv-muted">{t('ui.similar.working')}</p>}
            {similar?.state === 'none' && <p class="kv-warning-text">{t('ui.similar.failed')}</p>}
            {similar?.state === 'done' && (similar.hits ?? []).length === 0 && <p>{t('ui.similar.none', { count: similar.libraries ?? 0 })}</p>}
            {similar?.state === 'done' && (similar.hits ?? []).length > 0 && (
              <ul class="kv-hits">
                {similar.hits!.map((hit) => (
                  <li key={`${hit.library}\n${hit.path}`}>
                    {hit.library} · {hit.path}{' '}
                    <span class="kv-muted">
                      {hit.identical ? t('ui.similar.identical') : t('ui.detail.similarity', { score: Number(formatNumber('en', hit.score?.total ?? 0, 2)) })}
                      {hit.size_mm ? ` · ${formatNumber(locale, hit.size_mm[0], 1)} × ${formatNumber(locale, hit.size_mm[1], 1)} mm` : ''}
                    </span>
                  </li>
                ))}
              </ul>
            )}
          </section>
        )}
        <p class="kv-muted kv-closing">{t('report.review_before_release')}</p>
      </div>
      {group !== 'same' && (
        <div class="kv-actions">
          {!checked && <p class="kv-small">{t('ui.action.cannot_confirm')}</p>}
          <input type="text" class="kv-field" maxLength={NOTE_LENGTH} value={note} placeholder={t('ui.action.note')}
            aria-label={t('ui.action.note')} onInput={(event) => setNote(event.currentTarget.value.slice(0, NOTE_LENGTH))} />
          <div class="kv-row">
            <button type="button" class="kv-button kv-line" data-action="confirm" disabled={!checked} onClick={() => decide('confirmed')}>
              {t('ui.action.confirm')}
            </button>
            <button type="button" class="kv-button" data-action="query" onClick={() => decide('query')}>{t('ui.action.query')}</button>
            <button type="button" class="kv-button" data-action="defer" onClick={() => decide('deferred')}>{t('ui.action.defer')}</button>
            <button type="button" class="kv-button" data-action="undo" disabled={review.made.length === 0} onClick={() => session.undo()}>
              {t('ui.action.undo')}
            </button>
          </div>
        </div>
      )}
    </div>
  );
}
