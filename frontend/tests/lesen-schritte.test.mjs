import { test } from 'node:test';
import assert from 'node:assert/strict';

import { anhaengeTragbar, groesstesBild, MAX_BILD_PIXEL } from '../dist/js/lesen-bytes.js';
import { KOPF_ANTEIL, KOPF_BREITE, kopfHash } from '../dist/js/lesen-kopf.js';
import { TextLaeufer, sichtbarGelesen, textLaeufe } from '../dist/js/lesen-laeufe.js';
import {
  brauchtOcr,
  KLEIN_HOECHSTENS,
  kleineSchrift,
  kleineSchriftErsetzt,
  MIN_TEXTZEICHEN,
  ocrStuecke,
  textebeneUrteil,
  textzeichen,
} from '../dist/js/lesen-ocr.js';
import { runden1, zeilenBilden } from '../dist/js/lesen-zeilen.js';

// A piece 10 points high unless said otherwise.
const st = (x, y, text, mehr = {}) => ({ x, y, b: 20, h: 10, text, ...mehr });
const texte = (zeilen) => zeilen.map((z) => z.teile.map((t) => t.text));

test('Konstanten', () => {
  assert.equal(MIN_TEXTZEICHEN, 25);
  assert.equal(KOPF_BREITE, 180);
  assert.equal(KOPF_ANTEIL, 0.2);
});

test('runden1 rundet auf eine Stelle, Hälften aufwärts, ohne −0', () => {
  const faelle = [
    [12.25, 12.3],
    [12.24, 12.2],
    [1.15, 1.2], // 11.499999999999998 in binary, still a half
    [-0.05, 0],
    [-1.26, -1.3],
    [-1.25, -1.2],
    [841.8898, 841.9],
  ];
  for (const [ein, aus] of faelle) assert.equal(runden1(ein), aus, `runden1(${ein})`);
  assert.ok(Object.is(runden1(-0.05), 0));
  assert.ok(Object.is(runden1(-0.01), 0));
});

test('OCR-Entscheidung an der Grenze von 25 sichtbaren Zeichen', () => {
  const zeilenMit = (n) => zeilenBilden([st(0, 10, 'a'.repeat(n - 4)), st(0, 40, 'b c d\te')]);
  assert.equal(textzeichen(zeilenMit(24)), 24);
  assert.equal(brauchtOcr(zeilenMit(24)), true);
  assert.equal(brauchtOcr(zeilenMit(25)), false);
  assert.equal(brauchtOcr([]), true);
  // Characters outside the basic plane count once; a surrogate without its
  // other half is unreadable, whichever came first.
  assert.equal(textzeichen([{ teile: [{ text: '€ 𝟙 ä' }] }]), 3);
  assert.equal(textzeichen([{ teile: [{ text: '\ud835 a\udfd9 \ud835\udfd9' }] }]), 2);
  assert.equal(textzeichen([{ teile: [{ text: '𝟙\ud835' }] }]), 1);
  // What a font without a readable mapping leaves does not count, nor do
  // letters of another script.
  assert.equal(textzeichen([{ teile: [{ text: '\u0003\u0004\ufffd\ue000\uf041 ab' }] }]), 2);
  assert.equal(textzeichen([{ teile: [{ text: 'Счёт ab 12' }] }]), 4);
});

test('Textschicht: gelesen wird sie nur, wenn ein Leser ihren Text sieht, sonst sagt der Grund warum', () => {
  // An invoice's text in general words, and what fonts without a true map
  // to Unicode make of it.
  const beleg = [
    'Hollerbach Gartenmöbel GmbH · Am Kiesweg 12 · 34567 Sonnfeld',
    'Rechnung Nr. HG-4471 vom 14.05.2025, Kundennummer 20931',
    '1 Gartentisch Eiche, geölt 480,00 EUR',
    '2 Lieferung und Aufbau vor Ort 95,00 EUR',
    'Summe netto 575,00 EUR Umsatzsteuer 19 % 109,25 EUR',
    'Gesamtbetrag 684,25 EUR, zahlbar ohne Abzug bis 28.05.2025',
  ];
  const zeilen = (texte) => zeilenBilden(texte.map((t, i) => st(40, 20 + 20 * i, t, { b: 400 })));
  const umgesetzt = (f) => beleg.map((t) => [...t].map((z) => (/\p{L}/u.test(z) ? f(z) : z)).join(''));
  // Letters moved along the alphabet (glyph numbers taken for characters).
  const verschoben = umgesetzt((z) => String.fromCharCode(((z.toLowerCase().charCodeAt(0) - 97 + 3) % 26) + 97));
  const faelle = [
    [beleg, null],
    // Forms of print a reader sees: a row of dashes, fixed pitch, a page of numbers.
    [[...beleg, '-'.repeat(60), '*'.repeat(40)], null],
    [['Übertrag 1.234,56 EUR', '12,50 7,00 115,20 3,99 64,00 18,30'], null],
    // A list of calls: dates, times and amounts with their marks.
    [Array.from({ length: 8 }, (_, i) => `0${i + 1}.02. 12:3${i} 0:4${i} 0,0${i} €`), null],
    [['Seite 2'], 'keine Textschicht'],
    [[], 'keine Textschicht'],
    [beleg.map((t) => t.replace(/[\d,.]/gu, (z) => String.fromCharCode(z.charCodeAt(0) & 0x1f))), 'unlesbare Zeichen'],
    [beleg.map((t) => t.replace(/\p{L}/gu, '\ue041')), 'unlesbare Zeichen'],
    [umgesetzt((z) => String.fromCharCode(0x0430 + (z.charCodeAt(0) % 32))), 'fremde Schrift'],
    [verschoben, 'unsinnige Wörter'],
    // A scanner's OCR layer read from specks and rules.
    [beleg.map((t) => t.replace(/\p{L}{2}/gu, (w) => `${w[0]}.'`)), 'unsinnige Wörter'],
  ];
  for (const [texte, grund] of faelle) {
    assert.equal(textebeneUrteil(zeilen(texte)), grund, texte.join(' / '));
    assert.equal(brauchtOcr(zeilen(texte)), grund !== null);
  }
  // A few characters of another script or of a symbol font leave a page readable.
  assert.equal(textebeneUrteil(zeilen([...beleg, 'z. Hd. Олег Петров', '\uf028 0561 123456'])), null);
});

test('unbrauchbare Stücke fallen weg, fehlende Höhe zählt als 10', () => {
  const zeilen = zeilenBilden([
    st(0, 10, '   '),
    st(0, 10, '\t\n'),
    st(NaN, 10, 'x'),
    st(0, Infinity, 'x'),
    st(0, 10, 42),
    { y: 10, text: 'ohne x' },
    null,
    { x: 5, y: 100, b: 20, text: 'ohne Höhe' },
    { x: 5, y: 200, b: 20, h: 0, text: 'Höhe null' },
  ]);
  assert.deepEqual(texte(zeilen), [['ohne Höhe'], ['Höhe null']]);
  assert.deepEqual(
    zeilen.map((z) => z.h),
    [10, 10],
  );
  // A piece of default height 10 takes a piece 4.5 points lower onto its line.
  assert.equal(zeilenBilden([{ x: 0, y: 100, text: 'a' }, { x: 100, y: 104.5, text: 'b' }]).length, 1);
  assert.deepEqual(zeilenBilden([]), []);
  assert.deepEqual(zeilenBilden(undefined), []);
});

