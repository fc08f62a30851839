// The core module's geometry kernel in the page: decodes each request ([operation, argument, …]
// as UTF-8 JSON, with the STEP bytes as payload for "open"), performs it over the OCCT facade
// and frames the answer (a 32-bit little-endian length, {"ok": value} or {"error": text}, then
// the raw blocks of a "mesh"). Documents and shapes are numbered here; numbers only grow, also
// across kernel instances of one worker. A trap leaves the instance broken: from then on every
// request answers "the kernel stopped".
import * as occt from './occt_facade.js';
import { KernelFailure, type Occt, type Point } from './occt_facade.js';

// The names OCCT failures of an operation begin with.
const FACADES: Record<string, string> = {
  open: 'xcaf_import_step', close: 'xcaf_close', roots: 'xcaf_get_root_labels',
  children: 'xcaf_get_child_labels', label: 'xcaf_get_label_info', subs: 'get_sub_shapes',
  edges_of: 'sub_shapes_indexed', valid: 'is_valid', volume: 'get_volume', area: 'get_surface_area',
  centre: 'get_center_of_mass', inertia: 'get_inertia', bounds: 'get_bounding_box',
  surface: 'surface_data', uv: 'uv_bounds', point_on: 'point_on_surface', curve: 'curve_data',
  range: 'curve_data', point_at: 'curve_point_at_param', length: 'curve_length',
  contains: 'contains_point', moved: 'transform', mirrored: 'mirror', cut: 'cut', common: 'common',
  mesh: 'mesh_shape', mark: 'checkpoint',
};

const LAST_HANDLE = 0xffffffff;
export const STOPPED = 'the kernel stopped';

// The numbers given out in one worker: documents and shapes count on from 1, never reused.
export interface Numbers {
  document: number;
  shape: number;
}

interface Shape {
  shape: any;
  edges?: any[]; // the indexed edges, made at the first "edges_of"
  classifier?: any; // made at the first "contains"
}

interface Document {
  handle: any;
  base: any; // the shape tool's label
  labels: any[]; // label number n is labels[n - 1]
  numbers: Map<string, number>;
}

interface Reply {
  value: unknown;
  tail?: Uint8Array[];
}

const encoder = new TextEncoder();

function framed(json: string, tail: Uint8Array[] = []): Uint8Array {
  const text = encoder.encode(json);
  const size = tail.reduce((sum, block) => sum + block.byteLength, 4 + text.length);
  const out = new Uint8Array(size);
  new DataView(out.buffer).setUint32(0, text.length, true);
  out.set(text, 4);
  let at = 4 + text.length;
  for (const block of tail) {
    out.set(block, at);
    at += block.byteLength;
  }
  return out;
}

const okAnswer = (value: unknown, tail?: Uint8Array[]): Uint8Array =>
  framed(`{"ok":${JSON.stringify(value ?? null)}}`, tail);
const errorAnswer = (text: string): Uint8Array => framed(JSON.stringify({ error: text }));

// The bytes of a block of numbers, little-endian as the core module reads them.
function littleEndian(block: Float32Array | Uint32Array): Uint8Array {
  const out = new Uint8Array(block.length * 4);
  const view = new DataView(out.buffer);
  block.forEach((value, i) => (block instanceof Float32Array ? view.setFloat32(i * 4, value, true) : view.setUint32(i * 4, value, true)));
  return out;
}

// A trap of the kernel's instance (an abort, a memory fault, stack exhaustion), as opposed to a
// failure it reports.
const isTrap = (error: unknown): boolean =>
  error instanceof WebAssembly.RuntimeError || error instanceof RangeError;

// One request under way: its arguments, checked as the kernel needs them.
class Call {
  facade: string;

  constructor(readonly operation: string, private readonly args: unknown[]) {
    this.facade = FACADES[operation] ?? operation;
  }

  fail(message: string): never {
    throw new KernelFailure(`${this.facade}: ${message}`);
  }

  argument(i: number): unknown {
    if (i >= this.args.length) this.fail('an argument is missing');
    return this.args[i];
  }

  handle(i: number): number {
    const n = this.argument(i);
    if (typeof n !== 'number' || !Number.isInteger(n) || n < 0 || n > LAST_HANDLE) this.fail('an argument is not a handle');
    return n;
  }

  finite(i: number, value: unknown = this.argument(i)): number {
    if (typeof value !== 'number' || !Number.isFinite(value)) this.fail('an argument is not a finite number');
    return value;
  }

  finiteList(i: number, size: number): number[] {
    const list = this.argument(i);
    if (!Array.isArray(list) || list.length !== size) this.fail(`an argument is not a list of ${size} numbers`);
    return list.map((value) => this.finite(i, value));
  }

  point(i: number): Point {
    return this.finiteList(i, 3) as Point;
  }

  word(i: number): string {
    const text = this.argument(i);
    if (typeof text !== 'string') this.fail('an argument is not a text');
    return text;
  }
}

