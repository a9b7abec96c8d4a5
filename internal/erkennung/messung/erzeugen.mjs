#!/usr/bin/env node
// Writes a measurement set of German invoices in the layouts that billing
// programs print, from invoice records whose truth is known here: each record
// becomes HTML in one of the layouts below, printed to PDF by Debian's headless
// Chromium (the printing the program uses), and its truth is written as an
// invoice record (JSON of `Daten`) beside it. Each layout is a file of its
// own under layouts/, the records and shared helpers are in layouts/grund.mjs. The set is the same on every run
// (a fixed seed), so measured shares can only change with the recognition.
//
//   node erzeugen.mjs --ausgabe ORDNER [--html] [--scan [--je-layout N]]
//
// ORDNER/pdf/NAME.pdf is the printed invoice, ORDNER/soll/NAME.json its truth;
// with --html the HTML is kept as ORDNER/html/NAME.html. With --scan each page
// is printed as an office scanner gives it (200 dpi grey JPEG, tilted by 0.3 to
// 1 degree either way, light grain and dust, seeded per invoice), so that
// reading takes the OCR road (slow: not part of the test command); --je-layout
// limits the invoices per layout, the others' scans stay the same.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs } from 'node:util';

import { browserStarten } from '../../../frontend/werkzeuge/pruefstand.mjs';
import { rechnung, soll, zufall } from './layouts/grund.mjs';
import bau from './layouts/bau.mjs';
import din5008 from './layouts/din5008.mjs';
import freiberuf from './layouts/freiberuf.mjs';
import grosshandel from './layouts/grosshandel.mjs';
import gutschrift from './layouts/gutschrift.mjs';
import handwerk from './layouts/handwerk.mjs';
import kopfleiste from './layouts/kopfleiste.mjs';
import mehrsatz from './layouts/mehrsatz.mjs';
import mehrzeilig from './layouts/mehrzeilig.mjs';
import mengeneinheit from './layouts/mengeneinheit.mjs';
import nebeneinander from './layouts/nebeneinander.mjs';
import person from './layouts/person.mjs';
import positionsbloecke from './layouts/positionsbloecke.mjs';
import positionsdaten from './layouts/positionsdaten.mjs';
import schluesselwert from './layouts/schluesselwert.mjs';
import werkstatt from './layouts/werkstatt.mjs';
import infokasten from './layouts/infokasten.mjs';
import stundennachweis from './layouts/stundennachweis.mjs';
import lieferanschrift from './layouts/lieferanschrift.mjs';
import bezugszeichen from './layouts/bezugszeichen.mjs';
import warenwirtschaft from './layouts/warenwirtschaft.mjs';
import schlussrechnung from './layouts/schlussrechnung.mjs';
import abonnement from './layouts/abonnement.mjs';
import inlinepreis from './layouts/inlinepreis.mjs';
import kostennote from './layouts/kostennote.mjs';
import nettounten from './layouts/nettounten.mjs';

// Each layout with the records it is printed from and how numbers look. New
// layouts go at the end, so that the invoices of the others stay the same.
const LAYOUTS = [
  din5008, schluesselwert, nebeneinander, handwerk, freiberuf, grosshandel, gutschrift, bau, mehrzeilig, kopfleiste,
  positionsbloecke, mengeneinheit, person, mehrsatz, positionsdaten, werkstatt, infokasten, stundennachweis, lieferanschrift,
  bezugszeichen, warenwirtschaft, schlussrechnung, abonnement, inlinepreis, kostennote, nettounten,
];
const JE_LAYOUT = 5;

export function belege() {
  const liste = [];
  LAYOUTS.forEach((layout, l) => {
    for (let i = 0; i < JE_LAYOUT; i++) {
      const r = zufall(1000 * (l + 1) + i);
      const s = layout.satz;
      const re = rechnung(r, {
        ...s,
        anzahl: r.zahl(s.anzahl[0], s.anzahl[1]),
        klein: (layout.name === 'freiberuf' && i % 2 === 0) || (layout.name === 'person' && i === 1),
      });
      if (layout.anpassen) layout.anpassen(re, r);
      re.nummer = layout.nummer(r);
      const einheit = layout.einheit !== false;
      liste.push({ name: `${layout.name}-${i + 1}`, nr: liste.length, html: layout.html(re, r), soll: soll(re, { einheit }) });
    }
  });
  return liste;
}

// ---------------------------------------------------------------- main

const { values: werte } = parseArgs({
  options: {
    ausgabe: { type: 'string' },
    html: { type: 'boolean' },
    scan: { type: 'boolean' },
    'je-layout': { type: 'string' },
  },
});
if (!werte.ausgabe) {
  console.error('Aufruf: node erzeugen.mjs --ausgabe ORDNER [--html]');
  process.exit(2);
}
for (const ordner of ['pdf', 'soll', ...(werte.html ? ['html'] : [])]) mkdirSync(join(werte.ausgabe, ordner), { recursive: true });