test('Zeilenzuordnung: Toleranz 0,45 der kleineren Höhe, nur die drei neuesten Zeilen', () => {
  const faelle = [
    { name: 'genau 0,45 × Höhe', stuecke: [st(0, 100, 'a'), st(100, 104.5, 'b')], zeilen: 1 },
    { name: 'etwas mehr', stuecke: [st(0, 100, 'a'), st(100, 104.51, 'b')], zeilen: 2 },
    {
      name: 'die kleinere Höhe zählt',
      stuecke: [st(0, 100, 'a', { h: 20 }), st(100, 104.6, 'b')],
      zeilen: 2,
    },
    {
      // A tall first line, then small lines in between: the tall one is still
      // among the three newest and takes the last piece.
      name: 'älteste von drei Zeilen',
      stuecke: [st(0, 100, 'A', { h: 40 }), st(0, 101, 'b', { h: 2 }), st(0, 103, 'c', { h: 2 }), st(50, 106, 'E', { h: 40 })],
      zeilen: 3,
    },
    {
      name: 'vierte Zeile zurück ist zu alt',
      stuecke: [
        st(0, 100, 'A', { h: 40 }),
        st(0, 101, 'b', { h: 2 }),
        st(0, 103, 'c', { h: 2 }),
        st(0, 105, 'd', { h: 2 }),
        st(50, 106, 'E', { h: 40 }),
      ],
      zeilen: 5,
    },
  ];
  for (const f of faelle) assert.equal(zeilenBilden(f.stuecke).length, f.zeilen, f.name);

  // The line keeps the baseline of its first piece and takes the largest height.
  const [zeile] = zeilenBilden([st(100, 102.04, 'rechts', { h: 12.25 }), st(0, 100, 'links')]);
  assert.equal(zeile.y, 100);
  assert.equal(zeile.h, 12.3);
  assert.deepEqual(texte([zeile]), [['links', 'rechts']]);
});

test('Teile: Lücken, Leerzeichen, Überlappung und Breite', () => {
  // Pieces 10 high: a gap of 6 or more starts a part, above 1.2 gets a blank.
  const faelle = [
    { name: 'Lücke genau 0,6 × Höhe', b: [0, 20, 26], teile: ['a', 'b'] },
    { name: 'Lücke knapp darunter', b: [0, 20, 25.9], teile: ['a b'] },
    { name: 'Lücke genau 0,12 × Höhe', b: [0, 20, 21.2], teile: ['ab'] },
    { name: 'Lücke knapp darüber', b: [0, 20, 21.3], teile: ['a b'] },
    { name: 'Überlappung', b: [0, 20, 15], teile: ['ab'] },
  ];
  for (const f of faelle) {
    const [x1, b1, x2] = f.b;
    const zeilen = zeilenBilden([st(x1, 50, 'a', { b: b1 }), st(x2, 50, 'b', { b: 10 })]);
    assert.deepEqual(texte(zeilen), [f.teile], f.name);
  }

  // Existing blanks are not doubled; runs of white space become one blank;
  // the part is trimmed and its width reaches to the right end of its pieces.
  const [zeile] = zeilenBilden([
    st(10.04, 50, '  Summe \t netto', { b: 60 }),
    st(73, 50, ' EUR', { b: 20 }),
    st(94.3, 50, 'x', { b: 2 }),
    st(200.26, 50, 'Spalte', { b: 30.04 }),
  ]);
  assert.deepEqual(zeile.teile, [
    { x: 10, b: 86.3, text: 'Summe netto EUR x' },
    { x: 200.3, b: 30, text: 'Spalte' },
  ]);
});

test('Konfidenzen: kleinste je Teil und Zeile, nur wenn vorhanden', () => {
  const zeilen = zeilenBilden([
    st(0, 10, 'a', { g: 80 }),
    st(22, 10, 'b', { g: 60 }),
    st(44, 10, 'c'),
    st(200, 10, 'd', { g: 95 }),
    st(0, 50, 'ohne'),
  ]);
  assert.deepEqual(zeilen[0], {
    y: 10,
    h: 10,
    teile: [
      { x: 0, b: 64, text: 'a b c', g: 60 },
      { x: 200, b: 20, text: 'd', g: 95 },
    ],
    g: 60,
  });
  assert.equal('g' in zeilen[1], false);
  assert.equal('g' in zeilen[1].teile[0], false);
});

test('OCR-Wörter werden Stücke auf der Grundlinie ihrer Zeile', () => {
  const s = 2; // pixels per point
  const zeilen = [
    {
      bbox: { x0: 100, y0: 180, x1: 400, y1: 210 },
      baseline: { x0: 100, y0: 202, x1: 400, y1: 206, has_baseline: true },
      words: [
        { text: 'Summe', bbox: { x0: 100, y0: 181, x1: 200, y1: 204 }, confidence: 91.6 },
        { text: ':', bbox: { x0: 202, y0: 190, x1: 206, y1: 203 }, confidence: 40.2 },
        { text: 'gy', bbox: { x0: 260, y0: 185, x1: 300, y1: 210 } },
        { text: '', bbox: { x0: 1, y0: 1, x1: 2, y1: 2 }, confidence: 99 },
        { text: 'ohne Kasten', confidence: 99 },
      ],
    },
    {
      bbox: { x0: 0, y0: 300, x1: 50, y1: 304 },
      baseline: { x0: 0, y0: 0, x1: 0, y1: 0, has_baseline: false },
      words: [{ text: 'klein', bbox: { x0: 0, y0: 300, x1: 50, y1: 303 }, confidence: 70 }],
    },
    { words: [{ text: 'frei', bbox: { x0: 10, y0: 400, x1: 30, y1: 420 }, confidence: 50 }] },
  ];
  assert.deepEqual(ocrStuecke(zeilen, s), [
    { x: 50, y: 102, b: 50, h: 15, text: 'Summe', g: 92 },
    { x: 101, y: 102, b: 2, h: 15, text: ':', g: 40 },
    { x: 130, y: 102, b: 20, h: 15, text: 'gy', g: 0 },
    // no baseline: the bottom of the line's box; at least 4 points high
    { x: 0, y: 152, b: 25, h: 4, text: 'klein', g: 70 },
    // neither baseline nor line box: the word's own box
    { x: 5, y: 210, b: 10, h: 10, text: 'frei', g: 50 },
  ]);

  // Words of one OCR line end up on one line with their lowest confidence.
  const [erste] = zeilenBilden(ocrStuecke(zeilen, s));
  assert.deepEqual(texte([erste]), [['Summe:', 'gy']]);
  assert.equal(erste.g, 0);
});

