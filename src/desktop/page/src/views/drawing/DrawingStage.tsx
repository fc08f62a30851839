// The middle panel: the drawings of revisions A and B of the selected position, alone, over each
// other, side by side or split by a movable border, with the findings marked, a toolbar, sheet
// pages and the readout of a measurement.
import type { ComponentChildren } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import type { SessionState, ShownView } from '../../state/comparison_session.js';
import type { Position } from '../../state/result_types.js';
import { DrawingPane, type Measurement } from './DrawingPane.js';
import {
  findingPages, pageCount, panesFor, positionKind, stepPages, type Mode, type Pages, type Shown, type Side,
} from './stage_model.js';
import { useTexts } from '../../frame/text_context.js';
import type { DrawnPosition } from './view_types.js';
import './drawing.css';

// What the stage uses of the comparison state.
export interface StageSession {
  readonly state: SessionState;
  readonly selectedPosition: Position | undefined;
  subscribe(listener: () => void): () => void;
  shown(side: Side, file: string, page?: number): Promise<ShownView>;
  view(changes: Partial<Pick<SessionState, 'mode' | 'grid' | 'measuring'>>): void;
}

export interface StageProps {
  session: StageSession;
  active: boolean;
  fit: number; // the fit signal
  finding: string | null; // the selected finding
  onFit: () => void; // the fit request
  model?: (position: Position) => ComponentChildren; // the 3-D view of a model position
}

const MODES: { mode: Mode; key: string }[] = [
  { mode: 'a', key: 'ui.side.a' }, { mode: 'b', key: 'ui.side.b' }, { mode: 'overlay', key: 'ui.view.overlay' },
  { mode: 'split', key: 'ui.view.split' }, { mode: 'slider', key: 'ui.view.slider' },
];
const FIRST: Pages = { a: 1, b: 1 };
const MISSING: ShownView = { view: null, none: 'missing' };
const UNREADABLE: ShownView = { view: null, none: 'unreadable' };
const round3 = (value: number) => Math.round(value * 1000) / 1000 || 0;

function useSessionState(session: StageSession): SessionState {
  const [state, setState] = useState(session.state);
  useEffect(() => {
    setState(session.state);
    return session.subscribe(() => setState(session.state));
  }, [session]);
  return state;
}

