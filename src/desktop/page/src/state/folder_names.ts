// The desktop shell answers a folder chooser with the files below the chosen folder, which its web
// view names by their file names alone; just before, it announces the names those files have
// below the folder (the window event "kavrin-folder-names", in the order of the files).
import type { PickedFile } from './session_helpers.js';

export const FOLDER_NAMES_EVENT = 'kavrin-folder-names';

let announced: unknown;

// Keeps the names the shell announces for the next choice.
export function listenForFolderNames(target: EventTarget): void {
  target.addEventListener(FOLDER_NAMES_EVENT, (event) => {
    announced = (event as CustomEvent<unknown>).detail;
  });
}

const lastSegment = (name: string) => name.slice(name.lastIndexOf('/') + 1);

// The chosen files with their paths: the browser's own, else the names announced for this very
// choice (as many, each ending in the file's name). An announcement is used once.
export function pickedFiles(files: ArrayLike<File>): PickedFile[] {
  const list = Array.from(files);
  const names = announced;
  announced = undefined;
  const fits = Array.isArray(names) && names.length === list.length && list.every((file, i) =>
    !file.webkitRelativePath && typeof names[i] === 'string' && lastSegment(names[i]) === file.name);
  return list.map((file, i) => ({ name: file.name, webkitRelativePath: file.webkitRelativePath || (fits ? names[i] as string : undefined),
    blob: file }));
}
