import { act, cleanup, fireEvent, screen } from '@testing-library/preact';
import { useState } from 'preact/hooks';
import { afterEach, describe, expect, it } from 'vitest';
import { ComparisonSession } from '../../../src/state/comparison_session';
import { positionAction } from '../../../src/state/review';
import { DetailPanel } from '../../../src/views/detail/DetailPanel';
import { comparedSession, Live, position, renderInTexts, reviewOf, setState, t, tick } from './session_fixture';

afterEach(cleanup);

const change = (id: string) => ({ id, kind: 'geometry.circle_diameter', before_value: { state: 'known', value: 5 },
  after_value: { state: 'known', value: 6 }, unit: 'mm', source_refs: [], confidence_reason: 'evidence.renamed' });

function Panel({ session }: { session: ComparisonSession }) {
  const [finding, setFinding] = useState<string | null>(null);
  return <Live session={session} view={(state) =>
    <DetailPanel session={session} state={state} active finding={finding} setFinding={setFinding} />} />;
}

async function shown(fields: object, extra: object[] = []) {
  const { session, pool } = await comparedSession([position('m1', fields), ...extra]);
  session.select('m1');
  renderInTexts(<Panel session={session} />);
  return { session, pool };
}

const button = (action: string) => document.querySelector(`[data-action="${action}"]`) as HTMLButtonElement | null;
const badge = () => document.querySelector('[data-badge]')!.textContent;

describe('DetailPanel', () => {
  it('decides the selected finding with Query, and the position with Confirm when none is selected', async () => {
    const { session } = await shown({ geometry: [change('c1')] });
    expect(badge()).toBe(t('ui.state.open'));
    expect(button('undo')!.disabled).toBe(true);
    await act(() => void fireEvent.click(document.querySelector('[data-finding="c1"]')!));
    await act(() => void fireEvent.input(screen.getByRole('textbox'), { target: { value: '  why?  ' } }));
    await act(() => void fireEvent.click(button('query')!));
    expect(session.state.review.decisions.map((d) => [d.change_id, d.action, d.note])).toEqual([['c1', 'query', 'why?']]);
    expect(document.querySelector('[data-finding="c1"]')!.textContent).toContain(t('ui.state.query'));
    expect(badge()).toBe(t('ui.state.open'));
    expect((screen.getByRole('textbox') as HTMLInputElement).value).toBe('');
    await act(() => void fireEvent.click(document.querySelector('[data-finding="c1"]')!)); // pressing it again clears it
    await act(() => void fireEvent.click(button('confirm')!));
    expect(badge()).toBe(t('ui.state.confirmed'));
    expect(positionAction(session.selectedPosition!, session.state.review)).toBe('confirmed');
    expect(button('undo')!.disabled).toBe(false);
  });

  it('refuses Confirm for a position with an error but keeps Query and Defer', async () => {
    const { session } = await shown({ quality: [{ code: 'quality.units_unknown', severity: 'error', params: {}, source_refs: [] }] });
    expect(screen.getByText(t('ui.action.cannot_confirm'))).toBeTruthy();
    expect(button('confirm')!.disabled).toBe(true);
    await act(() => void fireEvent.click(button('defer')!));
    expect(session.state.review.decisions.map((d) => d.action)).toEqual(['deferred']);
  });

  it.each<[string, object, boolean, boolean]>([
    ['same', { status: 'same' }, false, true],
    ['a PDF sheet', { before: 'a/s.pdf', after: 'b/s.PDF' }, true, false],
    ['a drawing', { after: 'b/plate.DXF' }, true, true],
  ])('%s: actions %s, similar parts %s', async (_, fields, actions, similar) => {
    await shown(fields);
    expect(document.querySelector('.kv-actions') !== null).toBe(actions);
    expect(document.querySelector('[data-section="similar"]') !== null).toBe(similar);
  });

  it('shows one box for two reviewers who disagree on one finding', async () => {
    const { session } = await shown({ geometry: [change('c1')] });
    await act(() => setState(session, { review: reviewOf([
      { change_id: 'c1', action: 'confirmed', reviewer: 'Ann' },
      { change_id: 'c1', action: 'query', reviewer: '', note: 'hole?' },
    ]) }));
    const boxes = document.querySelectorAll('.kv-conflict');
    expect(boxes).toHaveLength(1);
    expect(boxes[0].textContent).toContain(t('ui.conflict.finding'));
    expect(boxes[0].textContent).toContain(`Ann: ${t('ui.state.confirmed')}`);
    expect(boxes[0].textContent).toContain(`${t('ui.conflict.unnamed')}: ${t('ui.state.query')} · hole?`);
  });

  it('offers the unit of a drawing without one, and pairs with a candidate of side B', async () => {
    const { session, pool } = await shown({
      quality: [{ code: 'quality.units_unknown', severity: 'review', params: {}, source_refs: [{ type: 'dxf_entity', side: 'b', file: 'b/m1.dxf' }] }],
      alternatives: [{ side: 'b', file: 'b/other.dxf', score: 0.8765 }],
    });
    await act(() => void fireEvent.input(screen.getByRole('combobox'), { target: { value: 'inch' } }));
    await tick();
    expect((session.state.spec as { unit_overrides: unknown[] }).unit_overrides).toEqual([{ side: 'b', file: 'b/m1.dxf', unit: 'inch' }]);
    expect(session.stale).toBe(true);
    expect((screen.getByRole('combobox') as HTMLSelectElement).value).toBe('inch');
    expect(screen.getByText(t('ui.detail.similarity', { score: 0.88 }))).toBeTruthy();
    await act(() => void fireEvent.click(screen.getByText(t('ui.detail.use_candidate'))));
    await tick();
    expect((session.state.spec as { manual_matches: unknown[] }).manual_matches).toEqual([{ a: 'a/m1.dxf', b: 'b/other.dxf' }]);
    expect(pool.edits).toHaveLength(2);
  });

  it('keeps Undo disabled for decisions loaded with a project', async () => {
    const { session } = await shown({});
    await act(() => setState(session, { review: reviewOf([{ action: 'deferred' }]) }));
    expect(badge()).toBe(t('ui.state.deferred'));
    expect(button('undo')!.disabled).toBe(true);
  });
});