test('OCR: eine Spalte, die der Leser in die Zeile einer anderen Reihe nahm, behält ihre eigene Grundlinie', () => {
  const s = 1;
  const wort = (text, x0, x1, y0, y1) => ({ text, bbox: { x0, y0, x1, y1 }, confidence: 95 });
  const zeile = (words, y0, y1, grund, descenders = 5) => ({
    bbox: { x0: 0, y0, x1: 600, y1 },
    baseline: { x0: 0, y0: grund, x1: 600, y1: grund },
    rowAttributes: { rowHeight: 21, descenders },
    words,
  });
  const seite = [
    zeile([wort('Bahnhofstr.', 0, 110, 469, 489), wort('91', 120, 140, 469, 489)], 469, 490, 489),
    // The address's next row and the column beside it, read as one line on the column's baseline.
    zeile(
      [wort('01067', 0, 50, 500, 520), wort('Dresden', 60, 130, 500, 520), wort('Kundennummer:', 400, 520, 481, 501), wort('48271', 530, 580, 481, 501)],
      477,
      520,
      501,
    ),
  ];
  assert.deepEqual(texte(zeilenBilden(ocrStuecke(seite, s))), [['Bahnhofstr. 91'], ['Kundennummer: 48271'], ['01067 Dresden']]);
  const [, , plz] = ocrStuecke(seite, s);
  assert.deepEqual([plz.y, plz.h], [520, 21]);

  // A sidebar's label half a row above a table row, the line's box less
  // than two rows high: the row keeps the height of its own words, not of
  // the box over both (it would make the item's next text line look small).
  const reihe = ocrStuecke(
    [
      zeile(
        [wort('Konzeption', 0, 100, 500, 520), wort('2.601,00', 300, 380, 500, 520), wort('FÄLLIG', 450, 520, 488, 508)],
        488,
        520,
        520,
      ),
    ],
    s,
  );
  assert.deepEqual(
    reihe.map((p) => [p.text, p.y, p.h]),
    [
      ['Konzeption', 520, 21],
      ['2.601,00', 520, 21],
      ['FÄLLIG', 508, 21],
    ],
  );

  // A descender lowers a word's box, not its baseline: a label with a "g"
  // beside its value stays on the line; so do a line's own words and a line of one run.
  const cases = [
    [wort('Rechnungs-Nr.:', 300, 420, 484, 506), wort('SR-2024-0205', 440, 560, 481, 501)],
    [wort('Gestaltung', 0, 100, 481, 506), wort('Flyer', 110, 150, 481, 506), wort('9', 300, 310, 481, 501)],
    [wort('Summe', 0, 60, 460, 480), wort('12,00', 70, 120, 460, 480)],
  ];
  for (const woerter of cases) {
    const stuecke = ocrStuecke([zeile(woerter, 460, 506, 501)], s);
    assert.deepEqual(stuecke.map((p) => p.y), woerter.map(() => 501), woerter.map((w) => w.text).join(' '));
  }
});

// An RGBA image from a grey value function.
function bild(breite, hoehe, grau) {
  const rgba = new Uint8ClampedArray(breite * hoehe * 4);
  for (let y = 0; y < hoehe; y++) {
    for (let x = 0; x < breite; x++) {
      const i = (y * breite + x) * 4;
      rgba.fill(grau(x, y), i, i + 3);
      rgba[i + 3] = 255;
    }
  }
  return rgba;
}

test('Briefkopf-Hash', () => {
  const B = KOPF_BREITE;
  const H = Math.round(KOPF_BREITE * KOPF_ANTEIL);
  // Upper half darkening to the right, lower half brightening: ff… then 00….
  const verlauf = bild(B, H, (x, y) => (y < H / 2 ? 255 - x : x));
  assert.equal(kopfHash(verlauf, B, H), 'ffffffff00000000');

  // A dark logo in the second column of the second row band sets the one bit at its left edge.
  const logo = bild(B, H, (x, y) => (x >= 20 && x < 40 && y >= 5 && y < 9 ? 0 : 255));
  assert.match(kopfHash(logo, B, H), /^[0-9a-f]{16}$/);
  assert.equal(kopfHash(logo, B, H), '0080000000000000');

  const faelle = [
    ['weiß', bild(B, H, () => 255), B, H],
    ['einfarbig grau', bild(B, H, () => 90), B, H],
    ['Spanne 11', bild(B, H, (x) => (x < 90 ? 200 : 211)), B, H],
    ['leer', new Uint8ClampedArray(0), B, H],
    ['zu schmal', bild(8, 8, (x) => x * 30), 8, 8],
    ['zu niedrig', bild(9, 7, (x) => x * 30), 9, 7],
    ['zu wenige Bytes', bild(9, 8, (x) => x * 30).subarray(4), 9, 8],
  ];
  for (const [name, rgba, b, h] of faelle) assert.equal(kopfHash(rgba, b, h), '', name);
  // Spread 12 is enough, and the smallest image of 9 × 8 works.
  assert.equal(kopfHash(bild(B, H, (x) => (x < 90 ? 200 : 212)), B, H), '0000000000000000');
  assert.equal(kopfHash(bild(9, 8, (x) => 255 - x * 30), 9, 8), 'ffffffffffffffff');
});

