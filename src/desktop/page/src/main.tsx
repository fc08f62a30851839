import { render } from 'preact';
import { useEffect, useState } from 'preact/hooks';
import { preinstallReports, startEngine, startReports } from './engine/page_modules.js';
import { pageBase } from './frame/base.js';
import './frame/theme.css';

type EngineState = 'loading' | 'ready' | 'failed';

const base = pageBase(document);
startReports(base);

function App() {
  const [engine, setEngine] = useState<EngineState>('loading');
  useEffect(() => {
    startEngine(base).then(() => {
      setEngine('ready');
      preinstallReports(base).catch(() => {});
    }, () => setEngine('failed'));
  }, []);
  return <main data-engine={engine} />;
}

render(<App />, document.getElementById('app')!);
