// Copies the engine's modules into the page's engine/ folder under names that carry their
// digest and writes engine/modules.json.
// Usage: engine-manifest.mjs <module folder> <engine folder> [solid module file]
// The core module must exist; the report module is listed when it was built, the solid module
// (the published OCCT build, installed only when the user asks for it) when its file is named.
import { createHash } from 'node:crypto';
import { copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [from, to, solid] = process.argv.slice(2);
if (!from || !to) {
  console.error('usage: engine-manifest.mjs <module folder> <engine folder> [solid module file]');
  process.exit(2);
}
const modules = [
  { id: 'core', stem: 'kavrin-core', abi: 4, required: true },
  { id: 'report', stem: 'kavrin-report', abi: 1, required: false },
  ...(solid ? [{ id: 'solid', stem: 'kavrin-solid', abi: 0, required: true, source: solid }] : []),
];
mkdirSync(to, { recursive: true });
const entries = [];
for (const { id, stem, abi, required, source = join(from, `${stem}.wasm`) } of modules) {
  if (!existsSync(source)) {
    if (required) {
      console.error(`engine-manifest: ${source} is missing`);
      process.exit(1);
    }
    continue;
  }
  const data = readFileSync(source);
  const sha256 = createHash('sha256').update(data).digest('hex');
  const file = `${stem}.${sha256.slice(0, 16)}.wasm`;
  copyFileSync(source, join(to, file));
  entries.push({ id, file, bytes: data.length, sha256, abi });
}
const version = createHash('sha256').update(entries.map((entry) => entry.sha256).join('\n'))
  .digest('hex').slice(0, 16);
writeFileSync(join(to, 'modules.json'), JSON.stringify({ version, modules: entries }));