test('OCR: Reihenhöhe statt Glyphenkasten, Flecken fallen weg, Einheiten hinter Zahlen', () => {
  const s = 1;
  const wort = (text, x0, x1, confidence = 95) => ({ text, bbox: { x0, y0: 100, x1, y1: 110 }, confidence });
  const zeile = (words, mehr = {}) => ({
    bbox: { x0: 0, y0: 100, x1: 600, y1: 110 },
    baseline: { x0: 0, y0: 110, x1: 600, y1: 110 },
    rowAttributes: { rowHeight: 14 },
    words,
    ...mehr,
  });
  // A line of digits has a low glyph box; the larger row height keeps a word
  // gap of 6 points inside one part, as the text layer's font size would.
  const plz = ocrStuecke([zeile([wort('28195', 0, 30), wort('Bremen', 36, 80)])], s);
  assert.deepEqual(plz.map((p) => p.h), [14, 14]);
  assert.deepEqual(texte(zeilenBilden(plz)), [['28195 Bremen']]);
  // Without row attributes, or with a lower row height, the line's box.
  assert.equal(ocrStuecke([zeile([wort('x', 0, 5)], { rowAttributes: undefined })], s)[0].h, 10);
  assert.equal(ocrStuecke([zeile([wort('x', 0, 5)], { rowAttributes: { rowHeight: 8 } })], s)[0].h, 10);
  // A line box over two rows of a header (the engine took "Pos." of the row
  // below into the line) is no height of the type: each word has its own box.
  const kasten = (y0, y1) => ({ bbox: { x0: 0, y0, x1: 600, y1 }, rowAttributes: { rowHeight: 8 } });
  const zweiReihen = [
    { text: 'Menge', bbox: { x0: 300, y0: 100, x1: 340, y1: 110 } },
    { text: 'Pos.', bbox: { x0: 0, y0: 112, x1: 30, y1: 126 } },
  ];
  assert.deepEqual(ocrStuecke([zeile(zweiReihen, kasten(100, 126))], s).map((p) => p.h), [10, 14]);
  assert.deepEqual(ocrStuecke([zeile(zweiReihen, kasten(100, 114))], s).map((p) => p.h), [14, 14]);

  const faelle = [
    // isolated unsure specks between columns go, also bare marks
    [[wort('18', 0, 12), wort('Ge', 60, 70, 1), wort(';', 100, 102, 0), wort(':', 140, 142, 60), wort('34,95', 200, 230)], ['18', '34,95']],
    // sure words, marks with a meaning and digits stay, however alone
    [[wort('A', 0, 8, 93), wort('€', 60, 66, 20), wort('7', 100, 106, 10), wort('-', 140, 146, 10)], ['A', '€', '7', '-']],
    // but a mark far narrower than any such mark, alone between two columns, is a speck however sure
    [[wort('111,40', 0, 30), wort('&', 100, 101, 0), wort('Std.', 150, 170), wort('=', 200, 201, 75), wort('32,50', 250, 280)], ['111,40', 'Std.', '32,50']],
    // a lone unsure digit far narrower than any digit is a speck; with a neighbour or read surely it stays
    [[wort('6', 0, 7), wort('2', 60, 62, 18), wort('550,62', 100, 130)], ['6', '550,62']],
    [[wort('2', 60, 62, 18), wort('550,62', 64, 94), wort('5', 150, 152, 90)], ['2', '550,62', '5']],
    // a lone letter that narrow goes however sure; a lone letter of a letter's width stays
    [[wort('ä', 0, 1.5, 73), wort('Kanzlei', 100, 140), wort('X', 200, 208, 90), wort('i', 300, 301.5, 66)], ['Kanzlei', 'X']],
    // strokes and quotes at the edge of a part and a dot before a word go
    [[wort('_', 0, 4, 32), wort('Montage', 8, 50), wort("'", 54, 56, 16), wort('.', 200, 202, 70), wort('Flyer', 206, 240)], ['Montage', 'Flyer']],
    // stuck to the front of a word, without a closing quote
    [[wort('‚Heizkörperventil', 0, 80, 8), wort('__A27999', 100, 140), wort("'Spezial'", 160, 200)], ['Heizkörperventil', 'A27999', "'Spezial'"]],
    // double quotes only before a number, where no quotation opens
    [[wort('"174,09', 0, 40, 42), wort('„Hotel', 100, 140), wort('"12"', 200, 220), wort('“28', 300, 320)], ['174,09', '„Hotel', '"12"', '28']],
    // a dot or quote with no word close on either side goes however sure; a hyphen stays
    [[wort('18,27', 0, 30), wort('.', 100, 102, 95), wort('5,00', 200, 230), wort("'", 300, 303, 96), wort('-', 400, 404, 96)], ['18,27', '5,00', '-']],
    // a colon behind a label and a short word with a neighbour stay
    [[wort('Summe', 0, 40), wort(':', 41, 43, 30), wort('AG', 100, 120, 30), wort('Hofmann', 124, 170)], ['Summe', ':', 'AG', 'Hofmann']],
    // a colon set apart behind a label joins it; not one far off, nor one behind a number
    [[wort('BELEG-NR.', 0, 50), wort(':', 70, 72), wort('0044978', 82, 120)], ['BELEG-NR.:', '0044978']],
    [[wort('DATUM', 0, 40), wort(':', 120, 122, 96), wort('02.06.22', 130, 170)], ['DATUM', ':', '02.06.22']],
    [[wort('12', 0, 10), wort(':', 20, 22, 96), wort('30', 26, 36)], ['12', ':', '30']],
    // unit look-alikes behind a number, not elsewhere
    [[wort('0,7', 0, 15), wort('|', 18, 20), wort('15', 120, 130)], ['0,7', 'l', '15']],
    [[wort('80', 60, 70), wort('q', 73, 78)], ['80', 'g']],
    // an unsure "1" or "9" close behind a number, nothing after it in the cell: litre and gram;
    // a sure digit, one with a close neighbour after it or one standing apart stays
    [[wort('0,7', 0, 15), wort('1', 19, 22, 70), wort('16', 200, 210)], ['0,7', 'l', '16']],
    [[wort('80', 0, 12), wort('9', 15, 21, 56)], ['80', 'g']],
    [[wort('0,7', 0, 15), wort('1', 19, 22, 93)], ['0,7', '1']],
    [[wort('12', 0, 10), wort('1', 14, 17, 60), wort('Stück', 20, 40)], ['12', '1', 'Stück']],
    [[wort('12', 0, 10), wort('1', 60, 63, 60)], ['12', '1']],
    [[wort('5', 120, 125), wort('m?', 128, 140), wort('Teil', 200, 220), wort('I', 223, 225)], ['5', 'm²', 'Teil', 'I']],
    [[wort('3', 0, 5), wort('m’', 8, 20), wort('26', 100, 110), wort('m?”', 113, 128)], ['3', 'm²', '26', 'm²']],
    // an unsure bar close behind a number is a litre, not a rule
    [[wort('10', 0, 10), wort('|', 14, 15, 77), wort('1', 100, 105)], ['10', 'l', '1']],
    // marks stuck behind a number at the start of a cell go, a dot only before a unit;
    // a unit's dot read as a colon is put back
    [[wort('7:', 0, 8), wort('Psch:', 20, 45), wort('5.', 100, 106), wort('Std.', 114, 130)], ['7', 'Psch.', '5', 'Std.']],
    [[wort('18°', 0, 12), wort('1.', 100, 106), wort('Rate', 110, 130), wort('am', 200, 210), wort('5.', 214, 220), wort('Mai', 224, 240)], ['18', '1.', 'Rate', 'am', '5.', 'Mai']],
    // inside a cell, a speck behind a house number's comma and a postcode's dot before the town go;
    // a dot behind a short number or before no word stays
    [[wort('Ring', 0, 20), wort('19,.', 24, 36), wort('01067.', 44, 70), wort('Dresden', 74, 110), wort('2024.', 114, 140)], ['Ring', '19,', '01067', 'Dresden', '2024.']],
    [[wort('am', 0, 10), wort('5.', 14, 20), wort('Mai', 24, 40), wort('12345.', 44, 70), wort('4711', 74, 90)], ['am', '5.', 'Mai', '12345.', '4711']],
    // a section sign read as "$" or "&" before a paragraph's number and a word; not before a price
    [[wort('$', 0, 6), wort('27', 10, 20), wort('StBVV,', 24, 60), wort('&', 64, 70), wort('4', 74, 80), wort('Abs.', 84, 100)], ['§', '27', 'StBVV,', '§', '4', 'Abs.']],
    [[wort('$', 0, 6), wort('27,50', 10, 36), wort('Porto', 40, 60), wort('&', 64, 70), wort('12', 74, 84)], ['$', '27,50', 'Porto', '&', '12']],
    // a bar between a house number and a postcode separates
    [[wort('Ring', 0, 20), wort('75', 24, 34), wort('|', 38, 40), wort('28195', 44, 70), wort('Bremen', 74, 110)], ['Ring', '75', '|', '28195', 'Bremen']],
  ];
  for (const [woerter, erwartet] of faelle) {
    assert.deepEqual(ocrStuecke([zeile(woerter)], s).map((p) => p.text), erwartet);
  }
});

