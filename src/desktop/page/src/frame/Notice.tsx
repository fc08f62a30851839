import type { ComponentChildren } from 'preact';

// A full-width strip: a warning is announced as an alert, information as a status.
export function Notice({ warning, children }: { warning: boolean; children: ComponentChildren }) {
  return (
    <div class={warning ? 'kv-notice kv-warning' : 'kv-notice kv-info'} role={warning ? 'alert' : 'status'}>
      {children}
    </div>
  );
}
