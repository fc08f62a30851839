// One pane of the drawing stage: its layers under a camera that pans and zooms, the marks of the
// findings, the grid, the slider's split and the measurement, all in one SVG filling the pane.
import type { JSX } from 'preact';
import { useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { covers, fitCamera, shift, toDrawing, toScreen, zoomAt, type Camera, type Size } from './camera.js';
import { DrawingLayer, type Picture } from './DrawingLayer.js';
import { gridLines } from './grid.js';
import { placedBox, placementMatrix } from './placement.js';
import { slicesOf } from './plane_slices.js';
import { nearestSnap, snapPoints, type SnapPoint } from './snap.js';
import { viewOf, type Layer, type Mark } from './stage_model.js';
import { useTexts } from '../../frame/text_context.js';
import type { Translate } from '../../messages/lookup.js';
import type { Box, Point } from './view_types.js';

export interface Measurement {
  a: SnapPoint;
  b?: SnapPoint;
}

export interface PaneProps {
  layers: Layer[];
  marks: Mark[];
  finding?: string | null;
  tag: string;
  measuring: boolean;
  grid: boolean;
  fit: number;
  share: number | null; // the slider's share, or none when the pane is not split
  onMeasure: (measurement: Measurement | undefined) => void;
}

const PAN_FROM = 4; // px a press must move before it pans
const SNAP_WITHIN = 10; // px
const MARK_MARGIN = 6; // px
const ZOOM = 1.2;
const SETTLE_MS = 150; // after the last wheel turn, the geometry is drawn afresh at the new camera

const REASONS: Record<string, string> = { reader: 'ui.view.reader', unreadable: 'ui.view.unreadable', missing: 'ui.view.none' };

function unionBox(layers: Layer[]): Box | undefined {
  let union: Box | undefined;
  for (const layer of layers) {
    const box = viewOf(layer.shown)?.bbox_mm;
    if (!box) continue;
    const placed = placedBox(box, layer.transform);
    union = union ? [Math.min(union[0], placed[0]), Math.min(union[1], placed[1]), Math.max(union[2], placed[2]),
      Math.max(union[3], placed[3])] : placed;
  }
  return union;
}

interface Press {
  id: number;
  start: Point;
  last: Point;
  panning: boolean;
}

export function DrawingPane(props: PaneProps) {
  const { layers, marks, measuring, share } = props;
  const { t } = useTexts();
  const frame = useRef<HTMLDivElement>(null);
  const [size, setSize] = useState<Size>({ width: 0, height: 0 });
  // The current camera, and the one the geometry was last drawn at.
  const [cameras, setCameras] = useState<{ live: Camera; drawn: Camera }>();
  const camera = cameras?.live;
  const settling = useRef<ReturnType<typeof setTimeout>>(undefined);
  const [measurement, setMeasurement] = useState<Measurement>();
  const press = useRef<Press | undefined>(undefined);

  useLayoutEffect(() => {
    const element = frame.current!;
    const measure = () => setSize((now) => (now.width === element.clientWidth && now.height === element.clientHeight ? now
      : { width: element.clientWidth, height: element.clientHeight }));
    measure();
    if (typeof ResizeObserver === 'undefined') return undefined;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  const box = unionBox(layers);
  const boxKey = box?.join(' ') ?? '';
  useLayoutEffect(() => {
    const fitted = box && size.width > 0 && size.height > 0 ? fitCamera(box, size) : undefined;
    setCameras(fitted && { live: fitted, drawn: fitted });
  }, [boxKey, size.width, size.height, props.fit]);
  useLayoutEffect(() => () => clearTimeout(settling.current), []);

  // Moves the camera; the geometry is drawn afresh only when its plane would no longer cover the pane.
  const moveTo = (next: (live: Camera) => Camera) => setCameras((now) => {
    if (!now) return now;
    const live = next(now.live);
    return { live, drawn: covers(live, now.drawn, size) ? now.drawn : live };
  });
  const settle = () => setCameras((now) => now && { live: now.live, drawn: now.live });

  const report = (next: Measurement | undefined) => {
    setMeasurement(next);
    props.onMeasure(next);
  };
  useLayoutEffect(() => report(undefined), [measuring, boxKey]);

  const placed = layers.flatMap((layer) => [viewOf(layer.shown), layer.transform]);
  const snaps = useMemo(() => (measuring ? layers.flatMap((layer) => {
    const view = viewOf(layer.shown);
    return view ? snapPoints(view, layer.transform) : [];
  }) : []), [measuring, ...placed]);

  const local = (event: MouseEvent): Point => {
    const rect = frame.current!.getBoundingClientRect();
    return [event.clientX - rect.left, event.clientY - rect.top];
  };

  const onWheel = (event: WheelEvent) => {
    if (!camera) return;
    event.preventDefault();
    const at = local(event);
    moveTo((now) => zoomAt(now, at, event.deltaY < 0 ? ZOOM : 1 / ZOOM));
    clearTimeout(settling.current);
    settling.current = setTimeout(settle, SETTLE_MS);
  };

  const onPointerDown = (event: PointerEvent) => {
    try {
      (event.currentTarget as Element).setPointerCapture(event.pointerId);
    } catch {
      // A pointer that is no longer active cannot be captured; its moves still arrive here.
    }
    const at = local(event);
    press.current = { id: event.pointerId, start: at, last: at, panning: false };
  };

  const onPointerMove = (event: PointerEvent) => {
    const held = press.current;
    if (!held || held.id !== event.pointerId || !camera) return;
    const at = local(event);
    if (!held.panning && Math.hypot(at[0] - held.start[0], at[1] - held.start[1]) < PAN_FROM) return;
    held.panning = true;
    const [dx, dy] = [at[0] - held.last[0], at[1] - held.last[1]];
    held.last = at;
    moveTo((now) => ({ ...now, x: now.x + dx, y: now.y + dy }));
  };

  const onPointerUp = (event: PointerEvent) => {
    const held = press.current;
    if (!held || held.id !== event.pointerId) return;
    press.current = undefined;
    if ((event.currentTarget as Element).hasPointerCapture?.(event.pointerId)) {
      (event.currentTarget as Element).releasePointerCapture(event.pointerId);
    }
    if (held.panning) settle();
    else if (measuring && camera) click(local(event), camera);
  };

  const click = (screen: Point, at: Camera) => {
    const p = toDrawing(at, screen);
    const point = nearestSnap(snaps, p, SNAP_WITHIN / at.scale) ?? { kind: 'free', at: p };
    report(measurement && !measurement.b ? { a: measurement.a, b: point } : { a: point });
  };

  const clipId = props.tag.replace(/[^\p{L}\p{N}]/gu, '');
  const split = share !== null && camera ? size.width * share : undefined;
  const styleClass = (layer: Layer) => (layer.solo || share !== null ? 'solo' : layer.side);

  const { width, height } = size;
  const plane = cameras && shift(cameras.live, cameras.drawn);
  return (
    <div ref={frame} class={`kv-pane${measuring ? ' measuring' : ''}`} onWheel={onWheel} onPointerDown={onPointerDown}
      onPointerMove={onPointerMove} onPointerUp={onPointerUp} onPointerCancel={() => (press.current = undefined)}>
      <svg class="kv-pane-canvas" width={width} height={height}>
        {split !== undefined && (
          <defs>
            <clipPath id={`${clipId}-a`}><rect x={0} y={0} width={split} height={height} /></clipPath>
            <clipPath id={`${clipId}-b`}><rect x={split} y={0} width={Math.max(width - split, 0)} height={height} /></clipPath>
          </defs>
        )}
        {props.grid && camera && <Grid camera={camera} size={size} t={t} />}
      </svg>
      {cameras && plane && layers.map((layer) => {
        const view = viewOf(layer.shown);
        if (!view) return null;
        const { drawn } = cameras;
        return (
          <div key={layer.side} class="kv-pane-layer" style={split !== undefined ? { clipPath: `url(#${clipId}-${layer.side})` } : undefined}>
            {slicesOf(view).map((slice) => (
              <svg key={slice.from} class="kv-pane-plane" width={3 * width} height={3 * height} style={{ left: -width, top: -height,
                transformOrigin: `${width}px ${height}px`, transform: `translate(${plane.x}px, ${plane.y}px) scale(${plane.k})` }}>
                <g transform={`translate(${drawn.x + width} ${drawn.y + height}) scale(${drawn.scale})`} style={{ '--kv-unit': 1 / drawn.scale }}>
                  <DrawingLayer view={view} picture={layer.shown?.picture as Picture | undefined} styleClass={styleClass(layer)}
                    placement={placementMatrix(layer.transform)} slice={slice} />
                </g>
              </svg>
            ))}
          </div>
        );
      })}
      <svg class="kv-pane-canvas" width={width} height={height}>
        {camera && marks.map((mark) => <MarkBox key={`${mark.side}${mark.id}`} mark={mark} camera={camera} active={mark.id === props.finding} />)}
        {split !== undefined && <line class="kv-divider" x1={split} y1={0} x2={split} y2={height} />}
        {camera && measurement && <MeasureMarks measurement={measurement} camera={camera} />}
      </svg>
      <span class="kv-pane-tag">{props.tag}</span>
      <PaneMessages layers={layers} camera={camera} t={t} />
    </div>
  );
}

function Grid({ camera, size, t }: { camera: Camera; size: Size; t: Translate }) {
  const lines = gridLines(camera, size);
  const d = [...lines.xs.map((x) => `M${x} 0V${size.height}`), ...lines.ys.map((y) => `M0 ${y}H${size.width}`)].join('');
  return (
    <g class="kv-grid">
      <title>{t('ui.view.grid_step', { step: lines.step })}</title>
      <path d={d} />
    </g>
  );
}

function MarkBox({ mark, camera, active }: { mark: Mark; camera: Camera; active: boolean }) {
  const [x0, y0] = toScreen(camera, [mark.box[0], mark.box[3]]);
  const [x1, y1] = toScreen(camera, [mark.box[2], mark.box[1]]);
  return (
    <rect class={`kv-mark ${mark.side}${active ? ' active' : ''}`} data-finding={mark.id} x={x0 - MARK_MARGIN} y={y0 - MARK_MARGIN}
      width={x1 - x0 + 2 * MARK_MARGIN} height={y1 - y0 + 2 * MARK_MARGIN} />
  );
}

function MeasureMarks({ measurement, camera }: { measurement: Measurement; camera: Camera }) {
  const points = [measurement.a, measurement.b].filter((point): point is SnapPoint => point !== undefined);
  const screen = points.map((point) => toScreen(camera, point.at));
  return (
    <g class="kv-measure">
      {screen.length === 2 && <line x1={screen[0][0]} y1={screen[0][1]} x2={screen[1][0]} y2={screen[1][1]} />}
      {screen.map(([x, y], i) => <circle key={i} cx={x} cy={y} r={5} class={points[i].kind === 'free' ? 'free' : undefined} />)}
    </g>
  );
}

function PaneMessages({ layers, camera, t }: { layers: Layer[]; camera?: Camera; t: Translate }) {
  const lines: JSX.Element[] = [];
  if (!camera) {
    const reasons = layers.map((layer) => layer.shown?.none);
    const key = layers.some((layer) => !layer.shown) ? 'ui.view.loading'
      : reasons.includes('reader') ? 'ui.view.reader' : reasons.includes('unreadable') ? 'ui.view.unreadable' : 'ui.view.none';
    return <p class="kv-pane-message">{t(key)}</p>;
  }
  const missing = layers.filter((layer) => layer.shown && !viewOf(layer.shown));
  const unknownUnit = layers.some((layer) => { const view = viewOf(layer.shown); return view !== undefined && !view.unit; });
  if (missing.length > 0) {
    lines.push(<span>{missing.map((layer) => `${t(`ui.side.${layer.side}`)}: ${t(REASONS[layer.shown!.none ?? 'missing'] ?? 'ui.view.unreadable')}`).join(' ')}</span>);
  } else if (unknownUnit) {
    lines.push(<span>{t('ui.view.unit_unknown')}</span>);
  }
  if (layers.some((layer) => layer.shown?.sheet?.partial)) lines.push(<span>{t('ui.sheet.partial')}</span>);
  return lines.length > 0 ? <p class="kv-pane-strip">{lines}</p> : null;
}
