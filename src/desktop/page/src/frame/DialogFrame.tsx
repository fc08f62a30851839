import type { ComponentChildren } from 'preact';
import { useLayoutEffect, useRef } from 'preact/hooks';
import { useTexts } from './text_context.js';

interface Props {
  title: string;
  onClose: () => void;
  children: ComponentChildren;
  footer?: ComponentChildren;
}

let dialogs = 0;

// A modal dialog titled by its heading. It gives the focus back to the element that had it when
// it opened; Escape asks the close action instead of closing by itself.
export function DialogFrame({ title, onClose, children, footer }: Props) {
  const { t } = useTexts();
  const element = useRef<HTMLDialogElement>(null);
  const heading = useRef(`kv-dialog-${++dialogs}`);
  const close = useRef(onClose);
  close.current = onClose;
  useLayoutEffect(() => {
    const dialog = element.current!;
    const before = document.activeElement as HTMLElement | null;
    if (!dialog.open) dialog.showModal?.();
    const cancel = (event: Event) => {
      event.preventDefault();
      close.current();
    };
    dialog.addEventListener('cancel', cancel);
    return () => {
      dialog.removeEventListener('cancel', cancel);
      if (dialog.open) dialog.close?.();
      if (before && before.isConnected) before.focus({ preventScroll: true });
    };
  }, []);
  return (
    <dialog ref={element} class="kv-dialog" aria-labelledby={heading.current}>
      <header class="kv-dialog-head">
        <h2 id={heading.current}>{title}</h2>
        <button type="button" class="kv-button" onClick={() => close.current()}>{t('ui.map.close')}</button>
      </header>
      <div class="kv-dialog-body">{children}</div>
      {footer !== undefined && <footer class="kv-dialog-foot">{footer}</footer>}
    </dialog>
  );
}