test('OCR: auf einer Seite in fester Teilung trennen zwei Leerzeichen die Spalten, eines die Wörter', () => {
  // Lines of words at a pitch of 6 pixels, a word's box a little narrower
  // than its cells; proportional type has words whose width per character
  // differs from word to word.
  const zeile = (y, woerter) => ({
    bbox: { x0: 0, y0: y - 10, x1: 600, y1: y },
    baseline: { x0: 0, y0: y, x1: 600, y1: y },
    rowAttributes: { rowHeight: 14 },
    words: woerter.map(([text, x0, x1]) => ({ text, bbox: { x0, y0: y - 10, x1, y1: y }, confidence: 95 })),
  });
  const fest = (y, woerter) => zeile(y, woerter.map(([text, zelle]) => [text, zelle * 6 + 0.5, (zelle + [...text].length) * 6 - 0.5]));
  const seite = [
    fest(20, [['POS', 0], ['ARTIKEL-NR', 4], ['BEZEICHNUNG', 15]]),
    fest(40, [['001', 0], ['8091-836', 4], ['BAUSTAHLMATTE', 15], ['Q188A', 29]]),
    fest(60, [['29', 12], ['STK', 15], ['42,60', 25], ['1235,40', 60]]),
    fest(80, [['002', 0], ['7543-203', 4], ['FLACHSTAHL', 15], ['40X5', 26], ['BLANK', 31]]),
    fest(100, [['58', 12], ['M', 15], ['7,17', 26], ['415,86', 61]]),
    fest(120, [['ZAHLBAR', 0], ['BIS', 8], ['02.07.22', 12], ['OHNE', 21], ['ABZUG.', 26]]),
  ];
  assert.deepEqual(texte(zeilenBilden(ocrStuecke(seite, 1))).slice(0, 3), [
    ['POS ARTIKEL-NR BEZEICHNUNG'],
    ['001 8091-836', 'BAUSTAHLMATTE Q188A'],
    ['29 STK', '42,60', '1235,40'],
  ]);
  // A till receipt: a long article code apart from its name, an amount with
  // its tax key, a label apart from its value, a sentence one part.
  const bon = [
    fest(20, [['264107', 0], ['Tiefgrund', 7], ['LF', 17], ['10', 20], ['l', 23]]),
    fest(40, [['6', 2], ['Eimer', 4], ['x', 10], ['44,03', 12], ['264,18', 33], ['A', 40]]),
    fest(60, [['Beleg-Nr.:', 0], ['05-947479', 11], ['Zeit:', 27], ['09:52', 33]]),
    fest(80, [['USt-IdNr.', 0], ['DE667310467', 10]]),
    fest(100, [['Preise', 0], ['inkl.', 7], ['MwSt.', 13], ['Beleg', 19], ['gilt', 25]]),
    fest(120, [['Vielen', 4], ['Dank', 11], ['für', 16], ['Ihren', 20], ['Einkauf!', 26]]),
    // A long name read at a pitch a little wider than the page's: blanks
    // counted from the start of the part would add the difference up.
    // An amount read with a digit more than its cells hold before the key.
    fest(160, [['232558', 0], ['Tapetenkleister', 7], ['11,908', 34], ['A', 40]]),
    zeile(140, [['Flächenspachtel', 0], ['Fertigspachtel', 16], ['20', 31], ['kg', 34]].map(([text, zelle]) => [text, zelle * 6.1 + 0.5, (zelle + [...text].length) * 6.1 - 0.5])),
  ];
  assert.deepEqual(texte(zeilenBilden(ocrStuecke(bon, 1))), [
    ['264107', 'Tiefgrund LF 10 l'],
    ['6 Eimer x 44,03', '264,18 A'],
    ['Beleg-Nr.:', '05-947479', 'Zeit:', '09:52'],
    ['USt-IdNr.', 'DE667310467'],
    ['Preise inkl. MwSt. Beleg gilt'],
    ['Vielen Dank für Ihren Einkauf!'],
    ['Flächenspachtel Fertigspachtel 20 kg'],
    ['232558', 'Tapetenkleister', '11,90 A'],
  ]);
  // Proportional type: the same words at their own widths stay joined.
  const frei = seite.map((z) => {
    let x = 0;
    return zeile(
      z.baseline.y0,
      z.words.map((w) => {
        const breite = [...w.text].reduce((b, c) => b + (/[IL1.,-]/u.test(c) ? 3 : /[MW]/u.test(c) ? 9 : 6.5), 0);
        const wort = [w.text, x, x + breite];
        x += breite + 4;
        return wort;
      }),
    );
  });
  assert.deepEqual(texte(zeilenBilden(ocrStuecke(frei, 1)))[1], ['001 8091-836 BAUSTAHLMATTE Q188A']);
});

test('OCR: feste Teilung auch mit Flecken, schmalem Satzzeichen am Wortende und langen Zeilen', () => {
  // A scan at 200 dpi: a pitch of 14.93 pixels, a word's box a pixel inside
  // its cells; the engine adds a lone dash and a colon between words, and a
  // dot at a word's end leaves most of its cell blank. Amounts stand far
  // right, so that a pitch off by a little adds up across the line.
  const P = 14.93;
  const zeile = (y, woerter) => ({
    bbox: { x0: 0, y0: y - 20, x1: 1600, y1: y },
    baseline: { x0: 0, y0: y, x1: 1600, y1: y },
    rowAttributes: { rowHeight: 34 },
    words: woerter.map(([text, zelle, schmal]) => ({
      text,
      bbox: { x0: zelle * P + 1, y0: y - 20, x1: (zelle + [...text].length - (schmal ? 0.8 : 0)) * P - 1, y1: y },
      confidence: 90,
    })),
  });
  const seite = [
    zeile(40, [['BELEG-NR.', 0, true], [':', 10], ['0072508', 12]]),
    zeile(80, [['POS', 0], ['ARTIKEL-NR', 4], ['BEZEICHNUNG', 15]]),
    zeile(120, [['001', 0], ['5740-434', 4], ['FLACHSTAHL', 15], ['40X5', 26], ['BLANK', 31]]),
    zeile(160, [['52', 12], ['M', 15], ['5,19', 25], ['269,88', 72]]),
    zeile(200, [['20', 12], ['PAK.', 15, true], ['8,43', 25], ['-', 50], ['168,60', 72]]),
    zeile(240, [['7', 13], ['STK', 15], ['62,04', 24], ['10,0', 31], ['390,85', 72]]),
    zeile(280, [['ZAHLBAR', 0], ['BIS', 8], ['07.10.23', 12], ['OHNE', 21], ['ABZUG.', 26, true]]),
    zeile(320, [['BANK:', 0, true], ['SPARKASSE', 6], ['IBAN', 16], ['DE80593587544846997644', 21]]),
  ];
  const gelesen = texte(zeilenBilden(ocrStuecke(seite, 200 / 72)));
  assert.deepEqual(gelesen[2], ['001 5740-434', 'FLACHSTAHL 40X5 BLANK']);
  assert.deepEqual(gelesen[4], ['20 PAK.', '8,43', '-', '168,60']);
});

test('groesstesBild liest Breite und Höhe der Bilder aus den rohen Bytes', () => {
  const pdf = (...objekte) =>
    new TextEncoder().encode(
      '%PDF-1.7\n' + objekte.map((o, i) => `${i + 1} 0 obj\n${o}\nendobj\n`).join('') + 'trailer\n<< >>\n%%EOF\n',
    );
  const bild = (b, h, mehr = '') => `<< /Type /XObject /Subtype /Image ${mehr}/Width ${b} /Height ${h} /Length 3 >>\nstream\nabc\nendstream`;
  const faelle = [
    [pdf('<< /Type /Catalog >>'), 0],
    [pdf(bild(20000, 20000), bild(100, 50)), 400_000_000],
    [pdf(bild(4960, 7016, '/BitsPerComponent 8 /ColorSpace /DeviceRGB ')), 4960 * 7016],
    // Other names that begin alike, and sizes of another object, do not count.
    [pdf('<< /ProcSet [/PDF /ImageC] /Width 9999 /Height 9999 >>', '<< /ImageMask true /Width 5 >>'), 0],
    [pdf('<< /Subtype/Image/Width 30/Height 40/Length 0 >>stream\n\nendstream'), 1200],
  ];
  for (const [bytes, erwartet] of faelle) assert.equal(groesstesBild(bytes), erwartet);
  assert.ok(groesstesBild(pdf(bild(20000, 20000))) > MAX_BILD_PIXEL);
  assert.ok(groesstesBild(pdf(bild(4960, 7016))) < MAX_BILD_PIXEL);
});

