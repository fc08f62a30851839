import { describe, expect, test } from 'vitest';
import { census, cssRgb } from '../../src/views/solid/census.js';
import { partRows, verdictChip } from '../../src/views/solid/part_rows.js';
import { meshReadable, unreadableMeshes, type Mesh } from '../../src/views/solid/scene.js';
import { markedFaces, overlayItems, partKeys, sceneBox, sideItems, type DrawItem } from '../../src/views/solid/scene_items.js';
import { box, makeScene, shifted, type PairSpec } from './fakes/solid_scene.js';

const cube = box([0, 0, 0], [10, 10, 10]);
const none = new Set<string>();

// Assembly "frame" with two brackets in both revisions plus one part on one side only.
function assembly(pair: Partial<PairSpec> = {}) {
  return makeScene(
    { parts: [cube], placed: [{ path: ['frame', 'bracket'], part: 0 }, { path: ['frame', 'old plate'], part: 0, placement: shifted(40, 0, 0) }] },
    { parts: [cube], placed: [{ path: ['frame', 'bracket:1'], part: 0 }, { path: ['frame', 'new plate'], part: 0, placement: shifted(0, 40, 0) }] },
    [{ a: 0, b: 0, ...pair }, { a: 1, b: null, verdict: 'removed' }, { a: null, b: 1, verdict: 'added' }],
  );
}

const summary = (items: DrawItem[]) => items.map((item) => `${item.key}:${item.paint}${item.ghost ? '~' : ''}${item.range ? `@${item.range}` : ''}`);

describe('mesh blocks are checked against the bytes', () => {
  const { scene, bytes } = makeScene(null, { parts: [cube], placed: [{ path: ['p'], part: 0 }] });
  const good = scene.b!.parts[0].mesh;
  const badIndex = bytes.slice();
  new DataView(badIndex.buffer).setUint32(good.at + 24 * good.vertices, 24, true);
  test.each<[string, Mesh | null, Uint8Array, boolean]>([
    ['a whole mesh', good, bytes, true],
    ['blocks past the end', { ...good, at: 4 }, bytes, false],
    ['more triangles than bytes', { ...good, triangles: 13 }, bytes, false],
    ['a negative offset', { ...good, at: -4 }, bytes, false],
    ['a fractional count', { ...good, vertices: 23.5 }, bytes, false],
    ['an offset that is no number', { ...good, at: Number.NaN }, bytes, false],
    ['a corner naming no vertex', good, badIndex, false],
    ['a face group past the indices', { ...good, faces: [[30, 12, 6]] }, bytes, false],
    ['no mesh', null, bytes, false],
  ])('%s', (_, mesh, data, readable) => {
    expect(meshReadable(mesh, data)).toBe(readable);
  });

  test('the unreadable meshes of a scene are found once each', () => {
    const broken = { ...scene, b: { ...scene.b!, parts: [{ mesh: { ...good, at: 8 } }] } };
    expect(unreadableMeshes(scene, bytes).size).toBe(0);
    expect(unreadableMeshes(broken, bytes).size).toBe(1);
  });
});

