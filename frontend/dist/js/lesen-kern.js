// Pure steps of reading a PDF into the page model: building lines from
// positioned text pieces, deciding whether a page needs OCR, turning OCR words
// into pieces and hashing the letterhead. Nothing here needs a browser, a
// renderer or an OCR engine, so the same module runs in the page and in Node.

/** A page with fewer visible characters than this is read by OCR. */
export const MIN_TEXTZEICHEN = 25;
/** Width of the rendered letterhead strip in pixels. */
export const KOPF_BREITE = 180;
/** Height of the letterhead strip as a share of its width. */
export const KOPF_ANTEIL = 0.2;

// Vertical tolerance for joining a piece to a line, as a share of the smaller height.
const ZEILEN_TOLERANZ = 0.45;
// A gap of this share of the piece's height or more starts a new part.
const TEILE_ABSTAND = 0.6;
// A gap above this share of the piece's height gets a separating blank.
const WORT_ABSTAND = 0.12;
// A piece drawn again over itself, this share of its height or less away,
// is one text: producers set bold by drawing the regular face twice.
const UEBERDRUCK = 0.25;
// How many of the newest lines a piece may join.
const ZEILEN_RUECKBLICK = 3;
// Height of a piece that has none.
const STANDARD_HOEHE = 10;

/**
 * Rounds to one decimal, halves upwards (12.25 → 12.3, −0.05 → 0). The value
 * is first taken at 12 significant digits so that binary noise such as
 * 1.15 × 10 = 11.499999999999998 still counts as the half it stands for.
 */
export function runden1(wert) {
  const zehntel = Number((wert * 10).toPrecision(12));
  const gerundet = Math.floor(zehntel + 0.5) / 10;
  return gerundet === 0 ? 0 : gerundet; // no −0 in the model
}

function endlich(wert) {
  return typeof wert === 'number' && Number.isFinite(wert);
}

// A text font taken for a symbol font has its text mapped into the private
// use area, each code c as U+F000 + c: a piece of such characters and
// nothing else is read back from the codes, 0x80 to 0x9F as Windows' Latin
// sheet has them (the euro at 0x80), when that gives a letter or digit. A
// lone such character (an icon of a real symbol font, or a digit in a
// column) only on a page where longer pieces read so.
const PRIVAT_ANFANG = 0xf020;
const PRIVAT_ENDE = 0xf0ff;
const WINDOWS_80 = '€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008dŽ\u008f\u0090‘’“”•–—˜™š›œ\u009džŸ';

const PRIVAT = /[\uf020-\uf0ff]/u;

function privatGelesen(text, einzeln) {
  // Without such a character there is nothing to read back.
  if (!PRIVAT.test(text)) return text;
  const zeichen = [...text];
  const privat = (c) => c.codePointAt(0) >= PRIVAT_ANFANG && c.codePointAt(0) <= PRIVAT_ENDE;
  const sichtbar = zeichen.filter((c) => !/\s/u.test(c));
  if (sichtbar.length < (einzeln ? 1 : 2) || !sichtbar.every(privat)) return text;
  const gelesen = zeichen
    .map((c) => {
      if (!privat(c)) return c;
      const code = c.codePointAt(0) - 0xf000;
      return code >= 0x80 && code < 0xa0 ? WINDOWS_80[code - 0x80] : String.fromCharCode(code);
    })
    .join('');
  return /[\p{L}\d]/u.test(gelesen) ? gelesen : text;
}

// Characters that say nothing to a reader: private use, controls,
// unassigned code points and the replacement character (a font whose text
// cannot be mapped to Unicode).
const UNLESBAR = /[\p{Co}\p{Cc}\p{Cn}\p{Cs}\uFFFD]/u;

function hoeheVon(stueck) {
  return endlich(stueck.h) && stueck.h > 0 ? stueck.h : STANDARD_HOEHE;
}

// Characters of a page's text that run in another direction than across
// it: notes set upwards in the margin, stamps. They are left out of the
// lines when the text across the page is at least as much.
function quer(stuecke) {
  let waagrecht = 0;
  let schraeg = 0;
  for (const s of stuecke) {
    const n = s.text.replace(/\s+/g, '').length;
    if (s.schraeg) schraeg += n;
    else waagrecht += n;
  }
  return schraeg > 0 && waagrecht >= schraeg;
}

/**
 * Builds the lines of a page from text pieces {x, y, b, h, text, g?, eigen?,
 * s?, schraeg?}: x left edge, y baseline (points from the top), b width, h
 * text height, g an optional OCR confidence, eigen true for a piece that
 * begins a part of its own however close it stands, s the size of its
 * letters across the line where that differs from their height (text
 * narrowed or widened by its producer), schraeg true for text that does not
 * run across the page (left out when the text across the page is at least
 * as much). Returns the lines top to bottom, each {y, h, teile: [{x, b,
 * text, g?}], g?}.
 */
export function zeilenBilden(stuecke) {
  const brauchbar = [];
  const privatSeite = (stuecke ?? []).some((s) => typeof s?.text === 'string' && privatGelesen(s.text, false) !== s.text);
  for (const s of stuecke ?? []) {
    if (!s || typeof s.text !== 'string' || s.text.trim() === '') continue;
    if (!endlich(s.x) || !endlich(s.y)) continue;
    const h = hoeheVon(s);
    brauchbar.push({
      x: s.x,
      y: s.y,
      b: endlich(s.b) ? s.b : 0,
      h,
      // The gaps between words and columns scale with the letters' width.
      s: endlich(s.s) && s.s > 0 ? s.s : h,
      text: privatGelesen(s.text, privatSeite),
      g: endlich(s.g) ? s.g : undefined,
      eigen: s.eigen === true,
      schraeg: s.schraeg === true,
    });
  }
  if (quer(brauchbar)) {
    const waagrecht = brauchbar.filter((s) => !s.schraeg);
    brauchbar.length = 0;
    brauchbar.push(...waagrecht);
  }
  brauchbar.sort((a, b) => a.y - b.y || a.x - b.x);

  // Pieces arrive sorted by y, so only the newest lines can take a piece.
  const zeilen = [];
  for (const s of brauchbar) {
    let ziel = null;
    for (let i = zeilen.length - 1; i >= Math.max(0, zeilen.length - ZEILEN_RUECKBLICK); i--) {
      const z = zeilen[i];
      if (Math.abs(z.y - s.y) <= ZEILEN_TOLERANZ * Math.min(s.h, z.h)) {
        ziel = z;
        break;
      }
    }
    if (ziel) {
      ziel.h = Math.max(ziel.h, s.h);
      ziel.stuecke.push(s);
    } else {
      zeilen.push({ y: s.y, h: s.h, stuecke: [s] });
    }
  }

  hochgestellteEinfuegen(zeilen);

  const ergebnis = [];
  for (const z of zeilen) {
    if (z.stuecke.length === 0) continue;
    const teile = teileBilden(z.stuecke);
    if (teile.length === 0) continue;
    const zeile = { y: runden1(z.y), h: runden1(z.h), teile };
    const konfidenzen = teile.filter((t) => t.g !== undefined).map((t) => t.g);
    if (konfidenzen.length > 0) zeile.g = Math.round(Math.min(...konfidenzen));
    ergebnis.push(zeile);
  }
  return ergebnis;
}

// Letters some producers write apart from their accent: a dieresis set
// over the plain letter as a glyph of its own (typesetting with fonts that
// lack the umlauts shows it before the letter), or a combining mark behind
// it (decomposed text). Both become the composed letter.
const AKZENT = /[\u00a8\u0300-\u036f]/u;

function zusammengesetzt(text) {
  if (!AKZENT.test(text)) return text;
  return text
    .replace(/\u00a8(\p{L})/gu, '$1\u0308')
    .replace(/(\p{L})\u00a8/gu, '$1\u0308')
    .normalize('NFC');
}

// A soft hyphen shows only where a word is broken at the end of a line
// (the reader sees a hyphen there); it stays at the end of a part, so that
// whoever joins the line with the next knows the word goes on, and goes
// wherever else it stands in a line.
function weichGetrennt(text) {
  if (!text.includes('\u00ad')) return text;
  const ende = /\p{L}\u00ad+$/u.test(text);
  const ohne = text.replace(/\u00ad/gu, '');
  return ende ? `${ohne}\u00ad` : ohne;
}

// A raised, smaller piece right behind a piece of the line below it is a
// power or a mark set as superscript ("m" and a raised "2", a footnote's
// "1)"): at most this many characters, at most this share of the line's
// height high, its baseline at most this share of it above the line's, and
// at most this share of it away from the end of the piece it follows.
const HOCH_ZEICHEN = 3;
const HOCH_GROESSE = 0.8;
const HOCH_ANHEBUNG = 0.5;
const HOCH_ABSTAND = 0.15;
const HOCHZIFFERN = { 0: '⁰', 1: '¹', 2: '²', 3: '³', 4: '⁴', 5: '⁵', 6: '⁶', 7: '⁷', 8: '⁸', 9: '⁹' };

