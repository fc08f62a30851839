import { render } from 'preact';
import { useEffect, useState } from 'preact/hooks';
import { preinstallReports, solidModule, startEngine, startReports } from './engine/page_modules.js';
import { pageBase } from './frame/base.js';
import './frame/theme.css';
import { ComparisonSession, type SessionState } from './state/comparison_session.js';

const base = pageBase(document);
const reports = startReports(base);
const session = new ComparisonSession();

function App() {
  const [state, setState] = useState<SessionState>(session.state);
  useEffect(() => session.subscribe(() => setState(session.state)), []);
  return <main data-engine={state.engine} data-running={state.running ? 'yes' : 'no'} data-run={state.result?.run_id ?? ''} />;
}

render(<App />, document.getElementById('app')!);
session.reportsReady(reports);
session.storageReady();
startEngine(base).then((pool) => {
  session.engineReady(pool);
  void session.kernelFrom(solidModule(base));
  preinstallReports(base).catch(() => {});
}, () => session.engineReady(null));
(window as unknown as { kavrin: { session: ComparisonSession } }).kavrin = { session };
