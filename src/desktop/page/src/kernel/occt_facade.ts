// The geometry operations over the bound OCCT classes of the solid module. Every function takes
// the module's object and OCCT values and answers plain numbers, texts and arrays; handles,
// documents and failure texts belong to the bridge. Temporary OCCT objects are deleted here.

// The module's bound classes and functions, as the glue's factory gives them.
export type Occt = Record<string, any>;

// A failure with its whole text, as the bridge answers it.
export class KernelFailure extends Error {}

export type Point = [number, number, number];

// Deletes every bound object of a list after a piece of work.
export function using<T>(objects: any[], work: () => T): T {
  try {
    return work();
  } finally {
    for (const object of objects) object?.delete?.();
  }
}

const xyz = (p: any): Point => [p.X(), p.Y(), p.Z()];

// Imports STEP file bytes, unchanged, into a new XCAF document with names and placements;
// lengths arrive in millimetres whatever unit the file declares.
export function importStep(oc: Occt, bytes: Uint8Array): any {
  // The binding passes only names of up to ten bytes intact (longer ones leave the string's
  // own storage), so the file has a short name.
  const path = '/kv.step';
  oc.FS.writeFile(path, bytes);
  const reader = new oc.STEPCAFControl_Reader_1();
  const format = new oc.TCollection_ExtendedString_2('MDTV-XCAF', false);
  let document: any;
  try {
    oc.Interface_Static.SetCVal('xstep.cascade.unit', 'MM');
    reader.SetNameMode(true);
    reader.SetColorMode(false);
    reader.SetLayerMode(false);
    reader.SetPropsMode(false);
    reader.SetGDTMode(false);
    reader.SetMatMode(false);
    reader.SetViewMode(false);
    if (reader.ReadFile(path).value !== oc.IFSelect_ReturnStatus.IFSelect_RetDone.value) {
      throw new KernelFailure('xcaf_import_step: the STEP text cannot be read');
    }
    document = new oc.Handle_TDocStd_Document_2(new oc.TDocStd_Document(format));
    if (!reader.Transfer_1(document)) throw new KernelFailure('xcaf_import_step: the STEP model cannot be transferred');
    const result = document;
    document = undefined;
    return result;
  } finally {
    document?.delete();
    reader.delete();
    format.delete();
    oc.FS.unlink(path);
  }
}

// The shape tool's label of a document.
export function shapesLabel(oc: Occt, document: any): any {
  return using([], () => {
    const main = document.get().Main();
    const tool = oc.XCAFDoc_DocumentTool.ShapeTool(main);
    const base = tool.get().BaseLabel();
    main.delete();
    tool.delete();
    return base;
  });
}

// The children of a label that satisfy a test, in the kernel's order.
function childLabels(oc: Occt, label: any, keep: (child: any) => boolean): any[] {
  const out: any[] = [];
  const it = new oc.TDF_ChildIterator_2(label, false);
  try {
    for (; it.More(); it.Next()) {
      const child = it.Value();
      if (keep(child)) out.push(child);
      else child.delete();
    }
  } finally {
    it.delete();
  }
  return out;
}

// The labels of the free shapes: the roots of the assembly tree.
export function freeShapes(oc: Occt, base: any): any[] {
  const tool = oc.XCAFDoc_ShapeTool;
  return childLabels(oc, base, (label) => {
    const shape = tool.GetShape_2(label);
    const free = !shape.IsNull() && tool.IsFree(label);
    shape.delete();
    return free;
  });
}

// The components of an assembly label, without their sub-components.
export function components(oc: Occt, label: any): any[] {
  const tool = oc.XCAFDoc_ShapeTool;
  if (!tool.IsAssembly(label)) return [];
  return childLabels(oc, label, (child) => tool.IsComponent(child));
}

// The label's place in its document ("0:1:1:2"), which tells labels apart.
export function entry(label: any): string {
  const tags: number[] = [];
  let at = label.Father();
  tags.push(label.Tag());
  while (!at.IsRoot()) {
    tags.push(at.Tag());
    const father = at.Father();
    at.delete();
    at = father;
  }
  tags.push(at.Tag());
  at.delete();
  return tags.reverse().join(':');
}

const strictUtf8 = new TextDecoder('utf-8', { fatal: true });

// The label's name (converted to UTF-8 by OCCT, as the native kernel reads it), or the empty
// text when it has none.
export function labelName(oc: Occt, label: any): string {
  const found = new oc.Handle_TDF_Attribute_1();
  const id = oc.TDataStd_Name.GetID();
  try {
    if (!label.FindAttribute_1(id, found)) return '';
    const text = found.get().Get();
    const utf8 = new oc.TCollection_AsciiString_13(text, 0);
    const bytes = new Uint8Array(utf8.Length());
    for (let i = 0; i < bytes.length; i += 1) bytes[i] = utf8.Value(i + 1) & 0xff;
    text.delete();
    utf8.delete();
    try {
      return strictUtf8.decode(bytes);
    } catch {
      throw new KernelFailure("memory error: the label's name is not valid UTF-8");
    }
  } finally {
    found.delete();
    id.delete();
  }
}