// Moves the pieces of a line that holds only superscripts into the line
// below, on its baseline, marked `hoch`.
function hochgestellteEinfuegen(zeilen) {
  zeilen.forEach((oben, i) => {
    for (let k = i + 1; k < Math.min(zeilen.length, i + 1 + ZEILEN_RUECKBLICK); k++) {
      const unten = zeilen[k];
      const anhebung = unten.y - oben.y;
      if (anhebung <= 0 || anhebung > HOCH_ANHEBUNG * unten.h) continue;
      const passt = oben.stuecke.every((s) =>
        [...s.text.trim()].length <= HOCH_ZEICHEN &&
        s.h <= HOCH_GROESSE * unten.h &&
        unten.stuecke.some((t) => Math.abs(s.x - (t.x + t.b)) <= HOCH_ABSTAND * unten.h && !t.hoch));
      if (!passt) continue;
      for (const s of oben.stuecke) unten.stuecke.push({ ...s, y: unten.y, hoch: true });
      oben.stuecke = [];
      return;
    }
  });
}

// Whether a piece repeats one before it in the line: the same text drawn
// over itself, a fraction of its height away (bold made by overprinting).
function ueberdruckt(s, vorige) {
  const grenze = UEBERDRUCK * s.h;
  return vorige.some((t) => t.text === s.text && Math.abs(t.x - s.x) <= grenze && Math.abs(t.y - s.y) <= grenze);
}

// Joins the pieces of one line into parts: close pieces form one part, a wider
// gap starts a new one, so that table columns stay apart. A piece drawn over
// itself counts once; a colon apart behind a label joins the label; an
// accent written apart from its letter is put on it; a raised digit is a
// superscript one.
function teileBilden(stuecke) {
  const sortiert = [];
  for (const s of [...stuecke].sort((a, b) => a.x - b.x)) {
    if (!ueberdruckt(s, sortiert)) sortiert.push(s);
  }
  const teile = [];
  for (const s of sortiert) {
    let text = s.text.replace(/\s+/g, ' ');
    if (s.hoch) text = text.trim().replace(/\d/g, (d) => HOCHZIFFERN[d]);
    const letzter = teile.length > 0 ? teile[teile.length - 1] : null;
    const abstand = letzter ? s.x - (letzter.x + letzter.b) : Infinity;
    if (abstand < TEILE_ABSTAND * s.s && !s.eigen) {
      if (abstand > WORT_ABSTAND * s.s && !letzter.text.endsWith(' ') && !text.startsWith(' ')) {
        letzter.text += ' ';
      }
      letzter.text += text;
      letzter.b = Math.max(letzter.b, s.x + s.b - letzter.x);
      if (s.g !== undefined) letzter.g = letzter.g === undefined ? s.g : Math.min(letzter.g, s.g);
    } else {
      teile.push({ x: runden1(s.x), b: runden1(s.b), text, g: s.g, s: s.s });
    }
  }
  const ergebnis = [];
  for (const t of teile) {
    const text = weichGetrennt(zusammengesetzt(t.text.trim()));
    if (text === '') continue;
    // A colon set apart behind a label, in a column of colons, belongs to
    // the label: on its own it would stand between label and value as a
    // cell of its own.
    const vorige = ergebnis[ergebnis.length - 1];
    if (text === ':' && vorige && LABELENDE.test(vorige.text) && t.x - (vorige.x + vorige.b) < DOPPELPUNKT_ABSTAND * t.s) {
      vorige.text += ':';
      continue;
    }
    const teil = { x: t.x, b: runden1(t.b), text };
    if (t.g !== undefined) teil.g = Math.round(t.g);
    ergebnis.push(teil);
  }
  return ergebnis;
}

/**
 * Number of readable characters in the parts of the lines: visible (not
 * white space), and neither private use, control, unassigned nor the
 * replacement character, which a text layer has where its fonts cannot be
 * read.
 */
export function textzeichen(zeilen) {
  let anzahl = 0;
  for (const z of zeilen ?? []) {
    for (const t of z.teile ?? []) {
      for (const zeichen of t.text) {
        if (!/\s/.test(zeichen) && !UNLESBAR.test(zeichen)) anzahl++;
      }
    }
  }
  return anzahl;
}

/** Whether a page with these lines is to be read by OCR: too few readable characters. */
export function brauchtOcr(zeilen) {
  return textzeichen(zeilen) < MIN_TEXTZEICHEN;
}

function hatKasten(k) {
  return !!k && endlich(k.x0) && endlich(k.y0) && endlich(k.x1) && endlich(k.y1);
}

