// The shell's status record as the "This computer" dialog reads it, and the poll that asks for
// it once a second while the dialog is open.
export type Phase = 'off' | 'watching' | 'folder_lost';

export type FolderEvent =
  | { event: 'done'; job: string; outcome: 'same' | 'changed' | 'review'; folder: string }
  | { event: 'failed' | 'inputs_changed'; job: string };

export interface StatusRecord {
  version: string;
  folder: { path: string; on: boolean } | null;
  status: { phase: Phase; events: FolderEvent[] };
  updates: boolean;
}

const isStatusRecord = (value: unknown): value is StatusRecord => {
  const record = value as StatusRecord | null;
  return typeof record === 'object' && record !== null && typeof record.version === 'string'
    && typeof record.status?.phase === 'string' && Array.isArray(record.status.events);
};

export const POLL_MS = 1000;

// Asks at once and then every period until stopped. Answers are taken in the order they arrive,
// so the last to arrive is shown; one equal to the record already shown, a failed answer and an
// answer that is no status record change nothing.
export class AboutPoll {
  private shown = '';
  private timer?: ReturnType<typeof setInterval>;
  private stopped = false;

  constructor(private readonly about: () => Promise<unknown>, private readonly onRecord: (record: StatusRecord) => void,
    private readonly period = POLL_MS) {}

  start(): void {
    void this.ask();
    this.timer = setInterval(() => void this.ask(), this.period);
  }

  stop(): void {
    this.stopped = true;
    clearInterval(this.timer);
  }

  async ask(): Promise<void> {
    let answer: unknown;
    try {
      answer = await this.about();
    } catch {
      return;
    }
    if (this.stopped || !isStatusRecord(answer)) return;
    const text = JSON.stringify(answer);
    if (text === this.shown) return;
    this.shown = text;
    this.onRecord(answer);
  }
}

export const isWatching = (record: StatusRecord): boolean => record.status.phase !== 'off';

// The folder field: what the user typed or chose, else the watched folder, else empty.
export const folderText = (typed: string | null, record: StatusRecord): string => typed ?? record.folder?.path ?? '';

// The text of a failed action: the failure's own text when it is one, else "failed".
export const problemOf = (error: unknown): string => (typeof error === 'string' && error !== '' ? error : 'failed');

export const eventKind = (event: FolderEvent): string => (event.event === 'done' ? event.outcome : event.event);
