// How producers write a page's text layer. Each style takes a laid-out page
// (blatt.mjs) and gives the content stream, forms and images a PDF writer of
// that kind would write: the same invoice reads the same to the eye, but its
// text comes in other pieces, orders and transforms.
import { HOEHE, logo } from './blatt.mjs';
import { breite, kodiert, literal, zahl, zeichenbreite } from './pdf.mjs';

const font = (z) => (z.fett ? 'F2' : 'F1');
const py = (y) => HOEHE - y;

function grafik(blatt, { rechtecke = false } = {}) {
  let s = '';
  for (const f of blatt.flaechen) s += `${zahl(f.grau)} g ${zahl(f.x)} ${zahl(py(f.y + f.h))} ${zahl(f.b)} ${zahl(f.h)} re f 0 g\n`;
  for (const l of blatt.striche) {
    // Report tools draw a rule as a thin filled box.
    if (rechtecke) {
      const x = Math.min(l.x1, l.x2);
      const y = Math.min(l.y1, l.y2);
      s += `${zahl(x)} ${zahl(py(y + l.staerke))} ${zahl(Math.max(l.staerke, Math.abs(l.x2 - l.x1)))} ${zahl(Math.max(l.staerke, Math.abs(l.y2 - l.y1)))} re f\n`;
    } else {
      s += `${zahl(l.staerke)} w ${zahl(l.x1)} ${zahl(py(l.y1))} m ${zahl(l.x2)} ${zahl(py(l.y2))} l S\n`;
    }
  }
  return s;
}

function bildAufruf(blatt) {
  if (!blatt.bild) return { s: '', bilder: [] };
  const { x, y, seite, farbe } = blatt.bild;
  return {
    s: `q ${zahl(seite)} 0 0 ${zahl(seite)} ${zahl(x)} ${zahl(py(y + seite))} cm /Im1 Do Q\n`,
    bilder: [{ name: 'Im1', ...logo(48, farbe) }],
  };
}

// (a) Every cell a text object of its own, placed by Td, the font chosen
// once before, a unit's power raised and smaller (as small PDF libraries
// for PHP write).
function zellen(blatt) {
  let s = '0 G 0 g\n' + grafik(blatt);
  const bild = bildAufruf(blatt);
  s += bild.s;
  let aktuell = '';
  for (const z of blatt.zellen) {
    const f = `/${font(z)} ${z.groesse.toFixed(2)} Tf`;
    if (f !== aktuell) {
      s += `BT ${f} ET\n`;
      aktuell = f;
    }
    const hoch = /^(.*?)([²³])$/u.exec(z.text);
    if (z.senkrecht) s += `BT 0 1 -1 0 ${zahl(z.x)} ${zahl(py(z.y))} Tm ${literal(z.text)} Tj ET\n`;
    else if (hoch) {
      // A unit's power as the HTML writer of such libraries sets <sup>: a
      // smaller digit on a raised baseline.
      const vor = breite(z.schrift, z.groesse, hoch[1]);
      s += `BT ${zahl(z.x)} ${zahl(py(z.y))} Td ${literal(hoch[1])} Tj ET\n`;
      s += `BT /${font(z)} ${zahl(z.groesse * 0.6)} Tf ${zahl(z.x + vor)} ${zahl(py(z.y) + z.groesse * 0.35)} Td ${literal(hoch[2] === '²' ? '2' : '3')} Tj ET\n`;
      aktuell = '';
    } else s += `BT ${zahl(z.x)} ${zahl(py(z.y))} Td ${literal(z.text)} Tj ET\n`;
  }
  return { inhalt: s, bilder: bild.bilder };
}

