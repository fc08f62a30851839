// The message syntax of the catalogues: literal text, {name}, {name, number} and
// {name, plural, selector {branch} …} with "#" for the plural's number inside a branch. A text is
// compiled once into a list of parts; formatting walks the parts in the order of the text, so
// errors come out in the same order as a straight reading would meet them: a fault of syntax is
// a part of its own, raised when formatting reaches it.
import { writeNumber, type Locale } from './number.js';
import { pluralCategory } from './plural.js';

export type Arguments = Readonly<Record<string, unknown>>;

export class TextError extends Error {
  constructor(readonly kind: 'MissingParameter' | 'Syntax', readonly text: string) {
    super(`${kind}(${JSON.stringify(text)})`);
  }
}

type Part =
  | { t: 'text'; s: string }
  | { t: 'hash' }
  | { t: 'fault'; text: string }
  | { t: 'value'; name: string }
  | { t: 'number'; name: string }
  | { t: 'kind'; name: string; text: string } // an unknown or misused kind: syntax once the value is there
  | PluralPart;

// `broken`: the text ends, or holds no further branch, before the plural's closing brace.
interface PluralPart {
  t: 'plural';
  name: string;
  scope: string;
  branches: Branch[];
  broken?: boolean;
}

interface Branch {
  selector: string;
  parts: Part[];
}

const MAX_DEPTH = 32;
const WHITE_SPACE = /^[\t-\r \u0085\u00A0\u1680\u2000-\u200A\u2028\u2029\u202F\u205F\u3000]+|[\t-\r \u0085\u00A0\u1680\u2000-\u200A\u2028\u2029\u202F\u205F\u3000]+$/g;
const trim = (text: string): string => text.replace(WHITE_SPACE, '');
const isAsciiSpace = (c: string): boolean => c === ' ' || c === '\t' || c === '\n' || c === '\f' || c === '\r';

function firstOf(text: string, from: number, chars: string): number {
  for (let i = from; i < text.length; i++) if (chars.includes(text[i])) return i;
  return -1;
}

interface Run {
  parts: Part[];
  end: number; // the closing brace of a branch; -1 when the run stopped at a fault
}

// Reads the text from `start` (a run's text is always the rest of the message from there).
function compileRun(message: string, start: number, branch: boolean, depth: number): Run {
  const parts: Part[] = [];
  const scope = message.slice(start);
  const fault = (): Run => {
    parts.push({ t: 'fault', text: scope });
    return { parts, end: -1 };
  };
  let literal = '';
  const flush = () => {
    if (literal) parts.push({ t: 'text', s: literal });
    literal = '';
  };
  let i = start;
  while (i < message.length) {
    const c = message[i];
    if (c !== '{' && c !== '}' && c !== '#') {
      literal += c;
      i++;
      continue;
    }
    if (c === '#' || c === '}') {
      if (!branch) {
        literal += c;
        i++;
      } else if (c === '#') {
        flush();
        parts.push({ t: 'hash' });
        i++;
      } else {
        flush();
        return { parts, end: i };
      }
      continue;
    }
    flush();
    const nameEnd = firstOf(message, i + 1, ',}');
    if (nameEnd < 0) return fault();
    const name = trim(message.slice(i + 1, nameEnd));
    if (message[nameEnd] === '}') {
      parts.push({ t: 'value', name });
      i = nameEnd + 1;
      continue;
    }
    const kindEnd = firstOf(message, nameEnd + 1, ',}');
    if (kindEnd < 0) return fault();
    const kind = trim(message.slice(nameEnd + 1, kindEnd));
    if (kind === 'number' && message[kindEnd] === '}') {
      parts.push({ t: 'number', name });
      i = kindEnd + 1;
    } else if (kind === 'plural' && message[kindEnd] === ',') {
      const plural = compilePlural(message, kindEnd + 1, scope, name, depth);
      parts.push(plural.part);
      if (plural.next < 0) return { parts, end: -1 };
      i = plural.next;
    } else {
      parts.push({ t: 'kind', name, text: scope });
      return { parts, end: -1 };
    }
  }
  if (branch) return fault();
  flush();
  return { parts, end: message.length };
}

function compilePlural(message: string, from: number, scope: string, name: string, depth: number):
  { part: PluralPart; next: number } {
  const part: PluralPart = { t: 'plural', name, scope, branches: [] };
  let at = from;
  for (;;) {
    while (at < message.length && isAsciiSpace(message[at])) at++;
    const open = message.indexOf('{', at);
    if (at === message.length || (message[at] !== '}' && (open < 0 || depth === MAX_DEPTH))) {
      part.broken = true;
      return { part, next: -1 };
    }
    if (message[at] === '}') return { part, next: at + 1 };
    const run = compileRun(message, open + 1, true, depth + 1);
    part.branches.push({ selector: trim(message.slice(at, open)), parts: run.parts });
    if (run.end < 0) return { part, next: -1 };
    at = run.end + 1;
  }
}

function valueOf(args: Arguments, name: string): unknown {
  return Object.hasOwn(args, name) ? args[name] : undefined;
}

function numberOf(args: Arguments, name: string): number {
  const value = valueOf(args, name);
  if (typeof value !== 'number') throw new TextError('MissingParameter', name);
  return value;
}

function formatParts(locale: Locale, parts: readonly Part[], args: Arguments, hash: string | null): string {
  let out = '';
  for (const part of parts) {
    switch (part.t) {
      case 'text': out += part.s; break;
      case 'hash': out += hash; break;
      case 'fault': throw new TextError('Syntax', part.text);
      case 'value': {
        const value = valueOf(args, part.name);
        if (typeof value === 'string') out += value;
        else out += writeNumber(locale, 3, numberOf(args, part.name));
        break;
      }
      case 'number': out += writeNumber(locale, 3, numberOf(args, part.name)); break;
      case 'kind':
        numberOf(args, part.name);
        throw new TextError('Syntax', part.text);
      case 'plural': out += formatPlural(locale, part, args); break;
    }
  }
  return out;
}

// Every branch is formatted, chosen or not, so a fault in any of them fails the message.
function formatPlural(locale: Locale, part: PluralPart, args: Arguments): string {
  const value = numberOf(args, part.name);
  const category = pluralCategory(locale, value);
  const hash = writeNumber(locale, 3, value);
  let chosen: string | undefined;
  let fallback: string | undefined;
  for (const branch of part.branches) {
    const text = formatParts(locale, branch.parts, args, hash);
    if (branch.selector === category) chosen = text;
    else if (branch.selector === 'other') fallback = text;
  }
  if (part.broken) throw new TextError('Syntax', part.scope);
  const text = chosen ?? fallback;
  if (text === undefined) throw new TextError('Syntax', part.scope);
  return text;
}

export type Formatter = (args: Arguments) => string;

export function compileMessage(locale: Locale, text: string): Formatter {
  const { parts } = compileRun(text, 0, false, 0);
  return (args) => formatParts(locale, parts, args, null);
}
