import { useRef } from 'preact/hooks';

interface Props {
  label: string;
  action: string;
  disabled: boolean;
  folder?: boolean;
  line?: boolean;
  onFiles: (files: File[]) => void;
}

// A button that opens the system's chooser for one file or for a folder; the chooser is reset
// after each use, so the same file can be chosen again.
export function FilePicker({ label, action, disabled, folder, line, onFiles }: Props) {
  const input = useRef<HTMLInputElement>(null);
  // The type tells the desktop shell to answer with a folder's files (its web view has no folder mode).
  const folderOnly = folder ? { webkitdirectory: true, multiple: true, accept: 'inode/directory' } : {};
  return (
    <>
      <button type="button" class={line ? 'kv-button kv-line' : 'kv-button'} data-action={action} disabled={disabled}
        onClick={() => input.current?.click()}>{label}</button>
      <input ref={input} type="file" hidden {...folderOnly} onChange={(event) => {
        const chooser = event.currentTarget;
        const files = Array.from(chooser.files ?? []);
        chooser.value = '';
        if (files.length > 0) onFiles(files);
      }} />
    </>
  );
}
