// Starts the solid module: the glue's factory with standard output and error silenced, and,
// instead of fetching and compiling the module file itself, the compiled module the store
// checked, instantiated with the glue's imports.
//
// As the instance starts, the glue binds every class of the module (about 20,000 with 85,000
// members), which takes seconds and a hundred megabytes of script heap; the bridge uses a few
// hundred of them. So the bindings are recorded as the module announces them and made only for
// the classes the bridge names, with the bases and every type their members name; any other
// class is made when first asked for, so nothing of the module is out of reach.
import type { Occt } from './occt_facade.js';

export type OcctFactory = (settings: Record<string, unknown>) => Promise<Occt>;

// The classes and enumerations the facade names.
export const BRIDGE_CLASSES = [
  'BRepAdaptor_Curve_2', 'BRepAdaptor_Surface_2', 'BRepAlgoAPI_Common_1', 'BRepAlgoAPI_Cut_1', 'BRepBndLib',
  'BRepBuilderAPI_Transform_2', 'BRepCheck_Analyzer', 'BRepClass3d_SolidClassifier_2', 'BRepGProp',
  'BRepMesh_IncrementalMesh_2', 'BRep_Tool', 'Bnd_Box_1', 'GProp_GProps_1', 'GeomAbs_CurveType', 'GeomAbs_SurfaceType',
  'Handle_TDF_Attribute_1', 'Handle_TDocStd_Document_2', 'IFSelect_ReturnStatus', 'Interface_Static',
  'STEPCAFControl_Reader_1', 'TCollection_AsciiString_13', 'TCollection_ExtendedString_2', 'TDF_ChildIterator_2',
  'TDF_Label', 'TDataStd_Name', 'TDocStd_Document', 'TopAbs_Orientation', 'TopAbs_ShapeEnum', 'TopAbs_State',
  'TopExp_Explorer_2', 'TopLoc_Location_1', 'TopTools_ListOfShape_1', 'TopoDS', 'XCAFDoc_DocumentTool',
  'XCAFDoc_ShapeTool', 'gp_Ax2_3', 'gp_Dir_4', 'gp_Pnt_3', 'gp_Trsf_1',
];

type Bind = (...args: number[]) => unknown;
const list = (words: Int32Array, count: number, at: number) => Array.from(words.subarray(at >> 2, (at >> 2) + count));

// The class bindings among the pinned module's imports, by the import names its own file fixes
// (the glue's names for these functions do not survive the page's build): the number of
// arguments each takes, and the types it names besides its own, which is always the first.
const BINDINGS: Record<string, { arity: number; names: (a: number[], words: Int32Array) => number[] }> = {
  m: { arity: 13, names: (a) => (a[3] ? [a[3]] : []) }, // class, with its base
  o: { arity: 6, names: (a, w) => list(w, a[1], a[2]) }, // constructor
  g: { arity: 8, names: (a, w) => list(w, a[2], a[3]) }, // member function
  r: { arity: 7, names: (a, w) => list(w, a[2], a[3]) }, // class function
  R: { arity: 4, names: () => [] }, // enumeration
  y: { arity: 3, names: () => [] }, // enumeration value
};

export class Bindings {
  private readonly calls: [Bind, number[], string][] = [];
  private memory?: WebAssembly.Memory;
  private types?: { byHash: Map<number, [number, number][]>; owner: Map<number, number>; parts: Map<number, number[]> };
  private readonly made = new Set<number>();

  // The glue's imports with the class bindings recorded instead of made; unchanged (every class
  // made as the instance starts) when they are not the pinned module's.
  record(imports: WebAssembly.Imports): WebAssembly.Imports {
    const space = imports.a as Record<string, unknown> | undefined;
    if (!space || !Object.entries(BINDINGS).every(([key, { arity }]) => typeof space[key] === 'function' && (space[key] as Bind).length === arity)) {
      return imports;
    }
    for (const key of Object.keys(BINDINGS)) {
      const bind = space[key] as Bind;
      space[key] = (...args: number[]) => { this.calls.push([bind, args, key]); };
    }
    return imports;
  }

  // The instance's memory, which holds the names and type lists the bindings point at.
  started(instance: WebAssembly.Instance, imports: WebAssembly.Imports): void {
    const values = [...Object.values(imports).flatMap((space) => Object.values(space)), ...Object.values(instance.exports)];
    this.memory = values.find((value) => value instanceof WebAssembly.Memory) as WebAssembly.Memory | undefined;
  }

  has(name: string): boolean {
    return this.find(name) !== undefined;
  }

