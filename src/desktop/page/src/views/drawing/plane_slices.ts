// A large drawing is drawn on several planes, each holding a run of its contours in their order.
// The browser lays out, keeps and rasters each plane's tiles apart, from where the plane's own
// content reaches: zooming deep into one part of the drawing then lets go of fewer tiles elsewhere,
// and the frame that zooms back out does not wait for one plane of everything to be rastered again.
import type { View } from './view_types.js';

// A run of a view's contours, [from, to); the first run also holds the picture, the last the texts.
export interface Slice {
  from: number;
  to: number;
}

export const SLICE_SEGMENTS = 10_000;

// Runs of whole contours of about `most` segments each (a run ends at the contour that reaches
// it); a view of fewer segments, or of no contours, is one run.
export function planeSlices(view: View, most = SLICE_SEGMENTS): Slice[] {
  const slices: Slice[] = [];
  let from = 0;
  let count = 0;
  view.paths.forEach((contour, i) => {
    count += contour.segments.length;
    if (count >= most && i + 1 < view.paths.length) {
      slices.push({ from, to: i + 1 });
      from = i + 1;
      count = 0;
    }
  });
  slices.push({ from, to: view.paths.length });
  return slices;
}

const known = new WeakMap<View, Slice[]>();

// The runs of a view, worked out once per view.
export function slicesOf(view: View): Slice[] {
  let slices = known.get(view);
  if (!slices) known.set(view, (slices = planeSlices(view)));
  return slices;
}

