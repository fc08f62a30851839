// The user's two preferences, kept in local storage; a storage that fails counts as empty and
// its failures are ignored.
import { normaliseLocale, type Locale } from '../messages/number.js';

export type Theme = 'system' | 'light' | 'dark';
export const THEMES: readonly Theme[] = ['system', 'light', 'dark'];

export interface Preferences {
  locale: Locale;
  theme: Theme;
}

type Store = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'> | undefined;

const read = (storage: Store, key: string): string | null => {
  try {
    return storage?.getItem(key) ?? null;
  } catch {
    return null;
  }
};

const write = (storage: Store, key: string, value: string | null): void => {
  try {
    if (value === null) storage?.removeItem(key);
    else storage?.setItem(key, value);
  } catch {
    // The preference then lasts until the page closes.
  }
};

export function startPreferences(storage: Store, language: string): Preferences {
  const stored = read(storage, 'kv-theme');
  return {
    locale: normaliseLocale(read(storage, 'kv-locale') ?? language),
    theme: stored === 'light' || stored === 'system' ? stored : 'dark',
  };
}

export function applyLocale(root: HTMLElement, storage: Store, locale: Locale): void {
  root.lang = locale;
  write(storage, 'kv-locale', locale);
}

export function applyTheme(root: HTMLElement, storage: Store, theme: Theme): void {
  root.setAttribute('data-theme', theme);
  write(storage, 'kv-theme', theme === 'dark' ? null : theme);
}