// The label's placement as the rows of [R | t].
export function labelPlacement(oc: Occt, label: any): number[] {
  const location = oc.XCAFDoc_ShapeTool.GetLocation(label);
  const trsf = location.Transformation();
  const out: number[] = [];
  for (let row = 1; row <= 3; row += 1) {
    for (let column = 1; column <= 4; column += 1) out.push(trsf.Value(row, column));
  }
  trsf.delete();
  location.delete();
  return out;
}

export const SHAPE_KINDS: Record<string, string> = {
  solid: 'TopAbs_SOLID', face: 'TopAbs_FACE', edge: 'TopAbs_EDGE', vertex: 'TopAbs_VERTEX',
};

// The distinct sub-shapes of a kind in the kernel's indexed order: the explorer's order, each
// shape once (the same shape with another orientation is the same).
export function subShapes(oc: Occt, shape: any, kind: string): any[] {
  const out: any[] = [];
  const buckets = new Map<number, any[]>();
  const explorer = new oc.TopExp_Explorer_2(shape, oc.TopAbs_ShapeEnum[kind], oc.TopAbs_ShapeEnum.TopAbs_SHAPE);
  try {
    for (; explorer.More(); explorer.Next()) {
      const found = explorer.Current();
      const hash = found.HashCode(0x7fffffff);
      const bucket = buckets.get(hash) ?? [];
      if (bucket.some((kept) => kept.IsSame(found))) {
        found.delete();
        continue;
      }
      bucket.push(found);
      buckets.set(hash, bucket);
      out.push(found);
    }
  } finally {
    explorer.delete();
  }
  return out;
}

// The position of every sub-shape of `own` in `indexed` (both indexed lists of one kind), or
// -1 for one that is not there.
export function positionsIn(indexed: any[], own: any[]): number[] {
  const buckets = new Map<number, number[]>();
  indexed.forEach((shape, i) => {
    const hash = shape.HashCode(0x7fffffff);
    buckets.set(hash, [...(buckets.get(hash) ?? []), i]);
  });
  return own.map((shape) => (buckets.get(shape.HashCode(0x7fffffff)) ?? []).find((i) => indexed[i].IsSame(shape)) ?? -1);
}

export function isValid(oc: Occt, shape: any): boolean {
  const analyzer = new oc.BRepCheck_Analyzer(shape, true);
  return using([analyzer], () => analyzer.IsValid_2());
}

function properties<T>(oc: Occt, compute: (props: any) => void, read: (props: any) => T): T {
  const props = new oc.GProp_GProps_1();
  return using([props], () => {
    compute(props);
    return read(props);
  });
}

export const volumeOf = (oc: Occt, shape: any): number => properties(oc,
  (p) => oc.BRepGProp.VolumeProperties_1(shape, p, false, false, false), (p) => p.Mass());

export const areaOf = (oc: Occt, shape: any): number => properties(oc,
  (p) => oc.BRepGProp.SurfaceProperties_1(shape, p, false, false), (p) => p.Mass());

export const lengthOf = (oc: Occt, shape: any): number => properties(oc,
  (p) => oc.BRepGProp.LinearProperties(shape, p, false, false), (p) => p.Mass());

export const centreOf = (oc: Occt, shape: any): Point => properties(oc,
  (p) => oc.BRepGProp.VolumeProperties_1(shape, p, false, false, false), (p) => {
    const centre = p.CentreOfMass();
    return using([centre], () => xyz(centre));
  });

export const inertiaOf = (oc: Occt, shape: any): number[] => properties(oc,
  (p) => oc.BRepGProp.VolumeProperties_1(shape, p, false, false, false), (p) => {
    const m = p.MatrixOfInertia();
    return using([m], () => [1, 2, 3].flatMap((row) => [1, 2, 3].map((column) => m.Value(row, column))));
  });

// The precise box from the exact geometry, with the shape's tolerance gap as OCCT adds it.
export function boundsOf(oc: Occt, shape: any): number[] {
  const box = new oc.Bnd_Box_1();
  return using([box], () => {
    oc.BRepBndLib.AddOptimal(shape, box, false, false);
    if (box.IsVoid()) throw new KernelFailure('get_bounding_box: the bounding box is void');
    const low = box.CornerMin();
    const high = box.CornerMax();
    return using([low, high], () => [...xyz(low), ...xyz(high)]);
  });
}

