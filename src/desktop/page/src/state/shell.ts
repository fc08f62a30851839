// The page's side of the desktop shell: every command goes through the shell's global invoke
// function, one operation per command with exactly its argument keys.
import { wellFormed } from '../readers/well_formed.js';

type Invoke = (name: string, payload?: unknown, options?: { headers: Record<string, string> }) => Promise<unknown>;

interface ShellGlobal {
  __KAVRIN_SHELL__?: { invoke: Invoke };
}

// Calls one shell command; rejects with the command's error text.
export function invokeShell(name: string, payload?: unknown, headers?: Record<string, string>): Promise<unknown> {
  const shell = (globalThis as ShellGlobal).__KAVRIN_SHELL__;
  if (!shell) return Promise.reject('failed');
  return shell.invoke(name, payload ?? {}, { headers: headers ?? {} });
}

export type ShelfKind = 'projects' | 'libraries' | 'templates';

export const ShellCommands = {
  about: () => invokeShell('about'),
  chooseFolder: () => invokeShell('choose_folder'),
  watch: (path: string, on: boolean, locale: string) => invokeShell('watch', { path, on, locale }),
  show: (folder: string) => invokeShell('show', { folder }),
  // The name goes percent-encoded as a URI component; a lone surrogate would make the encoding
  // throw, so the name is made well formed first.
  save: (name: string, bytes: Uint8Array) => invokeShell('save_file', bytes, { 'x-name': encodeURIComponent(wellFormed(name)) }),
  lookForUpdate: () => invokeShell('look_for_update'),
  update: () => invokeShell('update'),
  goBack: () => invokeShell('go_back'),
  restart: () => invokeShell('restart'),
  shelf: {
    names: (kind: ShelfKind) => invokeShell('shelf_names', { kind }),
    read: (kind: ShelfKind, name: string) => invokeShell('shelf_read', { kind, name }),
    write: (kind: ShelfKind, name: string, bytes: Uint8Array) =>
      invokeShell('shelf_write', bytes, { 'x-kind': kind, 'x-name': name }),
    remove: (kind: ShelfKind, name: string) => invokeShell('shelf_remove', { kind, name }),
    clear: () => invokeShell('shelf_clear'),
  },
};
