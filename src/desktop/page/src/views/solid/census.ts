// The census of a drawn frame: which share of the pixels shows anything, and which of those look
// like removed (red) or added (green) material, each in thousandths of the pixels.
export interface Census {
  removed: number;
  added: number;
  drawn: number;
}

export type Rgb = [number, number, number];

export function census(pixels: Uint8Array | Uint8ClampedArray, background: Rgb): Census {
  let drawn = 0;
  let removed = 0;
  let added = 0;
  const [br, bg, bb] = background;
  for (let i = 0; i + 3 < pixels.length; i += 4) {
    const r = pixels[i];
    const g = pixels[i + 1];
    const b = pixels[i + 2];
    if (Math.abs(r - br) + Math.abs(g - bg) + Math.abs(b - bb) < 12) continue;
    drawn += 1;
    if (r > 1.6 * g && r > 1.6 * b) removed += 1;
    else if (g > 1.35 * r && g > 1.35 * b) added += 1;
  }
  const share = (n: number): number => Math.round((n * 1000) / Math.max(1, pixels.length >> 2));
  return { removed: share(removed), added: share(added), drawn: share(drawn) };
}

// A computed colour such as "rgb(12, 34, 56)" as three channels; white when it cannot be read or
// is fully transparent.
export function cssRgb(text: string | null | undefined): Rgb {
  const channels = /^rgba?\(\s*([\d.]+)[\s,]+([\d.]+)[\s,]+([\d.]+)(?:[\s,/]+([\d.]+))?\s*\)$/.exec(text ?? '');
  if (!channels || channels[4] === '0') return [255, 255, 255];
  return [Number(channels[1]), Number(channels[2]), Number(channels[3])];
}
