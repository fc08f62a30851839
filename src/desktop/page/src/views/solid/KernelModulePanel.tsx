// The offer to install the solid module, which reads STEP models, with its progress and the
// link to the text that explains the module and its licences.
import type { Kernel } from '../../state/comparison_session.js';
import type { Translate } from './translate.js';

// The text about the solid module in its licence folder under licenses/ at the base address.
export const KERNEL_LICENCE = 'licenses/kavrin-solid/KAVRIN.txt';

interface Props {
  kernel: Kernel;
  install: () => void;
  showLicence: () => void;
  t: Translate;
}

export function KernelModulePanel({ kernel, install, showLicence, t }: Props) {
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
        <a href={KERNEL_LICENCE} onClick={(event) => {
          event.preventDefault();
          showLicence();
        }}>{t('ui.solid.licence')}</a>
      </p>
    </section>
  );
}