test('anhaengeTragbar misst die Ströme einer Datei mit Anhängen, bevor der Renderer sie entpackt', async () => {
  const { deflateSync } = await import('node:zlib');
  const strom = (dict, daten, laenge = String(daten.length)) =>
    Buffer.concat([Buffer.from(`<< ${dict} /Length ${laenge} >>\nstream\n`, 'latin1'), daten, Buffer.from('\nendstream')]);
  const pdf = (...objekte) =>
    new Uint8Array(
      Buffer.concat([
        Buffer.from('%PDF-1.7\n'),
        ...objekte.map((o, i) => Buffer.concat([Buffer.from(`${i + 1} 0 obj\n`), Buffer.isBuffer(o) ? o : Buffer.from(o), Buffer.from('\nendobj\n')])),
        Buffer.from('trailer\n<< >>\n%%EOF\n'),
      ]),
    );
  const mib = 1024 * 1024;
  const nullen = deflateSync(Buffer.alloc(4 * mib));
  const dateiangabe = '<< /Type /Filespec /F (a.xml) /EF << /F 2 0 R >> >>';
  const inhalt = strom('', Buffer.from('BT (Summe) Tj ET'));
  const faelle = [
    ['ohne Anhang nichts zu messen, wie groß auch immer', pdf(inhalt, strom('/Filter /FlateDecode', nullen)), mib, true],
    ['Anhang innerhalb der Grenze', pdf(dateiangabe, strom('/Type /EmbeddedFile /Filter /FlateDecode', nullen)), 8 * mib, true],
    ['Anhang jenseits der Grenze', pdf(dateiangabe, strom('/Type /EmbeddedFile /Filter /FlateDecode', nullen)), 2 * mib, false],
    // Any stream may be the attachment, whatever its dictionary claims.
    ['als Bild getarnt', pdf(dateiangabe, strom('/Subtype /Image /Width 1 /Height 1 /Filter [/FlateDecode]', nullen)), 2 * mib, false],
    ['Länge als Verweis', pdf(dateiangabe, strom('/Filter /Fl', nullen, '9 0 R')), 2 * mib, false],
    ['Summe mehrerer Ströme', pdf(dateiangabe, strom('/Filter /FlateDecode', nullen), strom('/Filter /FlateDecode', nullen)), 6 * mib, false],
    ['LZW nicht messbar', pdf(dateiangabe, strom('/Filter /LZWDecode', Buffer.from('x'))), 8 * mib, false],
    ['Kette nicht messbar', pdf(dateiangabe, strom('/Filter [/ASCII85Decode /FlateDecode]', Buffer.from('x'))), 8 * mib, false],
    ['ungepackt und Bildcodec mit ihrer Länge', pdf(dateiangabe, inhalt, strom('/Filter /DCTDecode', Buffer.alloc(1000))), 8 * mib, true],
    ['Objektstrom kann Verweise verbergen', pdf(strom('/Type /ObjStm /Filter /FlateDecode', nullen)), 2 * mib, false],
  ];
  for (const [name, bytes, grenze, erwartet] of faelle) assert.equal(await anhaengeTragbar(bytes, grenze), erwartet, name);
});

test('Textschichten anderer Erzeuger: Überdruck, Randnotizen, schmale Schrift, Doppelpunktspalte, Akzente, Hochstellung, private Zeichen', () => {
  const faelle = [
    // Bold made by drawing the same text twice, a fraction of a point apart.
    ['Überdruck zählt einmal', [st(50, 20, 'Rechnung'), st(50.3, 20, 'Rechnung')], [['Rechnung']]],
    ['gleicher Text weiter weg bleibt', [st(50, 20, '1'), st(90, 20, '1')], [['1', '1']]],
    // A note set upwards in the margin, starting on a table row.
    ['Randnotiz fällt weg', [st(60, 20, 'Summe netto', { b: 60 }), st(200, 20, '100,00 EUR', { b: 50 }), st(30, 20, 'Seite 1', { b: 30, schraeg: true })],
      [['Summe netto', '100,00 EUR']]],
    ['überwiegend schräger Text bleibt', [st(30, 20, 'Gedreht gesetzt', { schraeg: true }), st(60, 40, 'x')], [['Gedreht gesetzt'], ['x']]],
    // Letters narrowed to 7 points across though 10 high: a gap of 5 parts columns.
    ['schmale Schrift trennt nach ihrer Breite', [st(60, 20, 'Menge', { b: 20, s: 7 }), st(85, 20, 'Einheit', { s: 7 })], [['Menge', 'Einheit']]],
    ['ohne Angabe zählt die Höhe', [st(60, 20, 'Menge', { b: 20 }), st(85, 20, 'Einheit')], [['Menge Einheit']]],
    // A column of colons between labels and values.
    ['Doppelpunkt hinter dem Label', [st(60, 20, 'Datum', { b: 25 }), st(115, 20, ':', { b: 3 }), st(140, 20, '12.03.2024')], [['Datum:', '12.03.2024']]],
    ['Doppelpunkt zu weit weg', [st(60, 20, 'Datum', { b: 25 }), st(126, 20, ':', { b: 3 }), st(140, 20, '12.03.2024')], [['Datum', ':', '12.03.2024']]],
    ['Doppelpunkt hinter einer Zahl', [st(60, 20, '12', { b: 10 }), st(80, 20, ':', { b: 3 }), st(100, 20, '30')], [['12', ':', '30']]],
    // Umlauts from a dieresis set over the letter, or a combining mark behind it.
    ['Trema vor dem Buchstaben', [st(60, 20, 'Landb¨', { b: 30 }), st(88, 20, 'ackerei K¨oln')], [['Landbäckerei Köln']]],
    ['zerlegte Umlaute', [st(60, 20, 'Mu\u0308ller GRU\u0308N')], [['Müller GRÜN']]],
    // A unit's power set as a smaller digit on a raised baseline.
    ['hochgestellte Potenz', [st(60, 20, 'Laminat', { b: 30 }), st(100, 20, 'm', { b: 8 }), st(108, 16.5, '2', { b: 3, h: 6 })], [['Laminat', 'm²']]],
    ['kleine Ziffer abseits bleibt eine Zeile', [st(100, 20, 'm', { b: 8 }), st(130, 16.5, '2', { b: 3, h: 6 })], [['2'], ['m']]],
    // A text font mapped into the private use area as a symbol font is.
    ['privat abgebildete Schrift', [st(60, 20, '\uf052\uf065\uf020\uf031\uf030\uf080'), st(100, 20, '\uf033')], [['Re 10€', '3']]],
    ['einzelnes Symbol bleibt', [st(60, 20, '\uf028'), st(120, 20, 'Tel. 0511')], [['\uf028', 'Tel. 0511']]],
    // A soft hyphen shows at the end of a line only.
    ['weicher Trennstrich am Zeilenende bleibt', [st(60, 20, 'Altma\u00ad')], [['Altma\u00ad']]],
    ['weicher Trennstrich in der Zeile fällt weg', [st(60, 20, 'Mon\u00adtage vor Ort')], [['Montage vor Ort']]],
  ];
  for (const [name, stuecke, erwartet] of faelle) assert.deepEqual(texte(zeilenBilden(stuecke)), erwartet, name);
});

