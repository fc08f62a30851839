import type { ComparisonSession, SessionState } from '../state/comparison_session.js';
import { openCount } from '../state/review.js';
import { LOCALES, type Locale } from '../messages/number.js';
import { BrandMark } from './BrandMark.js';
import { THEMES, type Preferences, type Theme } from './preferences.js';
import { useTexts } from './text_context.js';

interface Props {
  session: ComparisonSession;
  state: SessionState;
  preferences: Preferences;
  setLocale: (locale: Locale) => void;
  setTheme: (theme: Theme) => void;
  openStation: () => void;
}

export function TopBar({ session, state, preferences, setLocale, setTheme, openStation }: Props) {
  const { t } = useTexts();
  const { result } = state;
  const conflicts = result ? session.conflicts : [];
  const sample = state.sides.a?.sample === true && state.sides.b?.sample === true;
  const tool = (action: string, label: string, onClick: () => void) => (
    <button type="button" class="kv-button" data-action={action} onClick={onClick}>{label}</button>
  );
  return (
    <header class="kv-top">
      <BrandMark />
      {result && (
        <span class="kv-facts">
          {sample && <strong>{t('ui.start.sample_name')}</strong>}
          <span>{t('ui.side.a')} ↔ {t('ui.side.b')}</span>
          <span>
            {t('summary.positions', { count: result.matches.length })} · {t('ui.top.open', { count: openCount(result, state.review) })}
          </span>
        </span>
      )}
      <span class="kv-tools">
        {conflicts.length > 0
          && tool('conflicts', t('ui.conflict.count', { count: conflicts.length }), () => session.select(conflicts[0].match_id))}
        {result && tool('project', t('ui.top.project'), () => session.view({ dialog: 'project' }))}
        {result && tool('export', t('ui.top.export'), () => session.view({ dialog: 'export' }))}
        {result && tool('settings', t('ui.top.settings'), () => session.view({ dialog: 'settings' }))}
        {(result || state.sides.a || state.sides.b) && tool('new', t('ui.top.new'), () => session.reset())}
        {tool('station', t('desktop.title'), openStation)}
        <button type="button" class="kv-button" data-action="help" onClick={() => session.view({ dialog: 'help' })}>
          <span aria-hidden="true">?</span>
          <span class="kv-hidden">{t('ui.top.help')}</span>
        </button>
        <label class="kv-choice">
          <span class="kv-choice-label">{t('ui.top.language')}</span>
          <select value={preferences.locale} onInput={(event) => setLocale(event.currentTarget.value as Locale)}>
            {LOCALES.map((code) => <option key={code} value={code}>{code.toUpperCase()}</option>)}
          </select>
        </label>
        <label class="kv-choice">
          <span class="kv-choice-label">{t('ui.top.theme')}</span>
          <select value={preferences.theme} onInput={(event) => setTheme(event.currentTarget.value as Theme)}>
            {THEMES.map((theme) => <option key={theme} value={theme}>{t(`ui.theme.${theme}`)}</option>)}
          </select>
        </label>
      </span>
    </header>
  );
}
