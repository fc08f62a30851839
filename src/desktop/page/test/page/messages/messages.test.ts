import { describe, expect, it } from 'vitest';
import { compileMessage, TextError, type Arguments } from '../../../src/messages/format';
import { CATALOGS, desktopKey, lookupMessage, translator } from '../../../src/messages/lookup';
import { formatNumber, normaliseLocale, writeNumber, type Locale } from '../../../src/messages/number';

const nnbsp = '\u202F';
const nbsp = '\u00A0';

describe('writeNumber', () => {
  it.each<[string, number, number, string]>([
    ['en', 3, 1234567.8915, '1,234,567.891'],
    ['en', 3, 0.0005, '0.001'],
    ['de', 4, -0.00004, '0'],
    ['en', 0, 2.5, '3'],
    ['en', 2, 0.125, '0.13'],
    ['en', 2, 1.005, '1'],
    ['en', 2, 2.675, '2.67'],
    ['en', 2, 9999.995, '10,000'],
    ['en', 2, 999.996, '1,000'],
    ['en', 0, 99.5, '100'],
    ['en', 3, -0, '0'],
    ['pl', 3, -0, '0'],
    ['en', 3, -2.5, '-2.5'],
    ['en', 3, -0.0004, '0'],
    ['en', 3, 1e21, '1,000,000,000,000,000,000,000'],
    ['en', 40, 5e-324, '0'],
    ['en', 60, 0.1, '0.1000000000000000055511151231257827021182'],
    ['en', -2, 7.6, '8'],
    ['de', 3, Infinity, 'inf'],
    ['de', 3, -Infinity, '-inf'],
    ['pl', 3, NaN, 'NaN'],
  ])('%s with %i decimals writes %d as %s', (locale, decimals, value, written) => {
    expect(writeNumber(locale, decimals, value)).toBe(written);
  });

  it('writes the exact expansion of the largest magnitudes', () => {
    const written = writeNumber('en', 3, 1e308);
    expect(written.startsWith('100,000,000,000,000,001,097')).toBe(true);
    expect(written.length).toBe(309 + 102);
  });

  it.each<[string, string, string]>([
    ['en', '1,234.5', '12,345'],
    ['de', '1.234,5', '12.345'],
    ['fr', `1${nnbsp}234,5`, `12${nnbsp}345`],
    ['it', '1234,5', '12.345'],
    ['es', '1234,5', '12.345'],
    ['pl', '1234,5', `12${nbsp}345`],
    ['xx', '1,234.5', '12,345'],
  ])('%s groups from its own threshold', (locale, small, large) => {
    expect(writeNumber(locale, 3, 1234.5)).toBe(small);
    expect(writeNumber(locale, 3, 12345)).toBe(large);
  });

  it('formatNumber keeps at most the given fraction digits and never groups', () => {
    expect(formatNumber('de', -1234567.25)).toBe('-1234567,25');
    expect(formatNumber('it', 12345.678901)).toBe('12345,6789');
    expect(formatNumber('en', 2.675, 2)).toBe('2.67');
  });
});

const format = (locale: Locale, text: string, args: Arguments): string => {
  try {
    return compileMessage(locale, text)(args);
  } catch (error) {
    return `error ${(error as Error).message}`;
  }
};

