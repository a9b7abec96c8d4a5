// Lines of a page from positioned text pieces, whether they come from the
// text layer or from OCR: pieces joined into lines top to bottom, a line's
// pieces into parts (columns stay apart), bold by overprinting counted once,
// superscripts, accents and soft hyphens put right. Pure: runs in the page
// and in Node alike.

// Vertical tolerance for joining a piece to a line, as a share of the smaller height.
const ZEILEN_TOLERANZ = 0.45;
// A gap of this share of the piece's height or more starts a new part.
export const TEILE_ABSTAND = 0.6;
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
  // Away from a half (and for the sizes of a page) the twelve digits cannot
  // move the tenth across it: the plain rounding gives the same, without
  // the detour through a string.
  const roh = wert * 10;
  if (roh > -1e6 && roh < 1e6) {
    const rest = roh - Math.floor(roh);
    if (rest < 0.4999 || rest > 0.5001) {
      const gerundet = Math.floor(roh + 0.5) / 10;
      return gerundet === 0 ? 0 : gerundet;
    }
  }
  const zehntel = Number((wert * 10).toPrecision(12));
  const gerundet = Math.floor(zehntel + 0.5) / 10;
  return gerundet === 0 ? 0 : gerundet; // no −0 in the model
}

export function endlich(wert) {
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

export function hoeheVon(stueck) {
  return endlich(stueck.h) && stueck.h > 0 ? stueck.h : STANDARD_HOEHE;
}

// A colon set apart behind a label, in a column of its own ("BELEG-NR.  :"),
// at most this many heights after it, and what a label ends in.
export const DOPPELPUNKT_ABSTAND = 4;
export const LABELENDE = /[\p{L}.)]$/u;

// Characters of a page's text that run in another direction than across
// it: notes set upwards in the margin, stamps. They are left out of the
// lines when the text across the page is at least as much.
function quer(stuecke) {
  if (!stuecke.some((s) => s.schraeg)) return false;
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
  for (let i = 0; i < vorige.length; i++) {
    const t = vorige[i];
    if (t.text === s.text && Math.abs(t.x - s.x) <= grenze && Math.abs(t.y - s.y) <= grenze) return true;
  }
  return false;
}

// Whitespace that a part's text does not keep as it is: a run of it, or one
// other than the plain blank.
const ANDERER_LEERRAUM = /\s\s|[^\S ]/u;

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
    let text = ANDERER_LEERRAUM.test(s.text) ? s.text.replace(/\s+/g, ' ') : s.text;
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
