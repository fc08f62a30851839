import { Notice } from './Notice.js';
import { useTexts } from './text_context.js';

const WARNING_WORDS = ['quota', 'failed', 'unavailable', 'not_', 'invalid', 'other_files', 'damaged', 'newer', 'too_large'];

export const isWarningKey = (key: string): boolean => WARNING_WORDS.some((word) => key.includes(word));

// The comparison state's notice: a catalogue key and its parameters. A notice whose key has no
// text is left out rather than breaking the frame around it.
export function NoticeLine({ notice }: { notice: { code: string; params: Record<string, unknown> } | null }) {
  const { t } = useTexts();
  if (!notice) return null;
  let text: string;
  try {
    text = t(notice.code, notice.params);
  } catch {
    return null;
  }
  return <Notice warning={isWarningKey(notice.code)}>{text}</Notice>;
}
