// The document view in Chromium over scanned pages that lay turned: OCR read
// them upright, so the page model has the upright page's width, height and
// lines and names the turn. The view draws such a page upright, and a text
// piece of the model lies over the print it was read from, at any turn of
// the view on top. The originals are made here: one line of large capitals
// set so that it reads upright only after the page is turned by the
// model's turn.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';

import { SCHRITT_FRIST_MS, browserStarten, seiteOeffnen, serverStarten } from '../werkzeuge/pruefstand.mjs';
import { inhaltPdf } from './pdf-bau.mjs';

// The line on the upright page (595 × 842 points): baseline at y = 300 from
// x = 100, 28 points high.
const TEXT = 'HHHHHHHHHH';
const ZEILE = { y: 300, h: 22, teile: [{ x: 100, b: 190, text: TEXT }] };

// Per turn: the stored page and the text matrix that sets the line where the
// turn puts it upright (see the view's point turn).
const FAELLE = [
  { drehung: 0, breite: 595, hoehe: 842, matrix: '1 0 0 1 100 542' },
  { drehung: 90, breite: 842, hoehe: 595, matrix: '0 1 -1 0 300 100' },
  { drehung: 180, breite: 595, hoehe: 842, matrix: '-1 0 0 -1 495 300' },
  { drehung: 270, breite: 842, hoehe: 595, matrix: '0 -1 1 0 542 495' },
];

let browser;
let server;

before(async () => {
  const originale = new Map(
    FAELLE.map((f) => [
      `lage${f.drehung}`,
      inhaltPdf({ breite: f.breite, hoehe: f.hoehe, inhalt: `BT /F1 28 Tf ${f.matrix} Tm (${TEXT}) Tj ET` }),
    ]),
  );
  server = await serverStarten({ originale });
  browser = await browserStarten();
});

after(async () => {
  await browser?.close();
  await server?.schliessen();
});

// Draws case `id` in a view whose page model names `drehung` (given before
// the first drawing, or `spaet` after it, as the case page's pieces arrive
// late), turns the view `drehen` times by a quarter, and answers the share of
// dark pixels under the text piece and the page's size on screen.
function tinteUnterDemTeil(seite, { id, drehung, drehen = 0, spaet = false }) {
  return seite.evaluate(
    async ({ id, drehung, drehen, spaet, zeile, frist }) => {
      const { dokumentAnsicht } = await import('/js/dokument.js');
      const lesen = await import('/js/lesen.js');
      document.body.replaceChildren();
      const ansicht = dokumentAnsicht({ laden: () => lesen.dokumentLaden(id) });
      ansicht.style.cssText = 'width:700px';
      document.body.append(ansicht);
      const modell = { nr: 1, breite: 595, hoehe: 842, quelle: 'ocr', zeilen: [zeile] };
      if (drehung) modell.drehung = drehung;
      const gezeichnet = () =>
        new Promise((fertig, scheitern) => {
          const ende = Date.now() + frist;
          const pruefen = () => {
            if (ansicht.dataset.stand === 'gezeichnet') fertig();
            else if (Date.now() > ende) scheitern(new Error(`Die Ansicht von ${id} wurde in ${frist / 1000} s nicht gezeichnet (Stand: ${ansicht.dataset.stand ?? 'keiner'}).`));
            else setTimeout(pruefen, 20);
          };
          setTimeout(pruefen, 20);
        });
      if (spaet) await gezeichnet();
      ansicht.setzeZustand({ teile: { seiten: [modell] }, ziele: [], markierungen: [] });
      await gezeichnet();
      for (let i = 0; i < drehen; i++) {
        ansicht.querySelector('.dokument-flaeche').dispatchEvent(new KeyboardEvent('keydown', { key: 'r', bubbles: true }));
        await gezeichnet();
      }
      const blatt = ansicht.querySelector('.dokument-seite');
      const teil = blatt.querySelector('.dokument-teil');
      const c = blatt.querySelector('canvas');
      const f = c.width / parseFloat(blatt.style.width);
      const [x, y, b, h] = ['left', 'top', 'width', 'height'].map((k) => Math.round(parseFloat(teil.style[k]) * f));
      const daten = c.getContext('2d').getImageData(x, y, b, h).data;
      let dunkel = 0;
      for (let i = 0; i < daten.length; i += 4) if (daten[i + 3] > 0 && daten[i] < 100) dunkel++;
      return { anteil: dunkel / (daten.length / 4), breite: blatt.style.width, hoehe: blatt.style.height };
    },
    { id, drehung, drehen, spaet, zeile: ZEILE, frist: SCHRITT_FRIST_MS },
  );
}

test('Gedrehte Scanseite: aufrecht gezeichnet, die Teile liegen über ihrem Text', { timeout: 120_000 }, async () => {
  const seite = await seiteOeffnen(browser, server);
  try {
    for (const f of FAELLE) {
      const aufrecht = await tinteUnterDemTeil(seite, { id: `lage${f.drehung}`, drehung: f.drehung });
      assert.ok(aufrecht.anteil > 0.15, `turn ${f.drehung}: ${JSON.stringify(aufrecht)}`);
      // The page is upright: taller than wide, as the model has it.
      assert.ok(parseFloat(aufrecht.hoehe) > parseFloat(aufrecht.breite), `turn ${f.drehung}: ${JSON.stringify(aufrecht)}`);
      // The view's own turn on top keeps piece and print together.
      const quer = await tinteUnterDemTeil(seite, { id: `lage${f.drehung}`, drehung: f.drehung, drehen: 1 });
      assert.ok(quer.anteil > 0.15, `turn ${f.drehung} and a quarter: ${JSON.stringify(quer)}`);
    }
    // The page model arriving after the first drawing lays the page out anew.
    const spaet = await tinteUnterDemTeil(seite, { id: 'lage270', drehung: 270, spaet: true });
    assert.ok(spaet.anteil > 0.15, JSON.stringify(spaet));
    // Drawn as stored, the turned page's piece lies beside its print.
    const wieGespeichert = await tinteUnterDemTeil(seite, { id: 'lage90', drehung: 0 });
    assert.ok(wieGespeichert.anteil < 0.05, JSON.stringify(wieGespeichert));
  } finally {
    await seite.close();
  }
});
