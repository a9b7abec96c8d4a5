#!/usr/bin/env node
// Import → page model → recognition → draft of a one-page PDF through the
// program's loopback bridge, as the case page does it, against the floor
// `pdftotext -bbox` of the same PDF, in turns within one run. Three
// originals: a tagged print of several fonts, as office programs and browsers
// make them (printed by Debian's headless Chromium at the start), the
// synthetic one-font PDF, and a synthetic text PDF of 50 pages. Each round
// runs the floor and every import; ratios within the round, medians and
// ranges over the rounds.
//
//   node bench/import/import.mjs [--runden 5]      (needs build/app/zelto, chromium)
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';

import { seiteMitBruecke } from '../../frontend/werkzeuge/brueckenstand.mjs';
import { browserStarten } from '../../frontend/werkzeuge/pruefstand.mjs';
import { textPdf } from '../../frontend/tests/pdf-bau.mjs';

const { values } = parseArgs({ options: { runden: { type: 'string', default: '5' } } });
const runden = Math.max(1, Number(values.runden));

const ordner = mkdtempSync(join(tmpdir(), 'zelto-bench-import-'));

// An invoice as a billing program lays it out: a letterhead in a serif face,
// address and table in a sans face, bold and italic runs, amounts in a
// monospaced face; printed tagged, as office programs export it.
function gedruckt() {
  const posten = Array.from(
    { length: 12 },
    (_, i) =>
      `<tr><td>${i + 1}</td><td>Büroartikel <i>Sorte ${String.fromCharCode(65 + i)}</i></td><td>${1 + (i % 4)} Stk</td>` +
      `<td class="b">${(i * 7.5 + 3).toFixed(2).replace('.', ',')} €</td></tr>`,
  ).join('');
  const html =
    `<!doctype html><html lang="de"><head><meta charset="utf-8"><title>Rechnung</title><style>` +
    `body{font-family:"DejaVu Sans",sans-serif;font-size:10pt;margin:18mm}` +
    `h1{font-family:"DejaVu Serif",serif;font-size:20pt;margin:0}.b{font-family:"DejaVu Sans Mono",monospace;text-align:right}` +
    `table{border-collapse:collapse;width:100%}td,th{padding:2px 6px;border-bottom:1px solid #999}</style></head><body>` +
    `<header><h1>Muster Bürobedarf GmbH</h1><p>Hauptstraße 1 · 10115 Berlin · USt-IdNr. DE123456789</p></header>` +
    `<p>Kunde AG &amp; Co. KG<br>Nebenweg 2<br>80331 München</p>` +
    `<h2>Rechnung Nr. RE-2026-1001</h2><p><b>Datum:</b> 12.03.2026 · <b>Leistungsdatum:</b> 10.03.2026</p>` +
    `<table><thead><tr><th>Pos.</th><th>Artikel</th><th>Menge</th><th>Betrag</th></tr></thead><tbody>${posten}</tbody></table>` +
    `<p><b>Summe netto</b> <span class="b">1.037,44 €</span><br><b>USt. 19 %</b> <span class="b">197,12 €</span><br>` +
    `<b>Summe brutto</b> <span class="b">1.234,56 €</span></p>` +
    `<p><i>Zahlbar innerhalb von 14 Tagen ohne Abzug. IBAN DE02 1203 0000 0000 2020 51</i></p></body></html>`;
  writeFileSync(join(ordner, 'rechnung.html'), html);
  const pdf = join(ordner, 'gedruckt.pdf');
  execFileSync(
    'chromium',
    [
      '--headless', '--no-sandbox', '--disable-gpu', '--no-pdf-header-footer', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run', '--export-tagged-pdf',
      `--user-data-dir=${join(ordner, 'profil')}`, `--print-to-pdf=${pdf}`, `file://${join(ordner, 'rechnung.html')}`,
    ],
    { stdio: 'ignore' },
  );
  return readFileSync(pdf);
}

