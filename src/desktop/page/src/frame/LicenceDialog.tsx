import { useEffect, useState } from 'preact/hooks';
import { DialogFrame } from './DialogFrame.js';
import { useTexts } from './text_context.js';

export const LICENCES_FILE = 'licenses/licenses.txt';

// A licence text of the page's own licenses/ folder, shown in the page: the desktop program
// opens no second window.
export function LicenceDialog({ base, path, title, onClose }: { base: URL; path: string; title?: string; onClose: () => void }) {
  const { t } = useTexts();
  const [text, setText] = useState<string | null>(null);
  const [failed, setFailed] = useState(false);
  useEffect(() => {
    let live = true;
    fetch(new URL(path, base)).then((answer) => {
      if (!answer.ok) throw new Error(String(answer.status));
      return answer.text();
    }).then((body) => live && setText(body), () => live && setFailed(true));
    return () => {
      live = false;
    };
  }, [base, path]);
  return (
    <DialogFrame title={title ?? t('ui.help.licences')} onClose={onClose}>
      {failed ? <p class="kv-muted">{t('ui.help.licences_missing')}</p> : <pre class="kv-licence">{text ?? ''}</pre>}
    </DialogFrame>
  );
}