describe('plural categories', () => {
  const positions = '{count, plural, one {# position} other {# positions}}';
  const four = '{n, plural, one {one} few {few} many {many} other {other}}';

  it.each<[Locale, number, string]>([
    ['en', 1, '1 position'], ['en', 1.5, '1.5 positions'], ['en', 0, '0 positions'],
    ['fr', 0, '0 position'], ['fr', 1.5, '1,5 position'], ['fr', -1.5, '-1,5 position'],
  ])('%s %d: %s', (locale, count, written) => expect(format(locale, positions, { count })).toBe(written));

  it.each<[Locale, number, string]>([
    ['pl', 1, 'one'], ['pl', 3, 'few'], ['pl', 5, 'many'], ['pl', 22, 'few'], ['pl', 1.5, 'other'], ['pl', 0, 'many'],
    ['pl', 12, 'many'], ['pl', 112, 'many'], ['pl', 104, 'few'], ['pl', -1, 'other'], ['pl', -2, 'other'],
    ['fr', 1e6, 'many'], ['fr', 2e6, 'many'], ['fr', 1, 'one'], ['fr', 1.9, 'one'],
    ['it', 1e6, 'many'], ['it', 0, 'other'], ['es', 3e6, 'many'], ['es', 1e6 + 0.5, 'other'],
    ['en', 1e6, 'other'], ['de', 1, 'one'],
    // Beyond 2^64 the whole part counts as the largest 64-bit integer (…615, not a million).
    ['pl', 18446744073709551616, 'many'], ['pl', Infinity, 'many'], ['it', 1e30, 'other'],
    ['pl', -Infinity, 'other'], ['pl', NaN, 'other'],
  ])('%s %d is %s', (locale, n, category) => expect(format(locale, four, { n }).endsWith(category)).toBe(true));
});

describe('message syntax', () => {
  it.each<[string, Arguments, string]>([
    ['a # b } c', {}, 'a # b } c'],
    ['{n, number} = {n}', { n: 2.5 }, '2.5 = 2.5'],
    ['{ n }/{n,number}/{\u00A0n\u3000, number }', { n: 1 }, '1/1/1'],
    ['{n}', { n: 'x' }, 'x'],
    ['[{n}]', { n: 'a{b}#1.dxf' }, '[a{b}#1.dxf]'],
    ['{count, plural, one {# {entity} element} other {# {entity} elements}}', { count: 3, entity: 'SPLINE' }, '3 SPLINE elements'],
    ['{a, plural, other {{b, plural, one {# b of} other {# bs of}} # a}}', { a: 2, b: 1 }, '1 b of 2 a'],
    ['{n, plural,\t one\n{x} other {y} one {z}}', { n: 1 }, 'z'],
    ['{n, plural, =1 {x} zero {z} other {y}}', { n: 1 }, 'y'],
    ["Größe: {n} mm, l'unité", { n: 1234.5678 }, "Größe: 1,234.568 mm, l'unité"],
    ['', {}, ''],
  ])('%j formats', (text, args, written) => expect(format('en', text, args)).toBe(written));

  it.each<[string, Arguments, string]>([
    ['{n, number}', { n: 'text' }, 'MissingParameter("n")'],
    ['{n}', {}, 'MissingParameter("n")'],
    ['{toString}', {}, 'MissingParameter("toString")'],
    ['{n, plural, one {x}}', {}, 'MissingParameter("n")'],
    ['abc {n', { n: 1 }, 'Syntax("abc {n")'],
    ['abc {n, number', { n: 1 }, 'Syntax("abc {n, number")'],
    ['{n, select, a {x} other {y}}', { n: 2 }, 'Syntax("{n, select, a {x} other {y}}")'],
    ['{n, select, a {x} other {y}}', { n: 'a' }, 'MissingParameter("n")'],
    ['{n, number, integer}', { n: 2 }, 'Syntax("{n, number, integer}")'],
    ['{n, plural}', { n: 2 }, 'Syntax("{n, plural}")'],
    ['{n, plural, one {x}}', { n: 2 }, 'Syntax("{n, plural, one {x}}")'],
    ['{n, plural, one {{m}} other {y}}', { n: 2 }, 'MissingParameter("m")'],
    ['{n, plural, other {y} one}', { n: 2 }, 'Syntax("{n, plural, other {y} one}")'],
    ['{n, plural, other {y', { n: 2 }, 'Syntax("y")'],
    ['{n, plural, other {', { n: 2 }, 'Syntax("")'],
    ['{n, plural, other {a {b', { n: 2 }, 'Syntax("a {b")'],
    ['{n, plural, other {y} ', { n: 2 }, 'Syntax("{n, plural, other {y} ")'],
  ])('%j fails with %s', (text, args, error) => {
    expect(() => compileMessage('en', text)(args)).toThrow(TextError);
    expect(format('en', text, args)).toBe(`error ${error}`);
  });

  it('bounds the nesting of plurals at 32 levels', () => {
    const level = '{n, plural, other {';
    const deep = `${level.repeat(40)}#${'}}'.repeat(40)}`;
    expect(format('en', deep, { n: 1 })).toBe(`error Syntax(${JSON.stringify(deep.slice(32 * level.length))})`);
    expect(format('en', `${level.repeat(32)}#${'}}'.repeat(32)}`, { n: 7 })).toBe('7');
  });
});