// A page of an invoice's list of items, one font.
const listenSeite = (n) => [
  { x: 50, y: 60, text: 'Muster Bürobedarf GmbH · Hauptstraße 1 · 10115 Berlin', groesse: 14 },
  { x: 50, y: 150, text: `Rechnung Nr. RE-2026-${1001 + n}` },
  { x: 400, y: 150, text: 'Datum: 12.03.2026' },
  ...Array.from({ length: 40 }, (_, i) => [
    { x: 50, y: 220 + i * 14, text: `Position ${n * 40 + i + 1} Büroartikel` },
    { x: 450, y: 220 + i * 14, text: `${(i * 7.5 + 3).toFixed(2).replace('.', ',')} EUR` },
  ]).flat(),
];

function synthetisch() {
  const zeilen = [
    { x: 50, y: 60, text: 'Muster Bürobedarf GmbH · Hauptstraße 1 · 10115 Berlin', groesse: 14 },
    { x: 50, y: 150, text: 'Rechnung Nr. RE-2026-1001' },
    { x: 400, y: 150, text: 'Datum: 12.03.2026' },
    ...Array.from({ length: 12 }, (_, i) => [
      { x: 50, y: 220 + i * 16, text: `Position ${i + 1} Büroartikel` },
      { x: 450, y: 220 + i * 16, text: `${(i * 7.5 + 3).toFixed(2).replace('.', ',')} EUR` },
    ]).flat(),
    { x: 50, y: 450, text: 'Summe brutto' },
    { x: 450, y: 450, text: '1.234,56 EUR' },
  ];
  return Buffer.from(textPdf({ seiten: [zeilen] }));
}

// One file per import (the bridge takes the same file once): the original
// with a comment line of its own after its end, which readers pass over.
const arten = {
  gedruckt: gedruckt(),
  synthetisch: synthetisch(),
  fuenfzig: Buffer.from(textPdf({ seiten: Array.from({ length: 50 }, (_, n) => listenSeite(n)) })),
};
const ARTEN = Object.keys(arten);
// The order of the imports of round `r`: each original first in turn.
const folge = (r) => ARTEN.map((_, i) => ARTEN[(i + r) % ARTEN.length]);
const dateien = {};
for (const [art, pdf] of Object.entries(arten)) {
  dateien[art] = Array.from({ length: runden + 1 }, (_, r) => {
    const pfad = join(ordner, `${art}-${r}.pdf`);
    writeFileSync(pfad, Buffer.concat([pdf, Buffer.from(`\n% Runde ${r}\n`)]));
    return pfad;
  });
}
// The dialog answers in the order of the imports below.
const reihenfolge = [];
for (let r = 0; r <= runden; r++) for (const art of folge(r)) reihenfolge.push([art, r]);

