import { test } from 'node:test';
import assert from 'node:assert/strict';

import { blattGroesse, drehungFinden, lageFinden, papierFinden, versatzGedreht, zeilenVerschoben } from '../dist/js/bild-lage.js';

// Letters of a small bitmap type, 5 × 11 cells: three rows of ascender and
// capital height, six of the core (the small letters), two of descender.
const SCHRIFT = {
  R: '####. #...# #...# #...# ####. #.#.. #..#. #...# #...# ..... .....',
  S: '.###. #...# #.... #.... .###. ....# ....# #...# .###. ..... .....',
  '1': '..#.. .##.. ..#.. ..#.. ..#.. ..#.. ..#.. ..#.. .###. ..... .....',
  '2': '.###. #...# ....# ...#. ..#.. .#... #.... #.... ##### ..... .....',
  '0': '.###. #...# #..## #.#.# ##..# #...# #...# #...# .###. ..... .....',
  a: '..... ..... ..... .###. ....# .#### #...# #...# .#### ..... .....',
  e: '..... ..... ..... .###. #...# ##### #.... #...# .###. ..... .....',
  n: '..... ..... ..... #.##. ##..# #...# #...# #...# #...# ..... .....',
  o: '..... ..... ..... .###. #...# #...# #...# #...# .###. ..... .....',
  r: '..... ..... ..... #.##. ##..# #.... #.... #.... #.... ..... .....',
  s: '..... ..... ..... .###. #.... .###. ....# ....# ###.. ..... .....',
  u: '..... ..... ..... #...# #...# #...# #...# #..## .##.# ..... .....',
  m: '..... ..... ..... ##.#. #.#.# #.#.# #.#.# #.#.# #.#.# ..... .....',
  i: '..... ..#.. ..... .##.. ..#.. ..#.. ..#.. ..#.. .###. ..... .....',
  d: '....# ....# ....# .##.# #..## #...# #...# #..## .##.# ..... .....',
  h: '#.... #.... #.... #.##. ##..# #...# #...# #...# #...# ..... .....',
  l: '.##.. ..#.. ..#.. ..#.. ..#.. ..#.. ..#.. ..#.. .###. ..... .....',
  t: '..... .#... .#... ####. .#... .#... .#... .#..# ..##. ..... .....',
  g: '..... ..... ..... .#### #...# #...# #...# .#### ....# ....# .###.',
  p: '..... ..... ..... ####. #...# #...# #...# ####. #.... #.... #....',
  y: '..... ..... ..... #...# #...# #...# #...# .#### ....# ....# .###.',
};
// Letters as often as in German print, roughly: small letters of the core
// far the most, then ascenders, descenders the least.
const BUCHSTABEN = 'eeeeennnnrrrrsssiiiiaaaauuummoootttdddhhhllggpy';

