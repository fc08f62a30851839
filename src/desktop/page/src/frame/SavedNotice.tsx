import { useEffect, useState } from 'preact/hooks';
import { Notice } from './Notice.js';
import { SAVED_EVENT } from './save_through_shell.js';
import { useTexts } from './text_context.js';

// The outcome of the last save through the shell received while this is shown.
export function SavedNotice() {
  const { t } = useTexts();
  const [saved, setSaved] = useState<{ path: string | null } | null>(null);
  useEffect(() => {
    const listen = (event: Event) => setSaved({ path: ((event as CustomEvent).detail?.path as string | null) ?? null });
    window.addEventListener(SAVED_EVENT, listen);
    return () => window.removeEventListener(SAVED_EVENT, listen);
  }, []);
  if (!saved) return null;
  return saved.path !== null
    ? <Notice warning={false}>{t('desktop.saved', { path: saved.path })}</Notice>
    : <Notice warning={true}>{t('desktop.save_failed')}</Notice>;
}