describe('draw items', () => {
  test('the A part of a pair with both sides takes the B key', () => {
    const { scene } = assembly();
    expect(partKeys(scene, 'a')).toEqual(['frame / bracket:1', 'frame / old plate']);
    expect(partKeys(scene, 'b')).toEqual(['frame / bracket:1', 'frame / new plate']);
  });

  const material = { removed: box([0, 0, 8], [10, 10, 10]), added: box([10, 0, 0], [12, 10, 10]) };
  test.each<[string, Parameters<typeof assembly>[0], string[]]>([
    ['changed with removed and added material', { verdict: 'changed', ...material },
      ['frame / bracket:1:body~', 'frame / bracket:1:removed', 'frame / bracket:1:added']],
    ['a pair to review with material', { verdict: { unclear: 'boolean' }, ...material },
      ['frame / bracket:1:body~', 'frame / bracket:1:removed', 'frame / bracket:1:added']],
    ['changed without material', { verdict: 'changed' }, ['frame / bracket:1:body']],
    ['within tolerance with material', { verdict: 'within_tolerance', ...material },
      ['frame / bracket:1:body', 'frame / bracket:1:removed', 'frame / bracket:1:added']],
    ['only moved', { verdict: 'same', moved: { shift_mm: 5, angle_rad: 0 } }, ['frame / bracket:1:body', 'frame / bracket:1:a~']],
  ])('overlay: %s', (_, pair, first) => {
    const { scene } = assembly(pair);
    expect(summary(overlayItems(scene, none, []))).toEqual([...first, 'frame / old plate:removed~', 'frame / new plate:added']);
  });

  test('material of a pair lies as the module placed it', () => {
    const { scene } = assembly({ verdict: 'changed', ...material });
    const removed = overlayItems(scene, none, []).find((item) => item.paint === 'removed' && !item.ghost)!;
    expect(removed.matrix).toEqual([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0]);
  });

  test('hiding a part in both revisions hides it on both sides and in the overlay', () => {
    const { scene } = assembly({ verdict: 'changed', moved: { shift_mm: 1, angle_rad: 0 } });
    const hidden = new Set(['frame / bracket:1', 'frame / old plate']);
    expect(summary(sideItems(scene, 'a', hidden, []))).toEqual([]);
    expect(summary(sideItems(scene, 'b', hidden, []))).toEqual(['frame / new plate:body']);
    expect(summary(overlayItems(scene, hidden, []))).toEqual(['frame / new plate:added']);
  });

  test('a model only in B: side A draws nothing, the overlay draws B in the body colour', () => {
    const { scene } = makeScene(null, { parts: [cube], placed: [{ path: ['solo'], part: 0 }] });
    expect(sideItems(scene, 'a', none, [])).toEqual([]);
    expect(summary(overlayItems(scene, none, []))).toEqual(['solo:body']);
  });

  test('marked faces add a face range on their own side only', () => {
    const { scene } = assembly({ verdict: 'changed', moved: { shift_mm: 1, angle_rad: 0 } });
    const marked = [{ side: 'b' as const, path: ['frame', 'bracket:1'], face: 3 },
      { side: 'a' as const, path: ['frame', 'old plate'], face: 6 }, { side: 'a' as const, path: ['frame', 'old plate'], face: 99 }];
    expect(summary(sideItems(scene, 'b', none, marked))).toEqual(['frame / bracket:1:body', 'frame / bracket:1:marked@12,6', 'frame / new plate:body']);
    expect(summary(sideItems(scene, 'a', none, marked))).toEqual(['frame / bracket:1:body', 'frame / old plate:body', 'frame / old plate:marked@30,6']);
    expect(summary(overlayItems(scene, none, marked))).toEqual(['frame / bracket:1:body', 'frame / bracket:1:marked@12,6', 'frame / bracket:1:a~',
      'frame / old plate:removed~', 'frame / old plate:marked@30,6', 'frame / new plate:added']);
  });

  test('a placement naming no part is left out', () => {
    const { scene } = makeScene(null, { parts: [cube], placed: [{ path: ['lost'], part: 3 }, { path: ['kept'], part: 0 }] });
    expect(summary(sideItems(scene, 'b', none, []))).toEqual(['kept:body']);
  });
});

test('marked faces come from the step faces of the selected change', () => {
  const changes = [{ id: 'c1', source_refs: [
    { type: 'step_face', side: 'a', file: 'x.step', component_path: ['asm', 'p'], face: 4 },
    { type: 'step_face', side: 'b', file: 'x.step', face: 2 },
    { type: 'step_face', side: 'b', file: 'x.step', component_path: ['asm'], face: null },
    { type: 'dxf_entity', side: 'a', file: 'x.dxf', handle: '1F' },
  ] }];
  expect(markedFaces(changes, 'c1')).toEqual([{ side: 'a', path: ['asm', 'p'], face: 4 }]);
  expect(markedFaces(changes, 'quality-1')).toEqual([]);
  expect(markedFaces(changes, null)).toEqual([]);
});

