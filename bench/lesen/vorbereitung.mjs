#!/usr/bin/env node
// The page preparation before OCR, per page: table rules taken off
// (`linienEntfernen`) and light print on dark fields turned
// (`dunkleFelderAufhellen`), on page 1 of the sample invoice drawn at 200 dpi
// (`pdftoppm`), as grey values (a scan) and as RGBA (a page with colour),
// beside the floor of one pass over the page's bytes (its grey histogram).
// Medians over --runden rounds, in node (V8), the load beside them.
//   node bench/lesen/vorbereitung.mjs [--runden 9]
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { parseArgs } from 'node:util';

import { dunkleFelderAufhellen, linienEntfernen } from '../../frontend/dist/js/bild-kern.js';

const { values } = parseArgs({ options: { runden: { type: 'string', default: '9' } } });
const runden = Math.max(1, Number(values.runden));
const TESTDATEN = process.env.ZELTO_TESTDATEN ?? resolve(import.meta.dirname, '..', '..', '..', 'shared', 'testdata');
const EINFACH = join(TESTDATEN, 'zugferd-corpus/ZUGFeRDv2/correct/intarsys/EN16931/zugferd_2p0_EN16931_Einfach.pdf');

let ordner;
try {
  readFileSync(EINFACH);
} catch {
  console.log(`Übersprungen: ${EINFACH} fehlt (../shared/testdata)`);
  process.exit(0);
}
ordner = mkdtempSync(join(tmpdir(), 'zelto-vorbereitung-'));
execFileSync('pdftoppm', ['-r', '200', '-gray', '-f', '1', '-l', '1', '-singlefile', EINFACH, join(ordner, 'seite')]);
const roh = readFileSync(join(ordner, 'seite.pgm'));
rmSync(ordner, { recursive: true, force: true });
const kopf = roh.toString('latin1', 0, 32).split(/\s+/);
const breite = Number(kopf[1]);
const hoehe = Number(kopf[2]);
const grau = roh.subarray(roh.length - breite * hoehe);
const s = 200 / 72;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const zeiten = { grau: [], rgba: [], boden: [] };
const last = () => loadavg().map((x) => x.toFixed(2)).join(' ');
console.log(`Seite ${breite} × ${hoehe} Pixel (200 dpi); Last vorher: ${last()}`);
for (let r = 0; r < runden; r++) {
  const g = Uint8Array.from(grau);
  let t = performance.now();
  linienEntfernen(g, breite, hoehe, s, 1);
  dunkleFelderAufhellen(g, breite, hoehe, s, 1);
  zeiten.grau.push(performance.now() - t);
  const p = new Uint8ClampedArray(breite * hoehe * 4);
  for (let i = 0; i < breite * hoehe; i++) {
    p[4 * i] = p[4 * i + 1] = p[4 * i + 2] = grau[i];
    p[4 * i + 3] = 255;
  }
  t = performance.now();
  linienEntfernen(p, breite, hoehe, s, 4);
  dunkleFelderAufhellen(p, breite, hoehe, s, 4);
  zeiten.rgba.push(performance.now() - t);
  t = performance.now();
  const verteilung = new Uint32Array(256);
  for (let k = 0; k < g.length; k++) verteilung[g[k]]++;
  zeiten.boden.push(performance.now() - t);
}
const mg = median(zeiten.grau);
const mb = median(zeiten.boden);
console.log(`Vorbereitung grau: ${mg.toFixed(1)} ms je Seite (${(mg / mb).toFixed(1)}× ein Durchgang über die Seite, ${mb.toFixed(1)} ms)`);
console.log(`Vorbereitung RGBA: ${median(zeiten.rgba).toFixed(1)} ms je Seite`);
console.log(`${runden} Runden, Mediane; Last nachher: ${last()}`);
