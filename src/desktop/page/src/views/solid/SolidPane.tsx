// One 3-D pane: a canvas drawn by its own renderer, turned, moved and zoomed by pointer, wheel and
// keys, refitted whenever the box, its size or the fit signal changes. After each drawing it
// publishes what it drew on the canvas; the pixel census follows once the view has been still.
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { cssRgb } from './census.js';
import {
  cameraText, fitOrbit, keyOrbit, moveOrbit, sectionPlane, turnOrbit, zoomOrbit, boxDiagonal, type Orbit, type Section,
} from './orbit.js';
import type { Box, DrawItem } from './scene_items.js';
import { SolidRenderer } from './solid_renderer.js';
import { useTexts } from '../../frame/text_context.js';

export type OrbitSetter = (change: (orbit: Orbit | null) => Orbit | null) => void;

export interface SolidPaneProps {
  tag: string;
  bytes: Uint8Array;
  items: DrawItem[];
  box: Box | null;
  orbit: Orbit | null;
  section: Section;
  fit: number;
  setOrbit: OrbitSetter;
}

export const CENSUS_DELAY_MS = 150;

// The canvas stays while the pane has no items, so that hiding parts never remakes its buffers.
export function SolidPane(props: SolidPaneProps) {
  const { tag, items } = props;
  const { t } = useTexts();
  const [failed, setFailed] = useState(false);
  const empty = items.length === 0;
  return (
    <figure class="kv-solid-pane" data-empty={empty ? 'yes' : 'no'}>
      <figcaption class="kv-solid-tag">{tag}</figcaption>
      {!failed && <SolidCanvas {...props} onFailure={() => setFailed(true)} />}
      {empty ? <p class="kv-solid-message kv-solid-empty">{t('ui.solid.none')}</p>
        : failed && <p class="kv-solid-message">{t('ui.solid.no_webgl')}</p>}
    </figure>
  );
}

interface Drag {
  pointer: number;
  x: number;
  y: number;
  move: boolean;
}

function SolidCanvas({ tag, bytes, items, box, orbit, section, fit, setOrbit, onFailure }: SolidPaneProps & { onFailure: () => void }) {
  const { t } = useTexts();
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const renderer = useRef<SolidRenderer | null>(null);
  const drag = useRef<Drag | null>(null);
  const [size, setSize] = useState<[number, number]>([0, 0]);

  useLayoutEffect(() => {
    const canvas = canvasRef.current!;
    try {
      renderer.current = new SolidRenderer(canvas);
    } catch {
      onFailure();
      return undefined;
    }
    const observer = new ResizeObserver(() => setSize([canvas.clientWidth, canvas.clientHeight]));
    observer.observe(canvas);
    return () => {
      observer.disconnect();
      renderer.current?.dispose();
      renderer.current = null;
    };
  }, []);

  useEffect(() => {
    if (box && size[0] > 0 && size[1] > 0) setOrbit((current) => fitOrbit(box, size[0], size[1], current));
  }, [box, size[0], size[1], fit]);

  // One drawing per frame, whatever changed; the census once nothing changed for a while.
  useEffect(() => {
    const canvas = canvasRef.current;
    if (!renderer.current || !canvas || !orbit || !box) return undefined;
    let census: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      const drawer = renderer.current;
      if (!drawer) return;
      const ratio = window.devicePixelRatio || 1;
      const width = Math.round(canvas.clientWidth * ratio);
      const height = Math.round(canvas.clientHeight * ratio);
      if (canvas.width !== width) canvas.width = width;
      if (canvas.height !== height) canvas.height = height;
      drawer.load(bytes);
      const background = cssRgb(getComputedStyle(canvas.parentElement ?? canvas).backgroundColor);
      const triangles = drawer.draw(items, orbit, sectionPlane(section, box), boxDiagonal(box), background);
      canvas.setAttribute('triangles', String(triangles));
      canvas.setAttribute('camera', cameraText(orbit));
      census = setTimeout(() => {
        const counted = drawer.census();
        for (const name of ['removed', 'added', 'drawn'] as const) canvas.setAttribute(name, String(counted[name]));
      }, CENSUS_DELAY_MS);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(census);
    };
  }, [bytes, items, orbit, section, box, size[0], size[1]]);

  const press = (event: PointerEvent) => {
    const canvas = event.currentTarget as HTMLCanvasElement;
    canvas.focus();
    canvas.setPointerCapture(event.pointerId);
    drag.current = { pointer: event.pointerId, x: event.clientX, y: event.clientY, move: event.shiftKey || event.button === 1 };
  };
  const slide = (event: PointerEvent) => {
    const held = drag.current;
    if (!held || held.pointer !== event.pointerId) return;
    const dx = event.clientX - held.x;
    const dy = event.clientY - held.y;
    held.x = event.clientX;
    held.y = event.clientY;
    if (dx || dy) setOrbit((current) => current && (held.move ? moveOrbit(current, dx, dy) : turnOrbit(current, dx, dy)));
  };
  const release = (event: PointerEvent) => {
    if (drag.current?.pointer === event.pointerId) drag.current = null;
  };
  const wheel = (event: WheelEvent) => {
    event.preventDefault();
    if (event.deltaY !== 0) setOrbit((current) => current && zoomOrbit(current, event.deltaY < 0));
  };
  const key = (event: KeyboardEvent) => {
    if (!orbit || event.ctrlKey || event.metaKey || event.altKey) return;
    const turned = keyOrbit(orbit, event.key, event.shiftKey);
    if (!turned) return;
    event.preventDefault();
    setOrbit((current) => current && keyOrbit(current, event.key, event.shiftKey));
  };

  return (
    <canvas ref={canvasRef} class="kv-solid-canvas" tabIndex={0} aria-label={`${tag}. ${t('ui.solid.keys')}`}
      onPointerDown={press} onPointerMove={slide} onPointerUp={release} onPointerCancel={release}
      onWheel={wheel} onKeyDown={key} onContextMenu={(event) => event.preventDefault()} />
  );
}
