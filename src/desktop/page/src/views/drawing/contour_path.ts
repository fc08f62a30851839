// The outline of one contour as SVG path data, in the y-flipped space of the graphic.
import type { Contour, Point } from './view_types.js';

const PEN = 1e-9;

// A number with at most 4 decimals; a negative zero is written as 0.
export function pathNumber(value: number): string {
  const rounded = Math.round(value * 1e4) / 1e4;
  return rounded === 0 ? '0' : String(rounded);
}

const at = (x: number, y: number): string => `${pathNumber(x)} ${pathNumber(-y)}`;

export function contourPath(contour: Contour): string {
  const parts: string[] = [];
  let pen: Point | undefined;
  const moveTo = (p: Point) => {
    if (!pen || Math.abs(pen[0] - p[0]) > PEN || Math.abs(pen[1] - p[1]) > PEN) parts.push(`M${at(p[0], p[1])}`);
  };
  for (const segment of contour.segments) {
    switch (segment.t) {
      case 'line':
        moveTo(segment.a);
        parts.push(`L${at(segment.b[0], segment.b[1])}`);
        pen = segment.b;
        break;
      case 'arc': {
        moveTo(segment.a);
        const r = pathNumber(segment.r);
        const large = Math.abs(segment.sweep) > Math.PI ? 1 : 0;
        const sweep = segment.sweep > 0 ? 0 : 1;
        parts.push(`A${r} ${r} 0 ${large} ${sweep} ${at(segment.b[0], segment.b[1])}`);
        pen = segment.b;
        break;
      }
      case 'circle': {
        const [cx, cy] = segment.c;
        const r = pathNumber(segment.r);
        parts.push(`M${at(cx + segment.r, cy)}`, `A${r} ${r} 0 1 0 ${at(cx - segment.r, cy)}`,
          `A${r} ${r} 0 1 0 ${at(cx + segment.r, cy)}`);
        pen = [cx + segment.r, cy];
        break;
      }
      case 'curve': {
        const [first, ...rest] = segment.points;
        if (!first) break;
        moveTo(first);
        for (const p of rest) parts.push(`L${at(p[0], p[1])}`);
        pen = segment.points[segment.points.length - 1];
        break;
      }
    }
  }
  if (contour.closed && parts.length > 0) parts.push('Z');
  return parts.join('');
}
