// The current language and its translator, handed down to every view.
import { createContext } from 'preact';
import { useContext } from 'preact/hooks';
import { translator, type Translate } from '../messages/lookup.js';
import type { Locale } from '../messages/number.js';

export interface Texts {
  locale: Locale;
  t: Translate;
}

export const TextContext = createContext<Texts>({ locale: 'en', t: translator('en') });

export const useTexts = (): Texts => useContext(TextContext);
