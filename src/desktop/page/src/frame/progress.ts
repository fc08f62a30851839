// What the progress line says and how far its bar is filled.
import type { Progress } from '../engine/pool/messages.js';

export interface ProgressLine {
  key: string;
  args: Record<string, number>;
  percent: number;
}

export function progressLine(progress: Progress | null): ProgressLine {
  if (!progress) return { key: 'ui.progress.inventory', args: {}, percent: 0 };
  const { stage, done, total } = progress;
  if (stage === 'compare') {
    return {
      key: 'ui.progress.compare',
      args: { done, total: total ?? done },
      percent: total !== null && total > 0 ? Math.round(100 * Math.min(done / total, 1)) : 0,
    };
  }
  return { key: `ui.progress.${stage}`, args: {}, percent: stage === 'report' ? 100 : 0 };
}
