// OCR in the page model: whether a page's text layer is too thin to read, the
// engine's lines turned into text pieces (specks left out, look-alikes behind
// numbers put right, columns of other rows kept apart, fixed-pitch pages
// parted as their text layer would be), and the runs of small print to read
// again on their own. Pure: runs in the page and in Node alike.
import { DOPPELPUNKT_ABSTAND, LABELENDE, TEILE_ABSTAND, endlich } from './lesen-zeilen.js';

/** A page with fewer visible characters than this is read by OCR. */
export const MIN_TEXTZEICHEN = 25;

// Characters that say nothing to a reader: private use, controls,
// unassigned code points and the replacement character (a font whose text
// cannot be mapped to Unicode).
const UNLESBAR = /[\p{Co}\p{Cc}\p{Cn}\p{Cs}\uFFFD]/u;
// Letters of a script other than the Latin one this program reads: a font
// whose glyphs are mapped to code points of another script (its glyph
// numbers taken for characters) shows Latin print and gives them.
const FREMD = /(?=\p{L})\P{Script=Latin}/u;
const BUCHSTABE = /\p{L}/u;
// A word: three or more letters between white space, marks around it
// aside (codes and numbers with digits are no words).
const TEXTWORT = /(?<=^|\s)[^\p{L}\p{N}\s]*(\p{L}{3,})[^\p{L}\p{N}\s]*(?=\s|$)/gu;
// Vowels of Latin print, with their accented forms.
const VOKAL = /[aeiouyäöüàáâãåæèéêëìíîïòóôõøùúûýÿœ]/iu;

/**
 * What a reader sees of the lines' text, character by character: `lesbar`
 * the characters a reader takes for text (visible, not white space, of the
 * Latin script or no script: digits, marks, symbols), `unlesbar` those a
 * text layer has where its fonts cannot be read (private use, controls,
 * unassigned, the replacement character), `fremd` letters of another
 * script, `buchstaben` the Latin letters, `ziffern` the digits,
 * `wortbuchstaben` the letters of words (see TEXTWORT) and `vokale` their vowels,
 * `zeichen` the readable characters that are neither letter nor digit
 * (see EINZELNE_ZEICHEN).
 */
export function zeichenBefund(zeilen) {
  const b = { lesbar: 0, unlesbar: 0, fremd: 0, buchstaben: 0, ziffern: 0, zeichen: 0, wortbuchstaben: 0, vokale: 0 };
  for (const z of zeilen ?? []) {
    for (const t of z.teile ?? []) {
      const text = typeof t.text === 'string' ? t.text : '';
      for (let i = 0; i < text.length; i++) {
        const c = text.charCodeAt(i);
        let art;
        // A pair of surrogates is one character beyond the first plane:
        // judged as a whole, and never kept (see ARTEN).
        if (c >= 0xd800 && c <= 0xdbff && i + 1 < text.length) {
          const d = text.charCodeAt(i + 1);
          if (d >= 0xdc00 && d <= 0xdfff) {
            art = zeichenArt(text.slice(i, i + 2));
            i++;
          }
        }
        if (art === undefined) {
          art = ARTEN[c];
          if (art === 0) art = ARTEN[c] = zeichenArt(text[i]);
        }
        if (art === LEER) continue;
        if (art === UNLESBAR_ART) b.unlesbar++;
        else if (art === FREMD_ART) b.fremd++;
        else {
          b.lesbar++;
          if (art === BUCHSTABE_ART) b.buchstaben++;
          else if (art === ZIFFER_ART) b.ziffern++;
        }
      }
      for (const m of text.matchAll(EINZELNE_ZEICHEN)) if (m[1] === undefined) b.zeichen++;
      for (const m of text.matchAll(TEXTWORT)) {
        for (const zeichen of m[1]) {
          b.wortbuchstaben++;
          if (VOKAL.test(zeichen)) b.vokale++;
        }
      }
    }
  }
  return b;
}

// What a character is to `zeichenBefund`, by the tests above: white space,
// unreadable, of another script, or readable as a letter, a digit or
// another mark. Every page's text is judged character by character, so the
// answer for each character of the first plane is kept in ARTEN once found
// (0: not yet).
const LEER = 1;
const UNLESBAR_ART = 2;
const FREMD_ART = 3;
const BUCHSTABE_ART = 4;
const ZIFFER_ART = 5;
const ANDERES_ART = 6;
const ARTEN = new Uint8Array(0x10000);

function zeichenArt(zeichen) {
  if (/\s/u.test(zeichen)) return LEER;
  if (UNLESBAR.test(zeichen)) return UNLESBAR_ART;
  if (FREMD.test(zeichen)) return FREMD_ART;
  if (BUCHSTABE.test(zeichen)) return BUCHSTABE_ART;
  if (/\p{N}/u.test(zeichen)) return ZIFFER_ART;
  return ANDERES_ART;
}

