import { useRef, useState } from 'preact/hooks';
import { useTexts } from '../../frame/text_context.js';
import type { ComparisonSession, SessionState, Side } from '../../state/comparison_session.js';
import { pickedFiles } from '../../state/folder_names.js';
import { droppedFiles } from './dropped_files.js';

interface Info {
  files?: unknown[];
  unreadable?: unknown[];
  damaged?: boolean;
}

// The counts a side's delivery shows: its files, and its unreadable files (at least one when the
// delivery itself is damaged).
export function deliveryCounts(info: unknown): { files: number; unreadable: number } {
  const { files, unreadable, damaged } = (info ?? {}) as Info;
  const bad = Array.isArray(unreadable) ? unreadable.length : 0;
  return { files: Array.isArray(files) ? files.length : 0, unreadable: damaged === true ? Math.max(bad, 1) : bad };
}

export function DeliveryZone({ session, state, side }: { session: ComparisonSession; state: SessionState; side: Side }) {
  const { t } = useTexts();
  const [over, setOver] = useState(false);
  const filesInput = useRef<HTMLInputElement>(null);
  const folderInput = useRef<HTMLInputElement>(null);
  const ready = state.engine === 'ready';
  const loaded = state.sides[side];
  const counts = loaded?.info ? deliveryCounts(loaded.info) : null;

  const choose = (event: Event) => {
    const input = event.currentTarget as HTMLInputElement;
    const files = pickedFiles(input.files ?? []);
    input.value = ''; // so that the same choice can be made again
    if (files.length > 0) session.put(side, files);
  };
  const drop = (event: DragEvent) => {
    event.preventDefault();
    setOver(false);
    if (session.state.engine !== 'ready' || !event.dataTransfer) return;
    void droppedFiles(event.dataTransfer).then((files) => files.length > 0 && session.put(side, files));
  };
  const heading = `kv-zone-${side}`;
  return (
    <section class="kv-zone" aria-labelledby={heading} data-side={side} data-filled={loaded ? 'yes' : 'no'} data-over={over ? 'yes' : 'no'}
      onDragOver={(event) => {
        event.preventDefault();
        setOver(true);
      }}
      onDragLeave={() => setOver(false)}
      onDrop={drop}>
      <h2 id={heading}>{t(`ui.side.${side}`)}</h2>
      <p class="kv-muted">{t(`ui.side.${side}_hint`)}</p>
      <div class="kv-zone-body">
        {loaded ? (
          <>
            {loaded.sample && <p>{t('ui.start.sample_name')}</p>}
            {counts ? (
              <>
                <p class="kv-mono">{t('ui.start.files', { count: counts.files })}</p>
                {counts.unreadable > 0 && <p class="kv-warning-text">{t('ui.start.unreadable', { count: counts.unreadable })}</p>}
              </>
            ) : <p class="kv-muted">{t('ui.start.reading')}</p>}
          </>
        ) : <p class="kv-muted">{t('ui.start.drop')}</p>}
      </div>
      <div class="kv-zone-foot">
        <button type="button" class="kv-button" disabled={!ready} onClick={() => filesInput.current?.click()}>
          {t('ui.start.choose_files')}
        </button>
        <button type="button" class="kv-button" disabled={!ready} onClick={() => folderInput.current?.click()}>
          {t('ui.start.choose_folder')}
        </button>
        {loaded && <button type="button" class="kv-button" onClick={() => session.clear(side)}>{t('ui.start.remove')}</button>}
        <input ref={filesInput} type="file" multiple hidden onChange={choose} data-chooser="files" />
        {/* The type tells the desktop shell to answer with a folder's files (its web view has no folder mode). */}
        <input ref={folderInput} type="file" multiple hidden onChange={choose} data-chooser="folder" accept="inode/directory"
          {...{ webkitdirectory: '', directory: '' }} />
      </div>
    </section>
  );
}
