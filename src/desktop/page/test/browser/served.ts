// The deliveries the test server lists under demo/, as the page's engine takes them.
import type { Source } from '../../src/engine/pool/messages.js';

export const root = new URL('/', location.href);

export async function delivery(side: string): Promise<Source> {
  const names = (await (await fetch(new URL(`demo/${side}/index.json`, root))).json()) as string[];
  const files = await Promise.all(names.map(async (name) =>
    ({ name, blob: await (await fetch(new URL(`demo/${side}/${name}`, root))).blob() })));
  return { kind: 'files', files };
}
