import { useEffect, useRef, useState } from 'preact/hooks';
import { DialogFrame } from '../frame/DialogFrame.js';
import { Notice } from '../frame/Notice.js';
import { useTexts } from '../frame/text_context.js';
import { ShellCommands } from '../state/shell.js';
import { AboutPoll, eventKind, folderText, isWatching, problemOf, type StatusRecord } from './about_poll.js';
import './dialogs.css';

export type StationShell = Pick<typeof ShellCommands, 'about' | 'chooseFolder' | 'watch' | 'show'>;

interface Props {
  onClose: () => void;
  shell?: StationShell;
}

// The watched folder and the program's version, read from the shell once a second while open.
export function ThisComputerDialog({ onClose, shell = ShellCommands }: Props) {
  const { t, locale } = useTexts();
  const [record, setRecord] = useState<StatusRecord | null>(null);
  const [typed, setTyped] = useState<string | null>(null);
  const [problem, setProblem] = useState<string | null>(null);
  const [working, setWorking] = useState(false);
  const poll = useRef<AboutPoll | null>(null);
  useEffect(() => {
    const asking = new AboutPoll(shell.about, setRecord);
    poll.current = asking;
    asking.start();
    return () => asking.stop();
  }, [shell]);
  if (!record) return null;

  const act = async (action: () => Promise<unknown>) => {
    setWorking(true);
    setProblem(null);
    try {
      await action();
    } catch (error) {
      setProblem(problemOf(error));
    }
    setWorking(false);
    void poll.current?.ask();
  };
  const watching = isWatching(record);
  const text = folderText(typed, record);
  const choose = () => act(async () => {
    const path = await shell.chooseFolder();
    if (typeof path === 'string') setTyped(path);
  });
  const toggle = () => act(() => shell.watch(text.trim(), !watching, locale));

  return (
    <DialogFrame title={t('desktop.title')} onClose={onClose}>
      <section class="kv-d-section">
        <h3>{t('desktop.folder.title')}</h3>
        <p class="kv-d-lead">{t('desktop.folder.lead')}</p>
        <div class="kv-d-row">
          <label class="kv-d-field">
            <span>{t('desktop.folder.path')}</span>
            <input class="kv-field" type="text" value={text} disabled={watching}
              onInput={(event) => setTyped(event.currentTarget.value)} />
          </label>
        </div>
        <div class="kv-d-row">
          <button type="button" class="kv-button" data-action="folder-choose" disabled={watching || working}
            onClick={() => void choose()}>{t('desktop.folder.choose')}</button>
          <button type="button" class="kv-button kv-line" data-action={watching ? 'folder-stop' : 'folder-start'}
            disabled={working || text.trim() === ''} onClick={() => void toggle()}>
            {t(watching ? 'desktop.folder.stop' : 'desktop.folder.start')}
          </button>
          <span class="kv-d-status" role="status" data-phase={record.status.phase}>{t(`desktop.phase.${record.status.phase}`)}</span>
        </div>
        {problem === 'no_folder' && <Notice warning={true}>{t('desktop.folder.missing')}</Notice>}
        {record.status.events.length > 0 && (
          <ul class="kv-d-lines">
            {record.status.events.map((event, index) => (
              <li key={`${index}-${event.job}`} data-event={eventKind(event)}>
                <span>{t(`desktop.event.${eventKind(event)}`, { job: event.job })}</span>
                {event.event === 'done' && (
                  <button type="button" class="kv-button" data-action="show-result"
                    onClick={() => void shell.show(event.folder).catch(() => {})}>{t('desktop.event.show')}</button>
                )}
              </li>
            ))}
          </ul>
        )}
      </section>
      <section class="kv-d-section">
        <h3>{t('desktop.version.title')}</h3>
        <p>{t('desktop.version.current', { version: record.version })}</p>
        <p class="kv-muted">{t('desktop.version.by_system')}</p>
      </section>
      {problem !== null && problem !== 'no_folder' && <Notice warning={true}>{t('desktop.problem.failed')}</Notice>}
    </DialogFrame>
  );
}