describe('lookupMessage', () => {
  it.each<[string, string]>([['de-AT', 'de'], ['DE_de', 'de'], ['pt-BR', 'en'], ['', 'en'], ['pl', 'pl']])(
    'the language %j is %s', (given, code) => expect(normaliseLocale(given)).toBe(code));

  it('formats in the normalised language', () => {
    expect(lookupMessage('de-AT', 'report.page', { page: 1234, pages: 2000 })).toBe('Seite 1.234 von 2.000');
  });

  it('falls back to English for a key only English holds', () => {
    const onlyEnglish = Object.keys(CATALOGS.en).find((key) => !Object.hasOwn(CATALOGS.pl, key));
    if (onlyEnglish === undefined) return; // every language holds every key
    for (const locale of ['de', 'fr', 'it', 'es', 'pl']) {
      expect(() => lookupMessage(locale, onlyEnglish, {})).not.toThrow();
    }
  });

  it('fails on a key that no catalogue holds', () => {
    expect(() => lookupMessage('fr', 'ui.no_such_key')).toThrow('no message ui.no_such_key');
    expect(() => lookupMessage('fr', 'toString')).toThrow('no message toString');
  });

  it('compiles a text once per language', () => {
    const calls = { n: 0 };
    const original = Object.hasOwn;
    Object.hasOwn = (target, key) => {
      if (target === CATALOGS.it && key === 'status.same') calls.n += 1;
      return original(target, key);
    };
    try {
      for (let i = 0; i < 3; i++) lookupMessage('it', 'status.same');
    } finally {
      Object.hasOwn = original;
    }
    expect(calls.n).toBeLessThanOrEqual(1);
  });

  it('prefers the desktop wording of a key', () => {
    const own = Object.keys(CATALOGS.en).filter((key) => key.startsWith('desktop.own.'));
    for (const key of own) expect(desktopKey(key.slice('desktop.own.'.length))).toBe(key);
    expect(desktopKey('ui.side.a')).toBe('ui.side.a');
    if (own.length > 0) {
      const plain = own[0].slice('desktop.own.'.length);
      expect(translator('en')(plain)).toBe(CATALOGS.en[own[0]]);
    }
  });
});

describe('the catalogues', () => {
  it('every text compiles and formats in its language', () => {
    const sample: Arguments = new Proxy({}, {
      get: () => 2,
      has: () => true,
      getOwnPropertyDescriptor: () => ({ value: 2, enumerable: true, configurable: true }),
    });
    for (const [locale, catalog] of Object.entries(CATALOGS)) {
      for (const [key, text] of Object.entries(catalog)) {
        expect(() => compileMessage(locale as Locale, text)(sample), `${locale} ${key}`).not.toThrow();
      }
    }
  });
});

// A key the page names that no catalogue holds would break the view that draws it.
it('every key the views name literally has an English text', async () => {
  const { readFileSync, readdirSync } = await import('node:fs');
  const { join } = await import('node:path');
  const missing: string[] = [];
  const visit = (folder: string): void => {
    for (const entry of readdirSync(folder, { withFileTypes: true })) {
      const path = join(folder, entry.name);
      if (entry.isDirectory()) visit(path);
      else if (/\.tsx?$/.test(entry.name)) {
        for (const [, key] of readFileSync(path, 'utf8').matchAll(/\bt\('([a-z0-9_.]+)'/g)) {
          if (!Object.hasOwn(CATALOGS.en, desktopKey(key))) missing.push(`${entry.name}: ${key}`);
        }
      }
    }
  };
  visit(join(import.meta.dirname, '../../../src'));
  expect(missing).toEqual([]);
});