test('Kleine Schrift in einer Zeile großer Schrift wird für sich gelesen', () => {
  // A title 60 pixels high and, beside it, a light label 20 pixels high that
  // the engine took into its line and read as noise; a sure small word, a
  // line of one size and a line whose tallest mark is a bar are left alone.
  const wort = (text, x0, x1, y0, y1, confidence) => ({ text, bbox: { x0, y0, x1, y1 }, confidence });
  const zeilen = [
    { words: [wort('Rechnung', 100, 400, 100, 160, 95), wort('ae', 1650, 1690, 135, 155, 31), wort('|', 1700, 1704, 120, 160, 20)] },
    { words: [wort('INV-370', 1650, 1800, 190, 210, 93)] },
    { words: [wort('Summe', 100, 300, 300, 360, 95), wort('netto', 1650, 1750, 335, 355, 92)] },
    { words: [wort('|', 90, 94, 400, 460, 20), wort('Anwältin', 100, 300, 430, 450, 40)] },
  ];
  const funde = kleineSchrift(zeilen);
  assert.deepEqual(funde, [{ zeile: 0, woerter: [1], rechteck: { left: 1640, top: 125, width: 60, height: 40 } }]);

  // One line read there takes the run's place in its line; several lines
  // leave it and join the page.
  const eine = [{ words: [wort('RECHNUNGSNUMMER', 1652, 1900, 136, 156, 90)] }];
  assert.deepEqual(
    kleineSchriftErsetzt(zeilen, funde, [eine]).map((z) => z.words.map((w) => w.text)),
    [['Rechnung', 'RECHNUNGSNUMMER', '|'], ['INV-370'], ['Summe', 'netto'], ['|', 'Anwältin']],
  );
  const zwei = [...eine, { words: [wort('INV-370', 1652, 1800, 160, 170, 90)] }];
  assert.deepEqual(
    kleineSchriftErsetzt(zeilen, funde, [zwei]).map((z) => z.words.map((w) => w.text)),
    [['Rechnung', '|'], ['INV-370'], ['Summe', 'netto'], ['|', 'Anwältin'], ['RECHNUNGSNUMMER'], ['INV-370']],
  );
  // The words left behind stand on their own boxes where they lie half a
  // row or more off the baseline the line had for both rows.
  const mitGrund = (grund) =>
    zeilen.map((z) => ({
      ...z,
      bbox: { x0: 100, y0: 90, x1: 1900, y1: 200 },
      baseline: { x0: 100, y0: grund, x1: 1704, y1: grund },
      rowAttributes: { rowHeight: 40, descenders: 8 },
    }));
  const [rest] = kleineSchriftErsetzt(mitGrund(120), funde, [zwei]);
  assert.deepEqual(rest.bbox, { x0: 100, y0: 100, x1: 1704, y1: 160 });
  assert.equal(rest.baseline.has_baseline, false);
  for (const [grund, reihen] of [[145, [zwei]], [120, [eine]]]) {
    assert.deepEqual(kleineSchriftErsetzt(mitGrund(grund), funde, reihen)[0].baseline, mitGrund(grund)[0].baseline, `${grund}`);
  }
  // Read again as nothing, the run keeps its words.
  assert.equal(kleineSchriftErsetzt(zeilen, funde, [[{ words: [wort('.', 1652, 1656, 150, 156, 10)] }]]), zeilen);

  // At most KLEIN_HOECHSTENS runs a page.
  const viele = Array.from({ length: KLEIN_HOECHSTENS + 2 }, (_, i) => ({
    words: [wort('Titel', 100, 300, 100 * i, 100 * i + 60, 95), wort('xy', 500, 540, 100 * i + 30, 100 * i + 50, 30)],
  }));
  assert.equal(kleineSchrift(viele).length, KLEIN_HOECHSTENS);
});

// The renderer's codes of the operations the runs are built from.
const OPS = {
  save: 10, restore: 11, transform: 12, fill: 22, endPath: 28, clip: 29, beginText: 31, setFont: 37, setTextRenderingMode: 38,
  moveText: 40, setTextMatrix: 42, showText: 44, setFillRGBColor: 59, paintFormXObjectBegin: 74, paintFormXObjectEnd: 75,
  beginAnnotation: 80, endAnnotation: 81, paintImageXObject: 85, constructPath: 91,
};
// Glyphs of a text, each 500 thousandths wide.
const glyphen = (text) => [...text].map((c) => ({ unicode: c, width: 500, isSpace: c === ' ' }));
// A page 600 × 800 points, y from the top as the viewport has it.
const GRUND = [1, 0, 0, -1, 0, 800];
// An operator list of [code, args] pairs.
const liste = (ops) => ({ fnArray: ops.map((o) => o[0]), argsArray: ops.map((o) => o[1] ?? null) });
const zeige = (x, y, text, mehr = []) => [[OPS.beginText], ...mehr, [OPS.setFont, ['f1', 10]], [OPS.moveText, [x, y]], [OPS.showText, [glyphen(text)]]];
const sichtbare = (ops) => textLaeufe(liste(ops), OPS, GRUND, 600, 800).filter((l) => !l.unsichtbar).map((l) => l.text);