const jeLayout = Number(werte['je-layout'] ?? JE_LAYOUT);
const liste = belege().filter((b) => Number(b.name.split('-').pop()) <= jeLayout);
const browser = await browserStarten();

// A4 at about 200 dpi: 1654 × 2339 pixels.
const SCAN_BREITE = 1654;
const SCAN_HOEHE = 2339;

// What an office scanner makes of one printed page, done inside a page of the
// browser: the page's picture turned by `winkel` degrees about its middle on
// white paper, grey, the paper a little darker than white and the ink a little
// lighter than black, light grain and a few specks of dust from the seeded
// generator, stored as JPEG. Gives the JPEG's bytes as base64.
async function scanBild({ png, breite, hoehe, winkel, saat }) {
  const bild = new Image();
  bild.src = `data:image/png;base64,${png}`;
  await bild.decode();
  const c = document.createElement('canvas');
  c.width = breite;
  c.height = hoehe;
  const ctx = c.getContext('2d');
  ctx.fillStyle = '#fff';
  ctx.fillRect(0, 0, breite, hoehe);
  ctx.translate(breite / 2, hoehe / 2);
  ctx.rotate((winkel * Math.PI) / 180);
  ctx.drawImage(bild, -breite / 2, -hoehe / 2, breite, (bild.height * breite) / bild.width);
  let a = saat >>> 0;
  const zufall = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const gauss = () => Math.sqrt(-2 * Math.log(1 - zufall())) * Math.cos(2 * Math.PI * zufall());
  const daten = ctx.getImageData(0, 0, breite, hoehe);
  const p = daten.data;
  for (let i = 0; i < p.length; i += 4) {
    const grau = 0.299 * p[i] + 0.587 * p[i + 1] + 0.114 * p[i + 2];
    // Paper about 242, ink about 28, grain of about 5 levels.
    const wert = 28 + (grau * (242 - 28)) / 255 + 5 * gauss();
    p[i] = p[i + 1] = p[i + 2] = wert;
  }
  // Dust: a few dark dots of one to three pixels.
  for (let n = 0; n < 40; n++) {
    const x = Math.floor(zufall() * breite);
    const y = Math.floor(zufall() * hoehe);
    const r = 1 + Math.floor(zufall() * 2);
    for (let dy = 0; dy < r; dy++) {
      for (let dx = 0; dx < r; dx++) {
        const i = ((y + dy) * breite + x + dx) * 4;
        if (i + 2 < p.length) p[i] = p[i + 1] = p[i + 2] = 60;
      }
    }
  }
  ctx.putImageData(daten, 0, 0);
  return c.toDataURL('image/jpeg', 0.75).slice('data:image/jpeg;base64,'.length);
}

// The printed pages as scans: each page drawn by Chromium at 200 dpi, turned
// by a tilt of 0.3 to 1 degree either way, greyed with grain and dust and
// stored as JPEG, then printed again as a page that holds only that picture.
// The tilt and the grain come from a seed per invoice, so a run repeats.
async function gescannt(kontext, rechner, pdfSeite, html, nr) {
  const r = zufall(7000 + nr);
  const winkel = (r.ja(0.5) ? 1 : -1) * (0.3 + r.zahl(0, 70) / 100);
  const bild = await kontext.newPage({ viewport: { width: 794, height: 1123 }, deviceScaleFactor: SCAN_BREITE / 794 });
  await bild.setContent(html, { waitUntil: 'load' });
  const hoehe = await bild.evaluate(() => document.documentElement.scrollHeight);
  const seiten = [];
  for (let y = 0; y + 10 < hoehe; y += 1123) {
    const png = await bild.screenshot({ fullPage: true, clip: { x: 0, y, width: 794, height: Math.min(1123, hoehe - y) }, type: 'png' });
    const saat = r.zahl(1, 2 ** 31);
    seiten.push(await rechner.evaluate(scanBild, { png: png.toString('base64'), breite: SCAN_BREITE, hoehe: SCAN_HOEHE, winkel, saat }));
  }
  await bild.close();
  const html2 = `<!doctype html><html><head><style>@page{size:A4;margin:0}body{margin:0}
div{width:210mm;height:297mm;overflow:hidden;page-break-after:always;background:#fff}
img{display:block;width:210mm;height:297mm}</style></head>
<body>${seiten.map((b) => `<div><img src="data:image/jpeg;base64,${b}"></div>`).join('')}</body></html>`;
  await pdfSeite.setContent(html2, { waitUntil: 'load' });
  return pdfSeite.pdf({ preferCSSPageSize: true, printBackground: true });
}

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