// A grey page of `breite` × `hoehe` pixels with lines of print in that type
// at `mass` pixels a cell: words of two to nine letters, some capitalised,
// some numbers, lines of differing length. From a seeded generator.
function druckseite(breite, hoehe, { papier = 240, tinte = 30, mass = 2, zeilen = 40, saat = 7, rand = 0.08 } = {}) {
  const grau = new Uint8Array(breite * hoehe).fill(papier);
  let a = saat;
  const zufall = () => {
    a = (a * 1103515245 + 12345) % 2147483648;
    return a / 2147483648;
  };
  const wahl = (text) => text[Math.floor(zufall() * text.length)];
  const abstand = Math.floor((hoehe * (1 - 2 * rand)) / zeilen);
  const links = Math.round(breite * rand);
  const zeichen = (c, x, oben) => {
    const reihen = SCHRIFT[c].split(' ');
    for (let r = 0; r < 11; r++) {
      for (let k = 0; k < 5; k++) {
        if (reihen[r][k] !== '#') continue;
        for (let dy = 0; dy < mass; dy++) grau.fill(tinte, (oben + r * mass + dy) * breite + x + k * mass, (oben + r * mass + dy) * breite + x + (k + 1) * mass);
      }
    }
  };
  for (let z = 0; z < zeilen; z++) {
    const oben = Math.round(hoehe * rand) + z * abstand;
    const ende = breite - links - 6 * mass - Math.floor(zufall() * breite * 0.4);
    let x = links;
    while (x < ende) {
      const laenge = 2 + Math.floor(zufall() * 8);
      const zahl = zufall() < 0.15;
      for (let b = 0; b < laenge && x < ende; b++) {
        const c = zahl ? wahl('0121') : b === 0 && zufall() < 0.3 ? wahl('RS') : wahl(BUCHSTABEN);
        zeichen(c, x, oben);
        x += 6 * mass;
      }
      x += 4 * mass;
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
    // Sizes of the grey copy the lie is found on.
    { name: 'A4 hochkant', breite: 1130, hoehe: 1600, mass: 2, zeilen: 36 },
    { name: 'Quittung schmal, wenige Zeilen', breite: 480, hoehe: 1200, mass: 2, zeilen: 20 },
    { name: 'Querformat', breite: 1600, hoehe: 1130, mass: 2, zeilen: 24 },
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
  let beleg = { grau: druckseite(pb, ph, { zeilen: 30, papier: 225 }), breite: pb, hoehe: ph };
  if (grad) beleg = gedreht(beleg.grau, pb, ph, grad);
  for (let y = 0; y < beleg.hoehe; y++) grau.set(beleg.grau.subarray(y * beleg.breite, (y + 1) * beleg.breite), (py + y) * breite + px);
  return grau;
}

test('Papier: eine fotografierte Quittung auf dunklem Grund wird auf ihr Papier zugeschnitten', () => {
  const grau = quittungAufTisch(1200, 1600, 360, 180, 460, 1200);
  const p = papierFinden(grau, 1200, 1600);
  assert.ok(p, 'Papier gefunden');
  // The paper, to a few pixels.
  assert.ok(p.x0 <= 360 && p.x0 >= 340 && p.x1 >= 820 && p.x1 <= 840, JSON.stringify(p));
  assert.ok(p.y0 <= 180 && p.y0 >= 155 && p.y1 >= 1380 && p.y1 <= 1405, JSON.stringify(p));

  // Lying upside down on the table: cut and found upright in one.
  const kopfueber = quittungAufTisch(1200, 1600, 360, 180, 460, 1200, 180);
  const lage = lageFinden(kopfueber, 1200, 1600);
  assert.ok(lage.papier);
  assert.equal(lage.drehung, 180);

  // A scan is paper to its edges, and a sheet that fills the picture is not cut.
  const scan = druckseite(500, 700);
  assert.equal(papierFinden(scan, 500, 700), null);
  assert.equal(papierFinden(quittungAufTisch(600, 800, 5, 5, 590, 790), 600, 800), null);
  // A dark picture without a sheet is no paper.
  assert.equal(papierFinden(new Uint8Array(600 * 800).fill(50), 600, 800), null);
});

test('Papier: eine schräg fotografierte Quittung wird um ihren Winkel gedreht gefunden, ihr Papier bis in die Ecken', () => {
  const [breite, hoehe, pb, ph] = [1200, 1600, 420, 1100];
  const beleg = druckseite(pb, ph, { zeilen: 30, papier: 225 });
  for (const grad of [12, -20, 3]) {
    // The receipt turned clockwise by `grad` about the table's middle.
    const grau = new Uint8Array(breite * hoehe);
    const w = (grad * Math.PI) / 180;
    for (let y = 0; y < hoehe; y++) {
      for (let x = 0; x < breite; x++) {
        const dx = x - breite / 2;
        const dy = y - hoehe / 2;
        const u = Math.round(dx * Math.cos(w) + dy * Math.sin(w) + pb / 2);
        const v = Math.round(-dx * Math.sin(w) + dy * Math.cos(w) + ph / 2);
        grau[y * breite + x] = u >= 0 && v >= 0 && u < pb && v < ph ? beleg[v * pb + u] : 40 + ((x * 7 + y * 3) % 35);
      }
    }
    const p = papierFinden(grau, breite, hoehe);
    assert.ok(p && Math.abs(p.winkel - grad) <= 1, `${grad}°: ${JSON.stringify(p)}`);
    // The box holds the turned sheet, and the sheet's size is found from it.
    const aussen = [pb * Math.abs(Math.cos(w)) + ph * Math.abs(Math.sin(w)), pb * Math.abs(Math.sin(w)) + ph * Math.abs(Math.cos(w))];
    assert.ok(p.x1 - p.x0 >= 0.94 * aussen[0] && p.y1 - p.y0 >= 0.94 * aussen[1], `${grad}°: ${JSON.stringify(p)} / ${aussen}`);
    const [sb, sh] = blattGroesse(p.x1 - p.x0, p.y1 - p.y0, p.winkel);
    assert.ok(Math.abs(sb - pb) < 0.05 * pb && Math.abs(sh - ph) < 0.05 * ph, `${grad}°: ${sb} × ${sh}`);
    assert.equal(lageFinden(grau, breite, hoehe).drehung, 0, `${grad}°`);
  }
  // A sheet as long as wide has no side to tell its turn by.
  assert.equal(papierFinden(quittungAufTisch(1200, 1600, 300, 400, 600, 600), 1200, 1600)?.winkel ?? 0, 0);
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
