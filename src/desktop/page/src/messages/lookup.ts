// Every visible word of the page comes from the six catalogues that the reports use too; they are
// imported at build time from the report module's files.
import de from '../../../../report/text/catalogs/de.json' with { type: 'json' };
import en from '../../../../report/text/catalogs/en.json' with { type: 'json' };
import es from '../../../../report/text/catalogs/es.json' with { type: 'json' };
import fr from '../../../../report/text/catalogs/fr.json' with { type: 'json' };
import it from '../../../../report/text/catalogs/it.json' with { type: 'json' };
import pl from '../../../../report/text/catalogs/pl.json' with { type: 'json' };
import { compileMessage, type Arguments, type Formatter } from './format.js';
import { normaliseLocale, type Locale } from './number.js';

export type Catalog = Readonly<Record<string, string>>;
export const CATALOGS: Readonly<Record<Locale, Catalog>> = { en, de, fr, it, es, pl };

const formatters = new Map<string, Formatter>();

const textOf = (catalog: Catalog, key: string): string | undefined => (Object.hasOwn(catalog, key) ? catalog[key] : undefined);

// The text of a key in a language (English where the language lacks it), formatted with the
// arguments; each text is compiled once per language and kept.
export function lookupMessage(locale: string, key: string, args: Arguments = {}): string {
  const code = normaliseLocale(locale);
  const cacheKey = `${code}\n${key}`;
  let formatter = formatters.get(cacheKey);
  if (!formatter) {
    const text = textOf(CATALOGS[code], key) ?? textOf(CATALOGS.en, key);
    if (text === undefined) throw new Error(`no message ${key}`);
    formatter = compileMessage(code, text);
    formatters.set(cacheKey, formatter);
  }
  return formatter(args);
}

// The desktop program's own wording of a key, where the catalogue has one.
export const desktopKey = (key: string): string => (textOf(CATALOGS.en, `desktop.own.${key}`) !== undefined ? `desktop.own.${key}` : key);

export type Translate = (key: string, args?: Arguments) => string;

// The translator the views use: bound to one language, with the desktop wording first.
export const translator = (locale: string): Translate => (key, args) => lookupMessage(locale, desktopKey(key), args);
