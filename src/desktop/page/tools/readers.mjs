// Copies the readers' libraries into the page's readers/ folder, unhashed: the PDF library with
// its worker, character maps and standard fonts; the recogniser with its worker, its three
// LSTM-only builds and the English trained data; and versions.json (library name -> version).
// Usage: readers.mjs <readers folder>
import { cpSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [to] = process.argv.slice(2);
if (!to) {
  console.error('usage: readers.mjs <readers folder>');
  process.exit(2);
}
const modules = join(import.meta.dirname, '../node_modules');
const version = (name) => JSON.parse(readFileSync(join(modules, name, 'package.json'), 'utf8')).version;
const copy = (from, into) => {
  mkdirSync(join(to, into, '..'), { recursive: true });
  cpSync(join(modules, from), join(to, into), { recursive: true });
};

copy('pdfjs-dist/build/pdf.min.mjs', 'pdf/pdf.min.mjs');
copy('pdfjs-dist/build/pdf.worker.min.mjs', 'pdf/pdf.worker.min.mjs');
copy('pdfjs-dist/cmaps', 'pdf/cmaps');
copy('pdfjs-dist/standard_fonts', 'pdf/standard_fonts');
copy('tesseract.js/dist/tesseract.esm.min.js', 'ocr/tesseract.esm.min.js');
copy('tesseract.js/dist/worker.min.js', 'ocr/worker.min.js');
for (const build of ['lstm', 'simd-lstm', 'relaxedsimd-lstm']) {
  copy(`tesseract.js-core/tesseract-core-${build}.wasm.js`, `ocr/core/tesseract-core-${build}.wasm.js`);
}
copy('@tesseract.js-data/eng/4.0.0_best_int/eng.traineddata.gz', 'ocr/lang/eng.traineddata.gz');
const libraries = ['pdfjs-dist', 'tesseract.js', 'tesseract.js-core', '@tesseract.js-data/eng'];
writeFileSync(join(to, 'versions.json'), JSON.stringify(Object.fromEntries(libraries.map((name) => [name, version(name)]))));
