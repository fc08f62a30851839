// A comparison state with a finished result, driven by a pool that answers at once, and a way to
// draw a view inside the frame's text context.
import { render } from '@testing-library/preact';
import type { ComponentChildren } from 'preact';
import type { Delivery, RunHandle } from '../../../src/engine/pool/engine_pool';
import type { Source } from '../../../src/engine/pool/messages';
import { TextContext } from '../../../src/frame/text_context';
import { translator } from '../../../src/messages/lookup';
import { ComparisonSession, type Pool, type SessionState } from '../../../src/state/comparison_session';
import { KeptItems } from '../../../src/state/projects';
import type { Review } from '../../../src/state/review';

export const position = (id: string, extra: object = {}) => ({
  id, status: 'modified', part_key: null, before: `a/${id}.dxf`, after: `b/${id}.dxf`, geometry: [], process: [],
  commercial: [], quality: [], evidence: [], alternatives: [], metrics: { a: null, b: null }, ...extra,
});

export const SPEC = { id: 'r1', unit_overrides: [], manual_matches: [] };

export function resultOf(matches: object[]) {
  const counts: Record<string, number> = { same: 0, equivalent: 0, modified: 0, added: 0, removed: 0, review: 0 };
  for (const match of matches) counts[(match as { status: string }).status] += 1;
  return { schema_version: 1, run_id: 'r1', report_version: 1, completeness: 'complete', matches, tables: [], unresolved: [],
    inventory: {}, unmatched: {}, issue_counts: counts };
}

export class InstantPool implements Pool {
  keys = 0;
  edits: unknown[] = [];
  constructor(public result: unknown, public info: unknown = { files: [{ name: 'x.dxf', bytes: 1 }], unreadable: [], damaged: false }) {}
  delivery(source: Source): Delivery { return { key: `d${++this.keys}`, source, info: null }; }
  inspect = async () => this.info;
  propose = async () => ({ spec: SPEC, runId: 'r1', tables: [] });
  plan = async (spec: unknown) => {
    this.edits.push(spec);
    return { runId: 'r2', tables: [] };
  };
  view = async () => ({ view: null, none: 'missing' });
  call: Pool['call'] = async () => ({ answer: {}, output: null });
  release = () => {};
  setKernel = () => {};
  forgetResults = () => {};
  run(): RunHandle {
    return { runId: Promise.resolve('r1'), result: Promise.resolve(this.result), cancel: () => {} };
  }
}

export const noShelf = () => new KeptItems({ names: async () => [], read: async () => new Uint8Array(), write: async () => {},
  remove: async () => {}, clear: async () => 0 });

export const tick = async () => {
  for (let i = 0; i < 20; i++) await Promise.resolve();
};

export async function comparedSession(matches: object[]) {
  const pool = new InstantPool(resultOf(matches));
  const session = new ComparisonSession(undefined, noShelf());
  session.engineReady(pool);
  session.put('a', [{ name: 'a.zip', blob: new Blob(['a']) }]);
  session.put('b', [{ name: 'b.zip', blob: new Blob(['b']) }]);
  await tick();
  await session.compare();
  return { session, pool };
}

// Sets fields of the state as a loaded project or a second reviewer would leave them.
export const setState = (session: ComparisonSession, changes: Partial<SessionState>) =>
  (session as unknown as { change(changes: Partial<SessionState>): void }).change(changes);

export const reviewOf = (decisions: Partial<Review['decisions'][number]>[], made: string[] = []): Review => ({
  runId: 'r1', made,
  decisions: decisions.map((decision, i) => ({ id: `x${i}`, match_id: 'm1', change_id: null, report_version: 1, action: 'confirmed',
    note: '', reviewer: '', at_utc: `2026-01-0${i + 1}T00:00:00Z`, after: [], ...decision })),
});

export const t = translator('en');

export const renderInTexts = (children: ComponentChildren) =>
  render(<TextContext.Provider value={{ locale: 'en', t }}>{children}</TextContext.Provider>);

import { useEffect, useState } from 'preact/hooks';

// Redraws its view on every published change, as the frame does.
export function Live({ session, view }: { session: ComparisonSession; view: (state: SessionState) => ComponentChildren }) {
  const [state, setLive] = useState(session.state);
  useEffect(() => session.subscribe(() => setLive(session.state)), [session]);
  return <>{view(state)}</>;
}
