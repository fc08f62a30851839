import { render } from 'preact';
import { preinstallReports, solidModule, startEngine, startReports } from './engine/page_modules.js';
import { AppFrame } from './frame/AppFrame.js';
import { pageBase } from './frame/base.js';
import './frame/fonts.js';
import { startPreferences } from './frame/preferences.js';
import { sampleLoader } from './frame/sample.js';
import './frame/theme.css';
import './frame/frame.css';
import { ComparisonSession } from './state/comparison_session.js';
import { listenForFolderNames } from './state/folder_names.js';

// Start-up, in this order: base address, comparison state, frame, report client, storage,
// engine (then the solid module and the reports in the background), the global record.
const base = pageBase(document);
const reports = startReports(base);
const session = new ComparisonSession();
listenForFolderNames(window);
const storage = (() => {
  try {
    return globalThis.localStorage;
  } catch {
    return undefined;
  }
})();

render(
  <AppFrame session={session} base={base} loadSample={sampleLoader(session, base)}
    preferences={startPreferences(storage, navigator.language ?? '')} storage={storage} />,
  document.getElementById('app')!,
);
session.reportsReady(reports);
session.storageReady();
startEngine(base).then((pool) => {
  session.engineReady(pool);
  void session.kernelFrom(solidModule(base));
  preinstallReports(base).catch(() => {});
}, () => session.engineReady(null));
(window as unknown as { kavrin: { session: ComparisonSession } }).kavrin = { session };