export class KernelBridge {
  private readonly documents = new Map<number, Document>();
  private readonly shapes = new Map<number, Shape>();
  private broken = false;

  constructor(private readonly oc: Occt, private readonly numbers: Numbers = { document: 1, shape: 1 }) {}

  // Whether a trap ended this instance.
  get stopped(): boolean {
    return this.broken;
  }

  // Answers one request; it never throws.
  answer(request: Uint8Array, payload: Uint8Array): Uint8Array {
    if (this.broken) return errorAnswer(STOPPED);
    let call: Call;
    try {
      const decoded: unknown = JSON.parse(new TextDecoder().decode(request));
      if (!Array.isArray(decoded) || typeof decoded[0] !== 'string') throw new Error();
      call = new Call(decoded[0], decoded.slice(1));
    } catch {
      return errorAnswer('the request cannot be read');
    }
    const operation = this.operations[call.operation];
    if (!operation || !Object.hasOwn(this.operations, call.operation)) return errorAnswer(`no operation ${call.operation}`);
    try {
      const reply = operation(call, payload);
      return okAnswer(reply.value, reply.tail);
    } catch (error) {
      if (isTrap(error)) {
        this.broken = true;
        return errorAnswer(STOPPED);
      }
      if (error instanceof KernelFailure) return errorAnswer(error.message);
      const message = error instanceof Error ? error.message : '';
      return errorAnswer(message ? `${call.facade}: ${message}` : 'failed');
    }
  }

  private shape(call: Call, i: number): Shape {
    const number = call.handle(i);
    const shape = this.shapes.get(number);
    if (!shape) throw new KernelFailure(`no shape ${number}`);
    return shape;
  }

  private document(call: Call, i: number): Document {
    const number = call.handle(i);
    const document = this.documents.get(number);
    if (!document) throw new KernelFailure(`no document ${number}`);
    return document;
  }

  private label(call: Call, document: Document, i: number): any {
    const n = call.handle(i);
    if (n === 0 || n > document.labels.length) call.fail(`no label ${n}`);
    return document.labels[n - 1];
  }

  // The number of a label, given at its first sight; the label object is then kept.
  private numberOf(document: Document, label: any): number {
    const key = occt.entry(label);
    const known = document.numbers.get(key);
    if (known !== undefined) {
      label.delete();
      return known;
    }
    document.labels.push(label);
    document.numbers.set(key, document.labels.length);
    return document.labels.length;
  }

  private roomFor(call: Call, count: number): void {
    if (count > 0 && this.numbers.shape + count - 1 > LAST_HANDLE) call.fail('no shape handle left');
  }

  private issue(call: Call, shape: any): number {
    this.roomFor(call, 1);
    const number = this.numbers.shape;
    this.numbers.shape += 1;
    this.shapes.set(number, { shape });
    return number;
  }

  private release(entry: Shape): void {
    entry.shape.delete();
    entry.classifier?.delete();
    for (const edge of entry.edges ?? []) edge.delete();
  }

