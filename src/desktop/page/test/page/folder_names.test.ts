import { describe, expect, it } from 'vitest';
import { FOLDER_NAMES_EVENT, listenForFolderNames, pickedFiles } from '../../src/state/folder_names';

const target = new EventTarget();
listenForFolderNames(target);
const announce = (detail: unknown) => target.dispatchEvent(new CustomEvent(FOLDER_NAMES_EVENT, { detail }));
const file = (name: string, relative = '') => {
  const made = new File(['x'], name);
  if (relative) Object.defineProperty(made, 'webkitRelativePath', { value: relative });
  return made;
};
const paths = (files: File[]) => pickedFiles(files).map((picked) => picked.webkitRelativePath);

describe('pickedFiles', () => {
  it.each([
    ['the names announced for the chosen files', ['offer/x.dxf', 'offer/sub/y.dxf'], [file('x.dxf'), file('y.dxf')],
      ['offer/x.dxf', 'offer/sub/y.dxf']],
    ['nothing announced', undefined, [file('x.dxf')], [undefined]],
    ['another count of names', ['offer/x.dxf'], [file('x.dxf'), file('y.dxf')], [undefined, undefined]],
    ['a name of another file', ['offer/x.dxf', 'offer/z.dxf'], [file('x.dxf'), file('y.dxf')], [undefined, undefined]],
    ['a name that only ends like the file', ['offer/ax.dxf'], [file('x.dxf')], [undefined]],
    ['names that are no list of texts', { 0: 'offer/x.dxf', length: 1 }, [file('x.dxf')], [undefined]],
    ['the browser giving paths itself', ['other/x.dxf'], [file('x.dxf', 'offer/x.dxf')], ['offer/x.dxf']],
  ])('%s', (_, names, files, expected) => {
    if (names !== undefined) announce(names);
    expect(paths(files)).toEqual(expected);
  });

  it('uses an announcement for one choice only', () => {
    announce(['offer/x.dxf']);
    expect(paths([file('x.dxf')])).toEqual(['offer/x.dxf']);
    expect(paths([file('x.dxf')])).toEqual([undefined]);
  });
});
