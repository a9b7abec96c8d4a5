import { test } from 'node:test';
import assert from 'node:assert/strict';

import { ausgelasseneBereiche, ausgelasseneErgaenzt, grauAusschnitt, LUECKEN_HOECHSTENS } from '../dist/js/lesen-luecken.js';

// A grey page of 200 × 150 points at 2 pixels a point: paper 240, blocks of
// ink drawn as strokes three pixels wide with wider gaps, as letters are.
const S = 2;
function seite(bloecke, hoehePt = 150) {
  const breite = 200 * S;
  const hoehe = hoehePt * S;
  const grau = new Uint8Array(breite * hoehe).fill(240);
  for (const [x0, y0, x1, y1, voll = false] of bloecke) {
    for (let y = y0 * S; y < y1 * S; y++) {
      for (let x = x0 * S; x < x1 * S; x++) if (voll || (x - x0 * S) % 8 < 3) grau[y * breite + x] = 30;
    }
  }
  return { grau, breite, hoehe };
}
const wort = (text, x0, y0, x1, y1) => ({ text, bbox: { x0: x0 * S, y0: y0 * S, x1: x1 * S, y1: y1 * S }, confidence: 90 });

test('Ausgelassene Druckstellen: Spalten einer Zeile als ein Bereich; Gelesenes, Linien, Bilder und Staub nicht', () => {
  const { grau, breite, hoehe } = seite([
    [10, 10, 60, 18], // read: covered by its word …
    [62, 10, 75, 18], // … and the rest of that word, read wrong
    [10, 40, 40, 47], // left out: three columns of one row …
    [90, 40, 110, 47],
    [150, 40, 180, 47],
    [10, 70, 190, 71, true], // a rule
    [10, 90, 80, 140, true], // a picture
    [150, 100, 151, 101], // a speck
  ]);
  const zeilen = [{ words: [wort('Gelesen', 9, 9, 61, 19)] }];
  const bereiche = ausgelasseneBereiche(zeilen, grau, breite, hoehe, S);
  assert.equal(bereiche.length, 1);
  const [b] = bereiche;
  assert.equal(b.teile.length, 3);
  assert.deepEqual({ ...b.kasten, x1: 0 }, { x0: 10 * S, y0: 40 * S, x1: 0, y1: 47 * S });
  assert.ok(Math.abs(b.kasten.x1 - 180 * S) <= S);
  // Read with a margin around the ink, inside the page.
  const r = b.rechteck;
  assert.ok(r.left < b.kasten.x0 && r.top < b.kasten.y0 && r.left + r.width > b.kasten.x1 && r.top + r.height > b.kasten.y1);
  assert.ok(r.left >= 0 && r.top >= 0 && r.left + r.width <= breite && r.top + r.height <= hoehe);
  // Nothing left out: nothing to read again.
  const alle = [...zeilen, { words: [wort('A', 9, 39, 41, 48), wort('B', 89, 39, 111, 48), wort('C', 149, 39, 181, 48)] }];
  assert.deepEqual(ausgelasseneBereiche(alle, grau, breite, hoehe, S), []);
  assert.deepEqual(ausgelasseneBereiche([], null, breite, hoehe, S), []);

  // The engine reads a stretch from its own pixels.
  const pgm = grauAusschnitt(grau, breite, { left: 20, top: 80, width: 4, height: 2 });
  const kopf = 'P5\n4 2\n255\n';
  assert.equal(new TextDecoder().decode(pgm.subarray(0, kopf.length)), kopf);
  assert.deepEqual([...pgm.subarray(kopf.length)], [30, 30, 30, 240, 30, 30, 30, 240]);
});

test('Ausgelassene Druckstellen: höchstens so viele Bereiche, die tintenreichsten zuerst', () => {
  const bloecke = Array.from({ length: LUECKEN_HOECHSTENS + 2 }, (_, i) => [10, 10 + i * 40, 20 + i * 5, 16 + i * 40]);
  const { grau, breite, hoehe } = seite(bloecke, 40 * bloecke.length + 10);
  const bereiche = ausgelasseneBereiche([], grau, breite, hoehe, S);
  assert.equal(bereiche.length, LUECKEN_HOECHSTENS);
  assert.equal(bereiche[0].kasten.y0, bloecke.at(-1)[1] * S);
});

test('Nachgelesenes: nur Wörter in den ausgelassenen Stellen, nur Zeilen mit Buchstaben oder Ziffern', () => {
  const bereich = { kasten: { x0: 0, y0: 80, x1: 360, y1: 94 }, teile: [{ x0: 20, y0: 80, x1: 80, y1: 94 }, { x0: 300, y0: 80, x1: 360, y1: 94 }] };
  const alt = [{ words: [wort('schon', 10, 10, 40, 18)] }];
  const gelesen = [
    [
      { words: [wort('darüber', 10, 25, 40, 33)] }, // in the margin: read already
      { words: [wort('Netto', 10, 40, 40, 47), wort('mitten', 60, 40, 100, 47), wort('Brutto', 150, 40, 180, 47)] },
      { words: [wort('~', 12, 40, 14, 47)] },
      // Noise the engine is unsure of.
      { words: [{ ...wort('U', 10, 40, 20, 47), confidence: 20 }, { ...wort('ES', 22, 40, 36, 47), confidence: 40 }] },
    ],
  ];
  const aus = ausgelasseneErgaenzt(alt, [bereich], gelesen);
  assert.deepEqual(
    aus.map((z) => z.words.map((w) => w.text)),
    [['schon'], ['Netto', 'Brutto']],
  );
  assert.equal(ausgelasseneErgaenzt(alt, [bereich], [[]]), alt);
});
