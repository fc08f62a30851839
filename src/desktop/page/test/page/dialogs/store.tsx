// A stand-in for the comparison state in dialog tests: it holds a state record, publishes every
// change, and records the operations the dialogs call.
import { useEffect, useState } from 'preact/hooks';
import type { ComponentType } from 'preact';
import { vi } from 'vitest';
import { initialState, type SessionState } from '../../../src/state/comparison_session';
import type { Position, Result } from '../../../src/state/result_types';

export const position = (id: string, status: Position['status'] = 'modified', extra: Partial<Position> = {}): Position =>
  ({ id, status, part_key: id, before: `${id}.dxf`, after: `${id}.dxf`, ...extra });

export const resultOf = (matches: Position[], extra: object = {}): Result =>
  ({ run_id: 'r1', report_version: 1, matches, completeness: 'complete', unmatched: { a: [], b: [] }, ...extra }) as Result;

export class FakeSession {
  state: SessionState;
  selected?: Position;
  private readonly listeners: (() => void)[] = [];
  readonly calls: [string, ...unknown[]][] = [];

  constructor(changes: Partial<SessionState> = {}) {
    this.state = { ...initialState(), engine: 'ready', storage: 'available', ...changes };
  }

  get stale(): boolean {
    return this.state.result !== null && this.state.spec !== this.state.applied;
  }

  get selectedPosition(): Position | undefined {
    return this.selected;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.push(listener);
    return () => this.listeners.splice(this.listeners.indexOf(listener), 1);
  }

  change(changes: Partial<SessionState>): void {
    this.state = { ...this.state, ...changes };
    for (const listener of [...this.listeners]) listener();
  }

  view = (changes: Partial<SessionState>) => {
    this.calls.push(['view', changes]);
    this.change('dialog' in changes ? { ...changes, exporting: { state: 'idle' }, notice: null } : changes);
  };

  edit = async (change: (spec: unknown) => unknown) => {
    this.calls.push(['edit']);
    this.change({ spec: change(this.state.spec) });
  };

  setReviewer = vi.fn((name: string) => this.change({ reviewer: name }));
  export = vi.fn(async () => undefined as { name: string; mime: string; bytes: Uint8Array } | undefined);
  saveProject = vi.fn(async () => undefined as { name: string; mime: string; bytes: Uint8Array } | undefined);
  keepProject = vi.fn(async () => {});
  openVersion = vi.fn(async () => {});
  mergeProject = vi.fn(async () => {});
  indexFolder = vi.fn(async () => {});
  importLibrary = vi.fn(async () => {});
  recalculate = vi.fn(async () => {});
  saveTemplate = vi.fn(async () => undefined as { name: string; mime: string; bytes: Uint8Array } | undefined);
  applyTemplate = vi.fn(async () => {});
  keptContent = vi.fn(async () => new Uint8Array([123, 125]) as Uint8Array | undefined);
  removeKept = vi.fn(async () => {});
}

// Draws a dialog again after every change of the fake state, as the frame does.
export function Live({ session, dialog: Dialog }: { session: FakeSession; dialog: ComponentType<{ session: never; state: never }> }) {
  const [state, setState] = useState(session.state);
  useEffect(() => session.subscribe(() => setState(session.state)), [session]);
  return <Dialog session={session as never} state={state as never} />;
}
