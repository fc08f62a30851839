import { useTexts } from '../frame/text_context.js';
import {
  TABLE_FIELDS, tableSettingFor, withColumn, withDecimal, withSheet, withSumDuplicates, type RunSpec, type TableField,
  type TableReading,
} from '../state/run_edits.js';
import './dialogs.css';

export type SpecEdit = (change: (spec: RunSpec) => RunSpec) => void;

const DECIMALS = ['undecided', 'point', 'comma'] as const;

const fieldLabel = (field: TableField): string =>
  (field === 'key' ? 'ui.field.key' : field === 'file' ? 'ui.field.file' : `code.commercial.${field}`);

// How one bill-of-materials table was read, with its sheet, decimal sign, columns and the adding
// up of rows as choices.
export function TableCard({ reading, spec, edit }: { reading: TableReading; spec: RunSpec; edit: SpecEdit }) {
  const { t } = useTexts();
  const summed = tableSettingFor(spec, reading).sum_duplicates;
  // Every field's drop-down offers the same columns.
  const columns = reading.columns.map(({ column, header }) => ({ column, label: t('ui.map.column', { column, header }) }));
  return (
    <div class="kv-d-card" data-table={`${reading.side}:${reading.file}`}>
      <p class="kv-d-card-title">{reading.side.toUpperCase()} · <span class="kv-d-mono">{reading.file}</span></p>
      <p class="kv-d-lead">
        {reading.header_row !== null ? t('ui.map.header_row', { row: reading.header_row }) : t('ui.map.no_header')}
        {' · '}{t('ui.map.rows', { count: reading.rows })}
        {!reading.used && <>{' · '}{t('ui.map.not_used')}</>}
      </p>
      <div class="kv-d-fields">
        {reading.sheets.length > 1 && (
          <label class="kv-d-field">
            <span>{t('ui.map.sheet')}</span>
            <select class="kv-field" name="sheet" value={reading.sheet ?? ''}
              onChange={(event) => edit((now) => withSheet(now, reading, event.currentTarget.value))}>
              {reading.sheets.map((sheet) => <option key={sheet} value={sheet}>{sheet}</option>)}
            </select>
          </label>
        )}
        <label class="kv-d-field">
          <span>{t('ui.map.decimal')}</span>
          <select class="kv-field" name="decimal" value={reading.decimal}
            onChange={(event) => edit((now) => withDecimal(now, reading, event.currentTarget.value as TableReading['decimal']))}>
            {DECIMALS.map((sign) => <option key={sign} value={sign}>{t(`ui.decimal.${sign}`)}</option>)}
          </select>
        </label>
        {TABLE_FIELDS.map((field) => {
          const read = reading.columns.find((column) => column.field === field)?.column ?? '';
          return (
            <label key={field} class="kv-d-field">
              <span>{t(fieldLabel(field))}</span>
              <select class="kv-field" name={field} value={read}
                onChange={(event) => edit((now) => withColumn(now, reading, field, event.currentTarget.value || null))}>
                {read === '' && <option value="">{t('ui.map.column_none')}</option>}
                {columns.map(({ column, label }) => <option key={column} value={column}>{label}</option>)}
              </select>
            </label>
          );
        })}
      </div>
      <label class="kv-d-check">
        <input type="checkbox" name="sum_duplicates" checked={summed}
          onChange={(event) => edit((now) => withSumDuplicates(now, reading, event.currentTarget.checked))} />
        <span>{t('ui.map.sum_duplicates')}</span>
      </label>
    </div>
  );
}