// (b) Every glyph, or a short run of them, placed on its own by the text
// matrix on a grid of screen pixels, no blank written: words stand apart
// by position only; bold text
// set in the regular face and drawn twice, a fraction of a point apart
// (report tools).
function glyphen(blatt, r) {
  let s = grafik(blatt, { rechtecke: true });
  const bild = bildAufruf(blatt);
  s += bild.s;
  const zellenListe = [];
  for (const z of blatt.zellen) {
    if (!z.fett) zellenListe.push(z);
    else zellenListe.push({ ...z, fett: false, schrift: blatt.schriften.r }, { ...z, fett: false, schrift: blatt.schriften.r, x: z.x + 0.3 });
  }
  for (const z of zellenListe) {
    s += `BT /${font(z)} ${zahl(z.groesse)} Tf\n`;
    const zeichen = [...z.text];
    let x = z.x;
    let i = 0;
    while (i < zeichen.length) {
      if (zeichen[i] === ' ') {
        x += (zeichenbreite(z.schrift, 32) * z.groesse) / 1000;
        i++;
        continue;
      }
      let n = r.zahl(1, 3);
      let lauf = '';
      while (n-- > 0 && i < zeichen.length && zeichen[i] !== ' ') lauf += zeichen[i++];
      // Positions on the tool's grid of a screen pixel (0.75 pt).
      s += `1 0 0 1 ${zahl(Math.round(x / 0.75) * 0.75)} ${zahl(py(z.y))} Tm ${literal(lauf)} Tj\n`;
      x += (kodiert(lauf).reduce((a, c) => a + zeichenbreite(z.schrift, c), 0) * z.groesse) / 1000;
    }
    s += 'ET\n';
  }
  return { inhalt: s, bilder: bild.bilder };
}

// Pairs that typesetting programs kern, in thousandths of the size.
const KERN = { Te: 70, To: 70, Va: 80, We: 60, Wa: 60, ra: 15, 'r.': 40, 'y.': 55, 'f.': 20, '1,': 20 };

// Umlauts a typesetting program builds from a dieresis set over the plain
// letter (fonts without the composed letters): the accent is shown first,
// the pen moved back by its width, then the letter.
const UMLAUT = { ä: 'a', ö: 'o', ü: 'u', Ä: 'A', Ö: 'O', Ü: 'U' };
const DIERESIS = 0xa8;

// (c) Text shown with TJ: kerning between letters and word gaps made by a
// negative offset of a blank's width instead of a blank, umlauts built from
// a dieresis over the letter; the cells of one part of the page share a
// text object and move by relative Td (as typesetting and Java PDF
// libraries write).
function kerning(blatt) {
  let s = grafik(blatt);
  const bild = bildAufruf(blatt);
  s += bild.s;
  const bereiche = new Map();
  for (const z of blatt.zellen) {
    if (z.senkrecht) {
      s += `BT /${font(z)} ${zahl(z.groesse)} Tf 0 1 -1 0 ${zahl(z.x)} ${zahl(py(z.y))} Tm ${literal(z.text)} Tj ET\n`;
      continue;
    }
    if (!bereiche.has(z.bereich)) bereiche.set(z.bereich, []);
    bereiche.get(z.bereich).push(z);
  }
  for (const zellenListe of bereiche.values()) {
    s += 'BT\n';
    let px = 0;
    let pyv = 0;
    let aktuell = '';
    for (const z of zellenListe) {
      const f = `/${font(z)} ${zahl(z.groesse)} Tf`;
      if (f !== aktuell) {
        s += `${f}\n`;
        aktuell = f;
      }
      s += `${zahl(z.x - px)} ${zahl(py(z.y) - pyv)} Td `;
      px = z.x;
      pyv = py(z.y);
      const teile = [];
      const woerter = z.text.split(' ');
      const blank = zeichenbreite(z.schrift, 32);
      woerter.forEach((w, k) => {
        if (k > 0) teile.push(String(-blank));
        let lauf = '';
        const zeichen = [...w];
        zeichen.forEach((c, i) => {
          if (UMLAUT[c]) {
            if (lauf) teile.push(literal(lauf));
            teile.push(literal(String.fromCharCode(DIERESIS)), String(zeichenbreite(z.schrift, DIERESIS)));
            lauf = UMLAUT[c];
            return;
          }
          lauf += c;
          const kern = KERN[c + (zeichen[i + 1] ?? '')];
          if (kern && i + 1 < zeichen.length) {
            teile.push(literal(lauf), String(kern));
            lauf = '';
          }
        });
        if (lauf) teile.push(literal(lauf));
      });
      s += `[${teile.join(' ')}] TJ\n`;
    }
    s += 'ET\n';
  }
  return { inhalt: s, bilder: bild.bilder };
}

