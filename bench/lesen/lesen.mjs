#!/usr/bin/env node
// Pages per second of reading PDFs into the page model, in Debian's headless
// Chromium with the front end's own modules: text-layer pages and OCR pages.
//   node bench/lesen/lesen.mjs [--ocr-seiten N] [--text-seiten N]
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { parseArgs } from 'node:util';

import { FRONTEND, browserStarten, seiteOeffnen, seitenmodellLesen, serverStarten } from '../../frontend/werkzeuge/pruefstand.mjs';
import { gescannt, textPdf } from '../../frontend/tests/pdf-bau.mjs';

const { values } = parseArgs({
  options: { 'text-seiten': { type: 'string', default: '100' }, 'ocr-seiten': { type: 'string', default: '2' } },
});
const textSeiten = Number(values['text-seiten']);
const ocrSeiten = Math.max(1, Math.min(2, Number(values['ocr-seiten'])));

const TESTDATEN = process.env.ZELTO_TESTDATEN ?? resolve(FRONTEND, '..', '..', 'shared', 'testdata');
const EINFACH = join(TESTDATEN, 'zugferd-corpus/ZUGFeRDv2/correct/intarsys/EN16931/zugferd_2p0_EN16931_Einfach.pdf');

// An invoice-like page: 45 lines of three columns.
const seite = (n) =>
  Array.from({ length: 45 }, (_, i) => [
    { x: 50, y: 60 + i * 16, text: `Position ${n * 45 + i + 1} Artikelbeschreibung mit Text` },
    { x: 330, y: 60 + i * 16, text: `${(i + 1) * 3} Stk` },
    { x: 450, y: 60 + i * 16, text: `${(i * 17.35).toFixed(2).replace('.', ',')} EUR` },
  ]).flat();

const originale = new Map([
  ['text', textPdf({ seiten: Array.from({ length: textSeiten }, (_, n) => seite(n)) })],
  ['scan', gescannt(EINFACH, { dpi: 150, erste: 1, letzte: ocrSeiten })],
  ['original', readFileSync(EINFACH)],
]);

const server = await serverStarten({ originale });
const browser = await browserStarten();
try {
  const s = await seiteOeffnen(browser, server);
  await seitenmodellLesen(s, 'original'); // warm-up: renderer loaded and compiled

  // Median time of a whole reading, and of the part after the OCR engine
  // had started (from its first progress report of recognising).
  let ersteErkennung = null;
  const melden = (f) => {
    if (ersteErkennung === null && f.text.includes('(Scan)')) ersteErkennung = performance.now();
  };
  const median = (werte) => werte.sort((a, b) => a - b)[Math.floor(werte.length / 2)];
  const messen = async (id, runden) => {
    const zeiten = [];
    const ohneStart = [];
    let modell;
    for (let r = 0; r < runden; r++) {
      ersteErkennung = null;
      const t0 = performance.now();
      const erg = await seitenmodellLesen(s, id, melden);
      const t1 = performance.now();
      zeiten.push(t1 - t0);
      if (ersteErkennung !== null) ohneStart.push(t1 - ersteErkennung);
      if (erg.fehler) throw new Error(erg.fehler);
      modell = erg.modell;
    }
    return { ms: median(zeiten), msOhneStart: ohneStart.length ? median(ohneStart) : null, modell };
  };

  const text = await messen('text', 3);
  const zeilen = text.modell.seiten.reduce((n, x) => n + x.zeilen.length, 0);
  console.log(
    `Textseiten: ${textSeiten} Seiten in ${text.ms.toFixed(0)} ms = ${((textSeiten * 1000) / text.ms).toFixed(1)} Seiten/s (${zeilen} Zeilen, Median aus 3)`,
  );
  const ocr = await messen('scan', 2);
  const quellen = ocr.modell.seiten.map((x) => x.quelle).join(',');
  console.log(
    `OCR-Seiten:  ${ocrSeiten} Seiten in ${ocr.ms.toFixed(0)} ms = ${((ocrSeiten * 1000) / ocr.ms).toFixed(2)} Seiten/s (${quellen}; Start der Texterkennung inbegriffen, Median aus 2)`,
  );
  console.log(
    `             ohne Start der Texterkennung: ${ocr.msOhneStart.toFixed(0)} ms = ${((ocrSeiten * 1000) / ocr.msOhneStart).toFixed(2)} Seiten/s`,
  );
} finally {
  await browser.close();
  await server.schliessen();
}
