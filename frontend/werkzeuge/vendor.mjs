#!/usr/bin/env node
// Copies the PDF renderer, the OCR engine and the German OCR model into
// dist/vendor/: the renderer and the engine from the npm packages pinned in
// package-lock.json (node_modules, made by `npm ci`), the model from Debian's
// tesseract-ocr-deu. The program embeds that folder; nothing is fetched at run
// time. Usage: node werkzeuge/vendor.mjs [target folder]
import { cpSync, existsSync, mkdirSync, rmSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const frontend = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const module = join(frontend, 'node_modules');
const ziel = resolve(process.argv[2] ?? join(frontend, 'dist', 'vendor'));
const MODELL = process.env.ZELTO_TESSDATA ?? '/usr/share/tesseract-ocr/5/tessdata/deu.traineddata';

// [source, target inside vendor/]; a folder is copied whole.
const dateien = [
  ['pdfjs-dist/build/pdf.min.mjs', 'pdfjs/pdf.min.mjs'],
  ['pdfjs-dist/build/pdf.worker.min.mjs', 'pdfjs/pdf.worker.min.mjs'],
  ['pdfjs-dist/cmaps', 'pdfjs/cmaps'],
  ['pdfjs-dist/standard_fonts', 'pdfjs/standard_fonts'],
  ['pdfjs-dist/wasm', 'pdfjs/wasm'],
  ['pdfjs-dist/iccs', 'pdfjs/iccs'],
  ['pdfjs-dist/LICENSE', 'pdfjs/LICENSE'],
  ['tesseract.js/dist/tesseract.esm.min.js', 'tesseract/tesseract.esm.min.js'],
  ['tesseract.js/dist/worker.min.js', 'tesseract/worker.min.js'],
  ['tesseract.js/dist/worker.min.js.LICENSE.txt', 'tesseract/worker.min.js.LICENSE.txt'],
  ['tesseract.js/LICENSE.md', 'tesseract/LICENSE.md'],
  // The engine picks one of these by the web view's WebAssembly features;
  // only the LSTM builds are needed, since the model is used LSTM-only.
  ['tesseract.js-core/tesseract-core-lstm.wasm.js', 'tesseract/core/tesseract-core-lstm.wasm.js'],
  ['tesseract.js-core/tesseract-core-simd-lstm.wasm.js', 'tesseract/core/tesseract-core-simd-lstm.wasm.js'],
  [
    'tesseract.js-core/tesseract-core-relaxedsimd-lstm.wasm.js',
    'tesseract/core/tesseract-core-relaxedsimd-lstm.wasm.js',
  ],
  ['tesseract.js-core/LICENSE', 'tesseract/core/LICENSE'],
];

function abbruch(text) {
  console.error(`vendor: ${text}`);
  process.exit(1);
}

if (!existsSync(join(module, 'pdfjs-dist', 'package.json'))) {
  abbruch(`${module} fehlt oder ist unvollständig; zuerst "npm ci" im Ordner frontend/ ausführen.`);
}
if (!existsSync(MODELL)) {
  abbruch(`${MODELL} fehlt; das Debian-Paket tesseract-ocr-deu installieren (scripts/einrichten.sh).`);
}

rmSync(ziel, { recursive: true, force: true });
for (const [quelle, wohin] of dateien) {
  const von = join(module, quelle);
  if (!existsSync(von)) abbruch(`${von} fehlt.`);
  const nach = join(ziel, wohin);
  mkdirSync(dirname(nach), { recursive: true });
  cpSync(von, nach, { recursive: true });
}
mkdirSync(join(ziel, 'tessdata'), { recursive: true });
cpSync(MODELL, join(ziel, 'tessdata', 'deu.traineddata'));
console.log(`vendor: ${ziel} aufgebaut.`);