// Where each part of the page comes in a stream written out of reading
// order: the footer and the totals first, the address last.
const FOLGE = ['fuss', 'summen', 'steuern', 'tabelle', 'text', 'info', 'kopf', 'anschrift'];

// (d) The content out of reading order: the footer and totals first, the
// item table column by column from the bottom row up, the letterhead last,
// in a space whose y axis points down (producers that draw a page in layers
// or fill a form's fields, as a screen draws).
function unordnung(blatt) {
  let s = `1 0 0 -1 0 ${zahl(HOEHE)} cm\n`;
  const rang = (z) => FOLGE.indexOf(z.bereich) < 0 ? FOLGE.length : FOLGE.indexOf(z.bereich);
  const sortiert = [...blatt.zellen].sort((a, b) => rang(a) - rang(b) || a.spalte - b.spalte || b.y - a.y);
  for (const z of sortiert) {
    s += `BT /${font(z)} ${zahl(z.groesse)} Tf 1 0 0 -1 ${zahl(z.x)} ${zahl(z.y)} Tm ${literal(z.text)} Tj ET\n`;
  }
  s += `1 0 0 -1 0 ${zahl(HOEHE)} cm\n`;
  s += grafik(blatt);
  const bild = bildAufruf(blatt);
  return { inhalt: s + bild.s, bilder: bild.bilder };
}

// (e) The page in a unit of a tenth of a point by a `cm` transform, the font
// set at size 1 and scaled by the text matrix, the descriptions condensed by
// Tz, the footer in a form XObject moved by its matrix (page templates).
function skaliert(blatt) {
  let s = 'q 0.1 0 0 0.1 0 0 cm\n';
  for (const f of blatt.flaechen) s += `${zahl(f.grau)} g ${zahl(f.x * 10)} ${zahl(py(f.y + f.h) * 10)} ${zahl(f.b * 10)} ${zahl(f.h * 10)} re f 0 g\n`;
  for (const l of blatt.striche) s += `${zahl(l.staerke * 10)} w ${zahl(l.x1 * 10)} ${zahl(py(l.y1) * 10)} m ${zahl(l.x2 * 10)} ${zahl(py(l.y2) * 10)} l S\n`;
  let fuss = '';
  const versatz = 40;
  for (const z of blatt.zellen) {
    if (z.bereich === 'fuss') {
      fuss += `BT /${font(z)} ${zahl(z.groesse)} Tf ${zahl(z.x)} ${zahl(py(z.y) - versatz)} Td ${literal(z.text)} Tj ET\n`;
      continue;
    }
    // A description is condensed to 90 % of its width.
    const eng = z.bereich === 'tabelle' && z.spalte === blatt.beschreibungsSpalte;
    const g = z.groesse * 10;
    s += `BT /${font(z)} 1 Tf ${eng ? '90 Tz ' : ''}${zahl(g)} 0 0 ${zahl(g)} ${zahl(z.x * 10)} ${zahl(py(z.y) * 10)} Tm ${literal(z.text)} Tj${eng ? ' 100 Tz' : ''} ET\n`;
  }
  s += 'Q\n';
  const bild = bildAufruf(blatt);
  s += bild.s;
  s += 'q /Fm1 Do Q\n';
  return { inhalt: s, bilder: bild.bilder, formen: [{ name: 'Fm1', inhalt: fuss, matrix: [1, 0, 0, 1, 0, versatz] }] };
}

