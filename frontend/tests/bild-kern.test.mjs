import { test } from 'node:test';
import assert from 'node:assert/strict';

import {
  SCHRAEG_MAX_PIXEL,
  dunkleFelderAufhellen,
  grauPgm,
  grauVerkleinert,
  hellerAls,
  linienEntfernen,
  otsuSchwelle,
  schraeglage,
} from '../dist/js/bild-kern.js';

// A grey page of `breite` × `hoehe` pixels with lines of dark words on light
// paper, the whole content turned clockwise by `grad` about the middle.
// Each pixel is looked up in the straight page, so the angle is exact.
function seite(breite, hoehe, grad, { zeilen = 30, papier = 240, tinte = 30 } = {}) {
  const grau = new Uint8Array(breite * hoehe).fill(papier);
  const w = (grad * Math.PI) / 180;
  const sin = Math.sin(w);
  const cos = Math.cos(w);
  const rand = Math.round(breite * 0.1);
  const abstand = Math.floor((hoehe * 0.8) / zeilen);
  const hoch = Math.max(2, Math.round(abstand * 0.45));
  for (let y = 0; y < hoehe; y++) {
    for (let x = 0; x < breite; x++) {
      const dx = x - breite / 2;
      const dy = y - hoehe / 2;
      // Back into the straight page.
      const sx = dx * cos + dy * sin + breite / 2;
      const sy = -dx * sin + dy * cos + hoehe / 2;
      if (sx < rand || sx > breite - rand || sy < hoehe * 0.1) continue;
      const zeile = Math.floor((sy - hoehe * 0.1) / abstand);
      if (zeile >= zeilen || (sy - hoehe * 0.1) % abstand >= hoch) continue;
      // Words of irregular length with gaps, lines of differing length.
      const wort = Math.floor((sx - rand) / 37);
      if ((sx - rand) % 37 > 28 + ((wort * 7 + zeile * 3) % 9)) continue;
      if (sx > breite - rand - ((zeile * 53) % (breite / 3))) continue;
      grau[y * breite + x] = tinte;
    }
  }
  return grau;
}

test('schraeglage findet den Winkel einer schräg liegenden Seite', () => {
  for (const grad of [0.3, -0.3, 0.7, -1, 1.85, -3.2]) {
    const gemessen = schraeglage(seite(800, 1130, grad), 800, 1130);
    assert.ok(Math.abs(gemessen - grad) <= 0.08, `${grad}° als ${gemessen}° gemessen`);
  }
});

test('eine gerade, leere oder einfarbige Seite bleibt bei 0', () => {
  assert.equal(schraeglage(seite(800, 1130, 0), 800, 1130), 0);
  assert.equal(schraeglage(seite(800, 1130, 0.05), 800, 1130), 0); // below what is worth a turn
  assert.equal(schraeglage(new Uint8Array(800 * 1130).fill(255), 800, 1130), 0);
  assert.equal(schraeglage(new Uint8Array(800 * 1130).fill(128), 800, 1130), 0);
  // Grain alone, without lines, has no ink that stands out.
  const rauschen = new Uint8Array(400 * 500).map((_, i) => 230 + ((i * 7919) % 13));
  assert.equal(schraeglage(rauschen, 400, 500), 0);
});

test('grauVerkleinert mittelt Blöcke und begrenzt die Größe', () => {
  // 4 × 2 pixels: left half black, right half white, taken in blocks of 2.
  const rgba = new Uint8Array(4 * 2 * 4).fill(255);
  for (const i of [0, 1, 4, 5]) rgba.fill(0, i * 4, i * 4 + 3);
  const klein = grauVerkleinert(rgba, 4, 2, 2);
  assert.deepEqual([klein.breite, klein.hoehe, klein.faktor], [2, 1, 2]);
  assert.deepEqual([...klein.grau], [0, 255]);
  // Small images stay as they are; grey weights as in the letterhead hash.
  const rot = grauVerkleinert(new Uint8Array([255, 0, 0, 255]), 1, 1);
  assert.deepEqual([rot.faktor, rot.grau[0]], [1, 76]);
  // Row by row, each pixel its own block.
  const bunt = new Uint8Array([255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 255, 200, 200, 200, 255, 1, 2, 3, 0]);
  const gleich = grauVerkleinert(bunt, 3, 2);
  assert.deepEqual([gleich.breite, gleich.hoehe, gleich.faktor], [3, 2, 1]);
  assert.deepEqual([...gleich.grau], [76, 150, 29, 18, 200, 2]);
  // A pixel of one grey keeps it, read a word at a time or (not starting on a word) byte by byte.
  const stufen = new Uint8Array(257 * 4);
  for (let v = 0; v < 256; v++) stufen.fill(v, 4 * v + 1, 4 * v + 4).fill(255, 4 * v + 4, 4 * v + 5);
  const werte = Array.from({ length: 256 }, (_, v) => v);
  assert.deepEqual([...grauVerkleinert(stufen.slice(1, 1 + 256 * 4), 256, 1).grau], werte);
  assert.deepEqual([...grauVerkleinert(stufen.subarray(1, 1 + 256 * 4), 256, 1).grau], werte);
});

