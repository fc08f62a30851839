// The drawing view as the engine answers it (coordinates in millimetres, y pointing up), and the
// parts of a position the drawing stage reads beyond the list's fields.
import type { Change, Position } from '../../state/result_types.js';

export type Point = [number, number];
export type Box = [number, number, number, number];

export type Segment =
  | { t: 'line'; a: Point; b: Point }
  | { t: 'arc'; c: Point; r: number; start: number; sweep: number; a: Point; b: Point }
  | { t: 'circle'; c: Point; r: number }
  | { t: 'curve'; points: Point[] };

export interface Contour {
  process: string;
  closed: boolean;
  depth?: number;
  layer?: string;
  segments: Segment[];
}

export interface Label {
  at: Point;
  content: string;
  height?: number | null;
  rotation_deg?: number | null;
  layer?: string;
}

export interface View {
  unit: string | null;
  bbox_mm: Box | null;
  paths: Contour[];
  texts: Label[];
}

export interface Transform {
  rotation_rad: number;
  translation_mm: Point;
  mirrored: boolean;
}

export interface SourceRef {
  type?: string;
  side?: string;
  page?: unknown;
}

export interface MarkedChange extends Change {
  bbox_a?: Box | null;
  bbox_b?: Box | null;
  source_refs?: SourceRef[];
}

export interface DrawnPosition extends Position {
  transform?: Transform | null;
  geometry?: MarkedChange[];
  process?: MarkedChange[];
  commercial?: MarkedChange[];
}