const SURFACE_KINDS: [string, string][] = [
  ['GeomAbs_Plane', 'plane'], ['GeomAbs_Cylinder', 'cylinder'], ['GeomAbs_Cone', 'cone'],
  ['GeomAbs_Sphere', 'sphere'], ['GeomAbs_Torus', 'torus'], ['GeomAbs_BSplineSurface', 'bspline'],
];

// [kind, location, normal of a plane or axis of a cylinder, radius]; other kinds carry a zero
// location and a z axis, as an empty axis of OCCT does.
export function surfaceOf(oc: Occt, face: any): [string, Point, Point, number] {
  const adaptor = new oc.BRepAdaptor_Surface_2(oc.TopoDS.Face_1(face), true);
  return using([adaptor], () => {
    const type = adaptor.GetType();
    const kind = SURFACE_KINDS.find(([name]) => oc.GeomAbs_SurfaceType[name].value === type.value)?.[1] ?? 'other';
    let location: Point = [0, 0, 0];
    let direction: Point = [0, 0, 1];
    let radius = 0;
    if (kind === 'plane' || kind === 'cylinder') {
      const surface = kind === 'plane' ? adaptor.Plane() : adaptor.Cylinder();
      const axis = surface.Axis();
      const at = axis.Location();
      const along = axis.Direction();
      location = xyz(at);
      direction = xyz(along);
      if (kind === 'cylinder') radius = surface.Radius();
      for (const object of [surface, axis, at, along]) object.delete();
    }
    return [kind, location, direction, radius];
  });
}

// [u min, u max, v min, v max] of the face's restriction.
export function uvOf(oc: Occt, face: any): number[] {
  const adaptor = new oc.BRepAdaptor_Surface_2(oc.TopoDS.Face_1(face), true);
  return using([adaptor], () => [adaptor.FirstUParameter(), adaptor.LastUParameter(),
    adaptor.FirstVParameter(), adaptor.LastVParameter()]);
}

export function pointOn(oc: Occt, face: any, u: number, v: number): Point {
  const adaptor = new oc.BRepAdaptor_Surface_2(oc.TopoDS.Face_1(face), true);
  return using([adaptor], () => {
    const p = adaptor.Value(u, v);
    return using([p], () => xyz(p));
  });
}

const CURVE_KINDS: [string, string][] = [
  ['GeomAbs_Line', 'line'], ['GeomAbs_Circle', 'circle'], ['GeomAbs_Ellipse', 'ellipse'],
  ['GeomAbs_Hyperbola', 'hyperbola'], ['GeomAbs_Parabola', 'parabola'], ['GeomAbs_BSplineCurve', 'bspline'],
];

// [kind, centre, axis, x direction, radius]; zeros for every kind but a circle.
export function curveOf(oc: Occt, edge: any): [string, Point, Point, Point, number] {
  const adaptor = new oc.BRepAdaptor_Curve_2(oc.TopoDS.Edge_1(edge));
  return using([adaptor], () => {
    const type = adaptor.GetType();
    const kind = CURVE_KINDS.find(([name]) => oc.GeomAbs_CurveType[name].value === type.value)?.[1] ?? 'other';
    if (kind !== 'circle') return [kind, [0, 0, 0], [0, 0, 0], [0, 0, 0], 0];
    const circle = adaptor.Circle();
    const frame = circle.Position();
    const parts = [frame.Location(), frame.Direction(), frame.XDirection()];
    const radius = circle.Radius();
    return using([circle, frame, ...parts], () => ['circle', xyz(parts[0]), xyz(parts[1]), xyz(parts[2]), radius]);
  });
}

export function rangeOf(oc: Occt, edge: any): number[] {
  const adaptor = new oc.BRepAdaptor_Curve_2(oc.TopoDS.Edge_1(edge));
  return using([adaptor], () => [adaptor.FirstParameter(), adaptor.LastParameter()]);
}

export function pointAt(oc: Occt, edge: any, parameter: number): Point {
  const adaptor = new oc.BRepAdaptor_Curve_2(oc.TopoDS.Edge_1(edge));
  return using([adaptor], () => {
    const p = adaptor.Value(parameter);
    return using([p], () => xyz(p));
  });
}

// A classifier made once per shape and kept with it.
export const classifierOf = (oc: Occt, shape: any): any => new oc.BRepClass3d_SolidClassifier_2(shape);

export function contains(oc: Occt, classifier: any, p: Point): boolean {
  const point = new oc.gp_Pnt_3(...p);
  return using([point], () => {
    classifier.Perform(point, 1e-7);
    const state = classifier.State();
    return state.value === oc.TopAbs_State.TopAbs_IN.value || state.value === oc.TopAbs_State.TopAbs_ON.value;
  });
}

