// The sample comparison: demo/offer.zip as revision A and demo/order.zip as revision B.
import type { ComparisonSession } from '../state/comparison_session.js';
import type { PickedFile } from '../state/session_helpers.js';

const SAMPLE = { a: 'demo/offer.zip', b: 'demo/order.zip' } as const;

async function fetchFile(base: URL, path: string, fetcher: typeof fetch): Promise<PickedFile> {
  const answer = await fetcher(new URL(path, base)).catch(() => undefined);
  if (!answer?.ok) throw new Error('sample not available');
  const segment = path.slice(path.lastIndexOf('/') + 1);
  let name = segment;
  try {
    name = decodeURIComponent(segment);
  } catch {
    name = segment;
  }
  return { name, blob: await answer.blob() };
}

// Fetches both sides first, so that a failed fetch changes nothing on the page.
export const sampleLoader = (session: Pick<ComparisonSession, 'put' | 'compare'>, base: URL, fetcher: typeof fetch = fetch) =>
  async (): Promise<void> => {
    const [a, b] = await Promise.all([fetchFile(base, SAMPLE.a, fetcher), fetchFile(base, SAMPLE.b, fetcher)]);
    session.put('a', [a], true);
    session.put('b', [b], true);
    await session.compare();
  };
