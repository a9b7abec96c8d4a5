// How producers write a page's text layer. Each style takes a laid-out page
// (blatt.mjs) and gives the content stream, forms and images a PDF writer of
// that kind would write: the same invoice reads the same to the eye, but its
// text comes in other pieces, orders and transforms.
import { BREITE, HOEHE, logo } from './blatt.mjs';
import { breite, kodiert, ligiert, literal, zahl, zeichenbreite } from './pdf.mjs';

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

// (j) A landscape sheet turned upright by the page's rotation (90, 180 or
// 270 degrees), or a page whose media box does not start at 0 0: the
// content drawn in a base matrix that turns and moves it (office programs
// printing a portrait page on a sheet fed sideways, imposition tools).
function gedreht(blatt, r) {
  const { inhalt, bilder } = zellen(blatt);
  const drehung = r.wahl([90, 270, 180, 0]);
  const ox = r.zahl(-40, 40);
  const oy = r.zahl(-40, 40);
  const quer = drehung % 180 !== 0;
  const kasten = quer ? [ox, oy, ox + HOEHE, oy + BREITE] : [ox, oy, ox + BREITE, oy + HOEHE];
  const matrix = {
    0: [1, 0, 0, 1, ox, oy],
    90: [0, 1, -1, 0, HOEHE + ox, oy],
    180: [-1, 0, 0, -1, ox + BREITE, oy + HOEHE],
    270: [0, -1, 1, 0, ox, oy + BREITE],
  }[drehung];
  return { inhalt: `q ${matrix.map(zahl).join(' ')} cm\n${inhalt}Q\n`, bilder, seite: { kasten, drehung } };
}

// (k) Fonts of their own: the letterhead in Type 3 fonts whose glyphs are
// drawn by procedures, the rest in fonts whose encoding names ligatures
// ("fi", "fl", "ff", "ffi" one glyph each), the title letter-spaced by Tc,
// sentences justified by word spacing Tw (report and typesetting tools).
function schriften(blatt) {
  let s = grafik(blatt, { rechtecke: true });
  const bild = bildAufruf(blatt);
  s += bild.s;
  for (const z of blatt.zellen) {
    const ort = z.senkrecht ? `0 1 -1 0 ${zahl(z.x)} ${zahl(py(z.y))} Tm` : `${zahl(z.x)} ${zahl(py(z.y))} Td`;
    if (z.bereich === 'kopf') {
      s += `BT /${z.fett ? 'F3' : 'F4'} ${zahl(z.groesse)} Tf ${ort} ${literal(z.text)} Tj ET\n`;
    } else if (z.bereich === 'text' && z.fett) {
      s += `BT /F2 ${zahl(z.groesse)} Tf ${zahl(z.groesse * 0.3)} Tc ${ort} ${literal(z.text)} Tj 0 Tc ET\n`;
    } else if (z.bereich === 'text' && z.text.split(' ').length >= 4) {
      s += `BT /${font(z)} ${zahl(z.groesse)} Tf 1.8 Tw ${ort} ${literal(ligiert(z.text))} Tj 0 Tw ET\n`;
    } else {
      s += `BT /${font(z)} ${zahl(z.groesse)} Tf ${ort} ${literal(ligiert(z.text))} Tj ET\n`;
    }
  }
  return {
    inhalt: s, bilder: bild.bilder,
    schriften: { F3: blatt.schriften.f, F4: blatt.schriften.r },
    seite: { typ3: ['F3', 'F4'], ligaturen: ['F1', 'F2'] },
  };
}

// (l) Text no reader sees beside the page's own: a copy of the page's text
// beyond its right edge, a white placeholder, invisible text (render mode
// 3) for an archive's index, an old total covered by a white box, and an
// old address clipped away (templates edited over and over, archiving
// tools).
function verdeckt(blatt, r) {
  const { inhalt, bilder } = zellen(blatt);
  let s = inhalt;
  const unten = Math.max(...blatt.zellen.filter((z) => z.bereich !== 'fuss').map((z) => z.y));
  const nummer = `${r.zahl(100000, 999999)}`;
  const betrag = `${r.zahl(1, 9)}.${r.zahl(100, 999)},${r.zahl(10, 99)} €`;
  const links = blatt.rand ?? 56;
  // Beyond the right edge: the text once more.
  for (const z of blatt.zellen) {
    s += `BT /${font(z)} ${zahl(z.groesse)} Tf ${zahl(z.x + BREITE + 40)} ${zahl(py(z.y))} Td ${literal(z.text)} Tj ET\n`;
  }
  // A white placeholder under the totals.
  s += `BT 1 g /F1 9 Tf 360 ${zahl(py(unten + 22))} Td ${literal('Gesamtbetrag 0,00 €')} Tj ET 0 g\n`;
  // An index for the archive, invisible.
  s += `BT 3 Tr /F1 8 Tf ${zahl(links)} ${zahl(py(unten + 40))} Td ${literal(`Rechnungsnummer ${nummer} Rechnungsdatum 01.01.2000`)} Tj 0 Tr ET\n`;
  // An old total under a white box.
  s += `BT /F2 9 Tf 360 ${zahl(py(unten + 58))} Td ${literal(`Rechnungsbetrag ${betrag}`)} Tj ET\n`;
  s += `1 g 350 ${zahl(py(unten + 58) - 4)} 200 16 re f 0 g\n`;
  // An old address, clipped away.
  s += `q ${zahl(links)} ${zahl(py(unten + 80))} 1 1 re W n BT /F1 9 Tf ${zahl(links)} ${zahl(py(unten + 76))} Td ${literal('Musterfirma GmbH · Beispielweg 1 · 12345 Musterstadt')} Tj ET Q\n`;
  return { inhalt: s, bilder };
}

// (m) A report tool's bands: every field a text object of its own placed by
// its matrix; amounts grouped by narrow no-break spaces through a font's
// map of its own, a hyphen at a break marked soft in the same way.
function baender(blatt) {
  let s = grafik(blatt, { rechtecke: true });
  const bild = bildAufruf(blatt);
  s += bild.s;
  for (const z of blatt.zellen) {
    const schmal = z.text.includes('\u202f');
    const f = schmal ? (z.fett ? 'F4' : 'F3') : font(z);
    const text = z.text.replace(/\u202f/g, '\u00a0');
    s += `BT /${f} ${zahl(z.groesse)} Tf 1 0 0 1 ${zahl(z.x)} ${zahl(py(z.y))} Tm ${literal(text)} Tj ET\n`;
  }
  return {
    inhalt: s, bilder: bild.bilder,
    schriften: { F3: blatt.schriften.r, F4: blatt.schriften.f },
    seite: { unicode: { F1: { 0xad: 0xad }, F3: { 0xa0: 0x202f }, F4: { 0xa0: 0x202f } } },
  };
}

export const STILE = { zellen, glyphen, kerning, unordnung, skaliert, textdruck, ocrschicht, formular, privat, gedreht, schriften, verdeckt, baender };