function transformed(oc: Occt, shape: any, trsf: any): any {
  const transform = new oc.BRepBuilderAPI_Transform_2(shape, trsf, true);
  return using([transform, trsf], () => transform.Shape());
}

export function moved(oc: Occt, shape: any, m: number[]): any {
  const trsf = new oc.gp_Trsf_1();
  trsf.SetValues(...m);
  return transformed(oc, shape, trsf);
}

export function mirrored(oc: Occt, shape: any, p: Point, n: Point): any {
  const point = new oc.gp_Pnt_3(...p);
  const normal = new oc.gp_Dir_4(...n);
  const plane = new oc.gp_Ax2_3(point, normal);
  const trsf = new oc.gp_Trsf_1();
  return using([point, normal, plane], () => {
    trsf.SetMirror_3(plane);
    return transformed(oc, shape, trsf);
  });
}

// a minus b ("BRepAlgoAPI_Cut_1") or their common part ("BRepAlgoAPI_Common_1"), leaving both
// arguments untouched.
export function boolean(oc: Occt, operation: 'BRepAlgoAPI_Cut_1' | 'BRepAlgoAPI_Common_1', a: any, b: any,
  facade: string): any {
  const op = new oc[operation]();
  const objects = new oc.TopTools_ListOfShape_1();
  const tools = new oc.TopTools_ListOfShape_1();
  return using([op, objects, tools], () => {
    objects.Append_1(a);
    tools.Append_1(b);
    op.SetArguments(objects);
    op.SetTools(tools);
    op.SetNonDestructive(true);
    op.Build();
    if (!op.IsDone()) throw new KernelFailure(`${facade}: unknown error`);
    return op.Shape();
  });
}

export interface MeshArrays {
  positions: Float32Array;
  normals: Float32Array;
  triangles: Uint32Array;
  groups: Uint32Array; // [first triangle, triangle count, face number] per face with triangles
}

// Triangulates the shape and gathers every face's triangles with area-weighted vertex normals;
// the triangles of a reversed face turn the other way.
export function meshOf(oc: Occt, shape: any, linear: number, angular: number): MeshArrays {
  new oc.BRepMesh_IncrementalMesh_2(shape, linear, false, angular, false).delete();
  const positions: number[] = [];
  const normals: number[] = [];
  const triangles: number[] = [];
  const groups: number[] = [];
  const faces = subShapes(oc, shape, 'TopAbs_FACE');
  try {
    faces.forEach((shapeFace, index) => {
      const face = oc.TopoDS.Face_1(shapeFace);
      const location = new oc.TopLoc_Location_1();
      const handle = oc.BRep_Tool.Triangulation(face, location);
      using([location, handle], () => {
        if (handle.IsNull()) return;
        const mesh = handle.get();
        const trsf = location.Transformation();
        const base = positions.length / 3;
        const points: Point[] = [];
        for (let i = 1; i <= mesh.NbNodes(); i += 1) {
          const node = mesh.Node(i);
          const placed = node.Transformed(trsf);
          points.push(xyz(placed));
          node.delete();
          placed.delete();
        }
        trsf.delete();
        const sums: Point[] = points.map(() => [0, 0, 0]);
        groups.push(triangles.length / 3, mesh.NbTriangles(), index + 1);
        const reversed = face.Orientation_1().value === oc.TopAbs_Orientation.TopAbs_REVERSED.value;
        for (let t = 1; t <= mesh.NbTriangles(); t += 1) {
          const triangle = mesh.Triangle(t);
          const n = [triangle.Value(1), triangle.Value(2), triangle.Value(3)];
          triangle.delete();
          if (reversed) [n[1], n[2]] = [n[2], n[1]];
          const [p0, p1, p2] = n.map((k) => points[k - 1]);
          const e1 = [p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]];
          const e2 = [p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]];
          const normal = [e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]];
          for (const k of n) {
            const sum = sums[k - 1];
            sum[0] += normal[0];
            sum[1] += normal[1];
            sum[2] += normal[2];
            triangles.push(base + k - 1);
          }
        }
        points.forEach((p, i) => {
          const s = sums[i];
          const size = Math.hypot(s[0], s[1], s[2]);
          positions.push(...p);
          normals.push(...(size > 0 ? [s[0] / size, s[1] / size, s[2] / size] : [0, 0, 0]));
        });
      });
      face.delete();
    });
  } finally {
    for (const face of faces) face.delete();
  }
  return {
    positions: Float32Array.from(positions),
    normals: Float32Array.from(normals),
    triangles: Uint32Array.from(triangles),
    groups: Uint32Array.from(groups),
  };
}