const median = (w) => [...w].sort((a, b) => a - b)[Math.floor(w.length / 2)];
const messungen = Object.fromEntries(ARTEN.map((art) => [art, []])); // per round: {ganz, import, seitenmodell, erkennung, boden}
const erste = {}; // per original: its import in round 0
const lasten = [loadavg()[0]];
const browser = await browserStarten();
const enden = [];
try {
  const t = { after: (f) => enden.push(f) };
  const { seite } = await seiteMitBruecke(t, browser, { dialoge: reihenfolge.map(([art, r]) => [dateien[art][r]]) });
  // One whole import inside the page, as the case page does it when it opens
  // the case the page has just imported: a new case has no draft and is not
  // discarded, so the original is loaded and read into the page model at
  // once, without a call for the case or its draft, then recognition → draft
  // with the case as it stands after the run.
  const importieren = () =>
    seite.evaluate(async () => {
      const api = await import('/js/api.js');
      const lesen = await import('/js/lesen.js');
      const t0 = performance.now();
      const [meldung] = await api.rufe('PDFImportieren');
      if (!meldung.ok || !meldung.neu) throw new Error(meldung.text);
      const t1 = performance.now();
      const id = meldung.vorgangId;
      const dokAnfrage = lesen.dokumentLaden(id);
      dokAnfrage.catch(() => {});
      const vorgelesen = dokAnfrage.then((dok) => lesen.einlesen(dok, () => {}));
      vorgelesen.catch(() => {});
      // The page keeps the original open for its document view: it is
      // closed after the round, not before the page model is handed over.
      let t2, t3;
      try {
        const modell = await vorgelesen;
        t2 = performance.now();
        const neu = await api.rufe('ErkennungSpeichern', id, modell, false);
        if (!neu?.daten) throw new Error('kein Entwurf');
        // The answer carries the case as it stands after the run; the page
        // asks for it only where it does not.
        if (!neu.vorgang) await api.rufe('VorgangLaden', id);
        t3 = performance.now();
      } finally {
        await (await dokAnfrage.catch(() => null))?.destroy();
      }
      return { ganz: t3 - t0, import: t1 - t0, seitenmodell: t2 - t1, erkennung: t3 - t2 };
    });
  // The floor of a round is the median of five runs: a single run of the
  // program (a process start) spreads by half its time and more, which
  // alone moved a round's ratio by a whole step.
  const boden = (pfad) => {
    const w = Array.from({ length: 5 }, () => {
      const t0 = performance.now();
      spawnSync('pdftotext', ['-bbox', pfad, '-'], { stdio: 'ignore' });
      return performance.now() - t0;
    });
    return median(w);
  };
  // The first import meets the page as a user does after the start: shown a
  // second ago (no one picks a file in the dialog faster).
  await new Promise((weiter) => setTimeout(weiter, 1000));
  for (let r = 0; r <= runden; r++) {
    for (const art of folge(r)) {
      const b = boden(dateien[art][r]);
      const z = await importieren();
      // Round 0 is the first import after the start, reported on its own
      // (the renderer's module and worker, its first document); the medians
      // are of the rounds after it.
      if (r > 0) messungen[art].push({ ...z, boden: b });
      else erste[art] = { ...z, boden: b };
    }
    lasten.push(loadavg()[0]);
  }
} finally {
  for (const f of enden) await f().catch(() => {});
  await browser.close();
  rmSync(ordner, { recursive: true, force: true });
}

const spanne = (w) => {
  const s = [...w].sort((a, b) => a - b);
  return `${s[0].toFixed(2)}–${s.at(-1).toFixed(2)}`;
};
console.log(
  `Import → Entwurf über die Brücke; Boden pdftotext -bbox derselben Datei im selben Lauf; ` +
    `${runden} Runden im Wechsel, Verhältnis je Runde, Median (Spanne); Last (1 min) ${Math.min(...lasten).toFixed(1)}–${Math.max(...lasten).toFixed(1)}`,
);
for (const [art, m] of Object.entries(messungen)) {
  const name = { gedruckt: 'getaggter Druck, mehrere Schriften', synthetisch: 'synthetisch, eine Schrift', fuenfzig: '50 Seiten Text, eine Schrift' }[art];
  const ganz = m.map((x) => x.ganz / x.boden);
  const modell = m.map((x) => x.seitenmodell / x.boden);
  console.log(
    `${name.padEnd(36)} Boden ${median(m.map((x) => x.boden)).toFixed(1)} ms · Import → Entwurf ${median(m.map((x) => x.ganz)).toFixed(1)} ms ` +
      `${median(ganz).toFixed(2)}× (${spanne(ganz)}) · Seitenmodell ${median(m.map((x) => x.seitenmodell)).toFixed(1)} ms ` +
      `${median(modell).toFixed(2)}× (${spanne(modell)}) · Import ${median(m.map((x) => x.import)).toFixed(1)} ms · ` +
      `Erkennung → Entwurf ${median(m.map((x) => x.erkennung)).toFixed(1)} ms`,
  );
}
const e = erste.gedruckt;
console.log(
  `Erster Import nach dem Start (getaggter Druck, eine Messung): Import → Entwurf ${e.ganz.toFixed(1)} ms ` +
    `${(e.ganz / e.boden).toFixed(2)}× · Seitenmodell ${e.seitenmodell.toFixed(1)} ms ${(e.seitenmodell / e.boden).toFixed(2)}×`,
);
