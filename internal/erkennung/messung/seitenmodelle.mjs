#!/usr/bin/env node
// Builds the page model of every PDF below a folder with the front end's own
// reading modules (Debian's headless Chromium, as in the program) and writes
// each as JSON under the output folder, at the PDF's relative path with
// ".json" in place of ".pdf". The models keep their attachments; whoever
// measures recognition removes them.
//
//   node seitenmodelle.mjs --korpus ORDNER --ausgabe ORDNER
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { parseArgs } from 'node:util';

import {
  browserStarten,
  seiteOeffnen,
  seitenmodellLesen,
  serverStarten,
} from '../../../frontend/werkzeuge/pruefstand.mjs';

const { values: werte } = parseArgs({
  options: { korpus: { type: 'string' }, ausgabe: { type: 'string' } },
});
if (!werte.korpus || !werte.ausgabe) {
  console.error('Aufruf: node seitenmodelle.mjs --korpus ORDNER --ausgabe ORDNER');
  process.exit(2);
}

function pdfs(ordner) {
  const liste = [];
  for (const eintrag of readdirSync(ordner, { withFileTypes: true })) {
    const pfad = join(ordner, eintrag.name);
    if (eintrag.isDirectory()) liste.push(...pdfs(pfad));
    else if (eintrag.name.toLowerCase().endsWith('.pdf')) liste.push(pfad);
  }
  return liste.sort();
}

const dateien = pdfs(werte.korpus);
const originale = new Map();
dateien.forEach((datei, i) => originale.set(String(i), readFileSync(datei)));

const server = await serverStarten({ originale });
let browser = null;
let fehler = 0;
try {
  browser = await browserStarten();
  const seite = await seiteOeffnen(browser, server);
  const start = performance.now();
  let seitenZahl = 0;
  let ocrSeiten = 0;
  for (const [i, datei] of dateien.entries()) {
    const rel = relative(werte.korpus, datei);
    const ergebnis = await seitenmodellLesen(seite, String(i));
    if (ergebnis.fehler) {
      console.error(`${rel}: ${ergebnis.fehler}${ergebnis.ursache ? ` (${ergebnis.ursache})` : ''}`);
      fehler++;
      continue;
    }
    seitenZahl += ergebnis.modell.seiten.length;
    ocrSeiten += ergebnis.modell.seiten.filter((s) => s.quelle === 'ocr').length;
    const ziel = join(werte.ausgabe, rel.replace(/\.pdf$/i, '.json'));
    mkdirSync(dirname(ziel), { recursive: true });
    writeFileSync(ziel, `${JSON.stringify(ergebnis.modell)}\n`);
  }
  // The time to read a document, against which recognition time is judged.
  const je = (performance.now() - start) / Math.max(1, dateien.length);
  const jeSeite = (performance.now() - start) / Math.max(1, seitenZahl);
  console.error(`Seitenmodelle: ${je.toFixed(1)} ms je Dokument, ${jeSeite.toFixed(1)} ms je Seite (${seitenZahl} Seiten, davon ${ocrSeiten} mit Texterkennung).`);
} finally {
  await browser?.close();
  await server.schliessen();
}
console.error(`${dateien.length - fehler} von ${dateien.length} Seitenmodellen geschrieben.`);
process.exitCode = fehler > 0 ? 1 : 0;
