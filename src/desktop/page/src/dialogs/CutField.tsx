import { cutText } from '../readers/well_formed.js';

interface Props {
  label: string;
  value: string;
  most: number;
  onText: (text: string) => void;
  disabled?: boolean;
}

// A labelled text field that holds at most `most` characters, never cutting a character in two.
export function CutField({ label, value, most, onText, disabled }: Props) {
  return (
    <label class="kv-d-field">
      <span>{label}</span>
      <input class="kv-field" type="text" value={value} disabled={disabled} onInput={(event) => {
        const input = event.currentTarget;
        const text = cutText(input.value, most);
        if (input.value !== text) input.value = text;
        onText(text);
      }} />
    </label>
  );
}