  private readonly operations: Record<string, (call: Call, payload: Uint8Array) => Reply> = {
    ready: () => ({ value: true }),
    open: (_call, payload) => {
      if (this.numbers.document > LAST_HANDLE) throw new KernelFailure('xcaf_import_step: no document handle left');
      const handle = occt.importStep(this.oc, payload);
      const number = this.numbers.document;
      this.numbers.document += 1;
      this.documents.set(number, { handle, base: occt.shapesLabel(this.oc, handle), labels: [], numbers: new Map() });
      return { value: number };
    },
    close: (call) => {
      const document = this.document(call, 0);
      this.documents.delete(call.handle(0));
      for (const label of document.labels) label.delete();
      document.base.delete();
      document.handle.delete();
      return { value: null };
    },
    roots: (call) => {
      const document = this.document(call, 0);
      return { value: occt.freeShapes(this.oc, document.base).map((label) => this.numberOf(document, label)) };
    },
    children: (call) => {
      const document = this.document(call, 0);
      const label = this.label(call, document, 1);
      return { value: occt.components(this.oc, label).map((child) => this.numberOf(document, child)) };
    },
    label: (call) => {
      const document = this.document(call, 0);
      const label = this.label(call, document, 1);
      const tool = this.oc.XCAFDoc_ShapeTool;
      const name = occt.labelName(this.oc, label);
      const assembly = tool.IsAssembly(label) as boolean;
      const shape = tool.GetShape_2(label);
      call.facade = 'xcaf_get_referred_label';
      const referred = new this.oc.TDF_Label();
      const refers = tool.GetReferredShape(label, referred) as boolean;
      const referredNumber = refers ? this.numberOf(document, referred) : (referred.delete(), null);
      call.facade = 'xcaf_get_label_location';
      const placement = occt.labelPlacement(this.oc, label);
      call.facade = 'xcaf_get_label_info';
      const shapeNumber = shape.IsNull() ? (shape.delete(), null) : this.issue(call, shape);
      return { value: [name, assembly, referredNumber, placement, shapeNumber] };
    },
    subs: (call) => {
      const shape = this.shape(call, 0).shape;
      const kind = occt.SHAPE_KINDS[call.word(1)];
      if (!kind || !Object.hasOwn(occt.SHAPE_KINDS, call.word(1))) call.fail(`no shape kind ${call.word(1)}`);
      const found = occt.subShapes(this.oc, shape, kind);
      try {
        this.roomFor(call, found.length);
      } catch (error) {
        for (const sub of found) sub.delete();
        throw error;
      }
      return { value: found.map((sub) => this.issue(call, sub)) };
    },
    edges_of: (call) => {
      const entry = this.shape(call, 0);
      const face = this.shape(call, 1).shape;
      entry.edges ??= occt.subShapes(this.oc, entry.shape, 'TopAbs_EDGE');
      const own = occt.subShapes(this.oc, face, 'TopAbs_EDGE');
      const positions = occt.using(own, () => occt.positionsIn(entry.edges!, own));
      if (positions.some((i) => i < 0)) throw new KernelFailure('an edge of the face is not an edge of the shape');
      return { value: positions };
    },
    valid: (call) => ({ value: occt.isValid(this.oc, this.shape(call, 0).shape) }),
    volume: (call) => ({ value: occt.volumeOf(this.oc, this.shape(call, 0).shape) }),
    area: (call) => ({ value: occt.areaOf(this.oc, this.shape(call, 0).shape) }),
    centre: (call) => ({ value: occt.centreOf(this.oc, this.shape(call, 0).shape) }),
    inertia: (call) => ({ value: occt.inertiaOf(this.oc, this.shape(call, 0).shape) }),
    bounds: (call) => ({ value: occt.boundsOf(this.oc, this.shape(call, 0).shape) }),
    surface: (call) => ({ value: occt.surfaceOf(this.oc, this.shape(call, 0).shape) }),
    uv: (call) => ({ value: occt.uvOf(this.oc, this.shape(call, 0).shape) }),
    point_on: (call) => {
      const face = this.shape(call, 0).shape;
      return { value: occt.pointOn(this.oc, face, call.finite(1), call.finite(2)) };
    },
    curve: (call) => ({ value: occt.curveOf(this.oc, this.shape(call, 0).shape) }),
    range: (call) => ({ value: occt.rangeOf(this.oc, this.shape(call, 0).shape) }),
    point_at: (call) => {
      const edge = this.shape(call, 0).shape;
      return { value: occt.pointAt(this.oc, edge, call.finite(1)) };
    },
    length: (call) => ({ value: occt.lengthOf(this.oc, this.shape(call, 0).shape) }),
    contains: (call) => {
      const entry = this.shape(call, 0);
      const point = call.point(1);
      entry.classifier ??= occt.classifierOf(this.oc, entry.shape);
      return { value: occt.contains(this.oc, entry.classifier, point) };
    },
    moved: (call) => {
      const shape = this.shape(call, 0).shape;
      return { value: this.issue(call, occt.moved(this.oc, shape, call.finiteList(1, 12))) };
    },
    mirrored: (call) => {
      const shape = this.shape(call, 0).shape;
      return { value: this.issue(call, occt.mirrored(this.oc, shape, call.point(1), call.point(2))) };
    },
    cut: (call) => this.boolean(call, 'BRepAlgoAPI_Cut_1'),
    common: (call) => this.boolean(call, 'BRepAlgoAPI_Common_1'),
    mesh: (call) => {
      const shape = this.shape(call, 0).shape;
      const linear = call.finite(1);
      const angular = call.finite(2);
      if (linear <= 0 || angular <= 0) call.fail('a deflection is not greater than 0');
      const mesh = occt.meshOf(this.oc, shape, linear, angular);
      const counts = [mesh.positions.length / 3, mesh.triangles.length / 3, mesh.groups.length / 3];
      return { value: counts, tail: [mesh.positions, mesh.normals, mesh.triangles, mesh.groups].map(littleEndian) };
    },
    mark: (call) => {
      if (this.numbers.shape > LAST_HANDLE) call.fail('no shape handle left');
      return { value: this.numbers.shape };
    },
    release_since: (call) => {
      const mark = call.handle(0);
      for (const [number, entry] of this.shapes) {
        if (number < mark) continue;
        this.release(entry);
        this.shapes.delete(number);
      }
      return { value: null };
    },
  };

  private boolean(call: Call, operation: 'BRepAlgoAPI_Cut_1' | 'BRepAlgoAPI_Common_1'): Reply {
    const a = this.shape(call, 0).shape;
    const b = this.shape(call, 1).shape;
    return { value: this.issue(call, occt.boolean(this.oc, operation, a, b, call.facade)) };
  }
}
