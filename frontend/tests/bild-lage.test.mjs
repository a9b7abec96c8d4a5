import { test } from 'node:test';
import assert from 'node:assert/strict';

import { drehungFinden, lageFinden, papierFinden, versatzGedreht, zeilenVerschoben } from '../dist/js/bild-lage.js';

// A grey page of `breite` × `hoehe` pixels with lines of print as Latin type
// sets it: letters of the core's height, of which some reach up (capitals,
// digits, ascenders, far the more) and a few reach down (descenders),
// spaced into words, lines of differing length. From a seeded generator.
function druckseite(breite, hoehe, { papier = 240, tinte = 30, kern = 7, zeilen = 40, saat = 7, rand = 0.08 } = {}) {
  const grau = new Uint8Array(breite * hoehe).fill(papier);
  let a = saat;
  const zufall = () => {
    a = (a * 1103515245 + 12345) % 2147483648;
    return a / 2147483648;
  };
  const auf = Math.round(kern * 0.45);
  const ab = Math.round(kern * 0.35);
  const abstand = Math.floor((hoehe * (1 - 2 * rand)) / zeilen);
  const links = Math.round(breite * rand);
  for (let z = 0; z < zeilen; z++) {
    const grundlinie = Math.round(hoehe * rand) + z * abstand + auf + kern;
    const ende = breite - links - Math.floor(zufall() * breite * 0.4);
    let x = links;
    while (x < ende) {
      const buchstaben = 2 + Math.floor(zufall() * 8);
      for (let b = 0; b < buchstaben && x < ende; b++) {
        const w = Math.max(2, Math.round(kern * (0.5 + zufall() * 0.4)));
        const r = zufall();
        const oben = grundlinie - kern - (r < 0.4 ? auf : 0);
        const unten = grundlinie + (r > 0.9 ? ab : 0);
        for (let y = oben; y < unten; y++) {
          for (let dx = 0; dx < w - 1; dx++) {
            // Strokes, not blocks: the left stem, and the top and foot of the core.
            if (dx === 0 || dx === w - 2 || y === grundlinie - kern || y === grundlinie - 1) grau[y * breite + x + dx] = tinte;
          }
        }
        x += w;
      }
      x += Math.round(kern * 0.8);
    }
  }
  return grau;
}

// The image turned clockwise by `grad` (a multiple of 90): {grau, breite, hoehe}.
function gedreht(grau, breite, hoehe, grad) {
  const quer = grad === 90 || grad === 270;
  const nb = quer ? hoehe : breite;
  const nh = quer ? breite : hoehe;
  const aus = new Uint8Array(grau.length);
  for (let y = 0; y < hoehe; y++) {
    for (let x = 0; x < breite; x++) {
      let u = x;
      let v = y;
      if (grad === 90) [u, v] = [hoehe - 1 - y, x];
      else if (grad === 180) [u, v] = [breite - 1 - x, hoehe - 1 - y];
      else if (grad === 270) [u, v] = [y, breite - 1 - x];
      aus[v * nb + u] = grau[y * breite + x];
    }
  }
  return { grau: aus, breite: nb, hoehe: nh };
}

test('Lage: eine gedrehte Seite wird aufrecht gefunden, ein Blatt, eine Quittung und ein Querformat', () => {
  const faelle = [
    { name: 'A4 hochkant', breite: 500, hoehe: 700, kern: 7, zeilen: 40 },
    { name: 'Quittung schmal, wenige Zeilen', breite: 240, hoehe: 600, kern: 8, zeilen: 18 },
    { name: 'Querformat', breite: 800, hoehe: 560, kern: 6, zeilen: 30 },
  ];
  for (const f of faelle) {
    const seite = druckseite(f.breite, f.hoehe, f);
    assert.equal(drehungFinden(seite, f.breite, f.hoehe), 0, `${f.name}: aufrecht`);
    for (const grad of [90, 180, 270]) {
      const g = gedreht(seite, f.breite, f.hoehe, grad);
      // Found is the turn that undoes the page's.
      assert.equal(drehungFinden(g.grau, g.breite, g.hoehe), (360 - grad) % 360, `${f.name}: um ${grad}° gedreht`);
    }
  }
  // A blank page, and one black all over, lie as they are.
  assert.equal(drehungFinden(new Uint8Array(300 * 400).fill(240), 300, 400), 0);
  assert.equal(drehungFinden(new Uint8Array(300 * 400).fill(10), 300, 400), 0);
});