// Marks that are neither letter, digit nor white space, but for runs of
// three or more of one mark and marks beside a digit (those of a number,
// a date, a time: "0,09", "01.02.", "12:34", "-5 %").
const EINZELNE_ZEICHEN =
  /([^\p{L}\p{N}\s\p{Co}\p{Cc}\p{Cn}\p{Cs}\uFFFD])\1{2,}|(?<!\p{N})[^\p{L}\p{N}\s\p{Co}\p{Cc}\p{Cn}\p{Cs}\uFFFD](?!\p{N})/gu;

/** Number of characters of the lines a reader takes for text (see `zeichenBefund`). */
export function textzeichen(zeilen) {
  return zeichenBefund(zeilen).lesbar;
}

// Of all characters of a text layer, at most this share may be unreadable
// or of another script: more, and part of the page (a font, a column of
// amounts) cannot be read from it.
const HOECHSTENS_UNLESBAR = 0.1;
// Words of Latin script have about two vowels in five letters (German,
// English, French alike; the abbreviations and units of an invoice lower it
// to three in ten). A text layer whose letters are glyph numbers taken for
// characters (a font without a map to Unicode) has the vowels where the
// numbers happen to fall: about one in five. Judged from this many letters
// of words on.
const MIN_VOKALANTEIL = 0.25;
const VOKALE_AB = 60;
// Print has a mark (a dot, a comma, a hyphen) to every six or more letters
// and digits; an OCR layer a scanner read from specks, rules and blurred
// print has marks everywhere: more than one to every two.
const MAX_ZEICHENANTEIL = 0.5;

/**
 * Whether the text layer of a page with these lines can be trusted, and if
 * not, why: null when a reader sees its text, else the reason the page is
 * read by OCR instead: "keine Textschicht" (fewer than MIN_TEXTZEICHEN
 * characters at all: a scan), "unlesbare Zeichen" or "fremde Schrift" (too
 * few readable characters, or more than HOECHSTENS_UNLESBAR of them
 * unreadable or of another script), "unsinnige Wörter" (letters that are
 * no words of Latin print: too few vowels; or more marks than letters and
 * digits, as a scanner's OCR layer read from specks and rules has: more than
 * MAX_ZEICHENANTEIL of them).
 */
export function textebeneUrteil(zeilen) {
  const b = zeichenBefund(zeilen);
  const alle = b.lesbar + b.unlesbar + b.fremd;
  const fehlend = b.unlesbar + b.fremd;
  if (alle < MIN_TEXTZEICHEN) return 'keine Textschicht';
  if (b.lesbar < MIN_TEXTZEICHEN || fehlend > HOECHSTENS_UNLESBAR * alle) {
    return b.unlesbar >= b.fremd ? 'unlesbare Zeichen' : 'fremde Schrift';
  }
  if (b.wortbuchstaben >= VOKALE_AB && b.vokale < MIN_VOKALANTEIL * b.wortbuchstaben) return 'unsinnige Wörter';
  if (b.zeichen > MAX_ZEICHENANTEIL * (b.buchstaben + b.ziffern)) return 'unsinnige Wörter';
  return null;
}

/** Whether a page with these lines is to be read by OCR (see `textebeneUrteil`). */
export function brauchtOcr(zeilen) {
  return textebeneUrteil(zeilen) !== null;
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
    if (aufRaster) return p;
  }
  return false;
}

// The page's pitch in pixels (the median of its lines on the grid) when it
// is set in a fixed pitch, otherwise null.
function festeTeilung(zeilen) {
  let angesehen = 0;
  const teilungen = [];
  for (const zeile of zeilen) {
    const woerter = (zeile?.words ?? []).filter(
      (w) => w && typeof w.text === 'string' && w.text !== '' && hatKasten(w.bbox),
    );
    const r = zeileAufRaster(woerter);
    if (r === null) continue;
    angesehen++;
    if (r) teilungen.push(r);
  }
  if (angesehen < FEST_MIN_ZEILEN || teilungen.length < FEST_ANTEIL * angesehen) return null;
  teilungen.sort((a, b) => a - b);
  return teilungen[Math.floor(teilungen.length / 2)];
}

// On a page in a fixed pitch, words one blank apart are words of one cell
// (a name, a quantity with its unit, an amount with its tax key); a gap of
// two cells or more parts columns. A blank is counted twice, so that a
// letter narrower than its cell cannot make or hide one: from the start of a
// word to the start of the next, less the word's characters, and as the gap
// between their boxes, which for one blank stays below FEST_SPALTE cells
// whatever the letters' sides (a misread that drops a character would
// otherwise hide a column's gap).
const FEST_SPALTE = 3;

// A code of five digits or more (an article's, a receipt's) stands apart from
// the name behind it, and a label ending in a colon or dot from a value with
// a digit: a text layer parts them where the till sets them one blank apart.
const FEST_CODE = /(?:^|\s)\d{5,}$/u;
const FEST_LABEL = /\p{L}[.:]+$/u;