// (f) A text print in a fixed pitch: each line of the page one string, its
// columns set apart by runs of blanks, each line placed by Td (merchandise
// systems that print their forms as text). The page's cells must stand on
// the grid of Courier's cells.
function textdruck(blatt) {
  let s = grafik(blatt);
  const zeilen = new Map();
  for (const z of blatt.zellen) {
    const y = Math.round(z.y * 10) / 10;
    if (!zeilen.has(y)) zeilen.set(y, []);
    zeilen.get(y).push(z);
  }
  const ys = [...zeilen.keys()].sort((a, b) => a - b);
  const links = blatt.rand;
  for (const y of ys) {
    const liste = zeilen.get(y).sort((a, b) => a.x - b.x);
    const g = liste[0].groesse;
    const zelle = 0.6 * g;
    let text = '';
    for (const z of liste) {
      const spalte = Math.round((z.x - links) / zelle);
      if (text.length < spalte) text += ' '.repeat(spalte - text.length);
      else if (text.length > 0) text += ' ';
      text += z.text;
    }
    s += `BT /${liste.some((z) => z.fett) ? 'F2' : 'F1'} ${zahl(g)} Tf ${zahl(links)} ${zahl(py(y))} Td ${literal(text)} Tj ET\n`;
  }
  return { inhalt: s, bilder: [] };
}

// (g) The invisible text layer an OCR program lays over a scanned page:
// every word a text object of its own in render mode 3, in a size of the
// word box's height (ascender to descender), stretched by Tz to the box's
// width, a blank behind each word but the last of its cell; its baseline a
// little off where the engine's boxes were (scanners' software).
function ocrschicht(blatt, r) {
  let s = '';
  const bild = bildAufruf(blatt);
  s += bild.s;
  for (const z of blatt.zellen) {
    const woerter = z.text.split(' ');
    const blank = (zeichenbreite(z.schrift, 32) * z.groesse) / 1000;
    const groesse = Math.round(z.groesse * 1.3 * 2) / 2;
    let x = z.x;
    woerter.forEach((w, i) => {
      const echt = (kodiert(w).reduce((a, c) => a + zeichenbreite(z.schrift, c), 0) * z.groesse) / 1000;
      const natuerlich = (kodiert(w).reduce((a, c) => a + zeichenbreite(z.schrift, c), 0) * groesse) / 1000;
      const tz = (100 * echt) / natuerlich;
      const y = py(z.y) + (r.zahl(-3, 3) / 10);
      const text = i + 1 < woerter.length ? `${w} ` : w;
      s += `BT 3 Tr /F1 ${zahl(groesse)} Tf ${zahl(tz)} Tz 1 0 0 1 ${zahl(x)} ${zahl(y)} Tm ${literal(text)} Tj ET\n`;
      x += echt + blank;
    });
  }
  return { inhalt: s, bilder: bild.bilder };
}

// (h) An invoice template filled in as a form: the letterhead, labels, table
// head and footer in the page's content, every value in a text field whose
// appearance shows it (office forms filled in a viewer or by a small tool).
function formular(blatt) {
  const fest = { ...blatt, zellen: blatt.zellen.filter((z) => !z.feld) };
  const { inhalt, bilder } = zellen(fest);
  const felder = blatt.zellen.filter((z) => z.feld).map((z, i) => {
    const links = z.rechts ? z.rand - z.breite - 30 : z.x - 2;
    const rechts = z.rechts ? z.rand + 2 : z.x + z.breite + 30;
    const unten = py(z.y) - (z.groesse + 4 - z.groesse) / 2 - 0.22 * z.groesse;
    return {
      name: `feld${i + 1}`,
      rect: [links, unten, rechts, unten + z.groesse + 4],
      wert: z.wert ?? z.text,
      anzeige: z.text,
      groesse: z.groesse,
      rechts: z.rechts,
    };
  });
  return { inhalt, bilder, felder };
}

// (i) A till system's print whose fonts map their text into the private use
// area: the page shows the letters, its text layer cannot be read.
function privat(blatt) {
  return { ...zellen(blatt), privat: true };
}

export const STILE = { zellen, glyphen, kerning, unordnung, skaliert, textdruck, ocrschicht, formular, privat };
