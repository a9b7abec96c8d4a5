#!/usr/bin/env node
// Copies the PDF renderer, the OCR engine and the German OCR model into
// dist/vendor/: the renderer and the engine from the npm packages pinned in
// package-lock.json (node_modules, made by `npm ci`), the model from Debian's
// tesseract-ocr-deu. The program embeds that folder; nothing is fetched at run
// time. Usage: node werkzeuge/vendor.mjs [target folder]
//
// The target is compared with what it is to hold: an equal folder is left as
// it is (nothing built from it is built again), a different one is replaced
// whole by renaming, so that no one reads it half written.
import { cpSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, renameSync, rmSync, statSync } from 'node:fs';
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

for (const [quelle] of dateien) {
  if (!existsSync(join(module, quelle))) abbruch(`${join(module, quelle)} fehlt.`);
}

// What the folder is to hold: its path inside the folder, and where from.
const soll = new Map();
for (const [quelle, wohin] of dateien) {
  const von = join(module, quelle);
  if (statSync(von).isDirectory()) {
    for (const d of dateiliste(von)) soll.set(join(wohin, d), join(von, d));
  } else {
    soll.set(wohin, von);
  }
}
soll.set(join('tessdata', 'deu.traineddata'), MODELL);

// Compared first, so that an equal folder is not touched at all (not even its
// parent gains a passing entry).
function aktuell() {
  if (!existsSync(ziel)) return false;
  const da = dateiliste(ziel);
  if (da.length !== soll.size || da.some((d) => !soll.has(d))) return false;
  return da.every((d) => readFileSync(join(ziel, d)).equals(readFileSync(soll.get(d))));
}

if (aktuell()) {
  console.log(`vendor: ${ziel} ist aktuell.`);
} else {
  // Put together beside the target under a hidden name (which the embedding
  // leaves out), then renamed into place; a folder cannot be renamed over a
  // full one, so the old one steps aside first and goes afterwards.
  mkdirSync(dirname(ziel), { recursive: true });
  const neu = mkdtempSync(join(dirname(ziel), `.${basename(ziel)}-neu-`));
  const alt = `${neu}-alt`;
  try {
    for (const [wohin, von] of soll) {
      const nach = join(neu, wohin);
      mkdirSync(dirname(nach), { recursive: true });
      cpSync(von, nach);
    }
    if (existsSync(ziel)) renameSync(ziel, alt);
    renameSync(neu, ziel);
  } finally {
    rmSync(neu, { recursive: true, force: true });
    rmSync(alt, { recursive: true, force: true });
  }
  console.log(`vendor: ${ziel} aufgebaut.`);
}