// A receipt of `pb` × `ph` pixels photographed at (px, py) on a dark table
// of `breite` × `hoehe`, the table's grey uneven.
function quittungAufTisch(breite, hoehe, px, py, pb, ph, grad = 0) {
  const grau = new Uint8Array(breite * hoehe);
  for (let y = 0; y < hoehe; y++) for (let x = 0; x < breite; x++) grau[y * breite + x] = 40 + ((x * 7 + y * 3) % 35);
  let beleg = { grau: druckseite(pb, ph, { kern: 7, zeilen: 20, papier: 225 }), breite: pb, hoehe: ph };
  if (grad) beleg = gedreht(beleg.grau, pb, ph, grad);
  for (let y = 0; y < beleg.hoehe; y++) grau.set(beleg.grau.subarray(y * beleg.breite, (y + 1) * beleg.breite), (py + y) * breite + px);
  return grau;
}

test('Papier: eine fotografierte Quittung auf dunklem Grund wird auf ihr Papier zugeschnitten', () => {
  const grau = quittungAufTisch(600, 800, 180, 90, 230, 560);
  const p = papierFinden(grau, 600, 800);
  assert.ok(p, 'Papier gefunden');
  // The paper with a margin of a few pixels, never less than the paper.
  assert.ok(p.x0 <= 180 && p.x0 >= 165 && p.x1 >= 410 && p.x1 <= 425, JSON.stringify(p));
  assert.ok(p.y0 <= 90 && p.y0 >= 75 && p.y1 >= 650 && p.y1 <= 665, JSON.stringify(p));

  // Lying upside down on the table: cut and found upright in one.
  const kopfueber = quittungAufTisch(600, 800, 180, 90, 230, 560, 180);
  const lage = lageFinden(kopfueber, 600, 800);
  assert.ok(lage.papier);
  assert.equal(lage.drehung, 180);

  // A scan is paper to its edges, and a sheet that fills the picture is not cut.
  const scan = druckseite(500, 700);
  assert.equal(papierFinden(scan, 500, 700), null);
  assert.equal(papierFinden(quittungAufTisch(600, 800, 5, 5, 590, 790), 600, 800), null);
  // A dark picture without a sheet is no paper.
  assert.equal(papierFinden(new Uint8Array(600 * 800).fill(50), 600, 800), null);
});

test('Versatz: Wörter einer zugeschnittenen, gedrehten Seite liegen wie auf der ganzen gedrehten Seite', () => {
  // An image of 100 × 60, the rectangle x 10–40, y 5–25 cut out and turned:
  // its corner (10, 5) lies where the whole image turned has it.
  const r = { x0: 10, y0: 5, x1: 40, y1: 25 };
  const ecke = { 0: [10, 5], 90: [60 - 5, 10], 180: [100 - 10, 60 - 5], 270: [5, 100 - 10] };
  // The same corner in the cut piece turned: the piece is 30 × 20.
  const imTeil = { 0: [0, 0], 90: [20, 0], 180: [30, 20], 270: [0, 30] };
  for (const grad of [0, 90, 180, 270]) {
    const v = versatzGedreht(r, 100, 60, grad);
    assert.deepEqual([imTeil[grad][0] + v.x, imTeil[grad][1] + v.y], ecke[grad], `${grad}°`);
  }
  const zeilen = [{
    bbox: { x0: 1, y0: 2, x1: 3, y1: 4 },
    baseline: { x0: 1, y0: 4, x1: 3, y1: 4, has_baseline: true },
    rowAttributes: { rowHeight: 2 },
    words: [{ text: 'Summe', confidence: 90, bbox: { x0: 1, y0: 2, x1: 3, y1: 4 } }],
  }];
  const [z] = zeilenVerschoben(zeilen, 10, 20);
  assert.deepEqual(z.bbox, { x0: 11, y0: 22, x1: 13, y1: 24 });
  assert.deepEqual(z.baseline, { x0: 11, y0: 24, x1: 13, y1: 24, has_baseline: true });
  assert.deepEqual(z.words[0].bbox, { x0: 11, y0: 22, x1: 13, y1: 24 });
  assert.equal(z.words[0].text, 'Summe');
  assert.equal(zeilenVerschoben(zeilen, 0, 0), zeilen);
});
