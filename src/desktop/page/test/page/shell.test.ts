import { afterEach, beforeEach, expect, it } from 'vitest';
import { ShellCommands } from '../../src/state/shell';

type Call = [string, unknown, { headers: Record<string, string> } | undefined];
let calls: Call[];
let failing: Set<string>;

beforeEach(() => {
  calls = [];
  failing = new Set();
  (globalThis as Record<string, unknown>).__KAVRIN_SHELL__ = {
    invoke: async (name: string, payload: unknown, options?: { headers: Record<string, string> }) => {
      calls.push([name, payload, options]);
      if (failing.has(name)) throw 'failed';
      return name === 'save_file' ? '/home/u/Downloads/x' : null;
    },
  };
});

afterEach(() => {
  delete (globalThis as Record<string, unknown>).__KAVRIN_SHELL__;
});

it.each([
  ['about', () => ShellCommands.about(), ['about', {}, {}]],
  ['watch', () => ShellCommands.watch('/w', true, 'de'), ['watch', { path: '/w', on: true, locale: 'de' }, {}]],
  ['show', () => ShellCommands.show('/w/x'), ['show', { folder: '/w/x' }, {}]],
  ['go back', () => ShellCommands.goBack(), ['go_back', {}, {}]],
  ['shelf names', () => ShellCommands.shelf.names('projects'), ['shelf_names', { kind: 'projects' }, {}]],
  ['shelf read', () => ShellCommands.shelf.read('templates', 'a.json'), ['shelf_read', { kind: 'templates', name: 'a.json' }, {}]],
  ['shelf remove', () => ShellCommands.shelf.remove('libraries', 'a.bin'), ['shelf_remove', { kind: 'libraries', name: 'a.bin' }, {}]],
  ['saving Änderung 1.pdf', () => ShellCommands.save('Änderung 1.pdf', new Uint8Array([1])),
    ['save_file', new Uint8Array([1]), { 'x-name': '%C3%84nderung%201.pdf' }]],
  ['saving a name with a lone surrogate', () => ShellCommands.save('a\uD800.pdf', new Uint8Array()),
    ['save_file', new Uint8Array(), { 'x-name': 'a%EF%BF%BD.pdf' }]],
])('%s sends its command with exactly its arguments', async (_, operation, [name, payload, headers]) => {
  await operation();
  expect(calls).toEqual([[name, payload, { headers }]]);
});

it('sends the bytes of shelf.write unchanged, with the kind and name as headers', async () => {
  const bytes = new Uint8Array(32 * 1024 * 1024).fill(7);
  await ShellCommands.shelf.write('projects', 'x.bin', bytes);
  expect(calls[0][1]).toBe(bytes);
  expect(calls[0][2]).toEqual({ headers: { 'x-kind': 'projects', 'x-name': 'x.bin' } });
});

it('lets a failing removal from the shelf count as done, and passes a failing clearing on', async () => {
  const { shelfAccess } = await import('../../src/state/projects');
  failing.add('shelf_remove');
  failing.add('shelf_clear');
  await expect(shelfAccess.remove('projects', 'x.bin')).resolves.toBeUndefined();
  await expect(shelfAccess.clear()).rejects.toBe('failed');
});

it('rejects with the command\'s error word, and without a shell', async () => {
  failing.add('shelf_clear');
  await expect(ShellCommands.shelf.clear()).rejects.toBe('failed');
  delete (globalThis as Record<string, unknown>).__KAVRIN_SHELL__;
  await expect(ShellCommands.about()).rejects.toBe('failed');
});
