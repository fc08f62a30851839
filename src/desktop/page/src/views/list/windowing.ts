// The window of drawn rows of a long list and the scrolling that keeps a row in view.
export const ROW_HEIGHT = 44;
export const OVERSCAN = 6;

export function rowWindow(offset: number, viewport: number, rows: number): { first: number; end: number } {
  return {
    first: Math.max(0, Math.floor(offset / ROW_HEIGHT) - OVERSCAN),
    end: Math.min(rows, Math.ceil((offset + viewport) / ROW_HEIGHT) + OVERSCAN),
  };
}

// The offset that brings the row at `index` into view, or the offset itself when it is in view.
export function offsetShowing(index: number, offset: number, viewport: number): number {
  const top = ROW_HEIGHT * index;
  const bottom = top + ROW_HEIGHT;
  if (top < offset) return top;
  if (bottom > offset + viewport) return bottom - viewport;
  return offset;
}