test('grauPgm gibt eine graue, deckende Seite als PGM, eine farbige oder durchscheinende nicht', () => {
  const rgba = new Uint8Array([0, 0, 0, 255, 128, 128, 128, 255, 255, 255, 255, 255, 7, 7, 7, 255, 250, 250, 250, 255, 30, 30, 30, 255]);
  const pgm = grauPgm(rgba, 3, 2);
  const kopf = 'P5\n3 2\n255\n';
  assert.equal(Buffer.from(pgm.subarray(0, kopf.length)).toString('latin1'), kopf);
  assert.deepEqual([...pgm.subarray(kopf.length)], [0, 128, 255, 7, 250, 30]);
  // One pixel with colour, or not opaque, anywhere: the page goes as drawn.
  for (const [i, wert] of [[1, 1], [22, 31], [11, 254], [23, 0]]) {
    const anders = rgba.slice();
    anders[i] = wert;
    assert.equal(grauPgm(anders, 3, 2), null, `Byte ${i} = ${wert}`);
  }
});

test('eine riesige, schräge Seite kostet begrenzt und wird erkannt', () => {
  // 5000 × 7000 pixels RGBA, the largest OCR image, from a grey page.
  const breite = 5000;
  const hoehe = 7000;
  const klein = seite(breite / 5, hoehe / 5, -0.6, { zeilen: 60 });
  const rgba = new Uint8Array(breite * hoehe * 4);
  for (let y = 0; y < hoehe; y++) {
    for (let x = 0; x < breite; x++) {
      const g = klein[Math.floor(y / 5) * (breite / 5) + Math.floor(x / 5)];
      const i = (y * breite + x) * 4;
      rgba[i] = rgba[i + 1] = rgba[i + 2] = g;
    }
  }
  const start = performance.now();
  const grau = grauVerkleinert(rgba, breite, hoehe);
  assert.ok(Math.max(grau.breite, grau.hoehe) <= SCHRAEG_MAX_PIXEL);
  const grad = schraeglage(grau.grau, grau.breite, grau.hoehe);
  const dauer = performance.now() - start;
  assert.ok(Math.abs(grad + 0.6) <= 0.1, `${grad}°`);
  assert.ok(dauer < 5000, `${dauer.toFixed(0)} ms`);

  // All ink: the projections take a bounded sample of it.
  const schwarz = new Uint8Array(SCHRAEG_MAX_PIXEL * SCHRAEG_MAX_PIXEL);
  for (let i = 0; i < schwarz.length; i += 2) schwarz[i] = 255;
  const start2 = performance.now();
  schraeglage(schwarz, SCHRAEG_MAX_PIXEL, SCHRAEG_MAX_PIXEL);
  assert.ok(performance.now() - start2 < 2000);
});

test('hellerAls: vier Grauwerte in einem Wort sind genau dann alle heller als die Grenze, wenn der Test es sagt', () => {
  const hell = (w, t) => ((((~w & 0x7f7f7f7f) + t.plus) | (~w & t.oder)) & (~w | t.und) & 0x80808080) === 0;
  const wort = (a, b, c, d) => (a | (b << 8) | (c << 16) | (d << 24)) >>> 0;
  for (let grenze = 0; grenze <= 254; grenze++) {
    const t = hellerAls(grenze);
    // One grey at each place of the word among light ones, and every grey in all four at once.
    for (let v = 0; v < 256; v++) {
      for (let stelle = 0; stelle < 4; stelle++) {
        const g = [255, 255, 255, 255];
        g[stelle] = v;
        assert.equal(hell(wort(...g), t), v > grenze, `Grenze ${grenze}, Grau ${v} an Stelle ${stelle}`);
      }
      assert.equal(hell(wort(v, v, v, v), t), v > grenze, `Grenze ${grenze}, viermal ${v}`);
      assert.equal(hell(wort(grenze + 1, v, grenze + 1, 255), t), v > grenze, `Grenze ${grenze}, ${v} zwischen knapp hellen`);
    }
  }
  assert.equal(hellerAls(-1), null);
  assert.equal(hellerAls(255), null);
});