export function DrawingStage({ session, active, fit, finding, onFit, model }: StageProps) {
  const { t } = useTexts();
  const state = useSessionState(session);
  // A stage shown again (the drawing tab of a narrow window) fits its drawings anew.
  const [shownAgain, setShownAgain] = useState(0);
  useEffect(() => {
    if (active) setShownAgain((count) => count + 1);
  }, [active]);
  const position = session.selectedPosition as DrawnPosition | undefined;
  const key = position && state.result ? `${state.result.run_id}:${position.id}` : '';
  const kind = position ? positionKind(position) : 'drawing';
  const sheet = kind === 'sheet';

  const [paged, setPaged] = useState<{ key: string; pages: Pages }>({ key, pages: FIRST });
  const pages = paged.key === key ? paged.pages : FIRST;
  // The answers of the pages shown, and each side's page count as last answered for this key.
  const [shownFor, setShownFor] = useState<{ key: string; viewKey: string; counts: Pages } & Shown>({ key: '', viewKey: '', counts: FIRST });
  const [share, setShare] = useState(0.5);
  const [measurement, setMeasurement] = useState<Measurement>();

  const viewKey = sheet ? `${key}\n${pages.a}\n${pages.b}` : key;
  useEffect(() => {
    if (!position || kind === 'model') return undefined;
    let live = true;
    const files = { a: position.before, b: position.after };
    setShownFor((now) => ({ key, viewKey, counts: now.key === key ? now.counts : FIRST, a: files.a ? undefined : MISSING,
      b: files.b ? undefined : MISSING }));
    for (const side of ['a', 'b'] as const) {
      const file = files[side];
      if (!file) continue;
      session.shown(side, file, sheet ? pages[side] : 1).catch(() => UNREADABLE).then((answer) => {
        if (live) {
          setShownFor((now) => (now.viewKey === viewKey ? { ...now, [side]: answer, counts: { ...now.counts, [side]: pageCount(answer) } }
            : now));
        }
      });
    }
    return () => {
      live = false;
    };
  }, [viewKey, kind]);
  const shown: Shown = shownFor.viewKey === viewKey ? shownFor : {};

  const lastFinding = useRef(finding);
  useEffect(() => {
    if (lastFinding.current === finding) return;
    lastFinding.current = finding;
    if (position && sheet) setPaged({ key, pages: findingPages(position, finding, pages) });
  }, [finding]);

  const counts = shownFor.key === key ? shownFor.counts : FIRST;
  const step = (direction: 1 | -1) => setPaged({ key, pages: stepPages(pages, counts, direction) });
  const pressed = kind === 'model' && state.mode === 'slider' ? 'overlay' : state.mode;
  const measuring = state.measuring && kind === 'drawing';
  const slider = state.mode === 'slider' && kind !== 'model';

  const toolbar = (
    <div class="kv-stage-tools" role="toolbar">
      <div class="kv-stage-modes" role="group">
        {MODES.filter(({ mode }) => mode !== 'slider' || kind !== 'model').map(({ mode, key: label }) => (
          <button type="button" class="kv-button" data-mode={mode} aria-pressed={pressed === mode} onClick={() => session.view({ mode })}>{t(label)}</button>
        ))}
      </div>
      <button type="button" class="kv-button" data-action="fit" onClick={onFit}>{t('ui.view.fit')}</button>
      {kind !== 'model' && (
        <button type="button" class="kv-button" data-action="grid" aria-pressed={state.grid} onClick={() => session.view({ grid: !state.grid })}>
          {t('ui.view.grid')}
        </button>
      )}
      {kind === 'drawing' && (
        <button type="button" class="kv-button" data-action="measure" aria-pressed={state.measuring}
          onClick={() => session.view({ measuring: !state.measuring })}>{t('ui.view.measure')}</button>
      )}
      {sheet && (counts.a > 1 || counts.b > 1) && (
        <span class="kv-stage-pages">
          <button type="button" class="kv-button" data-action="page-previous" disabled={pages.a === 1 && pages.b === 1} onClick={() => step(-1)}>
            {t('ui.sheet.previous')}
          </button>
          <span>{position?.after ? t('ui.sheet.page', { page: pages.b, pages: counts.b }) : t('ui.sheet.page', { page: pages.a, pages: counts.a })}</span>
          <button type="button" class="kv-button" data-action="page-next" disabled={pages.a === counts.a && pages.b === counts.b} onClick={() => step(1)}>
            {t('ui.sheet.next')}
          </button>
        </span>
      )}
      {slider && (
        <input type="range" class="kv-stage-slider" min={0} max={100} value={Math.round(share * 100)} aria-label={t('ui.view.slider_label')}
          onInput={(event) => setShare(Number((event.currentTarget as HTMLInputElement).value) / 100)} />
      )}
    </div>
  );

  if (position && kind === 'model') {
    return <section class="kv-stage">{toolbar}<div class="kv-stage-canvas">{model?.(position)}</div></section>;
  }

  const panes = position ? panesFor(position, state.mode, shown, pages, sheet) : [];
  const complete = measuring && measurement?.b ? measurement as Required<Measurement> : undefined;
  const readout: string[] = [];
  if (sheet) readout.push(t('ui.sheet.scale_note'));
  if (measuring && !complete) readout.push(t('ui.view.measure_hint'));
  if (complete) {
    const [dx, dy] = [complete.b.at[0] - complete.a.at[0], complete.b.at[1] - complete.a.at[1]];
    readout.push(t('ui.view.measure_result', { length: round3(Math.hypot(dx, dy)), dx: round3(dx), dy: round3(dy) }));
    if (complete.a.kind === 'free' || complete.b.kind === 'free') readout.push(t('ui.view.measure_free'));
  }
  if ((state.mode === 'overlay' || state.mode === 'slider') && !measuring && position?.transform) readout.push(t('ui.view.aligned'));

  return (
    <section class="kv-stage">
      {toolbar}
      <div class="kv-stage-canvas">
        {panes.length === 0 && <div class="kv-pane"><p class="kv-pane-message">{t('ui.view.choose')}</p></div>}
        {panes.map((pane) => (
          <DrawingPane key={`${key}\n${pane.tag.join()}`} layers={pane.layers} marks={pane.marks} finding={finding}
            tag={pane.tag.map((side) => t(`ui.side.${side}`)).join(' + ')} measuring={measuring} grid={state.grid}
            fit={fit + shownAgain} share={pane.split ? share : null} onMeasure={setMeasurement} />
        ))}
      </div>
      <p class="kv-stage-readout" aria-live="polite">{readout.map((line) => <span>{line}</span>)}</p>
    </section>
  );
}
