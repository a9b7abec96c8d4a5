#!/usr/bin/env node
// Pages per second of reading PDFs into the page model, in Debian's headless
// Chromium with the front end's own modules: text-layer pages and OCR pages;
// and one scanned page (200 dpi grey JPEG in a PDF) against the native OCR
// engine on the same image (`tesseract -l deu --psm 4`), in turns.
//   node bench/lesen/lesen.mjs [--ocr-seiten N] [--text-seiten N] [--runden N]
import { execFile, execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { availableParallelism, loadavg, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { parseArgs } from 'node:util';

import { FRONTEND, browserStarten, seiteOeffnen, seitenmodellLesen, serverStarten } from '../../frontend/werkzeuge/pruefstand.mjs';
import { bildPdf, gescannt, textPdf } from '../../frontend/tests/pdf-bau.mjs';

const { values } = parseArgs({
  options: {
    'text-seiten': { type: 'string', default: '100' },
    'ocr-seiten': { type: 'string', default: '2' },
    runden: { type: 'string', default: '5' },
    'scan-seiten': { type: 'string', default: '10' },
    vorher: { type: 'boolean', default: false },
  },
});
const runden = Math.max(1, Number(values.runden));
const textSeiten = Number(values['text-seiten']);
const ocrSeiten = Math.max(1, Math.min(2, Number(values['ocr-seiten'])));
const scanSeiten = Math.max(1, Number(values['scan-seiten']));

// The native engine on one thread, as each of the page model's engines runs:
// its own threads spin on a busy machine and measure the load, not the engine.
const EINFAEDIG = { ...process.env, OMP_THREAD_LIMIT: '1' };

const TESTDATEN = process.env.ZELTO_TESTDATEN ?? resolve(FRONTEND, '..', '..', 'shared', 'testdata');
const EINFACH = join(TESTDATEN, 'zugferd-corpus/ZUGFeRDv2/correct/intarsys/EN16931/zugferd_2p0_EN16931_Einfach.pdf');

// An invoice-like page: 45 lines of three columns.
const seite = (n) =>
  Array.from({ length: 45 }, (_, i) => [
    { x: 50, y: 60 + i * 16, text: `Position ${n * 45 + i + 1} Artikelbeschreibung mit Text` },
    { x: 330, y: 60 + i * 16, text: `${(i + 1) * 3} Stk` },
    { x: 450, y: 60 + i * 16, text: `${(i * 17.35).toFixed(2).replace('.', ',')} EUR` },
  ]).flat();

// Page 1 as a scanner delivers it: a 200 dpi grey JPEG, put into a PDF.
const ordner = mkdtempSync(join(tmpdir(), 'zelto-lesen-'));
execFileSync('pdftoppm', ['-r', '200', '-f', '1', '-l', '1', '-gray', '-jpeg', '-singlefile', EINFACH, join(ordner, 'seite')]);
const SCANBILD = join(ordner, 'seite.jpg');
// A scan of several pages: pages 1 and 2 in turn, 200 dpi grey JPEGs.
execFileSync('pdftoppm', ['-r', '200', '-f', '2', '-l', '2', '-gray', '-jpeg', '-singlefile', EINFACH, join(ordner, 'seite2')]);
const SCANBILDER = Array.from({ length: scanSeiten }, (_, i) => join(ordner, i % 2 ? 'seite2.jpg' : 'seite.jpg'));

const originale = new Map([
  ['scan200', bildPdf([readFileSync(SCANBILD)], 200)],
  ['scanMehr', bildPdf(SCANBILDER.map((b) => readFileSync(b)), 200)],
  ['text', textPdf({ seiten: Array.from({ length: textSeiten }, (_, n) => seite(n)) })],
  ['scan', gescannt(EINFACH, { dpi: 150, erste: 1, letzte: ocrSeiten })],
  ['original', readFileSync(EINFACH)],
]);

const server = await serverStarten({ originale });
const browser = await browserStarten();
try {
  const s = await seiteOeffnen(browser, server);
  await seitenmodellLesen(s, 'original'); // warm-up: renderer loaded and compiled
  // When a reading's first page reaches an engine: the first page handed to
  // an engine's worker to be read (the engine's library posts it as a
  // "recognize" task; a rectangle read again carries its rectangle), from
  // the reading's start, in the page's own clock.
  await s.evaluate(() => {
    const posten = Worker.prototype.postMessage;
    Worker.prototype.postMessage = function (daten, ...rest) {
      if (daten?.action === 'recognize' && !daten.payload?.options?.rectangle && globalThis.zeltoErsteSeite === null) {
        globalThis.zeltoErsteSeite = performance.now() - globalThis.zeltoLesebeginn;
      }
      return posten.call(this, daten, ...rest);
    };
  });
  const bisMotor = [];
  const lesenMitMotor = async (id) => {
    await s.evaluate(() => {
      globalThis.zeltoLesebeginn = performance.now();
      globalThis.zeltoErsteSeite = null;
    });
    const erg = await seitenmodellLesen(s, id);
    bisMotor.push(await s.evaluate(() => globalThis.zeltoErsteSeite));
    return erg;
  };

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

  // One scanned page against the native engine on the same image, in turns;
  // the page model's engine is started already (it serves every page and
  // document of a run), the native one starts with every call.
  // (The first reading of the page above, with the engine's start, is shown as well.)
  const tKalt = performance.now();
  await seitenmodellLesen(s, 'scan200');
  const kaltMs = performance.now() - tKalt;
  const seiteZeiten = [];
  const bodenZeiten = [];
  for (let r = 0; r < runden; r++) {
    let t0 = performance.now();
    const erg = await lesenMitMotor('scan200');
    seiteZeiten.push(performance.now() - t0);
    if (erg.fehler) throw new Error(erg.fehler);
    t0 = performance.now();
    execFileSync('tesseract', [SCANBILD, join(ordner, 'boden'), '-l', 'deu', '--psm', '4'], { stdio: 'ignore', env: EINFAEDIG });
    bodenZeiten.push(performance.now() - t0);
  }
  const seiteMs = median(seiteZeiten);
  const bodenMs = median(bodenZeiten);
  console.log(
    `Scanseite 200 dpi grau: ${seiteMs.toFixed(0)} ms, tesseract -l deu --psm 4 (Boden) ${bodenMs.toFixed(0)} ms: ${(seiteMs / bodenMs).toFixed(2)}× (Median aus ${runden}; erste Lesung dieser Seite ${kaltMs.toFixed(0)} ms)`,
  );
  const seiteBisMotor = bisMotor.splice(0);
  console.log(
    `  Start → erste Seite am Motor: ${median([...seiteBisMotor]).toFixed(0)} ms (${seiteBisMotor.map((x) => x.toFixed(0)).join(', ')})`,
  );

  // A scan of several pages against the native engine on the same images,
  // as many at once as the page model runs engines (the cores, at most 4),
  // in turns; ratio within each round, median and range over the rounds. The
  // page model's engines run already (started once per run); the first
  // reading, with their start, is given beside it.
  const zugleich = await s.evaluate(async () => {
    const { OCR_MAX_MOTOREN } = await import('/js/lesen.js');
    return Math.max(1, Math.min(OCR_MAX_MOTOREN, navigator.hardwareConcurrency || 1));
  });
  const nativ = async () => {
    let naechstes = 0;
    const einer = async () => {
      while (naechstes < SCANBILDER.length) {
        const i = naechstes++;
        await new Promise((ok, fehl) =>
          execFile('tesseract', [SCANBILDER[i], join(ordner, `boden${i}`), '-l', 'deu', '--psm', '4'], { env: EINFAEDIG }, (e) => (e ? fehl(e) : ok())),
        );
      }
    };
    await Promise.all(Array.from({ length: zugleich }, einer));
  };
  const tErst = performance.now();
  await seitenmodellLesen(s, 'scanMehr');
  const erstMs = performance.now() - tErst;
  const verhaeltnisse = [];
  const mehrZeiten = [];
  const nativZeiten = [];
  for (let r = 0; r < runden; r++) {
    let t0 = performance.now();
    const erg = await lesenMitMotor('scanMehr');
    const zMs = performance.now() - t0;
    if (erg.fehler) throw new Error(erg.fehler);
    t0 = performance.now();
    await nativ();
    const nMs = performance.now() - t0;
    mehrZeiten.push(zMs);
    nativZeiten.push(nMs);
    verhaeltnisse.push(zMs / nMs);
  }
  const zeile = (name, z, n, vh, bodenText, zusatz) => {
    const v = [...vh].sort((a, b) => a - b);
    console.log(
      `${name}: ${median([...z]).toFixed(0)} ms, Boden tesseract -l deu --psm 4, ${bodenText}: ${median([...n]).toFixed(0)} ms: ` +
        `${median([...vh]).toFixed(2)}× (${v[0].toFixed(2)}–${v.at(-1).toFixed(2)}; ${runden} Runden im Wechsel: ` +
        `${vh.map((x) => `${x.toFixed(2)}×`).join(', ')}${zusatz}; ` +
        `${availableParallelism()} Kerne verfügbar, Last ${loadavg()[0].toFixed(1)})`,
    );
  };
  zeile(`Scan ${scanSeiten} Seiten 200 dpi grau`, mehrZeiten, nativZeiten, verhaeltnisse, `${zugleich} zugleich`,
    `; erste Lesung mit Start der Motoren ${erstMs.toFixed(0)} ms`);
  const mehrBisMotor = bisMotor.splice(0);
  console.log(
    `  Start → erste Seite am Motor: ${median([...mehrBisMotor]).toFixed(0)} ms (${mehrBisMotor.map((x) => x.toFixed(0)).join(', ')})`,
  );

  // With --vorher: the same scan read by one engine, the pages one after
  // another, as the page model read them before, against the native engine
  // on one image after another.
  if (values.vorher) {
    const eins = await browser.newPage();
    eins.setDefaultTimeout(0);
    await eins.addInitScript(() => Object.defineProperty(Navigator.prototype, 'hardwareConcurrency', { get: () => 1 }));
    await eins.goto(server.adresse);
    await seitenmodellLesen(eins, 'scanMehr');
    const z = [];
    const n = [];
    const vh = [];
    for (let r = 0; r < runden; r++) {
      let t0 = performance.now();
      const erg = await seitenmodellLesen(eins, 'scanMehr');
      const zMs = performance.now() - t0;
      if (erg.fehler) throw new Error(erg.fehler);
      t0 = performance.now();
      for (let i = 0; i < SCANBILDER.length; i++)
        execFileSync('tesseract', [SCANBILDER[i], join(ordner, `boden${i}`), '-l', 'deu', '--psm', '4'], { stdio: 'ignore', env: EINFAEDIG });
      const nMs = performance.now() - t0;
      z.push(zMs);
      n.push(nMs);
      vh.push(zMs / nMs);
    }
    zeile(`vorher: ein Motor, Seiten nacheinander`, z, n, vh, 'eine Seite nach der anderen', '');
    await eins.close();
  }
} finally {
  await browser.close();
  await server.schliessen();
  rmSync(ordner, { recursive: true, force: true });
}