test('otsuSchwelle trennt Tinte und Papier', () => {
  const grau = new Uint8Array(1000).map((_, i) => (i < 200 ? 20 + (i % 10) : 220 + (i % 20)));
  const s = otsuSchwelle(grau);
  assert.ok(s >= 29 && s < 220, String(s));
});

// A page of light paper at 2 pixels per point with rectangles of grey.
function rgbaSeite(breite, hoehe, rechtecke) {
  const rgba = new Uint8ClampedArray(breite * hoehe * 4).fill(240);
  for (const [x0, y0, b, h, g] of rechtecke) {
    for (let y = y0; y < y0 + h; y++) {
      for (let x = x0; x < x0 + b; x++) rgba.fill(g, (y * breite + x) * 4, (y * breite + x) * 4 + 3);
    }
  }
  return rgba;
}
const grauBei = (rgba, breite, x, y) => rgba[(y * breite + x) * 4];

test('dunkleFelderAufhellen macht helle Schrift auf dunklem Band dunkel auf Papier', () => {
  const breite = 400;
  const hoehe = 200;
  // A band 30 px high with light letters in it (some cells mostly light).
  const buchstaben = [];
  for (let x = 40; x < 330; x += 20) buchstaben.push([x, 58, 12, 16, 225]);
  const rgba = rgbaSeite(breite, hoehe, [[20, 50, 340, 30, 60], ...buchstaben]);
  assert.equal(dunkleFelderAufhellen(rgba, breite, hoehe, 2), 1);
  assert.ok(grauBei(rgba, breite, 25, 52) > 230, 'the band becomes paper');
  for (const x of [45, 145, 305]) assert.ok(grauBei(rgba, breite, x, 66) < 60, `letter at ${x} turns dark`);
  assert.equal(grauBei(rgba, breite, 200, 40), 240, 'paper above stays');
  assert.equal(grauBei(rgba, breite, 200, 100), 240, 'paper below stays');
});

test('dunkleFelderAufhellen lässt dunkle Schrift, Striche und schmale Balken stehen', () => {
  const breite = 400;
  const hoehe = 200;
  const rechtecke = [
    [30, 20, 8, 60, 20], // the stem of a bold letter
    [60, 30, 300, 2, 20], // a rule
    [60, 100, 300, 8, 20], // a dark bar lower than a line of print
    [60, 140, 14, 14, 20], // a blot of ink
  ];
  for (let x = 100; x < 300; x += 9) rechtecke.push([x, 60, 5, 14, 30]); // dark letters
  const rgba = rgbaSeite(breite, hoehe, rechtecke);
  const vorher = Uint8ClampedArray.from(rgba);
  assert.equal(dunkleFelderAufhellen(rgba, breite, hoehe, 2), 0);
  assert.deepEqual(rgba, vorher);
  assert.equal(dunkleFelderAufhellen(rgba, 0, 0, 2), 0);
});

test('dunkleFelderAufhellen auf den Grauwerten einer grauen Seite gibt deren RGBA-Ergebnis', () => {
  // A band with light letters, dark print and grain around the level that
  // decides dark (128), on a page whose width is no whole number of cells.
  const breite = 403;
  const hoehe = 203;
  const rechtecke = [[20, 50, 340, 30, 60], [30, 120, 8, 60, 20], [60, 130, 300, 2, 20]];
  for (let x = 40; x < 330; x += 20) rechtecke.push([x, 58, 12, 16, 225]);
  const rgba = rgbaSeite(breite, hoehe, rechtecke);
  for (let i = 0, z = 7; i < rgba.length; i += 4) {
    z = (z * 1103515245 + 12345) >>> 0;
    const w = rgba[i] === 60 ? 120 + (z % 10) : Math.max(0, Math.min(255, rgba[i] + (z % 7) - 3));
    rgba[i] = rgba[i + 1] = rgba[i + 2] = w;
    rgba[i + 3] = 255;
  }
  const pgm = grauPgm(rgba, breite, hoehe);
  assert.equal(dunkleFelderAufhellen(rgba, breite, hoehe, 2), 1);
  assert.equal(dunkleFelderAufhellen(pgm.subarray(pgm.length - breite * hoehe), breite, hoehe, 2, 1), 1);
  assert.deepEqual(pgm, grauPgm(rgba, breite, hoehe));
  // Pixels that do not start on a multiple of four bytes are read as well.
  const versetzt = new Uint8Array(rgba.length + 1);
  versetzt.set(rgba, 1);
  assert.deepEqual(grauPgm(versetzt.subarray(1), breite, hoehe), pgm);
});

