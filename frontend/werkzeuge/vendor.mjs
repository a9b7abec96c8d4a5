#!/usr/bin/env node
// Copies the PDF renderer, the OCR engine and the German OCR model into
// dist/vendor/: the renderer and the engine from the npm packages pinned in
// package-lock.json (node_modules, made by `npm ci`), the model from Debian's
// tesseract-ocr-deu. The program embeds that folder; nothing is fetched at run
// time. Usage: node werkzeuge/vendor.mjs [target folder]
//
// The folder is put together beside the target and then compared with it: an
// equal one is left as it is (its files keep their times, so nothing built
// from them is built again), a different one is replaced by renaming. Two
// builds of one checkout therefore never write into the same files.
import { cpSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, renameSync, rmSync } from 'node:fs';
import { basename, dirname, join, relative, resolve } from 'node:path';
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

// Every file below `ordner` by its path relative to it, sorted.
function dateiliste(ordner) {
  return readdirSync(ordner, { recursive: true, withFileTypes: true })
    .filter((e) => e.isFile())
    .map((e) => relative(ordner, join(e.parentPath ?? e.path, e.name)))
    .sort();
}

function gleich(a, b) {
  if (!existsSync(b)) return false;
  const liste = dateiliste(a);
  const andere = dateiliste(b);
  if (liste.length !== andere.length || liste.some((d, i) => d !== andere[i])) return false;
  return liste.every((d) => readFileSync(join(a, d)).equals(readFileSync(join(b, d))));
}

for (const [quelle] of dateien) {
  if (!existsSync(join(module, quelle))) abbruch(`${join(module, quelle)} fehlt.`);
}

mkdirSync(dirname(ziel), { recursive: true });
const neu = mkdtempSync(join(dirname(ziel), `.${basename(ziel)}-neu-`));
try {
  for (const [quelle, wohin] of dateien) {
    const von = join(module, quelle);
    const nach = join(neu, wohin);
    mkdirSync(dirname(nach), { recursive: true });
    cpSync(von, nach, { recursive: true });
  }
  mkdirSync(join(neu, 'tessdata'), { recursive: true });
  cpSync(MODELL, join(neu, 'tessdata', 'deu.traineddata'));
  if (gleich(neu, ziel)) {
    console.log(`vendor: ${ziel} ist aktuell.`);
  } else {
    // A folder cannot be renamed over a full one: the old one steps aside
    // first and goes afterwards.
    const alt = `${neu}-alt`;
    if (existsSync(ziel)) renameSync(ziel, alt);
    renameSync(neu, ziel);
    rmSync(alt, { recursive: true, force: true });
    console.log(`vendor: ${ziel} aufgebaut.`);
  }
} finally {
  rmSync(neu, { recursive: true, force: true });
}