// A word of at most this many characters without a digit, read with a
// confidence below the bound, may be a speck the engine took for a letter.
const FLECK_ZEICHEN = 2;
const FLECK_KONFIDENZ = 40;
// A single mark narrower than this share of the row height is no digit or
// letter but a speck, when it stands alone and the engine is unsure of it.
const FLECK_BREITE = 0.15;
// Marks that stand for something on their own and stay, however unsure
// (unless far narrower than any such mark, see `fleck`).
const ZEICHEN_MIT_SINN = /[€$%&§@#+\-–·/*=]/u;

// Marks that never stand between two words of their own: strokes, quotes,
// bars. And marks that end a word or a label but never begin one.
const STRICHE = /^[_'`´‘’‚"|¦~^°]+$/u;
const SATZZEICHEN = /^[.,:;!?]+$/u;

// Whether an OCR word is a speck of dust or a stroke of a rule rather than
// text; marks with a meaning of their own stay, unless read from a lone
// speck far narrower than any such mark (`breite`, the word's width), and so
// do digits, unless the engine, unsure, read one from such a speck. A short,
// unsure word with no other word within a row height on either side is a
// speck; so is, below the confidence of real text, a stroke or quote that
// does not stand between two close words (a bar between the parts of a
// return address does) and a dot, comma or colon that follows no close word
// (a colon behind a label does). `links` and `rechts` are the gaps to the
// neighbours in the OCR line (Infinity where there is none), `hoehe` the
// row height.
function fleck(text, konfidenz, links, rechts, hoehe, breite) {
  const nahLinks = links < hoehe;
  const nahRechts = rechts < hoehe;
  if (!nahLinks && !nahRechts && [...text].length === 1 && konfidenz < FLECK_KONFIDENZ && breite < FLECK_BREITE * hoehe) {
    return true;
  }
  // A lone mark that narrow is a speck however sure the engine is: no "=",
  // "&" or "+" is that thin.
  if (!nahLinks && !nahRechts && [...text].length === 1 && !/[\p{L}\d]/u.test(text) && breite < FLECK_BREITE * hoehe) {
    return true;
  }
  if (ZEICHEN_MIT_SINN.test(text)) return false;
  if (/\d/u.test(text)) return false;
  // A lone letter that narrow is a speck however sure the engine is: no
  // letter, not even an "i", is that thin in any type the body text uses.
  if (!nahLinks && !nahRechts && [...text].length === 1 && /\p{L}/u.test(text) && breite < FLECK_BREITE * hoehe) {
    return true;
  }
  if (!nahLinks && !nahRechts && [...text].length <= FLECK_ZEICHEN && konfidenz < FLECK_KONFIDENZ) return true;
  // A dot, comma or quote with no word close on either side says nothing,
  // however sure the engine is of it.
  if (!nahLinks && !nahRechts && (STRICHE.test(text) || SATZZEICHEN.test(text))) return true;
  if (konfidenz >= 2 * FLECK_KONFIDENZ) return false;
  if (STRICHE.test(text)) return !(nahLinks && nahRechts);
  if (SATZZEICHEN.test(text)) return !nahLinks;
  return false;
}

// Strokes and single quotes stuck to the front of a word that has no quote
// to close them: a speck or a rule the engine joined to the word. Before a
// number, where no quotation opens, double quotes too ("174,09).
function vorneBereinigt(text) {
  const vorZahl = text.replace(/^["“”„]+(?=\d)/u, '');
  if (vorZahl !== text && !/["“”„]/u.test(vorZahl)) return vorZahl;
  const rest = text.replace(/^[_'`´‚]+(?=[\p{L}\d])/u, '');
  return rest !== text && !/['`´‘’]/u.test(rest) ? rest : text;
}

// A number at the start of a cell with a mark stuck behind it: a speck or
// the engine's guess at one ("7:", "18°"). The mark goes; a dot only before
// a unit (an abbreviation with its dot, or a unit word) or nothing, since
// "1. Rate" is an ordinal.
const NUMMER_MIT_MARKE = /^(\d+(?:[.,]\d+)*)([.:;,'`´°]+)$/u;
const EINHEITSWORT = /^(?:\p{L}{1,5}[.:]|m|m²|m³|km|kg|g|t|l|h|Stk|Stück|Pack|Pck|Kiste|Eimer|Karton|Tag|Tage)$/u;

// Inside a cell, specks behind a number are what follows a comma behind it
// ("19,." for "19,"), or a dot behind a number of four or more digits before
// a word, which no ordinal has ("01067. Dresden").
const NUMMER_KOMMA_MARKE = /^(\d+,)[.:;,'`´°]+$/u;
const LANGE_NUMMER_PUNKT = /^(\d{4,})\.$/u;

function zahlBereinigt(text, nahLinks, rechtsText) {
  const komma = NUMMER_KOMMA_MARKE.exec(text);
  if (komma && nahLinks) return komma[1];
  const lang = LANGE_NUMMER_PUNKT.exec(text);
  if (lang && /^\p{L}/u.test(rechtsText)) return lang[1];
  const m = nahLinks ? null : NUMMER_MIT_MARKE.exec(text);
  if (!m) return text;
  if (m[2] === '.' && rechtsText !== '' && !EINHEITSWORT.test(rechtsText)) return text;
  return m[1];
}

// Units the engine, unsure, reads as a digit close behind a number with
// nothing after it in the cell: the litre as "1" ("0,7 1"), the gram as "9"
// ("80 9"). A digit read with this confidence or more stays a digit.
const EINHEIT_ALS_ZIFFER = new Map([
  ['1', 'l'],
  ['9', 'g'],
]);
const ZIFFER_SICHER = 80;

// A unit behind a number whose dot the engine read as a colon ("Std:").
const EINHEIT_MIT_DOPPELPUNKT = /^(\p{L}{2,5}):$/u;

// Units the engine reads as a look-alike when they stand behind a number
// and no other number follows close by (a bar between a house number and a
// postcode is a separator): the litre as "I" or a bar, the gram as "q", the
// square metre's small two as a question mark or an apostrophe.
const EINHEIT_VERWECHSLUNG = new Map([
  ['I', 'l'],
  ['|', 'l'],
  ['q', 'g'],
  ['m?', 'm²'],
  ['m?.', 'm².'],
  ['m’', 'm²'],
  ['m?”', 'm²'],
]);

// The section sign read as "$" or "&": standing alone before a paragraph's
// number (up to three digits, maybe a letter: "4", "27", "13b") that a word
// follows ("§ 27 StBVV", "§ 4 Nr. 1b UStG"). A price has decimals or no word
// behind it.
const PARAGRAPH_ALS = new Set(['$', '&']);
const PARAGRAPH_NUMMER = /^\d{1,3}[a-z]?,?$/u;

// A gap between the words of an OCR line that separates its columns, and the
// share of the row height by which a column's own baseline may lie off the
// line's before it counts as a row of its own (a descender reaches about a
// quarter of the row height below the baseline).
const SPALTEN_LUECKE = 1;
const EIGENE_ZEILE = 0.5;
// A line box higher than this many row heights reaches over more than one
// row of type: the engine took words of a row above or below into the line
// (a header of two rows, a sidebar's label beside a table row).
const UEBER_REIHEN = 1.8;
// A colon set apart behind a label, in a column of its own ("BELEG-NR.  :"),
// at most this many row heights after it, and what a label ends in.
const DOPPELPUNKT_ABSTAND = 4;
const LABELENDE = /[\p{L}.)]$/u;
// Letters and marks that reach below the baseline.
const UNTERLAENGE = /[gjpqyßQ(),;[\]{}|]/u;

// The engine sometimes takes text of two rows into one line where a column
// beside an address block stands between two of its rows ("01067 Dresden"
// and "Kundennummer: 48271"), and gives all words the line's baseline. Each
// run of words between wide gaps has a baseline of its own: the lowest box
// bottom of its words with a letter or digit, a word with a descender
// raised by the line's `unterlaenge`. A run whose baseline lies off the
// line's by half a row or more keeps its own, with the height of its own
// boxes. Gives per word {grundlinie, hoehe} or null, or null for the whole
// line when every run sits on the line.
function eigeneZeilen(woerter, grundlinie, reihe, unterlaenge) {
  const laeufe = [];
  woerter.forEach((w, i) => {
    if (i === 0 || w.bbox.x0 - woerter[i - 1].bbox.x1 >= SPALTEN_LUECKE * reihe) laeufe.push([]);
    laeufe[laeufe.length - 1].push(i);
  });
  if (laeufe.length < 2) return null;
  const ergebnis = new Array(woerter.length).fill(null);
  let abweichend = false;
  for (const lauf of laeufe) {
    const boeden = lauf
      .filter((i) => /[\p{L}\d]/u.test(woerter[i].text))
      .map((i) => woerter[i].bbox.y1 - (UNTERLAENGE.test(woerter[i].text) ? unterlaenge : 0));
    if (boeden.length === 0) continue;
    const boden = Math.min(...boeden);
    if (Math.abs(boden - grundlinie) < EIGENE_ZEILE * reihe) continue;
    const oben = Math.min(...lauf.map((i) => woerter[i].bbox.y0));
    const unten = Math.max(...lauf.map((i) => woerter[i].bbox.y1));
    for (const i of lauf) ergebnis[i] = { grundlinie: boden, hoehe: unten - oben };
    abweichend = true;
  }
  return abweichend ? ergebnis : null;
}

// A page set in a fixed pitch (an old merchandise system's form print) has
// every word on a grid of equal character cells. Its text layer would part a
// line at each blank, and its columns, a cell or two apart, rely on that; OCR
// boxes would join them. A line is looked at with three or more words; it
// is on the grid when, for one pitch near the median width per character of
// its longer words, each word starts a whole number of cells (at least its
// length and a blank) after the one before and is about as wide as its
// characters. The page counts as fixed pitch when FEST_MIN_ZEILEN lines or
// more were looked at and FEST_ANTEIL of them are on the grid. Marks without
// a letter or digit (specks, a colon set apart, a rule's dash) say nothing
// of the grid and are passed over; a word that ends in a dot, comma or
// colon may be up to a cell narrower, as that mark's ink fills little of its
// cell.
const FEST_MIN_ZEILEN = 5;
const FEST_ANTEIL = 0.7;
// Off the grid by more than this share of a cell, a word is off the grid.
const FEST_TOLERANZ = 0.2;
// Pitches tried: the median width per character times 0.9 to 1.2 in steps
// of 0.002, fine enough that a pitch off by half a step is still off by less
// than the tolerance across a line of a hundred cells.
const FEST_SCHRITTE = 150;
const FEST_SCHRITT = 0.002;
const SCHMALES_ENDE = /[.,:;]$/u;

function zeileAufRaster(alle) {
  const laenge = (w) => [...w.text].length;
  const woerter = alle.filter((w) => /[\p{L}\d]/u.test(w.text));
  if (woerter.length < 3) return null;
  const breiten = woerter.filter((w) => laenge(w) >= 3).map((w) => (w.bbox.x1 - w.bbox.x0) / laenge(w));
  if (breiten.length < 2) return null;
  breiten.sort((a, b) => a - b);
  const mitte = breiten[Math.floor(breiten.length / 2)];
  for (let k = 0; k <= FEST_SCHRITTE; k++) {
    const p = mitte * (0.9 + k * FEST_SCHRITT);
    const aufRaster = woerter.every((w, i) => {
      const breite = w.bbox.x1 - w.bbox.x0;
      const zeichen = laenge(w) * p;
      const knapp = SCHMALES_ENDE.test(w.text) ? p : 0;
      if (laenge(w) >= 2 && (breite - zeichen > 3 * FEST_TOLERANZ * p || zeichen - knapp - breite > 3 * FEST_TOLERANZ * p)) {
        return false;
      }
      if (i + 1 === woerter.length) return true;
      const d = woerter[i + 1].bbox.x0 - w.bbox.x0;
      const zellen = Math.round(d / p);
      return zellen >= laenge(w) + 1 && Math.abs(d - zellen * p) <= FEST_TOLERANZ * p;
    });
    if (aufRaster) return true;
  }
  return false;
}

function festeTeilung(zeilen) {
  let angesehen = 0;
  let aufRaster = 0;
  for (const zeile of zeilen) {
    const woerter = (zeile?.words ?? []).filter(
      (w) => w && typeof w.text === 'string' && w.text !== '' && hatKasten(w.bbox),
    );
    const r = zeileAufRaster(woerter);
    if (r === null) continue;
    angesehen++;
    if (r) aufRaster++;
  }
  return angesehen >= FEST_MIN_ZEILEN && aufRaster >= FEST_ANTEIL * angesehen;
}

/**
 * Turns the OCR engine's lines into text pieces in points. `massstab` is the
 * pixels per point the page was rendered at. Each OCR line: {bbox: {x0, y0,
 * x1, y1}, baseline: {x0, y0, x1, y1, has_baseline}, rowAttributes:
 * {rowHeight}, words: [{text, bbox, confidence}]}. All words of a line share
 * its baseline, so that punctuation and descenders stay on the line. The
 * height of a piece is the line's box, or the engine's row height (ascender
 * to descender, as the font size of a text layer) where that is larger: the
 * box of a line of digits is lower than the font, and a word gap there
 * would otherwise count as a gap between columns. A line whose box reaches
 * over more than one row of type (UEBER_REIHEN) gives each word the height
 * of its own box instead. A column the engine took into the line from
 * another row keeps its own baseline (`eigeneZeilen`).
 * Specks are left out; a unit read as a look-alike behind a number is put
 * right, a stroke stuck to the front of a word is taken off, a colon set
 * apart behind a label joins the label, and a section sign read as "$" or
 * "&" before a paragraph's number is put right. On a page in a fixed pitch
 * (`festeTeilung`) each word is a part of its own (`eigen`), as in its text
 * layer.
 */
export function ocrStuecke(zeilen, massstab) {
  const stuecke = [];
  const fest = festeTeilung(zeilen ?? []);
  for (const zeile of zeilen ?? []) {
    if (!zeile) continue;
    const linie = zeile.baseline;
    let grundlinie = null;
    if (linie && linie.has_baseline !== false && endlich(linie.y0)) {
      grundlinie = endlich(linie.y1) ? (linie.y0 + linie.y1) / 2 : linie.y0;
    } else if (zeile.bbox && endlich(zeile.bbox.y1)) {
      grundlinie = zeile.bbox.y1;
    }
    const zeilenKasten = hatKasten(zeile.bbox) ? zeile.bbox : null;
    const reihe = zeile.rowAttributes?.rowHeight;
    const reihenHoehe = endlich(reihe) && reihe > 0 ? reihe : null;
    const woerter = (zeile.words ?? []).filter(
      (w) => w && typeof w.text === 'string' && w.text !== '' && hatKasten(w.bbox),
    );
    const unterlaenge = endlich(zeile.rowAttributes?.descenders) ? Math.max(0, zeile.rowAttributes.descenders) : 0;
    const eigene =
      grundlinie !== null && reihenHoehe !== null ? eigeneZeilen(woerter, grundlinie, reihenHoehe, unterlaenge) : null;
    // Such a line's box is no measure of its type: each word takes the
    // height of its own box.
    const ueberReihen =
      zeilenKasten !== null && reihenHoehe !== null && zeilenKasten.y1 - zeilenKasten.y0 > UEBER_REIHEN * reihenHoehe;
    // Where a column of another row kept its own baseline, the line's box
    // still reaches over that row: the words left on the line take the
    // height of their own boxes together.
    let restKasten = null;
    if (eigene !== null) {
      const rest = woerter.filter((_, i) => eigene[i] === null);
      if (rest.length > 0) {
        restKasten = Math.max(...rest.map((w) => w.bbox.y1)) - Math.min(...rest.map((w) => w.bbox.y0));
      }
    }
    let vorige = null;
    let voriges = null;
    woerter.forEach((wort, i) => {
      const sicher = endlich(wort.confidence);
      const g = sicher ? Math.round(wort.confidence) : 0;
      const links = i > 0 ? wort.bbox.x0 - woerter[i - 1].bbox.x1 : Infinity;
      const rechts = i + 1 < woerter.length ? woerter[i + 1].bbox.x0 - wort.bbox.x1 : Infinity;
      const k = wort.bbox;
      const eigen = eigene ? eigene[i] : null;
      const kasten = eigen
        ? eigen.hoehe
        : restKasten !== null
          ? restKasten
          : zeilenKasten && !ueberReihen
            ? zeilenKasten.y1 - zeilenKasten.y0
            : k.y1 - k.y0;
      const hoehe = Math.max(kasten, reihenHoehe ?? 0);
      const naechste = rechts < hoehe ? woerter[i + 1].text : '';
      // A colon standing apart behind a label (text set in columns, or the
      // engine's wider gaps) belongs to the label: on its own it would part
      // the label from its value by a cell.
      if (
        wort.text === ':' &&
        voriges !== null &&
        LABELENDE.test(voriges.text) &&
        links >= TEILE_ABSTAND * hoehe &&
        links < DOPPELPUNKT_ABSTAND * hoehe
      ) {
        voriges.text += ':';
        vorige = voriges.text;
        return;
      }
      let text = zahlBereinigt(vorneBereinigt(wort.text), links < hoehe, naechste);
      if (
        PARAGRAPH_ALS.has(text) &&
        PARAGRAPH_NUMMER.test(naechste) &&
        i + 2 < woerter.length &&
        woerter[i + 2].bbox.x0 - woerter[i + 1].bbox.x1 < hoehe &&
        /^\p{L}/u.test(woerter[i + 2].text)
      ) {
        text = '§';
      }
      // A unit first: a bar close behind a number is a litre, not a rule.
      const hinterZahl = vorige !== null && /\d$/u.test(vorige) && !/^\d/u.test(naechste);
      const einheit = hinterZahl ? EINHEIT_VERWECHSLUNG.get(text) : undefined;
      const alsZiffer = hinterZahl && naechste === '' && links < hoehe && sicher && g < ZIFFER_SICHER;
      if (einheit && (text !== '|' || links < hoehe)) text = einheit;
      else if (alsZiffer && EINHEIT_ALS_ZIFFER.has(text)) text = EINHEIT_ALS_ZIFFER.get(text);
      else if (hinterZahl && naechste === '' && EINHEIT_MIT_DOPPELPUNKT.test(text)) text = `${text.slice(0, -1)}.`;
      else if (sicher && fleck(text, g, links, rechts, hoehe, k.x1 - k.x0)) return; // a word without confidence stays
      vorige = text;
      voriges = {
        x: k.x0 / massstab,
        y: (eigen ? eigen.grundlinie : grundlinie !== null ? grundlinie : k.y1) / massstab,
        b: (k.x1 - k.x0) / massstab,
        h: Math.max(4, hoehe / massstab),
        text,
        g,
      };
      if (fest) voriges.eigen = true;
      stuecke.push(voriges);
    });
  }
  return stuecke;
}

const WORT = /[\p{L}\d].*[\p{L}\d]/u;
// A word whose box is at most this share of the tallest word's in its line
// is small print the engine took into the line of a large one (a light label
// beside a title): read at the large print's size it comes out as noise.
const KLEIN_ANTEIL = 0.5;
// Only a line whose small words the engine is unsure of is read again, at
// most this many per page.
const KLEIN_KONFIDENZ = 80;
export const KLEIN_HOECHSTENS = 4;

/**
 * The runs of small print in OCR lines of large print (see KLEIN_ANTEIL)
 * that the engine read with a mean confidence below KLEIN_KONFIDENZ: per run
 * the line's index, its words' indices and the rectangle around them in
 * pixels, widened by half the small print's height, to read again on its
 * own. At most KLEIN_HOECHSTENS, the first on the page first.
 */
export function kleineSchrift(zeilen) {
  const funde = [];
  (zeilen ?? []).forEach((zeile, z) => {
    const woerter = zeile?.words ?? [];
    const hoehen = woerter.map((w) => (hatKasten(w?.bbox) ? w.bbox.y1 - w.bbox.y0 : 0));
    // Only a word of two letters or digits sets the large print: a bar or a
    // speck stands taller than the text beside it.
    const groesste = Math.max(0, ...hoehen.filter((_, i) => WORT.test(woerter[i]?.text ?? '')));
    if (groesste <= 0) return;
    let lauf = [];
    const abschliessen = () => {
      const mitText = lauf.filter((i) => /[\p{L}\d]/u.test(woerter[i].text ?? ''));
      const sicherheit = mitText.reduce((s, i) => s + (endlich(woerter[i].confidence) ? woerter[i].confidence : 0), 0);
      if (mitText.length > 0 && sicherheit / mitText.length < KLEIN_KONFIDENZ) {
        const kaesten = lauf.map((i) => woerter[i].bbox);
        const oben = Math.min(...kaesten.map((k) => k.y0));
        const unten = Math.max(...kaesten.map((k) => k.y1));
        const rand = (unten - oben) / 2;
        const links = Math.max(0, Math.min(...kaesten.map((k) => k.x0)) - rand);
        const top = Math.max(0, oben - rand);
        funde.push({
          zeile: z,
          woerter: lauf,
          rechteck: {
            left: Math.round(links),
            top: Math.round(top),
            width: Math.round(Math.max(...kaesten.map((k) => k.x1)) + rand - links),
            height: Math.round(unten + rand - top),
          },
        });
      }
      lauf = [];
    };
    woerter.forEach((w, i) => {
      if (hoehen[i] > 0 && hoehen[i] <= KLEIN_ANTEIL * groesste) lauf.push(i);
      else abschliessen();
    });
    abschliessen();
  });
  return funde.slice(0, KLEIN_HOECHSTENS);
}

/**
 * The OCR lines with each run of small print (see `kleineSchrift`) replaced
 * by what was read again from its rectangle (`gelesen`, one list of lines
 * per run): the words of one line read there take the run's place in its
 * line, on that line's baseline (a label beside the title stays beside it);
 * several lines read there leave the line and join the page as lines of
 * their own. A run read again as nothing keeps its words.
 */
export function kleineSchriftErsetzt(zeilen, funde, gelesen) {
  const ersatz = new Map(); // line → Map(first word of the run → words read again, or null for a word taken out)
  const dazu = [];
  funde.forEach((f, k) => {
    const neu = (gelesen[k] ?? []).filter((z) => (z?.words ?? []).some((w) => /[\p{L}\d]/u.test(w?.text ?? '')));
    if (neu.length === 0) return;
    if (!ersatz.has(f.zeile)) ersatz.set(f.zeile, new Map());
    const m = ersatz.get(f.zeile);
    f.woerter.forEach((i, n) => m.set(i, n === 0 && neu.length === 1 ? neu[0].words : null));
    if (neu.length > 1) dazu.push(...neu);
  });
  if (ersatz.size === 0) return zeilen;
  const aus = zeilen.map((zeile, z) => {
    const m = ersatz.get(z);
    if (!m) return zeile;
    const words = [];
    (zeile.words ?? []).forEach((w, i) => {
      if (!m.has(i)) words.push(w);
      else if (m.get(i)) words.push(...m.get(i));
    });
    return { ...zeile, words };
  });
  return [...aus, ...dazu];
}

const KOPF_SPALTEN = 9;
const KOPF_REIHEN = 8;
// Below this spread of the cell means the strip counts as uniform.
const KOPF_MIN_SPANNE = 12;

/**
 * Difference hash of the letterhead strip: 16 lower-case hex digits, or ""
 * for an image too small or nearly uniform. `rgba` holds breite × hoehe
 * pixels of four bytes each.
 */
export function kopfHash(rgba, breite, hoehe) {
  if (!rgba || rgba.length === 0 || !(breite >= 9) || !(hoehe >= 8)) return '';
  if (rgba.length < breite * hoehe * 4) return '';
  const mittel = new Array(KOPF_SPALTEN * KOPF_REIHEN);
  for (let gy = 0; gy < KOPF_REIHEN; gy++) {
    const y0 = Math.floor((gy * hoehe) / KOPF_REIHEN);
    const y1 = Math.max(y0 + 1, Math.floor(((gy + 1) * hoehe) / KOPF_REIHEN));
    for (let gx = 0; gx < KOPF_SPALTEN; gx++) {
      const x0 = Math.floor((gx * breite) / KOPF_SPALTEN);
      const x1 = Math.max(x0 + 1, Math.floor(((gx + 1) * breite) / KOPF_SPALTEN));
      let summe = 0;
      for (let y = y0; y < y1; y++) {
        for (let x = x0; x < x1; x++) {
          const i = (y * breite + x) * 4;
          summe += 0.299 * rgba[i] + 0.587 * rgba[i + 1] + 0.114 * rgba[i + 2];
        }
      }
      mittel[gy * KOPF_SPALTEN + gx] = summe / ((y1 - y0) * (x1 - x0));
    }
  }
  if (Math.max(...mittel) - Math.min(...mittel) < KOPF_MIN_SPANNE) return '';
  let hex = '';
  for (let gy = 0; gy < KOPF_REIHEN; gy++) {
    let byte = 0;
    for (let gx = 0; gx < 8; gx++) {
      byte <<= 1;
      if (mittel[gy * KOPF_SPALTEN + gx] > mittel[gy * KOPF_SPALTEN + gx + 1]) byte |= 1;
    }
    hex += byte.toString(16).padStart(2, '0');
  }
  return hex;
}

/** Largest image the renderer decodes, in pixels (width × height): an A4 scan at 600 dpi has 35 million. */
export const MAX_BILD_PIXEL = 40_000_000;
/** Largest canvas the renderer draws an image on, in bytes. */
export const MAX_LEINWAND_BYTES = 256 * 1024 * 1024;

// Bytes that end a PDF name.
const TRENNER = new Set([0x00, 0x09, 0x0a, 0x0c, 0x0d, 0x20, 0x28, 0x29, 0x2f, 0x3c, 0x3e, 0x5b, 0x5d, 0x7b, 0x7d, 0x25]);
const BILD = [0x2f, 0x49, 0x6d, 0x61, 0x67, 0x65]; // "/Image"
const FENSTER = 4096;

/**
 * The size in pixels of the largest image XObject of a PDF, from the /Width
 * and /Height of each dictionary naming /Image (a stream's dictionary is
 * never compressed, so the raw bytes show it); 0 without one. Only the
 * dictionary between its "obj" and "stream" keywords is read.
 */
export function groesstesBild(bytes) {
  const latin1 = new TextDecoder('latin1');
  let groesste = 0;
  for (let i = bytes.indexOf(0x2f); i >= 0; i = bytes.indexOf(0x2f, i + 1)) {
    // "/ImageMask", "/ImageC" and the like are other names.
    const danach = bytes[i + BILD.length];
    if (danach !== undefined && !TRENNER.has(danach)) continue;
    let gleich = true;
    for (let k = 1; gleich && k < BILD.length; k++) gleich = bytes[i + k] === BILD[k];
    if (!gleich) continue;
    const vorher = latin1.decode(bytes.subarray(Math.max(0, i - FENSTER), i));
    const nachher = latin1.decode(bytes.subarray(i, Math.min(bytes.length, i + FENSTER)));
    const anfang = vorher.lastIndexOf('obj');
    const ende = nachher.indexOf('stream');
    if (anfang < 0 || ende < 0) continue;
    const dict = vorher.slice(anfang) + nachher.slice(0, ende);
    const b = /\/Width\s+(\d+)/.exec(dict);
    const h = /\/Height\s+(\d+)/.exec(dict);
    if (b && h) groesste = Math.max(groesste, Number(b[1]) * Number(h[1]));
  }
  return groesste;
}

/** Most the renderer is let decode of the streams that may be attachments of one file, in bytes. */
export const MAX_ANHANG_BYTES = 64 * 1024 * 1024;

const LATIN1 = new TextDecoder('latin1');
// Filters whose output is never longer than their input.
const SCHMAL = new Set(['ASCIIHexDecode', 'ASCII85Decode', 'AHx', 'A85']);
// Image codecs: their size is the image's, which the renderer bounds.
const BILDCODEC = new Set(['DCTDecode', 'JPXDecode', 'JBIG2Decode', 'CCITTFaxDecode', 'DCT', 'CCF']);

function enthaelt(bytes, text) {
  const erstes = text.charCodeAt(0);
  for (let i = bytes.indexOf(erstes); i >= 0; i = bytes.indexOf(erstes, i + 1)) {
    let k = 1;
    while (k < text.length && bytes[i + k] === text.charCodeAt(k)) k++;
    if (k === text.length) return true;
  }
  return false;
}

// Each stream of the raw file: its filter names and its data.
function* stroeme(bytes) {
  for (let i = bytes.indexOf(0x73); i >= 0; i = bytes.indexOf(0x73, i + 1)) {
    // "stream" after the dictionary's ">>", then CR LF or LF.
    if (LATIN1.decode(bytes.subarray(i, i + 6)) !== 'stream') continue;
    let k = i - 1;
    while (k >= 0 && (bytes[k] === 0x20 || bytes[k] === 0x0a || bytes[k] === 0x0d || bytes[k] === 0x09)) k--;
    if (k < 1 || bytes[k] !== 0x3e || bytes[k - 1] !== 0x3e) continue;
    let start = i + 6;
    if (bytes[start] === 0x0d) start++;
    if (bytes[start] !== 0x0a) continue;
    start++;
    const vorher = LATIN1.decode(bytes.subarray(Math.max(0, i - 4096), i));
    const dict = vorher.slice(Math.max(0, vorher.lastIndexOf('obj')));
    const laenge = /\/Length\s+(\d+)(?!\s+\d+\s+R)/.exec(dict);
    let ende = laenge ? start + Number(laenge[1]) : -1;
    if (ende < 0 || ende > bytes.length) {
      ende = bytes.indexOf(0x65, start);
      while (ende >= 0 && LATIN1.decode(bytes.subarray(ende, ende + 9)) !== 'endstream') ende = bytes.indexOf(0x65, ende + 1);
      if (ende < 0) ende = bytes.length;
    }
    const f = /\/Filter\s*(\[[^\]]*\]|\/[^\s/<>[\]()]+)/.exec(dict);
    const filter = f ? [...f[1].matchAll(/\/([^\s/<>[\]()]+)/g)].map((m) => m[1]) : [];
    yield { filter, daten: bytes.subarray(start, ende) };
    i = ende;
  }
}

// Decoded bytes of zlib data, counted up to `grenze` (then it stops).
async function flateGroesse(daten, grenze) {
  const leser = new Blob([daten]).stream().pipeThrough(new DecompressionStream('deflate')).getReader();
  let n = 0;
  try {
    for (;;) {
      const { done, value } = await leser.read();
      if (done) break;
      n += value.length;
      if (n > grenze) {
        await leser.cancel().catch(() => {});
        break;
      }
    }
  } catch {
    // Broken data decodes only as far as it goes, for the renderer as well.
  }
  return n;
}

/**
 * Whether a PDF can hold attachments at all: a /Filespec dictionary with an
 * embedded file, or an object stream that could hide one. Only such a file
 * needs `anhaengeTragbar`'s measuring.
 */
export function anhaengeMoeglich(bytes) {
  return enthaelt(bytes, '/EF') || enthaelt(bytes, '/ObjStm');
}

/**
 * Whether the renderer may decode the attachments of a PDF: true when the
 * file cannot hold any (no /Filespec dictionary with an embedded file and no
 * object stream that could hide one) or when its streams together decode
 * to at most `grenze` bytes. A stream in a filter that can blow up without
 * being measured here (LZW, run length, chains) makes it false. Image codecs
 * count with their raw size.
 */
export async function anhaengeTragbar(bytes, grenze = MAX_ANHANG_BYTES) {
  if (!anhaengeMoeglich(bytes)) return true;
  let summe = 0;
  for (const { filter, daten } of stroeme(bytes)) {
    if (filter.length === 0 || filter.every((f) => SCHMAL.has(f)) || (filter.length === 1 && BILDCODEC.has(filter[0]))) {
      summe += daten.length;
    } else if (filter.length === 1 && (filter[0] === 'FlateDecode' || filter[0] === 'Fl')) {
      summe += await flateGroesse(daten, grenze - summe);
    } else {
      return false;
    }
    if (summe > grenze) return false;
  }
  return true;
}

// ---------------------------------------------------------------- What a reader sees

// A page's text layer holds text no reader sees: text in render mode 3 (no
// fill, no stroke) outside an OCR layer, white text on the white page, text
// clipped away or beyond the page's edges, text a filled area drawn later
// lies over. The page's operations (the renderer's operator list) tell
// where each piece of text is drawn and how; the pieces of the text layer
// are matched to them by place and text.

// A fill whose every channel reaches this counts as white (paper).
const WEISS = 0xf0;
// Codes of the text's render mode: bit 0 and 1 both set draw nothing.
const UNSICHTBAR_MODUS = 3;
// How far (in points) a filled area may fall short of the text it covers,
// and a text's box of the clip it must meet.
const DECK_TOLERANZ = 0.5;
const EINHEIT = [1, 0, 0, 1, 0, 0];
const SCHRIFT_MATRIX = [0.001, 0, 0, 0.001, 0, 0];
const KEINE_ARGUMENTE = Object.freeze([]);

function mal(m, n) {
  return [
    m[0] * n[0] + m[2] * n[1], m[1] * n[0] + m[3] * n[1],
    m[0] * n[2] + m[2] * n[3], m[1] * n[2] + m[3] * n[3],
    m[0] * n[4] + m[2] * n[5] + m[4], m[1] * n[4] + m[3] * n[5] + m[5],
  ];
}

function punkt(m, x, y) {
  return [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]];
}

// The axis-aligned box [x0, y0, x1, y1] around points.
function umPunkte(punkte) {
  const xs = punkte.map((p) => p[0]);
  const ys = punkte.map((p) => p[1]);
  return [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)];
}

// mal(grund, ctm), kept in `zuletzt` for the next call with the same ctm.
function nachSeite(zuletzt, grund, ctm) {
  if (zuletzt.ctm !== ctm) {
    zuletzt.ctm = ctm;
    zuletzt.m = mal(grund, ctm);
  }
  return zuletzt.m;
}

function kastenMal(m, k) {
  return umPunkte([punkt(m, k[0], k[1]), punkt(m, k[2], k[1]), punkt(m, k[0], k[3]), punkt(m, k[2], k[3])]);
}

function schnitt(a, b) {
  if (!a) return b;
  return [Math.max(a[0], b[0]), Math.max(a[1], b[1]), Math.min(a[2], b[2]), Math.min(a[3], b[3])];
}

const trifft = (a, b, t = 0) => a[0] <= b[2] + t && b[0] <= a[2] + t && a[1] <= b[3] + t && b[1] <= a[3] + t;
const umschliesst = (a, b, t) => a[0] <= b[0] + t && a[1] <= b[1] + t && a[2] >= b[2] - t && a[3] >= b[3] - t;
// Whether the first `n` entries of an array (or typed array) are finite numbers.
function endlicheZahlen(a, n) {
  if (!(Array.isArray(a) || ArrayBuffer.isView(a)) || a.length < n) return false;
  for (let i = 0; i < n; i++) if (!endlich(a[i])) return false;
  return true;
}

function hell(farbe) {
  if (typeof farbe !== 'string' || !/^#[0-9a-f]{6}$/iu.test(farbe)) return false;
  return [1, 3, 5].every((i) => parseInt(farbe.slice(i, i + 2), 16) >= WEISS);
}

/**
 * The advance of one text operation along its line, in unscaled text space,
 * as the renderer's own text drawing computes it: `cur` holds fontSize,
 * textHScale, fontDirection, fontMatrix, wordSpacing and charSpacing,
 * `glyphs` the operation's glyphs and spacing numbers.
 */
export function textVorschub(cur, glyphs) {
  return vorschubVon(cur.fontSize, cur.textHScale, cur.fontDirection, cur.fontMatrix[0], cur.wordSpacing, cur.charSpacing, glyphs);
}

// textVorschub of the state's values one by one: the same sums in the same order.
function vorschubVon(fontSize, hScale, fontDirection, fm0, wordSpacing, charSpacing, glyphs) {
  const textHScale = hScale * fontDirection;
  const widthAdvanceScale = fontSize * fm0;
  let x = 0;
  for (let i = 0; i < glyphs.length; i++) {
    const glyph = glyphs[i];
    if (typeof glyph === 'number') {
      x += (-1 * glyph * fontSize) / 1000;
      continue;
    }
    const spacing = (glyph.isSpace ? wordSpacing : 0) + charSpacing;
    x += glyph.width * widthAdvanceScale + spacing * fontDirection;
  }
  return x * textHScale;
}

function zustand() {
  return {
    ctm: EINHEIT, tm: EINHEIT, x: 0, y: 0, lx: 0, ly: 0, groesse: 0, richtung: 1, fm: SCHRIFT_MATRIX,
    tc: 0, tw: 0, tz: 1, hebung: 0, fuehrung: 0, modus: 0, weiss: false, alpha: 1, deckend: true, muster: false, clip: null,
  };
}

/**
 * The runs of text a page's operations draw (`liste` the renderer's
 * operator list {fnArray, argsArray}, `OPS` its operation codes), in the
 * page's coordinates at scale 1 (`grund` the viewport's transform, the page
 * `breite` × `hoehe` points), each {x, y, h, text, unsichtbar}: (x, y) where
 * its baseline starts, h its size. `schriftVon(name)` gives the renderer's
 * font of a name, for its matrix. A run in render mode 3 is invisible
 * unless an image lies under it (an OCR layer over its scan) or the page
 * draws no visible text at all (an OCR layer without its image).
 * Annotations' drawings in the list are passed over.
 */
export function textLaeufe(liste, OPS, grund, breite, hoehe, schriftVon = () => null) {
  const laeufer = new TextLaeufer(OPS, grund, breite, hoehe, schriftVon);
  laeufer.weiter(liste, liste?.fnArray?.length ?? 0);
  return laeufer.fertig();
}

/**
 * textLaeufe taken step by step, as a page's operations come in: `weiter`
 * takes those of `liste` before index `bis` it has not taken yet (the fonts
 * they set already loaded), `fertig` gives the runs once all have been taken.
 */
export class TextLaeufer {
  constructor(OPS, grund, breite, hoehe, schriftVon = () => null) {
    this.OPS = OPS;
    this.grund = grund;
    this.seite = [0, 0, breite, hoehe];
    this.schriftVon = schriftVon;
    this.FUELLEN = new Set([OPS.fill, OPS.eoFill, OPS.fillStroke, OPS.eoFillStroke, OPS.closeFillStroke, OPS.closeEOFillStroke]);
    this.BILDER = new Set([OPS.paintImageXObject, OPS.paintInlineImageXObject, OPS.paintImageXObjectRepeat,
      OPS.paintImageMaskXObject, OPS.paintImageMaskXObjectRepeat, OPS.paintInlineImageXObjectGroup, OPS.paintImageMaskXObjectGroup]);
    // The next operation to take.
    this.naechste = 0;
    // Each run as found, with what its visibility is told from; the runs
    // given back are made of them at the end.
    this.gefunden = [];
    this.flaechen = [];
    this.stapel = [];
    this.g = zustand();
    this.clipFolgt = false;
    // How deep in an annotation's own drawing the operations are.
    this.anmerkung = 0;
    // The matrices of the state are replaced, never changed: products of
    // them are kept until the state holds other ones (most pages set them
    // once per block of text and draw many runs in it).
    this.seitenMatrix = { ctm: null, m: null };
    this.text = { ctm: null, tm: null, m: null, groesse: 0 };
    // The font matrices by name, asked for once.
    this.schriftMatrizen = new Map();
  }

  weiter(liste, bis) {
    const fns = liste?.fnArray ?? KEINE_ARGUMENTE;
    const args = liste?.argsArray ?? KEINE_ARGUMENTE;
    const bisHier = Math.min(bis, fns.length);
    const { OPS, grund, seite, schriftVon, FUELLEN, BILDER, gefunden, flaechen, stapel, seitenMatrix, schriftMatrizen } = this;
    const textM = this.text;
    let g = this.g;
    let clipFolgt = this.clipFolgt;
    let anmerkung = this.anmerkung;
    for (let i = this.naechste; i < bisHier; i++) {
      const fn = fns[i];
      if (anmerkung > 0) {
        if (fn === OPS.beginAnnotation) anmerkung++;
        else if (fn === OPS.endAnnotation) anmerkung--;
        continue;
      }
      const a = args[i] ?? KEINE_ARGUMENTE;
      // The most frequent operations first.
      switch (fn) {
        case OPS.showText:
        case OPS.showSpacedText: {
          const glyphen = Array.isArray(a[0]) ? a[0] : KEINE_ARGUMENTE;
          let text = '';
          for (let j = 0; j < glyphen.length; j++) {
            const gl = glyphen[j];
            if (gl && typeof gl === 'object' && typeof gl.unicode === 'string') text += gl.unicode;
          }
          const vorschub = vorschubVon(g.groesse, g.tz, g.richtung, g.fm[0], g.tw, g.tc, glyphen);
          const ende = Number.isFinite(vorschub) ? g.x + vorschub : g.x;
          const anfang = g.x;
          g.x = ende;
          if (text.trim() === '') break;
          if (g.ctm !== textM.ctm || g.tm !== textM.tm) {
            textM.ctm = g.ctm;
            textM.tm = g.tm;
            textM.m = mal(grund, mal(g.ctm, g.tm));
            textM.groesse = Math.hypot(textM.m[2], textM.m[3]);
          }
          const m = textM.m;
          const y0 = g.y + g.hebung;
          const x = m[0] * anfang + m[2] * y0 + m[4];
          const y = m[1] * anfang + m[3] * y0 + m[5];
          // The box of the run's letters: from a fifth of its size below the
          // baseline to four fifths above, from its start to its end.
          const unten = y0 - 0.2 * g.groesse;
          const oben = y0 + 0.8 * g.groesse;
          const xa = m[0] * anfang + m[2] * unten + m[4];
          const ya = m[1] * anfang + m[3] * unten + m[5];
          const xb = m[0] * ende + m[2] * unten + m[4];
          const yb = m[1] * ende + m[3] * unten + m[5];
          const xc = m[0] * anfang + m[2] * oben + m[4];
          const yc = m[1] * anfang + m[3] * oben + m[5];
          const xd = m[0] * ende + m[2] * oben + m[4];
          const yd = m[1] * ende + m[3] * oben + m[5];
          const k = [Math.min(xa, xb, xc, xd), Math.min(ya, yb, yc, yd), Math.max(xa, xb, xc, xd), Math.max(ya, yb, yc, yd)];
          if (!Number.isFinite(k[0]) || !Number.isFinite(k[1]) || !Number.isFinite(k[2]) || !Number.isFinite(k[3])) break;
          gefunden.push({
            x, y, h: g.groesse * textM.groesse, text, k, modus: g.modus, weiss: g.weiss && !g.muster,
            alpha: g.alpha, clip: g.clip, nr: gefunden.length,
          });
          break;
        }
        case OPS.moveText:
          g.x = g.lx += a[0] || 0;
          g.y = g.ly += a[1] || 0;
          break;
        case OPS.beginText:
          g.tm = EINHEIT;
          g.x = g.lx = g.y = g.ly = 0;
          break;
        case OPS.setFont: {
          const groesse = endlich(a[1]) ? a[1] : 0;
          g.groesse = Math.abs(groesse);
          g.richtung = groesse < 0 ? -1 : 1;
          let fm = schriftMatrizen.get(a[0]);
          if (fm === undefined) {
            const eigene = schriftVon(a[0])?.fontMatrix;
            fm = endlicheZahlen(eigene, 6) ? [...eigene] : SCHRIFT_MATRIX;
            schriftMatrizen.set(a[0], fm);
          }
          g.fm = fm;
          break;
        }
        case OPS.setTextMatrix: {
          const m = endlicheZahlen(a[0], 6) ? [...a[0]] : a;
          if (endlicheZahlen(m, 6)) g.tm = [...m].slice(0, 6);
          g.x = g.lx = g.y = g.ly = 0;
          break;
        }
        // Marks and ends of blocks that change nothing here.
        case OPS.endText:
        case OPS.beginMarkedContent:
        case OPS.beginMarkedContentProps:
        case OPS.endMarkedContent:
        case OPS.dependency:
          break;
        // An annotation's own drawing (a render's list carries it after the
        // page's) is no part of the page's text layer and covers none of it.
        case OPS.beginAnnotation:
          anmerkung = 1;
          break;
        case OPS.save:
          stapel.push({ ...g });
          break;
        case OPS.restore:
          if (stapel.length > 0) g = stapel.pop();
          break;
        case OPS.transform:
          if (endlicheZahlen(a, 6)) g.ctm = mal(g.ctm, a);
          break;
        case OPS.paintFormXObjectBegin:
          stapel.push({ ...g });
          if (endlicheZahlen(a[0], 6)) g.ctm = mal(g.ctm, [...a[0]]);
          if (endlicheZahlen(a[1], 4)) g.clip = schnitt(g.clip, kastenMal(nachSeite(seitenMatrix, grund, g.ctm), [...a[1]]));
          break;
        case OPS.beginGroup: {
          stapel.push({ ...g });
          const gruppe = a[0] ?? {};
          if (endlicheZahlen(gruppe.matrix, 6)) g.ctm = mal(g.ctm, [...gruppe.matrix]);
          if (endlicheZahlen(gruppe.bbox, 4)) g.clip = schnitt(g.clip, kastenMal(nachSeite(seitenMatrix, grund, g.ctm), [...gruppe.bbox]));
          break;
        }
        case OPS.paintFormXObjectEnd:
        case OPS.endGroup:
          if (stapel.length > 0) g = stapel.pop();
          break;
        case OPS.setGState:
          for (const [k, v] of Array.isArray(a[0]) ? a[0] : []) {
            if (k === 'ca' && endlich(v)) g.alpha = v;
            else if (k === 'BM') g.deckend = v === 'source-over' || v === 'Normal';
          }
          break;
        case OPS.setFillRGBColor:
          g.weiss = hell(a[0]);
          g.muster = false;
          break;
        case OPS.setFillColorN:
          g.weiss = false;
          g.muster = true;
          break;
        case OPS.setFillTransparent:
          g.alpha = 0;
          break;
        case OPS.setLeadingMoveText:
          g.fuehrung = a[1] || 0;
          g.x = g.lx += a[0] || 0;
          g.y = g.ly += a[1] || 0;
          break;
        case OPS.setLeading:
          g.fuehrung = -(a[0] || 0);
          break;
        case OPS.nextLine:
          g.x = g.lx;
          g.y = g.ly += g.fuehrung;
          break;
        case OPS.setCharSpacing:
          g.tc = a[0] || 0;
          break;
        case OPS.setWordSpacing:
          g.tw = a[0] || 0;
          break;
        case OPS.setHScale:
          g.tz = endlich(a[0]) ? a[0] / 100 : 1;
          break;
        case OPS.setTextRise:
          g.hebung = a[0] || 0;
          break;
        case OPS.setTextRenderingMode:
          g.modus = a[0] || 0;
          break;
        case OPS.clip:
        case OPS.eoClip:
          clipFolgt = true;
          break;
        case OPS.constructPath: {
          if (endlicheZahlen(a[2], 4)) {
            const k = kastenMal(nachSeite(seitenMatrix, grund, g.ctm), [...a[2]]);
            if (clipFolgt) g.clip = schnitt(g.clip, k);
            if (FUELLEN.has(a[0]) && !g.muster) {
              flaechen.push({ k, ab: gefunden.length, hell: g.weiss, deckt: g.alpha >= 1 && g.deckend });
            }
          }
          clipFolgt = false;
          break;
        }
        case OPS.shadingFill:
          flaechen.push({ k: g.clip ?? seite, ab: gefunden.length, hell: false, deckt: false });
          break;
        default:
          if (BILDER.has(fn)) flaechen.push({ k: kastenMal(nachSeite(seitenMatrix, grund, g.ctm), [0, 0, 1, 1]), ab: gefunden.length, hell: false, deckt: false, bild: true });
      }
    }
    this.naechste = Math.max(this.naechste, bisHier);
    this.g = g;
    this.clipFolgt = clipFolgt;
    this.anmerkung = anmerkung;
  }

  fertig() {
    const { gefunden, flaechen, seite } = this;
    // The areas come in the order they are drawn: those drawn before a run
    // (`ab` up to its number) lie under it, the others over it.
    const deckend = flaechen.filter((f) => f.deckt);
    let spaeter = 0;
    const unterBild = (l) => {
      for (let j = 0; j < flaechen.length && flaechen[j].ab <= l.nr; j++) if (flaechen[j].bild && trifft(flaechen[j].k, l.k)) return true;
      return false;
    };
    let sichtbarerText = false;
    for (let i = 0; i < gefunden.length; i++) {
      const l = gefunden[i];
      const modus = l.modus & UNSICHTBAR_MODUS;
      let weg = l.alpha <= 0 || !trifft(l.k, seite);
      if (l.clip && !trifft(l.clip, l.k, DECK_TOLERANZ)) weg = true;
      // White fill on nothing but the paper.
      if (!weg && l.weiss && modus === 0) {
        let auf = false;
        for (let j = 0; j < flaechen.length && flaechen[j].ab <= l.nr && !auf; j++) {
          const f = flaechen[j];
          auf = trifft(f.k, l.k) && (!f.hell || f.bild === true);
        }
        if (!auf) weg = true;
      }
      // A filled area drawn after the text over the whole of it.
      if (!weg) {
        while (spaeter < deckend.length && deckend[spaeter].ab <= l.nr) spaeter++;
        for (let j = spaeter; j < deckend.length && !weg; j++) if (umschliesst(deckend[j].k, l.k, DECK_TOLERANZ)) weg = true;
      }
      l.unsichtbar = weg;
      l.ocr = modus === UNSICHTBAR_MODUS;
      l.aufBild = l.ocr && unterBild(l);
      if (!l.unsichtbar && !l.ocr) sichtbarerText = true;
    }
    const laeufe = [];
    for (let i = 0; i < gefunden.length; i++) {
      const l = gefunden[i];
      const unsichtbar = l.unsichtbar || (l.ocr && !l.aufBild && sichtbarerText);
      laeufe.push({ x: l.x, y: l.y, h: l.h, text: l.text, unsichtbar });
    }
    return laeufe;
  }
}

// Text compared without blanks, compatibility forms or soft hyphens.
const vergleichbar = (text) => text.normalize('NFKC').replace(/[\s\u00ad]/gu, '');

/**
 * The pieces of a page's text layer that a reader sees, by the runs the
 * page draws (`laeufe` of textLaeufe): a piece is left out when the runs
 * at its place are invisible, or when visible and invisible runs lie there
 * and its text is that of the invisible ones. A soft hyphen the renderer
 * leaves out of a piece is shown when the piece's last run ends in one (a
 * word broken at the end of a line).
 */
export function sichtbarGelesen(stuecke, laeufe) {
  if (!Array.isArray(laeufe) || laeufe.length === 0) return stuecke;
  // The runs by their baseline, to find those of a piece's line at once.
  const nachY = [...laeufe].sort((p, q) => p.y - q.y);
  let hoechste = -Infinity;
  for (const l of nachY) hoechste = Math.max(hoechste, l.h);
  const ergebnis = [];
  for (const s of stuecke) {
    if (!s || s.schraeg || !endlich(s.x) || !endlich(s.y) || typeof s.text !== 'string' || s.text.trim() === '') {
      ergebnis.push(s);
      continue;
    }
    const h = hoeheVon(s);
    const b = endlich(s.b) ? s.b : 0;
    // The runs of its line that start within it, visible and invisible
    // apart, each in the order of their baselines.
    const toleranz = 0.3 * Math.max(h, hoechste);
    let lo = 0;
    let hi = nachY.length;
    while (lo < hi) {
      const mitte = (lo + hi) >> 1;
      if (nachY[mitte].y < s.y - toleranz) lo = mitte + 1;
      else hi = mitte;
    }
    const links = s.x - 0.3 * h;
    const rechts = s.x + Math.max(0, b - 0.3 * h);
    const sichtbar = [];
    const verborgen = [];
    for (let i = lo; i < nachY.length && nachY[i].y <= s.y + toleranz; i++) {
      const l = nachY[i];
      if (Math.abs(l.y - s.y) <= 0.3 * Math.max(h, l.h) && l.x >= links && l.x <= rechts) {
        if (l.unsichtbar) verborgen.push(l);
        else sichtbar.push(l);
      }
    }
    if (verborgen.length > 0) {
      if (sichtbar.length === 0) continue;
      const eigen = vergleichbar(s.text);
      const text = (liste) => vergleichbar(liste.sort((p, q) => p.x - q.x).map((l) => l.text).join(''));
      if (eigen === text(verborgen) && eigen !== text(sichtbar)) continue;
    }
    let text = s.text;
    const letzter = sichtbar.sort((p, q) => p.x - q.x).at(-1);
    if (letzter && letzter.text.endsWith('\u00ad') && !/[-\u00ad]\s*$/u.test(text)) text = `${text.trimEnd()}\u00ad`;
    // Digits grouped by a space that does not break (no-break, narrow,
    // figure or thin space): the renderer gives an ordinary blank, which
    // would part the number; the group's digits are one number.
    for (const m of sichtbar.map((l) => l.text).join('').matchAll(ZIFFERNGRUPPE)) {
      text = text.replace(`${m[1]} ${m[2]}`, `${m[1]}${m[2]}`);
    }
    ergebnis.push(text === s.text ? s : { ...s, text });
  }
  return ergebnis;
}

const ZIFFERNGRUPPE = /(\d)[\u00a0\u2007\u2009\u202f](\d{3})(?!\d)/gu;

// ---------------------------------------------------------------- Warming up

/**
 * A one-page PDF that the renderer reads once after the start, before any
 * document of the user's: a line of text in the font `schrift` (TrueType
 * bytes), embedded as office programs and browsers embed theirs (Type 0,
 * Identity-H, a ToUnicode map), so that the renderer's worker has parsed and
 * converted a font once when the first invoice comes.
 */
export function aufwaermPdf(schrift) {
  const kodierer = new TextEncoder();
  const strom = (kopf, daten) => [`<<${kopf} /Length ${daten.length} >>\nstream\n`, daten, '\nendstream'];
  const inhalt = kodierer.encode('BT /F1 14 Tf 10 84 Td <0035004800460047> Tj ET BT /F1 8 Tf 10 20 Td <0014001500160017> Tj ET');
  const zuordnung = kodierer.encode(
    '/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Zelto def 1 begincodespacerange ' +
      '<0000> <FFFF> endcodespacerange 1 beginbfrange <0000> <FFFF> <0000> endbfrange endcmap ' +
      'CMapName currentdict /CMap defineresource pop end end',
  );
  const objekte = [
    ['<< /Type /Catalog /Pages 2 0 R >>'],
    ['<< /Type /Pages /Kids [3 0 R] /Count 1 >>'],
    ['<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>'],
    ['<< /Type /Font /Subtype /Type0 /BaseFont /ZELTOA+Schrift /Encoding /Identity-H /DescendantFonts [6 0 R] /ToUnicode 8 0 R >>'],
    strom('', inhalt),
    [
      '<< /Type /Font /Subtype /CIDFontType2 /BaseFont /ZELTOA+Schrift /CIDSystemInfo << /Registry (Adobe) ' +
        '/Ordering (Identity) /Supplement 0 >> /FontDescriptor 7 0 R /CIDToGIDMap /Identity /DW 556 >>',
    ],
    [
      '<< /Type /FontDescriptor /FontName /ZELTOA+Schrift /Flags 32 /FontBBox [-200 -300 1050 910] /ItalicAngle 0 ' +
        '/Ascent 905 /Descent -212 /CapHeight 716 /StemV 80 /FontFile2 9 0 R >>',
    ],
    strom('', zuordnung),
    strom(` /Length1 ${schrift.length}`, schrift),
  ];
  const teile = [];
  let laenge = 0;
  const anhaengen = (x) => {
    const b = typeof x === 'string' ? kodierer.encode(x) : x;
    teile.push(b);
    laenge += b.length;
  };
  const lagen = [];
  anhaengen('%PDF-1.7\n');
  objekte.forEach((teil, i) => {
    lagen.push(laenge);
    anhaengen(`${i + 1} 0 obj\n`);
    for (const t of teil) anhaengen(t);
    anhaengen('\nendobj\n');
  });
  const xref = laenge;
  anhaengen(`xref\n0 ${objekte.length + 1}\n0000000000 65535 f \n`);
  for (const lage of lagen) anhaengen(`${String(lage).padStart(10, '0')} 00000 n \n`);
  anhaengen(`trailer\n<< /Size ${objekte.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`);
  const pdf = new Uint8Array(laenge);
  let stelle = 0;
  for (const t of teile) {
    pdf.set(t, stelle);
    stelle += t.length;
  }
  return pdf;
}
