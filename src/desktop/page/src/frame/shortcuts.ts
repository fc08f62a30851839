// The keyboard shortcuts of the frame: one listener on the window. The "This computer" dialog is
// not one of the state's dialogs: it closes itself on Escape, and the keys act behind it.
import type { ComparisonSession } from '../state/comparison_session.js';

export interface ShortcutTarget {
  session: Pick<ComparisonSession, 'state' | 'view' | 'step' | 'undo'>;
  fit: () => void;
  focusSearch: () => void;
}

const isField = (element: Element | null): element is HTMLElement =>
  element instanceof HTMLElement
  && (element.tagName === 'INPUT' || element.tagName === 'SELECT' || element.tagName === 'TEXTAREA' || element.isContentEditable);

export function handleShortcut(event: KeyboardEvent, target: ShortcutTarget): void {
  if (event.ctrlKey || event.metaKey || event.altKey) return;
  const { session } = target;
  const state = session.state;
  const focused = document.activeElement;
  if (event.key === 'Escape') {
    if (state.dialog !== null) session.view({ dialog: null });
    else if (state.measuring) session.view({ measuring: false });
    else if (isField(focused)) focused.blur();
    return;
  }
  if (isField(focused) || state.dialog !== null || state.result === null || event.key.length !== 1) return;
  const actions: Record<string, () => void> = {
    j: () => session.step(1, false),
    k: () => session.step(-1, false),
    n: () => session.step(1, true),
    p: () => session.step(-1, true),
    '1': () => session.view({ mode: 'a' }),
    '2': () => session.view({ mode: 'b' }),
    '3': () => session.view({ mode: 'overlay' }),
    f: target.fit,
    m: () => session.view({ measuring: !state.measuring }),
    u: () => session.undo(),
    '/': target.focusSearch,
    '?': () => session.view({ dialog: 'help' }),
  };
  const action = actions[event.key.toLowerCase()];
  if (!action) return;
  event.preventDefault();
  action();
}
