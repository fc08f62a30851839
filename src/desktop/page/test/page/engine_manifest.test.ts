// @vitest-environment node
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { expect, it } from 'vitest';

const tool = join(import.meta.dirname, '../../tools/engine-manifest.mjs');
const sha256 = (data: string | Buffer) => createHash('sha256').update(data).digest('hex');

it('names the module files by their digest and lists them in order with the build identifier', () => {
  const from = mkdtempSync(join(tmpdir(), 'modules-'));
  const to = join(from, 'engine');
  writeFileSync(join(from, 'kavrin-report.wasm'), 'report bytes');
  writeFileSync(join(from, 'kavrin-core.wasm'), 'core');
  execFileSync('node', [tool, from, to]);
  const core = sha256('core');
  const report = sha256('report bytes');
  expect(JSON.parse(readFileSync(join(to, 'modules.json'), 'utf8'))).toEqual({
    version: sha256(`${core}\n${report}`).slice(0, 16),
    modules: [
      { id: 'core', file: `kavrin-core.${core.slice(0, 16)}.wasm`, bytes: 4, sha256: core, abi: 4 },
      { id: 'report', file: `kavrin-report.${report.slice(0, 16)}.wasm`, bytes: 12, sha256: report, abi: 1 },
    ],
  });
  expect(readdirSync(to).sort()).toEqual([`kavrin-core.${core.slice(0, 16)}.wasm`,
    `kavrin-report.${report.slice(0, 16)}.wasm`, 'modules.json']);
});

it('lists the solid module under its own stem when its file is named, and fails when that file is missing', () => {
  const from = mkdtempSync(join(tmpdir(), 'modules-'));
  const to = join(from, 'engine');
  writeFileSync(join(from, 'kavrin-core.wasm'), 'core');
  writeFileSync(join(from, 'opencascade.wasm.wasm'), 'solid bytes');
  execFileSync('node', [tool, from, to, join(from, 'opencascade.wasm.wasm')]);
  const solid = sha256('solid bytes');
  expect(JSON.parse(readFileSync(join(to, 'modules.json'), 'utf8')).modules.at(-1))
    .toEqual({ id: 'solid', file: `kavrin-solid.${solid.slice(0, 16)}.wasm`, bytes: 11, sha256: solid, abi: 0 });
  expect(() => execFileSync('node', [tool, from, to, join(from, 'none.wasm')], { stdio: 'pipe' })).toThrow();
});

it('fails without the core module', () => {
  const from = mkdtempSync(join(tmpdir(), 'modules-'));
  expect(() => execFileSync('node', [tool, from, join(from, 'engine')], { stdio: 'pipe' })).toThrow();
});
