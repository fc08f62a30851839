import './list.css';
import type { RefObject } from 'preact';
import { Component } from 'preact';
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { GroupSymbol } from '../../frame/GroupSymbol.js';
import { useTexts } from '../../frame/text_context.js';
import type { ComparisonSession, SessionState } from '../../state/comparison_session.js';
import { filterRows } from '../../state/filter.js';
import type { Position } from '../../state/result_types.js';
import { GROUPS, groupCounts, groupOf, positionAction, type Action, type Review } from '../../state/review.js';
import { positionKey, positionSummary } from './position_text.js';
import { offsetShowing, ROW_HEIGHT, rowWindow } from './windowing.js';

const MARKS: Partial<Record<Action, string>> = { confirmed: '✓', query: '→', deferred: '…' };
const FIRST_VIEWPORT = 600;

interface Props {
  session: ComparisonSession;
  state: SessionState;
  active: boolean;
  search: RefObject<HTMLInputElement | null>;
}

interface RowProps {
  position: Position;
  index: number;
  count: number;
  selected: boolean;
  focusable: boolean;
  review: Review;
  locale: string;
  onSelect: (id: string) => void;
}

function RowView({ position, index, count, selected, focusable, review, onSelect }: RowProps) {
  const { t, locale } = useTexts();
  const { key, title } = positionKey(position);
  const summary = positionSummary(locale, position);
  const action = positionAction(position, review);
  return (
    <div role="option" class="kv-row-item" aria-selected={selected} aria-posinset={index + 1} aria-setsize={count}
      tabIndex={focusable ? 0 : -1} data-id={position.id} style={{ top: `${ROW_HEIGHT * index}px` }}
      onClick={() => onSelect(position.id)}
      onKeyDown={(event) => {
        if (event.key === 'Enter' || event.key === ' ') {
          event.preventDefault();
          onSelect(position.id);
        }
      }}>
      <GroupSymbol group={groupOf(position.status)} />
      <span class="kv-mono kv-cut" title={title}>{key}</span>
      <span class="kv-cut" title={summary}>{summary}</span>
      <span class="kv-mark" title={action ? t(`ui.state.${action === 'rematched' ? 'open' : action}`) : undefined}>
        {action ? MARKS[action] ?? '' : ''}
      </span>
    </div>
  );
}

// A row is drawn again only when what it shows changes, so a scroll step draws only the rows that
// come into view.
class Row extends Component<RowProps> {
  shouldComponentUpdate(next: RowProps): boolean {
    const now = this.props;
    return (Object.keys(next) as (keyof RowProps)[]).some((name) => next[name] !== now[name]);
  }

  render() {
    return <RowView {...this.props} />;
  }
}

// The scroll area with the window of drawn rows; it keeps the selected row in view.
function Rows({ rows, review, selected, onSelect, label }: {
  rows: Position[]; review: Review; selected: string | null; onSelect: (id: string) => void; label: string;
}) {
  const { locale } = useTexts();
  const area = useRef<HTMLDivElement>(null);
  const [offset, setOffset] = useState(0);
  const [viewport, setViewport] = useState(FIRST_VIEWPORT);
  const selectedIndex = selected === null ? -1 : rows.findIndex((position) => position.id === selected);

  useEffect(() => {
    const element = area.current;
    if (!element || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(() => {
      if (element.clientHeight > 0) setViewport(element.clientHeight);
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  useLayoutEffect(() => {
    const element = area.current;
    if (!element || selectedIndex < 0) return;
    const visible = element.clientHeight > 0 ? element.clientHeight : viewport;
    const next = offsetShowing(selectedIndex, element.scrollTop, visible);
    if (next !== element.scrollTop) {
      element.scrollTop = next;
      setOffset(next);
    }
  }, [selectedIndex]);

  const { first, end } = rowWindow(offset, viewport, rows.length);
  const focusable = selectedIndex >= 0 ? selectedIndex : 0;
  return (
    <div ref={area} class="kv-list-area" onScroll={(event) => setOffset(event.currentTarget.scrollTop)}>
      <div role="listbox" aria-label={label} class="kv-rows" style={{ height: `${ROW_HEIGHT * rows.length}px` }}>
        {rows.slice(first, end).map((position, i) => (
          <Row key={position.id} position={position} index={first + i} count={rows.length} review={review} locale={locale}
            selected={position.id === selected} focusable={first + i === focusable} onSelect={onSelect} />
        ))}
      </div>
    </div>
  );
}

// The positions of the result, filtered; only the rows in view (and a few around) exist.
export function PositionList({ session, state, active, search }: Props) {
  const { t } = useTexts();
  const { result, filter, review, selected } = state;
  const rows = useMemo(() => (result ? filterRows(result, filter, review) : []), [result, filter, review]);
  const counts = useMemo(() => groupCounts(result?.matches ?? []), [result]);
  const total = result?.matches.length ?? 0;
  const select = useCallback((id: string) => session.select(id), [session]);
  return (
    <div class="kv-list" data-active={active}>
      <header class="kv-list-head">
        <h2>{t('ui.list.title')}</h2>
        <div class="kv-chips" role="group" aria-label={t('ui.list.col_status')}>
          <button type="button" class="kv-chip" aria-pressed={filter.group === null} onClick={() => session.filter({ group: null })}>
            {t('ui.list.all', { count: total })}
          </button>
          {GROUPS.map((group) => (
            <button key={group} type="button" class="kv-chip" aria-pressed={filter.group === group} data-group={group}
              onClick={() => session.filter({ group: filter.group === group ? null : group })}>
              <GroupSymbol group={group} />
              <span>{counts[group]}</span>
            </button>
          ))}
        </div>
        <input ref={search} type="search" class="kv-field kv-search" placeholder={t('ui.list.search')} aria-label={t('ui.list.search')}
          value={filter.query} onInput={(event) => session.filter({ query: event.currentTarget.value })} />
        <label class="kv-check">
          <input type="checkbox" checked={filter.onlyOpen} onChange={(event) => session.filter({ onlyOpen: event.currentTarget.checked })} />
          {t('ui.list.only_open')}
        </label>
      </header>
      <div class="kv-list-columns" aria-hidden="true">
        <span>{t('ui.list.col_status')}</span>
        <span>{t('ui.list.col_position')}</span>
        <span>{t('ui.list.col_finding')}</span>
        <span />
      </div>
      {total === 0 ? (
        <div class="kv-list-area">
          <div class="kv-notice kv-warning kv-list-nothing" role="alert">{t('tool.result.nothing')}</div>
        </div>
      ) : rows.length === 0 ? (
        <div class="kv-list-area"><p class="kv-muted kv-list-empty">{t('ui.list.empty')}</p></div>
      ) : <Rows rows={rows} review={review} selected={selected} onSelect={select} label={t('ui.list.title')} />}
      <footer class="kv-list-foot kv-muted">{t('ui.list.shown', { shown: rows.length, total })}</footer>
    </div>
  );
}
