// Numbers as the messages write them: the exact binary expansion rounded half up on the one next
// digit, the locale's separators, and grouping from the locale's threshold of integer digits.
export const LOCALES = ['en', 'de', 'fr', 'it', 'es', 'pl'] as const;
export type Locale = (typeof LOCALES)[number];

interface NumberForm {
  decimal: string;
  group: string;
  groupingFrom: number; // the fewest integer digits that are grouped
}

const FORMS: Record<Locale, NumberForm> = {
  en: { decimal: '.', group: ',', groupingFrom: 4 },
  de: { decimal: ',', group: '.', groupingFrom: 4 },
  fr: { decimal: ',', group: '\u202F', groupingFrom: 4 },
  it: { decimal: ',', group: '.', groupingFrom: 5 },
  es: { decimal: ',', group: '.', groupingFrom: 5 },
  pl: { decimal: ',', group: '\u00A0', groupingFrom: 5 },
};

const EXACT_DIGITS = 40;

const normalised = new Map<string, Locale>();

// Lower-cased and cut at the first "-" or "_"; anything but the six codes is English. Every text
// and number the page writes asks this, so each locale's answer is kept.
export function normaliseLocale(locale: string): Locale {
  let known = normalised.get(locale);
  if (known === undefined) {
    const code = locale.toLowerCase().split(/[-_]/, 1)[0];
    known = (LOCALES as readonly string[]).includes(code) ? (code as Locale) : 'en';
    normalised.set(locale, known);
  }
  return known;
}

// |value| with exactly 40 fraction digits: toFixed is exact below 1e21; at and above it every
// double is a whole number, written through BigInt.
function expansion(magnitude: number): { integer: string; fraction: string } {
  if (magnitude >= 1e21) return { integer: BigInt(magnitude).toString(), fraction: '0'.repeat(EXACT_DIGITS) };
  const [integer, fraction] = magnitude.toFixed(EXACT_DIGITS).split('.');
  return { integer, fraction };
}

export function writeNumber(locale: string, decimals: number, value: number, grouped = true): string {
  if (Number.isNaN(value)) return 'NaN';
  if (!Number.isFinite(value)) return value > 0 ? 'inf' : '-inf';
  const d = Math.min(Math.max(Math.trunc(decimals), 0), EXACT_DIGITS);
  const { integer, fraction } = expansion(Math.abs(value));
  const digits = (integer + fraction.slice(0, d)).split('');
  let integerDigits = integer.length;
  if (d < EXACT_DIGITS && fraction.charCodeAt(d) >= 53 /* '5' */) {
    let at = digits.length;
    while (at > 0 && digits[at - 1] === '9') digits[--at] = '0';
    if (at === 0) {
      digits.unshift('1');
      integerDigits += 1;
    } else {
      digits[at - 1] = String(Number(digits[at - 1]) + 1);
    }
  }
  while (digits.length > integerDigits && digits[digits.length - 1] === '0') digits.pop();

  const form = FORMS[normaliseLocale(locale)];
  const zero = digits.every((digit) => digit === '0');
  let out = value < 0 && !zero ? '-' : '';
  const group = grouped && integerDigits >= form.groupingFrom;
  for (let i = 0; i < integerDigits; i++) {
    if (group && i > 0 && (integerDigits - i) % 3 === 0) out += form.group;
    out += digits[i];
  }
  if (digits.length > integerDigits) out += form.decimal + digits.slice(integerDigits).join('');
  return out;
}

// A number in the locale's notation with at most `most` fraction digits and no grouping.
export const formatNumber = (locale: string, value: number, most = 4): string => writeNumber(locale, most, value, false);