// A grey page (one byte a pixel) of paper 240 with rectangles [x0, y0, b, h, grey].
function grauSeite(breite, hoehe, rechtecke) {
  const grau = new Uint8Array(breite * hoehe).fill(240);
  for (const [x0, y0, b, h, g] of rechtecke) {
    for (let y = y0; y < y0 + h; y++) grau.fill(g, y * breite + x0, y * breite + x0 + b);
  }
  return grau;
}

test('linienEntfernen nimmt helle und dunkle Tabellenlinien weg, die Schrift daneben bleibt', () => {
  const breite = 600;
  const hoehe = 400;
  // At 2 pixels per point: a grid of 3 columns and 4 rows, 2 px lines of a
  // light grey (one 3 px and black), letters in the cells, one stem that
  // crosses a rule.
  const rechtecke = [];
  for (const y of [40, 80, 120, 160, 200]) rechtecke.push([50, y, 500, 2, y === 200 ? 20 : 190]);
  for (const x of [50, 250, 400, 548]) rechtecke.push([x, 40, 2, 162, 190]);
  const buchstaben = [];
  for (let r = 0; r < 4; r++) {
    for (let x = 60; x < 230; x += 9) buchstaben.push([x, 52 + 40 * r, 5, 16, 30]);
    for (let x = 340; x < 390; x += 9) buchstaben.push([x, 52 + 40 * r, 5, 16, 30]);
  }
  const stamm = [100, 70, 4, 20, 30]; // a descender reaching through the rule at y = 80
  // Letters standing on an underline.
  const unterstrichen = [[60, 262, 300, 2, 60]];
  for (let x = 62; x < 350; x += 9) unterstrichen.push([x, 250, 5, 12, 30]);
  const grau = grauSeite(breite, hoehe, [...rechtecke, ...buchstaben, stamm, ...unterstrichen]);
  assert.ok(linienEntfernen(grau, breite, hoehe, 2, 1) > 0);
  const bei = (x, y) => grau[y * breite + x];
  for (const [x, y] of [[150, 40], [300, 121], [500, 201], [50, 100], [251, 150], [549, 60], [250, 80]]) {
    assert.ok(bei(x, y) >= 230, `rule at ${x},${y} left as ${bei(x, y)}`);
  }
  for (const [x, y] of buchstaben.map(([x0, y0]) => [x0 + 2, y0 + 8])) assert.equal(bei(x, y), 30, `letter at ${x},${y}`);
  assert.equal(bei(101, 80), 30, 'the stroke crossing the rule keeps its pixels');
  assert.ok(bei(200, 262) >= 230 && bei(200, 263) >= 230, 'the underline goes');
  for (const x of [64, 200, 343]) assert.equal(bei(x, 261), 30, `the foot of the letter at ${x} stays`);
});

test('linienEntfernen lässt Striche von Buchstaben, Balken, schattierte Zeilen, kurze Striche und Strichcodes stehen', () => {
  const breite = 400;
  const hoehe = 300;
  // Small print whose letters come within a pixel of each other.
  const kleinschrift = [];
  for (let x = 60; x < 260; x += 6) kleinschrift.push([x, 250, 5, 8, 60]);
  // A row of small print on a shaded field: stems and counters blurred grey,
  // every pixel darker than the paper.
  const schattiert = [[60, 270, 200, 16, 226]];
  for (let x = 62; x < 250; x += 4) schattiert.push([x, 275, 2, 5, 60], [x + 2, 275, 2, 5, 200]);
  // A barcode: bars as long as rules, but side by side.
  const strichcode = [];
  for (let x = 280; x < 380; x += 5 + (x % 3)) strichcode.push([x, 150, 2, 100, 20]);
  const faelle = [
    [[30, 20, 8, 60, 20]], // the stem of a large bold letter, 30 pt
    [[60, 100, 300, 16, 20]], // a dark bar of 8 pt
    [[60, 140, 300, 28, 216]], // a shaded row
    [[60, 200, 40, 3, 20]], // a dash of 20 pt
    kleinschrift,
    schattiert,
    strichcode,
  ];
  for (const fall of faelle) {
    const grau = grauSeite(breite, hoehe, fall);
    const vorher = Uint8Array.from(grau);
    assert.equal(linienEntfernen(grau, breite, hoehe, 2, 1), 0, String(fall));
    assert.deepEqual(grau, vorher);
  }
  assert.equal(linienEntfernen(new Uint8Array(0), 0, 0, 2, 1), 0);
});

