// The plural categories of the six languages: the CLDR rules for whole numbers; fractions and
// negative numbers take the categories given below.
import type { Locale } from './number.js';

export type Category = 'one' | 'few' | 'many' | 'other';

const LARGEST = (1n << 64n) - 1n;

export function pluralCategory(locale: Locale, value: number): Category {
  if (Number.isNaN(value)) return 'other';
  // The whole part of |v|; from 2^64 on (infinities too) it counts as the largest 64-bit integer.
  const magnitude = Math.abs(value);
  const i = magnitude >= 18446744073709551616 ? LARGEST : BigInt(Math.trunc(magnitude));
  const whole = !(value < 0) && Math.floor(magnitude) === magnitude;
  const millions = whole && i !== 0n && i % 1000000n === 0n;
  switch (locale) {
    case 'fr':
      if (i <= 1n) return 'one';
      return millions ? 'many' : 'other';
    case 'it':
    case 'es':
      if (value === 1) return 'one';
      return millions ? 'many' : 'other';
    case 'pl': {
      if (!whole) return 'other';
      if (i === 1n) return 'one';
      const units = i % 10n;
      const tens = i % 100n;
      if (units >= 2n && units <= 4n && !(tens >= 12n && tens <= 14n)) return 'few';
      return 'many';
    }
    default:
      return value === 1 ? 'one' : 'other';
  }
}
