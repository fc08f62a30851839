import { useState } from 'preact/hooks';
import { DialogFrame } from './DialogFrame.js';
import { LICENCES_FILE, LicenceDialog } from './LicenceDialog.js';
import { useTexts } from './text_context.js';

const SHORTCUTS: readonly [readonly string[], string][] = [
  [['J', 'K'], 'ui.help.next_prev'],
  [['N', 'P'], 'ui.help.next_open'],
  [['1', '2', '3'], 'ui.help.views'],
  [['F'], 'ui.view.fit'],
  [['M'], 'ui.view.measure'],
  [['U'], 'ui.help.undo'],
  [['/'], 'ui.help.search'],
  [['Esc'], 'ui.help.escape'],
  [['?'], 'ui.top.help'],
];

export function HelpDialog({ base, onClose }: { base: URL; onClose: () => void }) {
  const { t } = useTexts();
  const [licences, setLicences] = useState(false);
  if (licences) return <LicenceDialog base={base} path={LICENCES_FILE} onClose={() => setLicences(false)} />;
  return (
    <DialogFrame title={t('ui.top.help')} onClose={onClose}>
      <table class="kv-shortcuts">
        <tbody>
          {SHORTCUTS.map(([keys, key]) => (
            <tr key={key}>
              <td>{keys.map((glyph) => <kbd key={glyph}>{glyph}</kbd>)}</td>
              <td>{t(key)}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <p>
        <a href={new URL(LICENCES_FILE, base).href} rel="noreferrer" data-action="licences"
          onClick={(event) => {
            event.preventDefault();
            setLicences(true);
          }}>{t('ui.help.licences')}</a>
      </p>
    </DialogFrame>
  );
}