test('textLaeufe: was ein Leser nicht sieht', () => {
  const weiss = [OPS.setFillRGBColor, ['#ffffff']];
  const schwarz = [OPS.setFillRGBColor, ['#000000']];
  const faelle = [
    ['sichtbarer Text', [...zeige(50, 700, 'Rechnung')], ['Rechnung']],
    ['weiß auf Papier', [weiss, ...zeige(50, 700, 'Platzhalter'), schwarz, ...zeige(50, 680, 'Rechnung')], ['Rechnung']],
    ['weiß auf dunkler Fläche', [[OPS.setFillRGBColor, ['#333333']], [OPS.constructPath, [OPS.fill, null, [40, 690, 200, 720]]], weiss,
      ...zeige(50, 700, 'Kopf')], ['Kopf']],
    ['Modus 3 neben sichtbarem Text', [...zeige(50, 700, 'Rechnung'), ...zeige(50, 680, 'Index', [[OPS.setTextRenderingMode, [3]]])], ['Rechnung']],
    ['Modus 3 über einem Bild: OCR-Schicht', [...zeige(50, 780, 'Stempel'), [OPS.save], [OPS.transform, [600, 0, 0, 800, 0, 0]],
      [OPS.paintImageXObject, ['img1', 600, 800]], [OPS.restore], ...zeige(50, 700, 'Gescannt', [[OPS.setTextRenderingMode, [3]]])],
    ['Stempel', 'Gescannt']],
    ['nur Modus 3 ohne Bild: OCR-Schicht', [...zeige(50, 700, 'Gescannt', [[OPS.setTextRenderingMode, [3]]])], ['Gescannt']],
    ['später zugedeckt', [...zeige(50, 700, 'Alt'), weiss, [OPS.constructPath, [OPS.fill, null, [45, 695, 120, 712]]], schwarz,
      ...zeige(50, 680, 'Neu')], ['Neu']],
    ['halb zugedeckt bleibt', [...zeige(50, 700, 'Langer Text'), [OPS.constructPath, [OPS.fill, null, [45, 695, 60, 712]]]], ['Langer Text']],
    ['weggeschnitten', [[OPS.save], [OPS.clip], [OPS.constructPath, [OPS.endPath, null, [300, 300, 301, 301]]], ...zeige(50, 700, 'Alt'),
      [OPS.restore], ...zeige(50, 680, 'Neu')], ['Neu']],
    ['neben der Seite', [...zeige(650, 700, 'Kopie'), ...zeige(50, 700, 'Rechnung')], ['Rechnung']],
    ['gedrehte Grundmatrix', [[OPS.transform, [0, 1, -1, 0, 600, 0]], ...zeige(50, 100, 'Quer')], ['Quer']],
    // A render's list carries the annotations after the page: a stamp's
    // white box and its text are neither cover nor text of the page.
    ['Anmerkung über dem Text', [...zeige(50, 700, 'Rechnung'), [OPS.beginAnnotation, ['a1']], weiss,
      [OPS.constructPath, [OPS.fill, null, [45, 695, 200, 712]]], schwarz, ...zeige(50, 700, 'BEZAHLT'), [OPS.endAnnotation],
      ...zeige(50, 680, 'Summe')], ['Rechnung', 'Summe']],
  ];
  for (const [name, ops, erwartet] of faelle) assert.deepEqual(sichtbare(ops), erwartet, name);
  // Runs start where their baseline starts, after what the line drew before them.
  const [, zweiter] = textLaeufe(liste([...zeige(50, 700, 'ab'), [OPS.showText, [glyphen('cd')]]]), OPS, GRUND, 600, 800);
  assert.deepEqual([zweiter.x, zweiter.y, zweiter.h], [60, 100, 10]);
});

// The runs keep their place through changes of the transform and the text
// matrix and their undoing, and come out the same when the operations are
// taken in pieces (as the letterhead strip's drawing passes them), an
// annotation's drawing cut by a piece included.
test('textLaeufe: Ort nach Matrizen, Stück für Stück wie in einem Zug', () => {
  const ort = (ops) => textLaeufe(liste(ops), OPS, GRUND, 600, 800).map((l) => [l.text, l.x, l.y, l.h, l.unsichtbar]);
  const matrizen = [
    ...zeige(50, 700, 'a'),
    [OPS.save], [OPS.transform, [2, 0, 0, 2, 10, 0]], ...zeige(50, 300, 'b'),
    [OPS.setTextMatrix, [[1, 0, 0, 1, 100, 200]]], [OPS.showText, [glyphen('c')]], [OPS.restore],
    [OPS.showText, [glyphen('d')]],
    [OPS.paintFormXObjectBegin, [[1, 0, 0, 1, 0, -100], [0, 0, 600, 800]]], ...zeige(50, 700, 'e'), [OPS.paintFormXObjectEnd],
    ...zeige(50, 650, 'f'),
  ];
  assert.deepEqual(ort(matrizen), [
    ['a', 50, 100, 10, false],
    ['b', 110, 200, 20, false],
    ['c', 210, 400, 20, false],
    ['d', 55, 100, 10, false],
    ['e', 50, 200, 10, false],
    ['f', 50, 150, 10, false],
  ]);
  const anmerkung = [...zeige(50, 700, 'Rechnung'), [OPS.beginAnnotation, ['a1']], [OPS.beginAnnotation, ['a2']], ...zeige(50, 700, 'Stempel'),
    [OPS.endAnnotation], [OPS.setFillRGBColor, ['#ffffff']], [OPS.endAnnotation], ...zeige(50, 680, 'Summe'),
    [OPS.constructPath, [OPS.fill, null, [45, 675, 120, 692]]]];
  for (const ops of [matrizen, anmerkung]) {
    const ganz = textLaeufe(liste(ops), OPS, GRUND, 600, 800);
    for (let teil = 0; teil <= ops.length; teil++) {
      const laeufer = new TextLaeufer(OPS, GRUND, 600, 800);
      laeufer.weiter(liste(ops.slice(0, teil)), teil);
      laeufer.weiter(liste(ops), teil - 1);
      for (let i = teil; i <= ops.length; i++) laeufer.weiter(liste(ops), i);
      assert.deepEqual(laeufer.fertig(), ganz, `geteilt nach ${teil}`);
    }
  }
  assert.deepEqual(sichtbare(anmerkung), ['Rechnung']);
});

test('sichtbarGelesen: Stücke nach den Läufen an ihrem Ort', () => {
  const lauf = (x, y, text, unsichtbar = false) => ({ x, y, h: 10, text, unsichtbar });
  const faelle = [
    ['unsichtbarer Lauf', [st(50, 100, 'Index')], [lauf(50, 100, 'Index', true)], []],
    ['sichtbarer Lauf', [st(50, 100, 'Rechnung')], [lauf(50, 100, 'Rechnung')], ['Rechnung']],
    ['ohne Lauf bleibt das Stück', [st(50, 100, 'Feld')], [lauf(300, 300, 'anderswo', true)], ['Feld']],
    // A white copy under the visible text: the piece with the hidden text goes.
    ['Kopie am selben Ort', [st(50, 100, 'Summe'), st(50, 100, '0,00')], [lauf(50, 100, 'Summe'), lauf(50, 100, '0,00', true)], ['Summe']],
    ['Stück aus mehreren Läufen', [st(50, 100, 'Rech nung', { b: 50 })], [lauf(50, 100, 'Rech'), lauf(75, 100, 'nung')], ['Rech nung']],
    ['weicher Trennstrich, vom Renderer weggelassen', [st(50, 100, 'Entsorgung Altma', { b: 70 })], [lauf(50, 100, 'Entsorgung Altma\u00ad')],
      ['Entsorgung Altma\u00ad']],
    // The renderer turns a no-break or narrow space into a blank; grouped digits stay one number.
    ['gruppierte Ziffern', [st(50, 100, 'Summe 12 345,67 €', { b: 80 })], [lauf(50, 100, 'Summe 12\u202f345,67 €')], ['Summe 12345,67 €']],
    ['gewöhnlicher Blank bleibt', [st(50, 100, '2 100,00', { b: 40 })], [lauf(50, 100, '2 100,00')], ['2 100,00']],
  ];
  for (const [name, stuecke, laeufe, erwartet] of faelle) assert.deepEqual(sichtbarGelesen(stuecke, laeufe).map((s) => s.text), erwartet, name);
  // Blanks between pieces are not text of a run.
  assert.deepEqual(sichtbarGelesen([st(50, 100, '5', { b: 5 }), st(55, 100, ' ', { b: 25 })], [lauf(80, 100, 'Altma\u00ad')]).map((s) => s.text), ['5', ' ']);
});
