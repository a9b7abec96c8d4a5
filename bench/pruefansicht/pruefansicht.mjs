#!/usr/bin/env node
// Opening the case page against its floor: from the address of a recognised
// 3-page case until page 1 of the original and the cards are drawn, as a
// ratio to the same bound calls made one after another plus pdf.js drawing
// page 1 at the same width. Debian's headless Chromium against the program's
// loopback bridge (build/app/zelto, or ZELTO_PROGRAMM).
//   node bench/pruefansicht/pruefansicht.mjs [--runden N]
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';

import { brueckeStarten } from '../../frontend/werkzeuge/brueckenstand.mjs';
import { browserStarten } from '../../frontend/werkzeuge/pruefstand.mjs';
import { textPdf } from '../../frontend/tests/pdf-bau.mjs';

const { values } = parseArgs({ options: { runden: { type: 'string', default: '7' } } });
const runden = Number(values.runden);

// An invoice-like page: a head and 40 lines of three columns.
const seite = (n) => [
  { x: 50, y: 50, text: `Rechnung Nr. R-2025-${n} vom 03.02.2025` },
  { x: 50, y: 70, text: 'Muster GmbH, Hauptstraße 1, 10115 Berlin' },
  ...Array.from({ length: 40 }, (_, i) => [
    { x: 50, y: 100 + i * 16, text: `Position ${n * 40 + i + 1} Artikelbeschreibung` },
    { x: 330, y: 100 + i * 16, text: `${i + 1} Stk` },
    { x: 450, y: 100 + i * 16, text: `${(i * 17.35 + 1).toFixed(2).replace('.', ',')} EUR` },
  ]).flat(),
];

const ordner = await mkdtemp(join(tmpdir(), 'zelto-bench-'));
const pdf = join(ordner, 'drei.pdf');
await writeFile(pdf, textPdf({ seiten: [seite(0), seite(1), seite(2)] }));
const bruecke = await brueckeStarten({ dialoge: [[pdf]] });
const browser = await browserStarten();
try {
  const s = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  await s.addInitScript(() => sessionStorage.setItem('zelto-start-gezeigt', '1'));
  await s.goto(bruecke.adresse);
  await s.waitForFunction(() => !document.body.classList.contains('startet'));
  const id = await s.evaluate(async () => {
    const api = await import('/js/api.js');
    return (await api.rufe('PDFImportieren'))[0].vorgangId;
  });
  // First visit: the recognition; afterwards the case is recognised.
  const oeffnen = (vorgangId) =>
    s.evaluate(async (v) => {
      location.hash = '#/neu';
      await new Promise((r) => setTimeout(r, 50));
      const t0 = performance.now();
      location.hash = `#/neu?vorgang=${v}`;
      await new Promise((fertig) => {
        const pruefen = () => {
          const seite1 = document.querySelector('.dokument-seite[data-stand="gezeichnet"]');
          if (seite1 && document.querySelector('#pruef-zuordnung') && document.querySelector('#pruef-freigabe')) fertig();
          else requestAnimationFrame(pruefen);
        };
        pruefen();
      });
      const ms = performance.now() - t0;
      return { ms, breite: document.querySelector('.dokument-seite').offsetWidth };
    }, vorgangId);
  const erst = await oeffnen(id);

  // The floor: the bound calls the page makes, one after another, and pdf.js
  // drawing page 1 at the width the page chose.
  const boden = (vorgangId, breite) =>
    s.evaluate(
      async ([v, b]) => {
        const api = await import('/js/api.js');
        const lesen = await import('/js/lesen.js');
        const t0 = performance.now();
        await api.rufe('VorgangLaden', v);
        await api.rufe('EntwurfLaden', v);
        await api.rufe('ZuordnungVorschlagen', v, '');
        await api.rufe('Textseiten', v);
        const dok = await lesen.dokumentLaden(v);
        const c = document.createElement('canvas');
        await lesen.seiteZeichnen(dok, 1, c, b);
        const ms = performance.now() - t0;
        c.width = 0;
        await dok.destroy();
        return ms;
      },
      [vorgangId, breite],
    );
  await boden(id, erst.breite);
  const a = [];
  const f = [];
  for (let r = 0; r < runden; r++) {
    a.push((await oeffnen(id)).ms);
    f.push(await boden(id, erst.breite));
  }
  const median = (w) => [...w].sort((x, y) => x - y)[Math.floor(w.length / 2)];
  console.log(`3 Seiten, Seite 1 mit ${erst.breite} px Breite, Median aus ${runden}`);
  console.log(`Prüfansicht ${median(a).toFixed(0)} ms, Boden ${median(f).toFixed(0)} ms, Verhältnis ${(median(a) / median(f)).toFixed(2)}`);
} finally {
  await browser.close();
  await bruecke.beenden();
  await rm(ordner, { recursive: true, force: true });
}
