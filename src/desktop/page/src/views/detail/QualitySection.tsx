import { useTexts } from '../../frame/text_context.js';
import { diagnosticText, sourceText, type SourceReference } from '../../messages/view_text.js';

export interface DiagnosticView {
  code: string;
  params?: Record<string, unknown>;
  severity: string;
  source_refs?: SourceReference[];
}

interface Props {
  diagnostics: readonly DiagnosticView[];
  unitOf: (reference: SourceReference) => string;
  setUnit: (reference: SourceReference, unit: 'mm' | 'inch' | null) => void;
}

const UNIT_CODES = new Set(['quality.units_unknown', 'quality.units_unsupported']);

// The notes on the files; a drawing whose unit is not known offers the unit to read it in.
export function QualitySection({ diagnostics, unitOf, setUnit }: Props) {
  const { t, locale } = useTexts();
  if (diagnostics.length === 0) return null;
  return (
    <section class="kv-detail-section">
      <h3>{t('ui.detail.quality')}</h3>
      <ul class="kv-quality">
        {diagnostics.map((diagnostic, i) => {
          const reference = diagnostic.source_refs?.[0];
          return (
            <li key={i} data-severity={diagnostic.severity}>
              <div>{diagnosticText(locale, diagnostic)}</div>
              <div class="kv-finding-meta">{sourceText(diagnostic.source_refs)}</div>
              {UNIT_CODES.has(diagnostic.code) && reference && (
                <label class="kv-choice">
                  {t('ui.detail.unit')}
                  <select class="kv-field" value={unitOf(reference)}
                    onInput={(event) => setUnit(reference, (event.currentTarget.value || null) as 'mm' | 'inch' | null)}>
                    <option value="">{t('ui.unit.as_file')}</option>
                    <option value="mm">{t('ui.unit.mm')}</option>
                    <option value="inch">{t('ui.unit.inch')}</option>
                  </select>
                </label>
              )}
            </li>
          );
        })}
      </ul>
    </section>
  );
}