  // The type bound under a name: the names stay bytes in the instance's memory, found by a hash
  // of their bytes, since turning every one of them into a text would cost more than the rest.
  private find(name: string): number | undefined {
    if (!this.calls.length) return undefined;
    const { byHash } = this.index();
    const bytes = new Uint8Array(this.memory!.buffer);
    const codes = Array.from(name, (c) => c.charCodeAt(0));
    for (const [at, type] of byHash.get(hash(codes)) ?? []) {
      if (codes.every((code, i) => bytes[at + i] === code) && bytes[at + codes.length] === 0) return type;
    }
    return undefined;
  }

  // Makes the bindings of the named classes, their bases and every type their members name.
  make(names: readonly string[]): void {
    if (!this.calls.length) return;
    const { owner, parts } = this.index();
    const words = new Int32Array(this.memory!.buffer);
    const todo: number[] = [];
    const take = (type: number | undefined) => {
      if (type !== undefined && !this.made.has(type)) {
        this.made.add(type);
        todo.push(type);
      }
    };
    for (const name of names) take(this.find(name));
    const fresh: number[] = [];
    while (todo.length) {
      for (const call of parts.get(todo.pop()!)!) {
        const [, args, key] = this.calls[call];
        fresh.push(call);
        for (const other of BINDINGS[key].names(args, words)) take(owner.get(other));
      }
    }
    for (const call of fresh.sort((a, b) => a - b)) this.calls[call][0](...this.calls[call][1]);
  }

  // The bound types by the hashes of their names (with where each name lies), the type each
  // class pointer belongs to, and the bindings of each type.
  private index() {
    if (this.types) return this.types;
    const bytes = this.memory ? new Uint8Array(this.memory.buffer) : new Uint8Array();
    const byHash = new Map<number, [number, number][]>();
    const owner = new Map<number, number>();
    const parts = new Map<number, number[]>();
    const named = (at: number, type: number) => {
      const key = hash(bytes.subarray(at, bytes.indexOf(0, at)));
      const same = byHash.get(key);
      if (same) same.push([at, type]);
      else byHash.set(key, [[at, type]]);
    };
    this.calls.forEach(([, args, key], call) => {
      const of = args[0];
      const part = parts.get(of);
      if (part) part.push(call);
      else parts.set(of, [call]);
      if (key === 'm') {
        for (const type of args.slice(0, 3)) owner.set(type, of);
        named(args[10], of);
      } else if (key === 'R') {
        owner.set(of, of);
        named(args[1], of);
      }
    });
    return (this.types = { byHash, owner, parts });
  }
}

// FNV-1a over a name's bytes.
function hash(bytes: ArrayLike<number>): number {
  let h = 0x811c9dc5;
  for (let i = 0; i < bytes.length; i += 1) h = Math.imul(h ^ bytes[i], 0x01000193);
  return h >>> 0;
}

// The glue looks a function up in the module's table for every call into the module that may
// throw (hundreds of thousands in a scene), and the engine's lookup is slow. The pinned module's
// table cannot grow, and neither the glue nor the module ever sets an entry after the instance
// is made, so each entry is looked up once.
function lookUpOnce(imports: WebAssembly.Imports): void {
  for (const value of Object.values(imports).flatMap((space) => Object.values(space))) {
    if (!(value instanceof WebAssembly.Table)) continue;
    const table = value;
    const entries: unknown[] = new Array(table.length).fill(null);
    const get = WebAssembly.Table.prototype.get;
    Object.defineProperty(table, 'get', { value: (index: number) => entries[index] ?? (entries[index] = get.call(table, index)) });
  }
}

export function instantiateOcct(factory: OcctFactory, module: WebAssembly.Module): Promise<Occt> {
  const bindings = new Bindings();
  return new Promise<Occt>((resolve, reject) => {
    factory({
      print: () => {},
      printErr: () => {},
      instantiateWasm: (imports: WebAssembly.Imports, receive: (instance: WebAssembly.Instance, module: WebAssembly.Module) => void) => {
        lookUpOnce(imports);
        WebAssembly.instantiate(module, bindings.record(imports)).then((instance) => {
          bindings.started(instance, imports);
          receive(instance, module);
        }, reject);
        return {};
      },
    }).then((oc) => {
      bindings.make(BRIDGE_CLASSES);
      resolve(new Proxy(oc, {
        get(target, key) {
          if (typeof key === 'string' && !(key in target) && bindings.has(key)) bindings.make([key]);
          return Reflect.get(target, key);
        },
      }));
    }, reject);
  });
}
