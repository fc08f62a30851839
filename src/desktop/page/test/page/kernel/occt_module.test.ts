// @vitest-environment node
// The solid module's start: the class bindings recorded as the instance starts and made only as
// the bridge needs them.
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { nodeGlue, occt } from './node_kernel';
import { BRIDGE_CLASSES } from '../../../src/kernel/occt_module';

describe('the solid module started', () => {
  it('takes the class bindings at the import names the loader knows them by', async () => {
    const factory = await nodeGlue();
    const names = await new Promise<Record<string, string>>((resolve, reject) => {
      factory({
        print: () => {},
        printErr: () => {},
        instantiateWasm: (imports: WebAssembly.Imports) => {
          const space = imports.a as Record<string, { name: string }>;
          resolve(Object.fromEntries(['m', 'o', 'g', 'r', 'R', 'y'].map((key) => [key, space[key].name])));
          return {};
        },
      }).catch(reject);
    });
    expect(names).toEqual({
      m: '__embind_register_class', o: '__embind_register_class_constructor', g: '__embind_register_class_function',
      r: '__embind_register_class_class_function', R: '__embind_register_enum', y: '__embind_register_enum_value',
    });
  }, 60_000);

  it('makes the classes the bridge names at once and any other one when first asked for', async () => {
    const oc = await occt();
    for (const name of BRIDGE_CLASSES) expect(name in oc, name).toBe(true);
    expect('BRepPrimAPI_MakeBox_1' in oc).toBe(false);
    const box = new oc.BRepPrimAPI_MakeBox_1(2, 3, 4);
    const props = new oc.GProp_GProps_1();
    oc.BRepGProp.VolumeProperties_1(box.Shape(), props, false, false, false);
    expect(props.Mass()).toBeCloseTo(24, 9);
    box.delete();
    props.delete();
  }, 60_000);

  it('names at once every class the kernel sources name', () => {
    const sources = ['occt_facade.ts', 'kernel_bridge.ts'].map((file) => readFileSync(new URL(`../../../src/kernel/${file}`, import.meta.url), 'utf8')).join('');
    const named = new Set([...sources.matchAll(/\boc\.(\w+)|'(BRepAlgoAPI_\w+)'/g)].map((m) => m[1] ?? m[2]));
    named.delete('FS');
    expect([...named].filter((name) => !BRIDGE_CLASSES.includes(name))).toEqual([]);
  });
});
