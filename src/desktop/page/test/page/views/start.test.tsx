import { act, cleanup, fireEvent, screen } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ComparisonSession } from '../../../src/state/comparison_session';
import { keptFileName } from '../../../src/state/projects';
import { deliveryCounts, DeliveryZone } from '../../../src/views/start/DeliveryZone';
import { droppedFiles } from '../../../src/views/start/dropped_files';
import { StartPage } from '../../../src/views/start/StartPage';
import { InstantPool, Live, noShelf, renderInTexts, resultOf, setState, t, tick } from './session_fixture';

afterEach(cleanup);

// File-system entries as a drop hands them over; a folder answers its children in batches of 100.
const fileEntry = (path: string) => ({
  isFile: true, isDirectory: false, name: path.slice(path.lastIndexOf('/') + 1), fullPath: path,
  file: (done: (file: File) => void) => done(new File(['x'], path.slice(path.lastIndexOf('/') + 1))),
});
function folderEntry(path: string, children: object[], reads = { batches: 0 }) {
  return {
    isFile: false, isDirectory: true, name: path.slice(path.lastIndexOf('/') + 1), fullPath: path,
    createReader: () => {
      let at = 0;
      return { readEntries: (done: (entries: object[]) => void) => {
        reads.batches += 1;
        done(children.slice(at, at += 100));
      } };
    },
  };
}
const transfer = (entries: object[], files: File[] = []) => ({
  items: entries.map((entry) => ({ kind: 'file', webkitGetAsEntry: () => entry })),
  files,
}) as unknown as DataTransfer;

describe('droppedFiles', () => {
  it('hands over a folder with paths and loose files without', async () => {
    const folder = folderEntry('/a', [fileEntry('/a/x.dxf'), fileEntry('/a/y.dxf')]);
    expect((await droppedFiles(transfer([folder]))).map((file) => [file.name, file.webkitRelativePath]))
      .toEqual([['x.dxf', 'a/x.dxf'], ['y.dxf', 'a/y.dxf']]);
    const loose = [new File(['1'], 'x.dxf'), new File(['2'], 'y.dxf')];
    expect((await droppedFiles(transfer([fileEntry('/x.dxf'), fileEntry('/y.dxf')], loose))).map((file) => [file.name, file.webkitRelativePath]))
      .toEqual([['x.dxf', undefined], ['y.dxf', undefined]]);
  });

  it('stops after 5,001 files of a huge folder', async () => {
    const reads = { batches: 0 };
    const children = Array.from({ length: 100000 }, (_, i) => fileEntry(`/home/f${i}.dxf`));
    const files = await droppedFiles(transfer([folderEntry('/home', children, reads)]));
    expect(files).toHaveLength(5001);
    expect(reads.batches).toBe(51);
  });
});

describe('DeliveryZone and StartPage', () => {
  it.each<[object, { files: number; unreadable: number }]>([
    [{ files: [{}, {}], unreadable: [], damaged: false }, { files: 2, unreadable: 0 }],
    [{ files: [{}], unreadable: ['bad.dxf'], damaged: true }, { files: 1, unreadable: 1 }],
    [{ files: [], unreadable: [], damaged: true }, { files: 0, unreadable: 1 }],
    [{ files: [{}], unreadable: ['a', 'b'], damaged: false }, { files: 1, unreadable: 2 }],
  ])('%j counts %j', (info, counts) => expect(deliveryCounts(info)).toEqual(counts));

  it('shows the count of unreadable files once for a damaged delivery', async () => {
    const session = new ComparisonSession(undefined, noShelf());
    session.engineReady(new InstantPool(resultOf([]), { files: [{ name: 'x.dxf' }], unreadable: ['x.dxf'], damaged: true }));
    session.put('a', [{ name: 'a.zip', blob: new Blob(['a']) }]);
    await tick();
    renderInTexts(<Live session={session} view={(state) => <DeliveryZone session={session} state={state} side="a" />} />);
    expect(screen.getAllByText(t('ui.start.unreadable', { count: 1 }))).toHaveLength(1);
  });

  it('ignores a drop while the engine loads; hands a chosen folder over each time it is chosen', async () => {
    const session = new ComparisonSession(undefined, noShelf());
    const put = vi.spyOn(session, 'put');
    renderInTexts(<Live session={session} view={(state) => <DeliveryZone session={session} state={state} side="b" />} />);
    const zone = document.querySelector('.kv-zone')!;
    fireEvent.drop(zone, { dataTransfer: transfer([fileEntry('/x.dxf')], [new File(['x'], 'x.dxf')]) });
    await tick();
    expect(put).not.toHaveBeenCalled();
    await act(() => session.engineReady(new InstantPool(resultOf([]))));
    const input = document.querySelector('[data-chooser="folder"]') as HTMLInputElement;
    const chosen = [new File(['x'], 'x.dxf')];
    for (let i = 0; i < 2; i++) {
      Object.defineProperty(input, 'files', { value: chosen, configurable: true });
      fireEvent.change(input);
    }
    expect(put).toHaveBeenCalledTimes(2);
    expect(input.value).toBe('');
  });

  it('keeps Start disabled with only side A read and says both are needed', async () => {
    const session = new ComparisonSession(undefined, noShelf());
    session.engineReady(new InstantPool(resultOf([])));
    session.put('a', [{ name: 'a.zip', blob: new Blob(['a']) }]);
    await tick();
    renderInTexts(<Live session={session} view={(state) => <StartPage session={session} state={state} loadSample={async () => {}} base={new URL('http://page.test/')} />} />);
    expect((document.querySelector('[data-action="compare"]') as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByText(t('ui.start.need_both'))).toBeTruthy();
  });

  it('offers the solid module on the start page once its state is known', async () => {
    const session = new ComparisonSession(undefined, noShelf());
    const view = () => renderInTexts(<Live session={session} view={(state) => <StartPage session={session} state={state} loadSample={async () => {}} base={new URL('http://page.test/')} />} />);
    const unknown = view();
    expect(document.querySelector('[data-action="install-kernel"]')).toBeNull();
    unknown.unmount();
    setState(session, { kernel: { state: 'absent', percent: 0, megabytes: 66 } });
    view();
    expect(document.querySelector('[data-action="install-kernel"]')).toBeTruthy();
  });

  it('shows the kept section for a reviewer name alone, with the clear button enabled', async () => {
    const session = new ComparisonSession(undefined, noShelf());
    setState(session, { reviewer: 'Ann' });
    renderInTexts(<Live session={session} view={(state) => <StartPage session={session} state={state} loadSample={async () => {}} base={new URL('http://page.test/')} />} />);
    expect(screen.getByText(t('ui.storage.title'))).toBeTruthy();
    expect((document.querySelector('[data-action="storage-clear"]') as HTMLButtonElement).disabled).toBe(false);
    expect(document.querySelector('.kv-kept')).toBeNull();
  });

  it.each<[string, string, string]>([
    ['projects', 'Order 12/3', 'Order_12_3.kavrin'],
    ['projects', '', 'kavrin.kavrin'],
    ['projects', '.._hidden', 'hidden.kavrin'],
    ['libraries', 'Teile Ä', 'Teile_Ä.kavrin-library.json'],
    ['templates', 'x'.repeat(70), `${'x'.repeat(60)}.kavrin-template.json`],
  ])('a kept item of %s named %j saves as %s', (kind, name, file) => {
    expect(keptFileName(kind as 'projects', name)).toBe(file);
  });
});