test('linienEntfernen nimmt gestrichelte und gepunktete Linien weg wie durchgezogene, Schrift gleicher Buchstaben bleibt', () => {
  const breite = 600;
  const hoehe = 400;
  // At 2 pixels per point: row rules of dashes (6 px on, 4 off), of dots
  // (2 px, pitch 5) and of dots in a light grey, a dashed column rule, and
  // letters in the rows between them, one with its foot on a dotted rule.
  const rechtecke = [];
  const reihe = (y, an, takt, grau, dicke = 2) => {
    for (let x = 50; x < 550; x += takt) rechtecke.push([x, y, an, dicke, grau]);
  };
  reihe(60, 6, 10, 40);
  reihe(120, 2, 5, 40);
  reihe(180, 2, 6, 190);
  for (let y = 40; y < 200; y += 8) rechtecke.push([300, y, 2, 4, 60]);
  const buchstaben = [];
  for (let x = 60; x < 230; x += 11) buchstaben.push([x, 70, 5, 16, 30], [x + 2, 100, 5, 16, 30]);
  const fuss = [320, 104, 4, 16, 30]; // stands on the dotted rule at y = 120
  // Fixed-pitch print of one letter, and a column of one digit in every row
  // of a table: their strokes repeat, but are tall, and rows are far apart.
  const festbreite = [];
  for (let x = 60; x < 400; x += 7) festbreite.push([x, 250, 2, 14, 30], [x + 4, 250, 2, 14, 30]);
  const ziffern = [];
  for (let y = 280; y < 390; y += 14) ziffern.push([500, y, 2, 9, 30]);
  // A row of digits of one width whose tops are thin bars at one pitch (a
  // "7" each): the bars run on into the digits' strokes.
  const sieben = [];
  for (let x = 60; x < 420; x += 8) sieben.push([x, 300, 6, 2, 30], [x + 4, 302, 2, 12, 30]);
  const grau = grauSeite(breite, hoehe, [...rechtecke, ...buchstaben, fuss, ...festbreite, ...ziffern, ...sieben]);
  assert.ok(linienEntfernen(grau, breite, hoehe, 2, 1) > 0);
  const bei = (x, y) => grau[y * breite + x];
  for (const [x, y] of [[52, 60], [152, 61], [51, 120], [201, 121], [50, 180], [301, 44], [301, 124]]) {
    assert.ok(bei(x, y) >= 230, `rule at ${x},${y} left as ${bei(x, y)}`);
  }
  for (const [x, y] of [...buchstaben, fuss, ...festbreite, ...ziffern].map(([x0, y0]) => [x0 + 1, y0 + 5])) {
    assert.ok(bei(x, y) <= 60, `print at ${x},${y}`);
  }
  for (const [x, y] of sieben.map(([x0, y0]) => [x0 + 1, y0])) assert.equal(bei(x, y), 30, `top of a digit at ${x},${y}`);
});

test('linienEntfernen auf einer RGBA-Seite malt wie auf ihren Grauwerten', () => {
  const breite = 300;
  const hoehe = 200;
  const rechtecke = [[20, 50, 260, 2, 180], [20, 50, 2, 120, 180], [40, 60, 5, 16, 30]];
  const grau = grauSeite(breite, hoehe, rechtecke);
  const rgba = rgbaSeite(breite, hoehe, rechtecke);
  for (let i = 3; i < rgba.length; i += 4) rgba[i] = 255;
  const n = linienEntfernen(grau, breite, hoehe, 2, 1);
  assert.equal(linienEntfernen(rgba, breite, hoehe, 2), n);
  assert.ok(n > 0);
  assert.deepEqual(grauPgm(rgba, breite, hoehe).subarray(-breite * hoehe), grau);
});
