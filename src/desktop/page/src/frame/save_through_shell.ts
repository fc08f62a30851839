import { ShellCommands } from '../state/shell.js';

export const SAVED_EVENT = 'kavrin-saved';

// Hands a file to the shell to save; tells the page the path written, or null on failure.
export async function saveThroughShell(file: { name: string; bytes: Uint8Array }): Promise<void> {
  let path: string | null = null;
  try {
    const answer = await ShellCommands.save(file.name, file.bytes);
    path = typeof answer === 'string' ? answer : null;
  } catch {
    path = null;
  }
  window.dispatchEvent(new CustomEvent(SAVED_EVENT, { detail: { path } }));
}
