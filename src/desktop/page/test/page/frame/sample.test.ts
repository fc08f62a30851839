import { describe, expect, it, vi } from 'vitest';
import { sampleLoader } from '../../../src/frame/sample';

const base = new URL('http://page.test/app/');

describe('sampleLoader', () => {
  it('puts both sample files, named by their last segment, then compares', async () => {
    const session = { put: vi.fn(), compare: vi.fn(async () => {}) };
    const fetcher = vi.fn(async () => new Response('zip')) as unknown as typeof fetch;
    await sampleLoader(session, base, fetcher)();
    expect((fetcher as unknown as { mock: { calls: unknown[][] } }).mock.calls.map(([url]) => String(url)))
      .toEqual(['http://page.test/app/demo/offer.zip', 'http://page.test/app/demo/order.zip']);
    expect(session.put.mock.calls.map(([side, files, sample]) => [side, files[0].name, sample]))
      .toEqual([['a', 'offer.zip', true], ['b', 'order.zip', true]]);
    expect(session.compare).toHaveBeenCalledTimes(1);
  });

  it.each<[string, (url: URL) => Promise<Response>]>([
    ['a refused fetch', async (url) => (String(url).endsWith('order.zip') ? new Response('', { status: 404 }) : new Response('zip'))],
    ['a failed fetch', async () => { throw new TypeError('offline'); }],
  ])('changes nothing after %s', async (_, answer) => {
    const session = { put: vi.fn(), compare: vi.fn(async () => {}) };
    await expect(sampleLoader(session, base, answer as unknown as typeof fetch)()).rejects.toThrow('sample not available');
    expect(session.put).not.toHaveBeenCalled();
    expect(session.compare).not.toHaveBeenCalled();
  });
});
