#!/usr/bin/env node
// Writes a measurement set of invoices whose text layers are written the way
// other PDF producers than a browser write them: cells placed one by one,
// glyphs placed one by one without blanks, TJ arrays with kerning and word
// gaps as offsets, content out of reading order, scaled text and forms, and
// text prints in a fixed pitch, notes set upwards in the margin, and the
// invisible text an OCR program lays over a scan, templates whose values
// are filled into form fields, and fonts whose text cannot be read; pages
// turned by their rotation or moved off 0 0, Type 3 fonts and ligatures,
// text hidden beside the visible, report bands with hyphenated
// descriptions and grouped amounts, a collective invoice over two pages.
// The PDFs come from our own small writer
// (pdf.mjs); the records and their truth are the generated set's
// (../layouts/grund.mjs). The set is the same on every run (a fixed seed).
//
//   node erzeugen.mjs --ausgabe ORDNER
//
// ORDNER/pdf/NAME.pdf is the invoice, ORDNER/soll/NAME.json its truth.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs } from 'node:util';

import { rechnung, soll, zufall } from '../layouts/grund.mjs';
import { ERZEUGER } from './layouts.mjs';
import { pdfSeite } from './pdf.mjs';
import { STILE } from './stile.mjs';

const JE_STIL = 6;

// Sellers and buyers of this set, apart from the generated set's.
const VERKAEUFER = [
  'Quellwerk Armaturen GmbH', 'Tannenhof Bürobedarf KG', 'Lorenz & Pape Elektrotechnik OHG', 'Salzach Verpackung GmbH',
  'Ostwind Kältetechnik GmbH', 'Druckerei Wellbrock e.K.', 'Mertens Fliesenhandel GmbH', 'Birkenfeld IT-Service UG (haftungsbeschränkt)',
];
const KAEUFER = [
  'Seniorenresidenz Am Weiher GmbH', 'Bootswerft Harms KG', 'Tierarztpraxis Dr. Ebeling', 'Golfclub Heidesee e.V.',
  'Reisebüro Fernweh GmbH', 'Landbäckerei Ostermann GmbH', 'Planungsbüro Kranz und Weiß PartG', 'Camping Seeblick GmbH',
];

const PRODUZENTEN = {
  zellen: 'Shop-PDF 1.8', glyphen: 'Berichtsdrucker 11.5', kerning: 'Satzsystem 3.2',
  unordnung: 'Formularserver 7', skaliert: 'Vorlagendruck 2024', textdruck: 'Textdruck 4.1', ocrschicht: 'Scan-OCR 9', formular: 'Formularausfüller 2', privat: 'Kassendruck 5',
  gedreht: 'Bürodruck 16', schriften: 'Etikettendruck 3', verdeckt: 'Vorlagenarchiv 8', baender: 'Berichtsband 12',
};

export function belege() {
  const liste = [];
  ERZEUGER.forEach((e, l) => {
    for (let i = 0; i < JE_STIL; i++) {
      const r = zufall(76000 + 100 * l + i);
      const re = rechnung(r, { ...e.satz, anzahl: r.zahl(e.satz.anzahl[0], e.satz.anzahl[1]) });
      re.verkaeufer.name = r.wahl(VERKAEUFER);
      re.kaeufer.name = r.wahl(KAEUFER);
      re.nummer = e.nummer(r);
      // A layout gives a page, or its pages in order.
      const [blatt, ...folgende] = [e.layout(re, r)].flat();
      const { inhalt, bilder = [], formen = [], felder = [], privat = false, schriften: weitere = {}, seite = {} } = STILE[e.stil](blatt, r);
      const folgeseiten = folgende.map((b) => STILE[e.stil](b, r));
      const schriften = { F1: blatt.schriften.r, F2: blatt.schriften.f, ...weitere };
      const pdf = pdfSeite({ inhalt, schriften, bilder, formen, felder, privat, produzent: PRODUZENTEN[e.stil], ...seite, folgeseiten });
      liste.push({ name: `${e.name}-${i + 1}`, pdf, soll: soll(re, { einheit: e.einheit !== false }) });
    }
  });
  return liste;
}

const { values: werte } = parseArgs({ options: { ausgabe: { type: 'string' } } });
if (!werte.ausgabe) {
  console.error('Aufruf: node erzeugen.mjs --ausgabe ORDNER');
  process.exit(2);
}
for (const ordner of ['pdf', 'soll']) mkdirSync(join(werte.ausgabe, ordner), { recursive: true });
const liste = belege();
for (const b of liste) {
  writeFileSync(join(werte.ausgabe, 'pdf', `${b.name}.pdf`), b.pdf);
  writeFileSync(join(werte.ausgabe, 'soll', `${b.name}.json`), `${JSON.stringify(b.soll, null, 1)}\n`);
}
console.error(`${liste.length} Belege in ${ERZEUGER.length} Erzeugerstilen geschrieben.`);
