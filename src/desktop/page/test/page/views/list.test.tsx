import { act, cleanup, fireEvent, screen } from '@testing-library/preact';
import { createRef } from 'preact';
import { afterEach, describe, expect, it } from 'vitest';
import { PositionList } from '../../../src/views/list/PositionList';
import { positionKey, positionSummary } from '../../../src/views/list/position_text';
import { ComparisonSession } from '../../../src/state/comparison_session';
import { comparedSession, Live, position, renderInTexts, reviewOf, setState, t } from './session_fixture';

afterEach(cleanup);

const drawList = (session: ComparisonSession) =>
  renderInTexts(<Live session={session} view={(state) => <PositionList session={session} state={state} active search={createRef()} />} />);

const rows = () => screen.queryAllByRole('option');
const area = (container: Element) => container.querySelector('.kv-list-area') as HTMLElement;

describe('PositionList', () => {
  it('counts every position on the chips while the footer follows the filter; the pressed chip clears it', async () => {
    const { session } = await comparedSession([
      position('m1'), position('m2'), position('m3', { status: 'added', before: null }), position('m4', { status: 'same' }),
    ]);
    drawList(session);
    const chip = (group: string) => document.querySelector(`.kv-chip[data-group="${group}"]`) as HTMLElement;
    expect(chip('changed').textContent).toContain('2');
    await act(() => void fireEvent.click(chip('changed')));
    expect(rows()).toHaveLength(2);
    expect(screen.getByText(t('ui.list.all', { count: 4 }))).toBeTruthy();
    expect(chip('new').textContent).toContain('1');
    expect(screen.getByText(t('ui.list.shown', { shown: 2, total: 4 }))).toBeTruthy();
    await act(() => void fireEvent.input(screen.getByRole('searchbox'), { target: { value: 'm2' } }));
    expect(screen.getByText(t('ui.list.shown', { shown: 1, total: 4 }))).toBeTruthy();
    expect(chip('changed').textContent).toContain('2');
    await act(() => void fireEvent.input(screen.getByRole('searchbox'), { target: { value: '' } }));
    await act(() => void fireEvent.click(chip('changed')));
    expect(session.state.filter.group).toBeNull();
    expect(rows()).toHaveLength(4);
  });

  it('draws only the rows in view of 10,000, and keeps the selected row in view', async () => {
    const { session } = await comparedSession(Array.from({ length: 10000 }, (_, i) => position(`m${i}`)));
    const { container } = drawList(session);
    const list = screen.getByRole('listbox');
    expect(list.style.height).toBe(`${44 * 10000}px`);
    expect(rows()).toHaveLength(20);
    expect(rows()[0].getAttribute('aria-setsize')).toBe('10000');
    const scroller = area(container);
    for (const offset of [44 * 5000, 44 * 5000 + 20]) {
      scroller.scrollTop = offset;
      await act(() => void fireEvent.scroll(scroller));
      expect([26, 27]).toContain(rows().length);
    }
    // Below the view: its bottom edge meets the area's bottom; above: its top meets the top.
    scroller.scrollTop = 0;
    await act(() => void fireEvent.scroll(scroller));
    await act(() => session.select('m40'));
    expect(scroller.scrollTop).toBe(44 * 41 - 600);
    await act(() => session.select('m2'));
    expect(scroller.scrollTop).toBe(44 * 2);
    await act(() => session.select('m5'));
    expect(scroller.scrollTop).toBe(44 * 2);
    expect(screen.getAllByRole('option').find((row) => row.getAttribute('aria-selected') === 'true')!.tabIndex).toBe(0);
  });

  it('hides a confirmed row at once under open-only and keeps the selection', async () => {
    const { session } = await comparedSession([position('m1'), position('m2')]);
    drawList(session);
    await act(() => session.select('m1'));
    await act(() => void fireEvent.click(screen.getByRole('checkbox')));
    await act(() => session.decide('m1', null, 'confirmed', ''));
    expect(rows().map((row) => row.dataset.id)).toEqual(['m2']);
    expect(session.state.selected).toBe('m1');
  });

  it.each<[string, string, string | undefined]>([
    ['confirmed', '✓', 'ui.state.confirmed'],
    ['query', '→', 'ui.state.query'],
    ['deferred', '…', 'ui.state.deferred'],
    ['rematched', '', 'ui.state.open'],
  ])('a position decided %s shows the mark %j', async (action, mark, tooltip) => {
    const { session } = await comparedSession([position('m1')]);
    setState(session, { review: reviewOf([{ action: action as 'confirmed' }]) });
    drawList(session);
    const cell = rows()[0].querySelector('.kv-mark')!;
    expect([cell.textContent, cell.getAttribute('title')]).toEqual([mark, t(tooltip!)]);
  });

  it('warns when the result has no positions', async () => {
    const { session } = await comparedSession([]);
    drawList(session);
    expect(screen.getByRole('alert').textContent).toBe(t('tool.result.nothing'));
  });
});

describe('position texts', () => {
  it.each<[object, string, string]>([
    [{ part_key: 'P-7', after: 'parts/sub/plate.dxf' }, 'P-7', 'P-7'],
    [{ after: 'parts/sub/plate.dxf', before: 'old/plate_a.dxf' }, 'plate.dxf', 'parts/sub/plate.dxf'],
    [{ status: 'removed', after: null, before: 'old/x/bracket.dxf' }, 'bracket.dxf', 'old/x/bracket.dxf'],
    [{ after: null, before: null }, '', ''],
  ])('%j has the key %j titled %j', (fields, key, title) => {
    expect(positionKey(position('m1', fields) as never)).toEqual({ key, title });
  });

  it.each<[object, string]>([
    [{ status: 'same', evidence: ['evidence.bom_key'] }, t('status.same')],
    [{ status: 'review' }, t('status.review')],
    [{ evidence: ['evidence.bom_key', 'evidence.renamed'] }, t('code.evidence.renamed')],
    [{ geometry: [{ id: 'c1', kind: 'geometry.circle_diameter', before_value: { state: 'known', value: 10 },
      after_value: { state: 'known', value: 12.5 }, unit: 'mm' }], quality: [{ code: 'quality.units_unknown', severity: 'review', params: {} }] },
    `${t('code.geometry.circle_diameter')}: 10 mm → 12.5 mm · ${t('code.quality.units_unknown')}`],
  ])('%j sums up as %j', (fields, summary) => {
    expect(positionSummary('en', position('m1', fields) as never)).toBe(summary);
  });
});