describe('scene box', () => {
  test('covers the placed parts of both sides', () => {
    const { scene, bytes } = assembly();
    expect(sceneBox(scene, bytes, () => true)).toEqual({ min: [0, 0, 0], max: [50, 50, 10] });
  });

  test('leaves out unreadable meshes and is none without vertices', () => {
    const { scene, bytes } = makeScene(null, { parts: [cube], placed: [{ path: ['p'], part: 0 }] });
    expect(sceneBox(scene, bytes, () => false)).toBeNull();
    expect(sceneBox({ a: null, b: null, pairs: [] }, bytes, () => true)).toBeNull();
  });

  test('samples about 4000 vertices of a large mesh', () => {
    const positions = Array.from({ length: 3 * 12_000 }, (_, i) => (i % 3 === 0 ? i / 3 : 0));
    const { scene, bytes } = makeScene(null, { parts: [{ positions, normals: positions.map(() => 0), triangles: [0, 1, 2] }], placed: [{ path: ['p'], part: 0 }] });
    // every third vertex is read: 0, 3, …, 11997
    expect(sceneBox(scene, bytes, () => true)!.max[0]).toBe(11_997);
  });
});

describe('parts list', () => {
  test('one row per pair, then the parts no pair names, sorted with numbers by value', () => {
    const { scene } = makeScene(
      { parts: [cube], placed: [{ path: ['asm', 'part 10'], part: 0 }, { path: ['asm', 'part 2'], part: 0 }, { path: ['asm', 'spare'], part: 0 }] },
      { parts: [cube], placed: [{ path: ['asm', 'part 10'], part: 0 }, { path: ['asm', 'part 2b'], part: 0 }, { path: ['asm', 'Extra'], part: 0 }] },
      [{ a: 0, b: 0, verdict: 'same', moved: { shift_mm: 2, angle_rad: 0 } }, { a: 1, b: 1, verdict: { unclear: 'pose' } }],
    );
    expect(partRows(scene).map((row) => [row.key, row.path.at(-1), verdictChip(row.verdict), row.moved])).toEqual([
      ['asm / Extra', 'Extra', null, false],
      ['asm / part 2b', 'part 2b', 'unclear', false],
      ['asm / part 10', 'part 10', null, true],
      ['asm / spare', 'spare', null, false],
    ]);
  });

  test.each([['changed', 'changed'], ['within_tolerance', 'within_tolerance'], ['same', null], [null, null]])('verdict %s shows chip %s', (verdict, chip) => {
    expect(verdictChip(verdict)).toBe(chip);
  });
});

describe('census', () => {
  const pixels = (...rgb: number[][]) => Uint8Array.from(rgb.flatMap((pixel) => [...pixel, 255]));
  test.each<[string, number[][], [number, number, number], { removed: number; added: number; drawn: number }]>([
    ['background only, less than 12 from it', [[255, 255, 255], [250, 253, 252]], [255, 255, 255], { removed: 0, added: 0, drawn: 0 }],
    ['one difference of 12 counts as drawn', [[243, 255, 255], [255, 255, 255]], [255, 255, 255], { removed: 0, added: 0, drawn: 500 }],
    ['red, green and grey on a dark page', [[235, 77, 66], [61, 189, 107], [158, 168, 178], [7, 11, 18]], [7, 11, 18],
      { removed: 250, added: 250, drawn: 750 }],
    ['a red just under 1.6 times green is not removed', [[160, 101, 10]], [0, 0, 0], { removed: 0, added: 0, drawn: 1000 }],
    ['a green just over 1.35 times red is added', [[100, 136, 0]], [0, 0, 0], { removed: 0, added: 1000, drawn: 1000 }],
    ['three pixels round to thousandths', [[255, 0, 0], [0, 0, 0], [0, 0, 0]], [0, 0, 0], { removed: 333, added: 0, drawn: 333 }],
    ['no pixels', [], [0, 0, 0], { removed: 0, added: 0, drawn: 0 }],
  ])('%s', (_, rgb, background, expected) => {
    expect(census(pixels(...rgb), background)).toEqual(expected);
  });

  test.each<[string | null, number[]]>([
    ['rgb(7, 11, 18)', [7, 11, 18]], ['rgba(245, 247, 249, 1)', [245, 247, 249]], ['rgba(0, 0, 0, 0)', [255, 255, 255]],
    ['color(srgb 1 0 0)', [255, 255, 255]], [null, [255, 255, 255]],
  ])('background %s', (text, rgb) => {
    expect(cssRgb(text)).toEqual(rgb);
  });
});
