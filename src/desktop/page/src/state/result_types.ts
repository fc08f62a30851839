// The parts of a run result the page's state reads.
export type Status = 'modified' | 'added' | 'removed' | 'review' | 'same' | 'equivalent';

export interface Change {
  id: string;
  kind: string;
}

export interface QualityFinding {
  code?: string;
  severity: string;
}

export interface Position {
  id: string;
  part_key?: string | null;
  before?: string | null; // the file of side A
  after?: string | null; // the file of side B
  status: Status;
  geometry?: Change[];
  process?: Change[];
  commercial?: Change[];
  quality?: QualityFinding[];
}

export interface Result {
  run_id: string;
  report_version: number;
  completeness?: 'complete' | 'partial' | 'aborted';
  matches: Position[];
}
