// A saved moment in the language's medium date and short time; a text that is no date stays as
// it is. Each language's formatter is made once: making one is what costs (the first one of a
// page takes tens of milliseconds), so the page makes its language's one while it is idle.
const formats = new Map<string, Intl.DateTimeFormat>();

function formatOf(locale: string): Intl.DateTimeFormat {
  let format = formats.get(locale);
  if (!format) {
    format = new Intl.DateTimeFormat(locale, { dateStyle: 'medium', timeStyle: 'short' });
    formats.set(locale, format);
  }
  return format;
}

export function savedDate(locale: string, utc: string): string {
  const time = new Date(utc);
  return Number.isNaN(time.getTime()) ? utc : formatOf(locale).format(time);
}

// Makes the language's formatter when the page is next idle; the answer cancels that.
export function prepareSavedDates(locale: string): () => void {
  if (typeof requestIdleCallback === 'function') {
    const asked = requestIdleCallback(() => formatOf(locale));
    return () => cancelIdleCallback(asked);
  }
  const timer = setTimeout(() => formatOf(locale), 0);
  return () => clearTimeout(timer);
}
