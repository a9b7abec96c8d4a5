#!/usr/bin/env node
// The page model per file against its floor, in one run: every PDF of the
// corpus (../shared/testdata/zugferd-corpus) read
//   - by `pdftotext -bbox` (the floor: one process per file, as a tool would),
//   - by pdf.js alone, text of every page, one worker reused (the renderer's own floor),
//   - by the front end's reading module (`dokumentLaden` + `einlesen`, as the program does),
//   - with --vorher COMMIT also by that commit's reading module, side by side,
// round after round in turn, so that all see the same load. Prints medians per
// file and the ratios to the floor; the letterhead render (`kopfLesen`) apart.
//
//   node bench/seitenmodell/seitenmodell.mjs [--runden 3] [--vorher COMMIT]
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, symlinkSync, mkdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { parseArgs } from 'node:util';

import { DIST, FRONTEND, browserStarten, seiteOeffnen, serverStarten } from '../../frontend/werkzeuge/pruefstand.mjs';

const { values } = parseArgs({ options: { runden: { type: 'string', default: '3' }, vorher: { type: 'string' } } });
const runden = Math.max(1, Number(values.runden));
const TESTDATEN = process.env.ZELTO_TESTDATEN ?? resolve(FRONTEND, '..', '..', 'shared', 'testdata');
const KORPUS = join(TESTDATEN, 'zugferd-corpus');

function pdfs(ordner) {
  const liste = [];
  for (const e of readdirSync(ordner, { withFileTypes: true })) {
    const p = join(ordner, e.name);
    if (e.isDirectory()) liste.push(...pdfs(p));
    else if (e.name.toLowerCase().endsWith('.pdf')) liste.push(p);
  }
  return liste.sort();
}
let dateien;
try {
  dateien = pdfs(KORPUS);
} catch {
  console.log(`Übersprungen: ${KORPUS} fehlt.`);
  process.exit(0);
}

// The served folder: dist/ itself, plus the front-end modules of that commit
// as js-vorher/ when asked for: the reading is spread over several modules,
// and all of them are that commit's.
let wurzel = DIST;
let tmp = null;
if (values.vorher) {
  tmp = mkdtempSync(join(tmpdir(), 'zelto-bench-'));
  for (const e of readdirSync(DIST)) symlinkSync(join(DIST, e), join(tmp, e));
  mkdirSync(join(tmp, 'js-vorher'));
  const git = (...args) => execFileSync('git', ['-C', resolve(FRONTEND, '..'), ...args]);
  const namen = git('ls-tree', '--name-only', `${values.vorher}:frontend/dist/js`).toString().split('\n').filter(Boolean);
  for (const name of namen) writeFileSync(join(tmp, 'js-vorher', name), git('show', `${values.vorher}:frontend/dist/js/${name}`));
  wurzel = tmp;
}

const originale = new Map(dateien.map((d, i) => [String(i), readFileSync(d)]));
const server = await serverStarten({ wurzel, originale });
const browser = await browserStarten();
const median = (w) => [...w].sort((a, b) => a - b)[Math.floor(w.length / 2)];
const zeiten = { boden: [], pdfjs: [], zelto: [], kopf: [], vorher: [], vorherKopf: [] };
let fehler = 0;
try {
  const seite = await seiteOeffnen(browser, server);
  // One reading in the page: the module's own way, timed there.
  const lesen = (modul, id) =>
    seite.evaluate(
      async ([modul, id]) => {
        const l = await import(modul);
        const t0 = performance.now();
        const dok = await l.dokumentLaden(id);
        try {
          const m = await l.einlesen(dok);
          const t1 = performance.now();
          await l.kopfLesen(dok);
          const t2 = performance.now();
          return { ms: t1 - t0, kopf: t2 - t1, ok: m.seiten.length > 0 };
        } finally {
          await dok.destroy();
        }
      },
      [modul, id],
    );
  // pdf.js alone: every page's text, one worker for all documents.
  const nurPdfjs = (id) =>
    seite.evaluate(async (id) => {
      const pdfjs = await import('/vendor/pdfjs/pdf.min.mjs');
      pdfjs.GlobalWorkerOptions.workerSrc = '/js/pdf-arbeiter.js';
      globalThis.benchArbeiter ??= new pdfjs.PDFWorker();
      const t0 = performance.now();
      const bytes = new Uint8Array(await (await fetch(`/original/${id}`)).arrayBuffer());
      const dok = await pdfjs.getDocument({ data: bytes, worker: globalThis.benchArbeiter, isEvalSupported: false }).promise;
      for (let nr = 1; nr <= dok.numPages; nr++) await (await dok.getPage(nr)).getTextContent();
      await dok.destroy();
      return performance.now() - t0;
    }, id);
  await lesen('/js/lesen.js', '0'); // warm-up: modules loaded and compiled
  if (values.vorher) await lesen('/js-vorher/lesen.js', '0');
  await nurPdfjs('0');
  for (let r = 0; r < runden; r++) {
    for (const [i, datei] of dateien.entries()) {
      const t0 = performance.now();
      const p = spawnSync('pdftotext', ['-bbox', datei, '-'], { stdio: ['ignore', 'ignore', 'ignore'] });
      zeiten.boden.push(performance.now() - t0);
      if (p.status !== 0) fehler++;
      zeiten.pdfjs.push(await nurPdfjs(String(i)));
      const z = await lesen('/js/lesen.js', String(i));
      zeiten.zelto.push(z.ms);
      zeiten.kopf.push(z.kopf);
      if (values.vorher) {
        const v = await lesen('/js-vorher/lesen.js', String(i));
        zeiten.vorher.push(v.ms);
        zeiten.vorherKopf.push(v.kopf);
      }
    }
  }
} finally {
  await browser.close();
  await server.schliessen();
  if (tmp) rmSync(tmp, { recursive: true, force: true });
}
const boden = median(zeiten.boden);
const zeile = (name, w) => console.log(`${name.padEnd(44)} ${median(w).toFixed(1).padStart(7)} ms  ${(median(w) / boden).toFixed(2)}×`);
console.log(`${dateien.length} PDFs × ${runden} Runden, Mediane je Datei, Verhältnis zu pdftotext -bbox (gleicher Lauf)`);
zeile('pdftotext -bbox (Boden)', zeiten.boden);
zeile('pdf.js-Text, ein Worker', zeiten.pdfjs);
zeile('Seitenmodell (einlesen)', zeiten.zelto);
zeile('  + Briefkopf (kopfLesen) allein', zeiten.kopf);
if (values.vorher) {
  zeile(`Seitenmodell ${values.vorher} (einlesen)`, zeiten.vorher);
  zeile(`  + Briefkopf ${values.vorher} allein`, zeiten.vorherKopf);
}
if (fehler) console.log(`pdftotext scheiterte ${fehler}-mal.`);
