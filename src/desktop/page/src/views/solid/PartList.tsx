// The parts list beside the 3-D panes, with the section controls under it.
import type { Section } from './orbit.js';
import { verdictChip, type PartRow } from './part_rows.js';
import { useTexts } from '../../frame/text_context.js';

interface Props {
  rows: PartRow[];
  hidden: ReadonlySet<string>;
  toggle: (key: string) => void;
  section: Section;
  setSection: (section: Section) => void;
}

const AXES = ['x', 'y', 'z'] as const;

export function PartList({ rows, hidden, toggle, section, setSection }: Props) {
  const { t } = useTexts();
  return (
    <aside class="kv-solid-parts">
      <h3>{t('ui.solid.parts')}</h3>
      <ul>
        {rows.map((row) => {
          const chip = verdictChip(row.verdict);
          return (
            <li key={row.key} data-part={row.key}>
              <label style={{ paddingLeft: `${10 * Math.max(0, row.path.length - 1)}px` }}>
                <input type="checkbox" name="show" checked={!hidden.has(row.key)} onChange={() => toggle(row.key)}
                  aria-label={t('ui.solid.show_part', { part: row.key })} />
                <span class="kv-solid-part-name">{row.path.at(-1) ?? ''}</span>
              </label>
              {chip && <span class="kv-chip" data-verdict={chip}>{t(`ui.solid.verdict.${chip}`)}</span>}
              {row.moved && <span class="kv-chip" data-verdict="moved">{t('ui.solid.verdict.moved')}</span>}
            </li>
          );
        })}
      </ul>
      <fieldset class="kv-solid-section">
        <legend>{t('ui.solid.section')}</legend>
        <button type="button" class="kv-button" data-section="off" aria-pressed={section === null}
          onClick={() => setSection(null)}>{t('ui.solid.section_off')}</button>
        {AXES.map((axis) => (
          <button key={axis} type="button" class="kv-button" data-section={axis} aria-pressed={section?.axis === axis}
            onClick={() => setSection({ axis, share: section?.share ?? 0.5 })}>
            {t('ui.solid.section_axis', { axis: axis.toUpperCase() })}
          </button>
        ))}
        {section && (
          <input type="range" min={0} max={100} value={Math.round(section.share * 100)} aria-label={t('ui.solid.section_position')}
            onInput={(event) => setSection({ ...section, share: Number((event.currentTarget as HTMLInputElement).value) / 100 })} />
        )}
      </fieldset>
    </aside>
  );
}
