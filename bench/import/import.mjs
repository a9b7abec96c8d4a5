#!/usr/bin/env node
// Import → page model → recognition → draft of a plain one-page PDF through
// the program's loopback bridge, as the case page does it, against the floor
// `pdftotext -bbox` of the same PDF, in one run: each round imports a new PDF
// (an invoice number of its own), reads it in the page with the front end's
// module, hands the model to recognition; the floor runs in the same round.
// "vorher" reads the same PDF as the module did before it kept one renderer
// worker for the whole run (a new worker per document), side by side.
//
//   node bench/import/import.mjs [--runden 7]      (needs build/app/zelto)
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';

import { seiteMitBruecke } from '../../frontend/werkzeuge/brueckenstand.mjs';
import { browserStarten } from '../../frontend/werkzeuge/pruefstand.mjs';
import { textPdf } from '../../frontend/tests/pdf-bau.mjs';

const { values } = parseArgs({ options: { runden: { type: 'string', default: '7' } } });
const runden = Math.max(1, Number(values.runden));

const ordner = mkdtempSync(join(tmpdir(), 'zelto-bench-import-'));
// One PDF per import (the bridge refuses a second import of the same file).
const pdfs = Array.from({ length: 2 * runden + 1 }, (_, r) => {
  const pfad = join(ordner, `rechnung-${r}.pdf`);
  const zeilen = [
    { x: 50, y: 60, text: 'Muster Bürobedarf GmbH · Hauptstraße 1 · 10115 Berlin', groesse: 14 },
    { x: 50, y: 150, text: `Rechnung Nr. RE-2026-${1000 + r}` },
    { x: 400, y: 150, text: 'Datum: 12.03.2026' },
    ...Array.from({ length: 12 }, (_, i) => [
      { x: 50, y: 220 + i * 16, text: `Position ${i + 1} Büroartikel` },
      { x: 450, y: 220 + i * 16, text: `${(i * 7.5 + 3).toFixed(2).replace('.', ',')} EUR` },
    ]).flat(),
    { x: 50, y: 450, text: 'Summe brutto' },
    { x: 450, y: 450, text: '1.234,56 EUR' },
  ];
  writeFileSync(pfad, textPdf({ seiten: [zeilen] }));
  return pfad;
});

const nachher = [];
const vorher = [];
const boden = [];
const schritte = []; // per import of the current way: bridge import, page model, recognition → draft
const browser = await browserStarten();
const enden = [];
try {
  const t = { after: (f) => enden.push(f) };
  const { seite } = await seiteMitBruecke(t, browser, { dialoge: pdfs.map((p) => [p]) });
  // One whole import inside the page, as the case page does it: the page
  // model stays in the page and goes to recognition from there (a model
  // carried out to this process and back would be timed as well).
  // `neuerArbeiter` reads as before (a worker per document).
  const importieren = async (neuerArbeiter) => {
    const z = await seite.evaluate(async (neu) => {
      const api = await import('/js/api.js');
      const lesen = await import('/js/lesen.js');
      const pdfjs = neu ? await import('/vendor/pdfjs/pdf.min.mjs') : null;
      const t0 = performance.now();
      const [meldung] = await api.rufe('PDFImportieren');
      if (!meldung.ok) throw new Error(meldung.text);
      const t1 = performance.now();
      let dok;
      if (neu) {
        const antwort = await fetch(`/original/${meldung.vorgangId}`, { headers: { 'X-Zelto-Token': api.brueckenToken() } });
        const bytes = new Uint8Array(await antwort.arrayBuffer());
        dok = await pdfjs.getDocument({ data: bytes, isEvalSupported: false, enableXfa: false }).promise;
      } else {
        dok = await lesen.dokumentLaden(meldung.vorgangId);
      }
      let modell;
      try {
        modell = await lesen.einlesen(dok, () => {});
      } finally {
        await dok.destroy();
      }
      const t2 = performance.now();
      await api.rufe('ErkennungSpeichern', meldung.vorgangId, modell, false);
      const t3 = performance.now();
      return [t1 - t0, t2 - t1, t3 - t2, t3 - t0];
    }, neuerArbeiter);
    if (!neuerArbeiter) schritte.push(z.slice(0, 3));
    return z[3];
  };
  await importieren(false); // warm-up: modules loaded, worker started
  for (let r = 1; r <= runden; r++) {
    const t0 = performance.now();
    spawnSync('pdftotext', ['-bbox', pdfs[r], '-'], { stdio: 'ignore' });
    boden.push(performance.now() - t0);
    if (r % 2) {
      nachher.push(await importieren(false));
      vorher.push(await importieren(true));
    } else {
      vorher.push(await importieren(true));
      nachher.push(await importieren(false));
    }
  }
} finally {
  for (const f of enden) await f().catch(() => {});
  await browser.close();
  rmSync(ordner, { recursive: true, force: true });
}
const median = (w) => [...w].sort((a, b) => a - b)[Math.floor(w.length / 2)];
const b = median(boden);
console.log(`Import → Entwurf über die Brücke, einseitige PDF, ${runden} Runden, Mediane, Verhältnis zu pdftotext -bbox (gleicher Lauf)`);
console.log(`pdftotext -bbox (Boden)           ${b.toFixed(1).padStart(7)} ms  1.00×`);
console.log(`Zelto (ein Worker für alles)      ${median(nachher).toFixed(1).padStart(7)} ms  ${(median(nachher) / b).toFixed(2)}×`);
console.log(`vorher (ein Worker je Dokument)   ${median(vorher).toFixed(1).padStart(7)} ms  ${(median(vorher) / b).toFixed(2)}×`);
const schritt = (i) => median(schritte.slice(1).map((s) => s[i])).toFixed(1).padStart(7);
console.log(`Schritte: Import ${schritt(0)} ms · Seitenmodell ${schritt(1)} ms · Erkennung → Entwurf ${schritt(2)} ms`);