function festGetrennt(a, b, zelle) {
  if (Math.abs(a.y - b.y) > 0.25 * Math.min(a.h, b.h)) return true;
  if (FEST_CODE.test(a.text) || (FEST_LABEL.test(a.text) && /\d/u.test(b.text))) return true;
  const leer = Math.round((b.x - a.x) / zelle) - [...a.text].length;
  return leer >= 2 || b.x - (a.x + a.b) >= FEST_SPALTE * zelle;
}

// The pieces of one OCR line on a fixed-pitch page (`zelle`, the pitch in
// points) joined into the parts its text layer would give, each a part of
// its own however close the next stands.
// An amount with a third decimal where the grid holds one character less
// than was read: the engine read a speck or the blank behind it as a digit
// ("11,908" in the cells of "11,90"). The cells a word holds end a blank
// before the next word's start, or with its own box at the end of a line.
const FEST_BETRAG_DREI = /^(\d{1,3}(?:\.\d{3})*,\d{2})\d$/u;

function festBetrag(s, naechstes, zelle) {
  const m = FEST_BETRAG_DREI.exec(s.text);
  if (!m) return s.text;
  const zellen = naechstes ? Math.round((naechstes.x - s.x) / zelle) - 1 : Math.round(s.b / zelle);
  return zellen < [...s.text].length ? m[1] : s.text;
}

function festeSpalten(stuecke, zelle) {
  stuecke.forEach((s, i) => {
    s.text = festBetrag(s, stuecke[i + 1], zelle);
  });
  const teile = [];
  // Blanks are counted from the last word, not from the start of its part:
  // a pitch off by a little adds up across a long name.
  let letztes = null;
  for (const s of stuecke) {
    const a = teile[teile.length - 1];
    const getrennt = !a || festGetrennt(letztes, s, zelle);
    letztes = s;
    if (!getrennt) {
      a.text += ` ${s.text}`;
      a.b = s.x + s.b - a.x;
      a.h = Math.max(a.h, s.h);
      a.g = Math.min(a.g, s.g);
    } else {
      teile.push({ ...s, eigen: true });
    }
  }
  return teile;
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
 * (`festeTeilung`) the words one blank apart form one part, and each part
 * stands on its own (`eigen`), as in its text layer (see `festeSpalten`).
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
    const zeilenStuecke = [];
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
      zeilenStuecke.push(voriges);
    });
    stuecke.push(...(fest ? festeSpalten(zeilenStuecke, fest / massstab) : zeilenStuecke));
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

// Whether the words of an OCR line stand off its baseline by half a row or
// more: the lowest bottom of those with a letter or digit, a word with a
// descender raised by the line's descenders (see `eigeneZeilen`).
function eigeneReihe(zeile, words) {
  const linie = zeile.baseline;
  if (!linie || linie.has_baseline === false || !endlich(linie.y0)) return false;
  const grundlinie = endlich(linie.y1) ? (linie.y0 + linie.y1) / 2 : linie.y0;
  const reihe = zeile.rowAttributes?.rowHeight;
  if (!endlich(reihe) || reihe <= 0) return false;
  const unterlaenge = endlich(zeile.rowAttributes?.descenders) ? Math.max(0, zeile.rowAttributes.descenders) : 0;
  const boeden = words
    .filter((w) => hatKasten(w?.bbox) && /[\p{L}\d]/u.test(w.text ?? ''))
    .map((w) => w.bbox.y1 - (UNTERLAENGE.test(w.text) ? unterlaenge : 0));
  return boeden.length > 0 && Math.abs(Math.min(...boeden) - grundlinie) >= EIGENE_ZEILE * reihe;
}

/**
 * The OCR lines with each run of small print (see `kleineSchrift`) replaced
 * by what was read again from its rectangle (`gelesen`, one list of lines
 * per run): the words of one line read there take the run's place in its
 * line, on that line's baseline (a label beside the title stays beside it);
 * several lines read there leave the line and join the page as lines of
 * their own, and the words left in the line stand on their own boxes where
 * they lie half a row or more off its baseline. A run read again as nothing
 * keeps its words.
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
    let weg = false;
    (zeile.words ?? []).forEach((w, i) => {
      if (!m.has(i)) words.push(w);
      else if (m.get(i)) words.push(...m.get(i));
      else weg = true;
    });
    // Words that left the line may have taken their row with them: the
    // words left stand on their own boxes where their bottom lies half a row
    // or more off the baseline the engine gave the line of both rows.
    const kaesten = words.map((w) => w?.bbox).filter(hatKasten);
    if (!weg || kaesten.length === 0 || !eigeneReihe(zeile, words)) return { ...zeile, words };
    const bbox = {
      x0: Math.min(...kaesten.map((k) => k.x0)),
      y0: Math.min(...kaesten.map((k) => k.y0)),
      x1: Math.max(...kaesten.map((k) => k.x1)),
      y1: Math.max(...kaesten.map((k) => k.y1)),
    };
    return { ...zeile, words, bbox, baseline: { ...zeile.baseline, has_baseline: false } };
  });
  return [...aus, ...dazu];
}
