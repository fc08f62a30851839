// The offer to install the solid module, which reads STEP models, with its progress and the
// link to the text that explains the module and its licences.
import { useState } from 'preact/hooks';
import { LicenceDialog } from '../../frame/LicenceDialog.js';
import { useTexts } from '../../frame/text_context.js';
import type { Kernel } from '../../state/comparison_session.js';

// The text about the solid module in its licence folder under licenses/ at the base address.
export const KERNEL_LICENCE = 'licenses/kavrin-solid/KAVRIN.txt';

interface Props {
  kernel: Kernel;
  install: () => void;
  base: URL;
}

export function KernelModulePanel({ kernel, install, base }: Props) {
  const { t } = useTexts();
  const [licence, setLicence] = useState(false);
  const { state } = kernel;
  if (state === 'unknown') return null;
  return (
    <section class="kv-kernel-panel" data-kernel={state}>
      <p class="kv-kernel-title">{t(state === 'ready' ? 'ui.solid.installed' : 'ui.solid.module')}</p>
      {state !== 'ready' && <p>{t('ui.solid.module_hint', { size: kernel.megabytes })}</p>}
      {(state === 'absent' || state === 'failed') && (
        <button type="button" class="kv-button" data-action="install-kernel" onClick={install}>{t('ui.solid.install')}</button>
      )}
      {state === 'installing' && <p role="status">{t('ui.solid.installing', { percent: kernel.percent })}</p>}
      {state === 'failed' && <p role="alert">{t('ui.solid.failed')}</p>}
      <p>
        <a href={new URL(KERNEL_LICENCE, base).href} onClick={(event) => {
          event.preventDefault();
          setLicence(true);
        }}>{t('ui.solid.licence')}</a>
      </p>
      {licence && <LicenceDialog base={base} path={KERNEL_LICENCE} title={t('ui.solid.licence')} onClose={() => setLicence(false)} />}
    </section>
  );
}
