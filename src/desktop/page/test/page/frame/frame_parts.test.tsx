import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { DialogFrame } from '../../../src/frame/DialogFrame';
import { GroupSymbol } from '../../../src/frame/GroupSymbol';
import { isWarningKey, NoticeLine } from '../../../src/frame/NoticeLine';
import { applyLocale, applyTheme, startPreferences } from '../../../src/frame/preferences';
import { progressLine } from '../../../src/frame/progress';
import { SavedNotice } from '../../../src/frame/SavedNotice';
import { problemText } from '../../../src/frame/NoticeStrip';
import { translator } from '../../../src/messages/lookup';
import { GROUPS } from '../../../src/state/review';

afterEach(() => {
  cleanup();
  localStorage.clear();
});

const failing = {
  getItem: () => { throw new Error('denied'); },
  setItem: () => { throw new Error('denied'); },
  removeItem: () => { throw new Error('denied'); },
};

describe('preferences', () => {
  it.each<[Record<string, string>, string, string, string]>([
    [{}, 'de-AT', 'de', 'dark'],
    [{}, 'pt-BR', 'en', 'dark'],
    [{}, '', 'en', 'dark'],
    [{ 'kv-locale': 'pl', 'kv-theme': 'light' }, 'de', 'pl', 'light'],
    [{ 'kv-theme': 'system' }, 'fr-CA', 'fr', 'system'],
    [{ 'kv-theme': 'sepia', 'kv-locale': 'xx' }, 'it', 'en', 'dark'],
  ])('stored %j with the language %j start as %s, %s', (stored, language, locale, theme) => {
    for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
    expect(startPreferences(localStorage, language)).toEqual({ locale, theme });
  });

  it('falls back to the defaults when storage fails, and ignores failed writes', () => {
    expect(startPreferences(failing, 'es')).toEqual({ locale: 'es', theme: 'dark' });
    const root = document.documentElement;
    expect(() => applyTheme(root, failing, 'light')).not.toThrow();
    expect(root.getAttribute('data-theme')).toBe('light');
  });

  it('dark removes the stored appearance; light writes it and sets data-theme at once', () => {
    const root = document.documentElement;
    applyTheme(root, localStorage, 'light');
    expect([localStorage.getItem('kv-theme'), root.getAttribute('data-theme')]).toEqual(['light', 'light']);
    applyTheme(root, localStorage, 'dark');
    expect([localStorage.getItem('kv-theme'), root.getAttribute('data-theme')]).toEqual([null, 'dark']);
    applyLocale(root, localStorage, 'it');
    expect([localStorage.getItem('kv-locale'), root.lang]).toEqual(['it', 'it']);
  });
});

describe('GroupSymbol', () => {
  it.each(GROUPS.map((group, i) => [group, ['Δ', '+', '−', '?', '='][i]]))('%s shows %s', (group, glyph) => {
    render(<GroupSymbol group={group} />);
    const symbol = screen.getByTitle(translator('en')(`ui.group.${group}`));
    expect(symbol.className).toContain(`kv-group-${group}`);
    expect(symbol.querySelector('[aria-hidden="true"]')!.textContent).toBe(glyph);
  });
});

describe('notices', () => {
  it.each<[string, boolean]>([
    ['ui.storage.quota', true], ['ui.project.failed', true], ['ui.export.unavailable', true], ['ui.storage.not_cleared', true],
    ['ui.template.invalid', true], ['ui.project.other_files', true], ['ui.project.damaged', true], ['ui.project.newer', true],
    ['ui.project.too_large', true], ['ui.project.saved', false], ['ui.storage.cleared', false],
  ])('%s is a warning: %s', (key, warning) => expect(isWarningKey(key)).toBe(warning));

  it('announces a warning as an alert and information as a status', () => {
    const { rerender } = render(<NoticeLine notice={{ code: 'ui.map.changed', params: {} }} />);
    expect(screen.getByRole('status').textContent).toBe(translator('en')('ui.map.changed'));
    rerender(<NoticeLine notice={{ code: 'desktop.save_failed', params: {} }} />);
    expect(screen.getByRole('alert')).toBeTruthy();
    rerender(<NoticeLine notice={{ code: 'ui.no_such.notice', params: {} }} />);
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('shows the last save the shell reported', () => {
    render(<SavedNotice />);
    expect(screen.queryByRole('status')).toBeNull();
    fireEvent(window, new CustomEvent('kavrin-saved', { detail: { path: '/home/u/Downloads/report.pdf' } }));
    expect(screen.getByRole('status').textContent).toContain('/home/u/Downloads/report.pdf');
    fireEvent(window, new CustomEvent('kavrin-saved', { detail: { path: null } }));
    expect(screen.getByRole('alert').textContent).toBe(translator('en')('desktop.save_failed'));
  });

  it('reads a problem code that no catalogue knows as a general failure', () => {
    const t = translator('en');
    expect(problemText(t, 'engine.out_of_memory')).toBe(t('code.engine.out_of_memory'));
    expect(problemText(t, 'ui.error.invalid_result')).toBe(t('ui.error.invalid_result'));
    expect(problemText(t, 'no.such.code')).toBe(t('code.engine.failed'));
  });
});

describe('progressLine', () => {
  it.each<[Parameters<typeof progressLine>[0], string, Record<string, number>, number]>([
    [null, 'ui.progress.inventory', {}, 0],
    [{ stage: 'compare', done: 3, total: null }, 'ui.progress.compare', { done: 3, total: 3 }, 0],
    [{ stage: 'compare', done: 1, total: 3 }, 'ui.progress.compare', { done: 1, total: 3 }, 33],
    [{ stage: 'compare', done: 5, total: 4 }, 'ui.progress.compare', { done: 5, total: 4 }, 100],
    [{ stage: 'matching', done: 0, total: 10 }, 'ui.progress.matching', {}, 0],
    [{ stage: 'report', done: 0, total: null }, 'ui.progress.report', {}, 100],
  ])('%j says %s %j with %i %', (progress, key, args, percent) => {
    expect(progressLine(progress)).toEqual({ key, args, percent });
  });
});

describe('DialogFrame', () => {
  it('gives the focus back on closing and hands Escape to the close action', () => {
    const opener = document.createElement('button');
    document.body.append(opener);
    opener.focus();
    const onClose = vi.fn();
    const { unmount } = render(<DialogFrame title="Export" onClose={onClose}><p>body</p></DialogFrame>);
    const dialog = screen.getByRole('dialog', { hidden: true });
    expect(dialog.getAttribute('aria-labelledby')).toBe(screen.getByRole('heading', { hidden: true }).id);
    const cancel = new Event('cancel', { cancelable: true });
    dialog.dispatchEvent(cancel);
    expect(cancel.defaultPrevented).toBe(true);
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByText('Close'));
    expect(onClose).toHaveBeenCalledTimes(2);
    screen.getByText('Close').focus();
    unmount();
    expect(document.activeElement).toBe(opener);
    opener.remove();
  });
});
