// One side's drawing in the y-flipped graphic, or the run of it one plane holds: a scanned picture
// when there is one, the contours and the texts. The paths are built once per view; moving the
// camera never redraws a layer.
import { memo } from 'preact/compat';
import { useMemo } from 'preact/hooks';
import { contourPath } from './contour_path.js';
import type { Matrix } from './placement.js';
import type { Slice } from './plane_slices.js';
import type { Box, View } from './view_types.js';

export interface Picture {
  box: Box;
  url: string;
}

interface Props {
  view: View;
  picture?: Picture;
  styleClass: string;
  placement: Matrix;
  slice: Slice;
}

function Layer({ view, picture, styleClass, placement, slice }: Props) {
  const paths = useMemo(() => view.paths.slice(slice.from, slice.to)
    .map((contour) => ({ d: contourPath(contour), etch: contour.process === 'etch' })), [view, slice.from, slice.to]);
  return (
    <g class={`geo ${styleClass}`} transform={`matrix(${placement.join(' ')})`}>
      {picture && slice.from === 0 && (
        <image href={picture.url} x={picture.box[0]} y={-picture.box[3]} width={picture.box[2] - picture.box[0]}
          height={picture.box[3] - picture.box[1]} preserveAspectRatio="none" />
      )}
      {paths.map((path, i) => <path key={i} d={path.d} class={path.etch ? 'etch' : undefined} />)}
      {slice.to === view.paths.length && view.texts.map((label, i) => {
        const [x, y] = [label.at[0], -label.at[1]];
        return (
          <text key={`t${i}`} x={x} y={y} font-size={label.height || 2.5} transform={`rotate(${-(label.rotation_deg ?? 0)} ${x} ${y})`}>
            {label.content}
          </text>
        );
      })}
    </g>
  );
}

const same = (a: Props, b: Props) => a.view === b.view && a.slice.from === b.slice.from && a.slice.to === b.slice.to
  && a.picture === b.picture && a.styleClass === b.styleClass && a.placement.every((value, i) => value === b.placement[i]);

export const DrawingLayer = memo(Layer, same);

