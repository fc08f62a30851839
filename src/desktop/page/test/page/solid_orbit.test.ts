import { describe, expect, test } from 'vitest';
import {
  cameraText, fitOrbit, keyOrbit, moveOrbit, orbitAxes, orbitMatrix, sectionPlane, turnOrbit, zoomOrbit, type Orbit,
} from '../../src/views/solid/orbit.js';

const box = { min: [0, 0, 0] as [number, number, number], max: [30, 40, 0] as [number, number, number] };
const orbit: Orbit = { yaw: 0.3, pitch: 0.2, scale: 2, target: [1, 2, 3] };

// Applies a 4 × 4 matrix given by rows to a point.
const apply = (m: number[], p: number[]) => [0, 1, 2, 3].map((row) => m[4 * row] * p[0] + m[4 * row + 1] * p[1] + m[4 * row + 2] * p[2] + m[4 * row + 3]);

describe('fitting', () => {
  test('the first orbit looks from the front right and above at the box centre', () => {
    expect(fitOrbit(box, 800, 600, null)).toEqual({ yaw: -Math.PI / 3, pitch: Math.PI / 6, scale: (600 * 0.9) / 50, target: [15, 20, 0] });
  });

  test('refitting keeps the direction of view and drops a move and a zoom', () => {
    const turned = zoomOrbit(moveOrbit(turnOrbit(fitOrbit(box, 800, 600, null), 40, -25), 30, 10), true);
    const refit = fitOrbit(box, 800, 600, turned);
    expect([refit.yaw, refit.pitch]).toEqual([turned.yaw, turned.pitch]);
    expect(refit.target).toEqual([15, 20, 0]);
    expect(refit.scale).toBeCloseTo(10.8);
  });

  test('a box of one point gives a diagonal of 1', () => {
    expect(fitOrbit({ min: [5, 5, 5], max: [5, 5, 5] }, 100, 200, null).scale).toBe(90);
  });
});

describe('navigation', () => {
  test.each([[1000, 1.55], [-1000, -1.55], [10, 0.28]])('a drag of dy %d leaves pitch %d', (dy, pitch) => {
    expect(turnOrbit(orbit, 0, dy).pitch).toBeCloseTo(pitch, 10);
  });

  test('turning changes the yaw against the drag', () => {
    expect(turnOrbit(orbit, 10, 0).yaw).toBeCloseTo(0.22);
  });

  test('moving keeps the grabbed point under the pointer', () => {
    const before = orbitMatrix(orbit, 400, 300, 10);
    const point = [4, -2, 7, 1];
    const moved = orbitMatrix(moveOrbit(orbit, 30, -20), 400, 300, 10);
    const [x0, y0] = apply(before, point);
    const [x1, y1] = apply(moved, point);
    // clip units: 2 / width per pixel across, 2 / height per pixel up; screen y grows downwards
    expect((x1 - x0) * 200).toBeCloseTo(30);
    expect((y1 - y0) * -150).toBeCloseTo(-20);
  });

  test.each<[string, boolean, Partial<Orbit> | null]>([
    ['ArrowLeft', false, { yaw: 0.3 - 0.096 }],
    ['ArrowRight', true, { yaw: 0.3 + 0.008 }],
    ['ArrowUp', false, { pitch: 0.2 + 0.096 }],
    ['ArrowDown', true, { pitch: 0.2 - 0.008 }],
    ['+', false, { scale: 2.4 }],
    ['=', false, { scale: 2.4 }],
    ['-', false, { scale: 2 / 1.2 }],
    ['f', false, null],
    ['Enter', false, null],
  ])('key %s (Shift %s)', (key, shift, changed) => {
    const after = keyOrbit(orbit, key, shift);
    if (!changed) return expect(after).toBeNull();
    for (const [name, value] of Object.entries(changed)) expect(after![name as keyof Orbit]).toBeCloseTo(value as number, 10);
  });

  test('the camera attribute has four decimals', () => {
    expect(cameraText({ ...orbit, yaw: -Math.PI / 3, scale: 10.8 })).toBe('-1.0472,0.2000,10.8000');
  });
});

describe('projection', () => {
  test('the axes form a right-handed frame with z up', () => {
    const { right, up, back } = orbitAxes({ yaw: -Math.PI / 3, pitch: Math.PI / 6 });
    const cross = [right[1] * up[2] - right[2] * up[1], right[2] * up[0] - right[0] * up[2], right[0] * up[1] - right[1] * up[0]];
    cross.forEach((value, i) => expect(value).toBeCloseTo(back[i]));
    expect(up[2]).toBeGreaterThan(0);
  });

  test('the target lies in the centre and nearer points have smaller depth', () => {
    const m = orbitMatrix(orbit, 400, 300, 10);
    apply(m, [...orbit.target, 1]).forEach((value, i) => expect(value).toBeCloseTo(i === 3 ? 1 : 0));
    const { back } = orbitAxes(orbit);
    const nearer = apply(m, orbit.target.map((value, i) => value + 4 * back[i]).concat(1));
    expect(nearer[2]).toBeCloseTo(-0.4);
  });

  test('every corner of the box stays within the clipping volume when the depth is its diagonal', () => {
    for (const yaw of [0, 1, 2.5, -2]) {
      for (const pitch of [-1.55, 0, 0.7, 1.55]) {
        const fitted = { ...fitOrbit(box, 500, 500, null), yaw, pitch };
        const m = orbitMatrix(fitted, 500, 500, 50);
        for (const corner of [[0, 0, 0], [30, 40, 0], [30, 0, 0], [0, 40, 0]]) {
          for (const value of apply(m, [...corner, 1]).slice(0, 3)) expect(Math.abs(value)).toBeLessThanOrEqual(1);
        }
      }
    }
  });

  test('a tiny depth does not divide by zero', () => {
    expect(Number.isFinite(orbitMatrix(orbit, 100, 100, 0)[10])).toBe(true);
  });
});

test.each<[Parameters<typeof sectionPlane>[0], number[] | null]>([
  [{ axis: 'z', share: 0.5 }, [0, 0, 1, 5]],
  [{ axis: 'x', share: 0 }, [1, 0, 0, -10]],
  [{ axis: 'y', share: 1 }, [0, 1, 0, 40]],
  [null, null],
])('section %o cuts at %o', (section, plane) => {
  expect(sectionPlane(section, { min: [-10, 0, 0], max: [10, 40, 10] })).toEqual(plane);
});
