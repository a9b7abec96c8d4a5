#!/usr/bin/env node
// The third blind set: German invoices of six more kinds of business that
// none of the other measurement sets print, written by someone who has not
// read the recognition rules, from how such invoices are printed in practice.
// It is kept apart from whoever writes those rules: they do not open these
// layouts until their work is measured, so that the share measured here stays
// an estimate of what recognition makes of documents it was never tuned for.
// Do not add rules for the words, labels or arrangements found here; a kind
// recognition reads badly is a finding, not a task.
//
// Each layout (one file under layouts/) makes its own invoice records from a
// seeded random source and prints them as HTML; Debian's headless Chromium
// prints the PDF and the truth is written as an invoice record (JSON of
// `Daten`) beside it. The set is the same on every run.
//
//   node erzeugen.mjs --ausgabe ORDNER [--html] [--scan]
//
// ORDNER/pdf/NAME.pdf is the printed invoice, ORDNER/soll/NAME.json its truth;
// with --html the HTML is kept as ORDNER/html/NAME.html; with --scan each page
// is printed as an office scanner gives it (../scan.mjs), for the OCR road.
// ../messen_blind3.sh measures it. How the truth is set, and the shares first
// measured, are in ERGEBNISSE.md beside this file.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs } from 'node:util';

import { browserStarten } from '../../../../frontend/werkzeuge/pruefstand.mjs';
import { zufall } from '../layouts/grund.mjs';
import { gescannt } from '../scan.mjs';
import spedition from './layouts/spedition.mjs';
import tierarzt from './layouts/tierarzt.mjs';
import itservice from './layouts/itservice.mjs';
import miete from './layouts/miete.mjs';
import autohaus from './layouts/autohaus.mjs';
import onlineshop from './layouts/onlineshop.mjs';

// New layouts go at the end, so that the invoices of the others stay the same.
const LAYOUTS = [spedition, tierarzt, itservice, miete, autohaus, onlineshop];
const JE_LAYOUT = 5;

export function belege() {
  const liste = [];
  LAYOUTS.forEach((layout, l) => {
    for (let i = 0; i < JE_LAYOUT; i++) {
      const r = zufall(830000 + 1000 * l + i);
      const { html, soll } = layout.beleg(r, i);
      liste.push({ name: `${layout.name}-${i + 1}`, nr: 600 + liste.length, html, soll });
    }
  });
  return liste;
}

const { values: werte } = parseArgs({
  options: { ausgabe: { type: 'string' }, html: { type: 'boolean' }, scan: { type: 'boolean' } },
});
if (!werte.ausgabe) {
  console.error('Aufruf: node erzeugen.mjs --ausgabe ORDNER [--html] [--scan]');
  process.exit(2);
}
for (const ordner of ['pdf', 'soll', ...(werte.html ? ['html'] : [])]) mkdirSync(join(werte.ausgabe, ordner), { recursive: true });

const liste = belege();
const browser = await browserStarten();
try {
  // Scripts off and no network, as the program prints.
  const kontext = await browser.newContext({ javaScriptEnabled: false, offline: true });
  const seite = await kontext.newPage();
  // The scanner's image work needs scripts, in a context of its own.
  const rechner = werte.scan ? await (await browser.newContext({ offline: true })).newPage() : null;
  for (const b of liste) {
    await seite.setContent(b.html, { waitUntil: 'load' });
    const pdf = werte.scan
      ? await gescannt(kontext, rechner, seite, b.html, b.nr)
      : await seite.pdf({ preferCSSPageSize: true, printBackground: true });
    writeFileSync(join(werte.ausgabe, 'pdf', `${b.name}.pdf`), pdf);
    writeFileSync(join(werte.ausgabe, 'soll', `${b.name}.json`), `${JSON.stringify(b.soll, null, 1)}\n`);
    if (werte.html) writeFileSync(join(werte.ausgabe, 'html', `${b.name}.html`), b.html);
  }
} finally {
  await browser.close();
}
console.error(`${liste.length} Belege in ${LAYOUTS.length} Layouts geschrieben.`);
