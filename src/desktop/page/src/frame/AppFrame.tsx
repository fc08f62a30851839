import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { translator } from '../messages/lookup.js';
import { prepareSavedDates } from '../messages/saved_date.js';
import type { Locale } from '../messages/number.js';
import type { ComparisonSession, SessionState } from '../state/comparison_session.js';
import { StartPage } from '../views/start/StartPage.js';
import { PositionList } from '../views/list/PositionList.js';
import { DetailPanel } from '../views/detail/DetailPanel.js';
import { DrawingStage } from '../views/drawing/DrawingStage.js';
import { ExportDialog } from '../dialogs/ExportDialog.js';
import { LibraryDialog } from '../dialogs/LibraryDialog.js';
import { ProjectDialog } from '../dialogs/ProjectDialog.js';
import { TablesDialog } from '../dialogs/TablesDialog.js';
import { ThisComputerDialog } from '../dialogs/ThisComputerDialog.js';
import { SolidView } from '../views/solid/SolidView.js';
import { HelpDialog } from './HelpDialog.js';
import { NoticeStrip } from './NoticeStrip.js';
import { applyLocale, applyTheme, type Preferences, type Theme } from './preferences.js';
import { handleShortcut } from './shortcuts.js';
import { TextContext } from './text_context.js';
import { TopBar } from './TopBar.js';
import { useWide } from './wide.js';

export type Tab = 'list' | 'drawing' | 'detail';
const TABS: readonly [Tab, string][] = [['list', 'ui.list.title'], ['drawing', 'ui.tab.drawing'], ['detail', 'ui.detail.title']];

interface Props {
  session: ComparisonSession;
  base: URL;
  loadSample: () => Promise<void>;
  preferences: Preferences;
  storage?: Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;
}

// The page's frame: top bar, notice strip, and either the start page or the three working
// panels, with the dialogs over them.
export function AppFrame({ session, base, loadSample, preferences: initial, storage }: Props) {
  const [state, setState] = useState<SessionState>(session.state);
  useEffect(() => session.subscribe(() => setState(session.state)), [session]);
  const [preferences, setPreferences] = useState(initial);
  const [tab, setTab] = useState<Tab>('list');
  const [fit, setFit] = useState(0);
  const [finding, setFinding] = useState<{ position: string | null; id: string | null }>({ position: null, id: null });
  const [station, setStation] = useState(false);
  const search = useRef<HTMLInputElement>(null);
  const wide = useWide();
  const texts = useMemo(() => ({ locale: preferences.locale, t: translator(preferences.locale) }), [preferences.locale]);
  const root = document.documentElement;

  // A finding belongs to one position: choosing another position clears it.
  const selectedFinding = finding.position === state.selected ? finding.id : null;
  const chooseFinding = (id: string | null) => setFinding({ position: session.state.selected, id });

  const setLocale = (locale: Locale) => {
    applyLocale(root, storage, locale);
    setPreferences((now) => ({ ...now, locale }));
  };
  const setTheme = (theme: Theme) => {
    applyTheme(root, storage, theme);
    setPreferences((now) => ({ ...now, theme }));
  };
  useEffect(() => applyLocale(root, storage, initial.locale), []);
  // The dialogs and kept lists write saved dates: their formatter is made before one opens.
  useEffect(() => prepareSavedDates(preferences.locale), [preferences.locale]);

  const raiseFit = () => setFit((count) => count + 1);
  useEffect(() => {
    const listen = (event: KeyboardEvent) => handleShortcut(event, {
      session,
      fit: raiseFit,
      focusSearch: () => search.current?.focus(),
    });
    window.addEventListener('keydown', listen);
    return () => window.removeEventListener('keydown', listen);
  }, [session]);

  // A file dropped outside the two zones must neither replace the page nor vanish unnoticed.
  useEffect(() => {
    const keep = (event: Event) => event.preventDefault();
    const aside = (event: DragEvent) => {
      if (event.defaultPrevented) return; // a zone took it
      event.preventDefault();
      if (event.dataTransfer?.types.includes('Files')) session.droppedAside();
    };
    window.addEventListener('dragover', keep);
    window.addEventListener('drop', aside);
    return () => {
      window.removeEventListener('dragover', keep);
      window.removeEventListener('drop', aside);
    };
  }, [session]);

  const { result, dialog } = state;
  const close = () => session.view({ dialog: null });
  return (
    <TextContext.Provider value={texts}>
      <main class="kv-frame" data-engine={state.engine} data-running={state.running ? 'yes' : 'no'} data-run={result?.run_id ?? ''}>
        <TopBar session={session} state={state} preferences={preferences} setLocale={setLocale} setTheme={setTheme}
          openStation={() => {
            setStation(true);
            session.view({ dialog: session.state.dialog });
          }} />
        <NoticeStrip session={session} state={state} />
        {result ? (
          <>
            <nav class="kv-tabs" role="tablist">
              {TABS.map(([name, key]) => (
                <button key={name} type="button" role="tab" class="kv-button" aria-selected={tab === name}
                  aria-pressed={tab === name} onClick={() => setTab(name)}>{texts.t(key)}</button>
              ))}
            </nav>
            <div class="kv-work" data-tab={tab}>
              <section class="kv-panel kv-panel-list" data-active={tab === 'list'}>
                <PositionList session={session} state={state} active={tab === 'list'} search={search} />
              </section>
              <section class="kv-panel kv-panel-stage" data-active={tab === 'drawing'} data-fit={fit}>
                <DrawingStage session={session} active={wide || tab === 'drawing'} fit={fit} finding={selectedFinding}
                  onFit={raiseFit} model={(position) => (
                    <SolidView session={session} state={state} position={position} fit={fit} finding={selectedFinding} base={base} />
                  )} />
              </section>
              <section class="kv-panel kv-panel-detail" data-active={tab === 'detail'}>
                <DetailPanel session={session} state={state} active={tab === 'detail'} finding={selectedFinding}
                  setFinding={chooseFinding} />
              </section>
            </div>
          </>
        ) : (
          <div class="kv-start-area">
            <StartPage session={session} state={state} loadSample={loadSample} base={base} />
          </div>
        )}
        {dialog === 'settings' && state.spec !== null && <TablesDialog session={session} state={state} />}
        {dialog === 'help' && <HelpDialog base={base} onClose={close} />}
        {dialog === 'export' && result && <ExportDialog session={session} state={state} />}
        {dialog === 'project' && result && <ProjectDialog session={session} state={state} />}
        {dialog === 'library' && <LibraryDialog session={session} state={state} />}
        {station && <ThisComputerDialog onClose={() => {
          setStation(false);
          session.view({ dialog: session.state.dialog });
        }} />}
      </main>
    </TextContext.Provider>
  );
}
