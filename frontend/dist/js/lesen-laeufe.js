// What a reader sees of a page's text layer: the page's operations (the
// renderer's operator list) played through as far as text, colour, clips,
// forms and filled areas go, giving the runs of text each draws and whether
// it shows; then the text layer's pieces matched to those runs by place and
// text. Pure: runs in the page and in Node alike.
import { endlich, hoeheVon } from './lesen-zeilen.js';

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
    const OPS = this.OPS;
    for (let i = this.naechste; i < bisHier; i++) {
      const fn = fns[i];
      if (this.anmerkung > 0) {
        if (fn === OPS.beginAnnotation) this.anmerkung++;
        else if (fn === OPS.endAnnotation) this.anmerkung--;
        continue;
      }
      const a = args[i] ?? KEINE_ARGUMENTE;
      // The text operations are the most frequent, so they are asked first.
      if (!this.textSchritt(fn, a) && !this.zustandSchritt(fn, a)) this.flaechenSchritt(fn, a);
    }
    this.naechste = Math.max(this.naechste, bisHier);
  }

  // An operation of text showing, positioning or text state; false for any other.
  textSchritt(fn, a) {
    const { OPS } = this;
    const g = this.g;
    switch (fn) {
      case OPS.showText:
      case OPS.showSpacedText:
        this.laufAufnehmen(g, a);
        return true;
      case OPS.moveText:
        g.x = g.lx += a[0] || 0;
        g.y = g.ly += a[1] || 0;
        return true;
      case OPS.beginText:
        g.tm = EINHEIT;
        g.x = g.lx = g.y = g.ly = 0;
        return true;
      case OPS.setFont: {
        const groesse = endlich(a[1]) ? a[1] : 0;
        g.groesse = Math.abs(groesse);
        g.richtung = groesse < 0 ? -1 : 1;
        let fm = this.schriftMatrizen.get(a[0]);
        if (fm === undefined) {
          const eigene = this.schriftVon(a[0])?.fontMatrix;
          fm = endlicheZahlen(eigene, 6) ? [...eigene] : SCHRIFT_MATRIX;
          this.schriftMatrizen.set(a[0], fm);
        }
        g.fm = fm;
        return true;
      }
      case OPS.setTextMatrix: {
        const m = endlicheZahlen(a[0], 6) ? [...a[0]] : a;
        if (endlicheZahlen(m, 6)) g.tm = [...m].slice(0, 6);
        g.x = g.lx = g.y = g.ly = 0;
        return true;
      }
      // Marks and ends of blocks that change nothing here.
      case OPS.endText:
      case OPS.beginMarkedContent:
      case OPS.beginMarkedContentProps:
      case OPS.endMarkedContent:
      case OPS.dependency:
        return true;
      case OPS.setLeadingMoveText:
        g.fuehrung = a[1] || 0;
        g.x = g.lx += a[0] || 0;
        g.y = g.ly += a[1] || 0;
        return true;
      case OPS.setLeading:
        g.fuehrung = -(a[0] || 0);
        return true;
      case OPS.nextLine:
        g.x = g.lx;
        g.y = g.ly += g.fuehrung;
        return true;
      case OPS.setCharSpacing:
        g.tc = a[0] || 0;
        return true;
      case OPS.setWordSpacing:
        g.tw = a[0] || 0;
        return true;
      case OPS.setHScale:
        g.tz = endlich(a[0]) ? a[0] / 100 : 1;
        return true;
      case OPS.setTextRise:
        g.hebung = a[0] || 0;
        return true;
      case OPS.setTextRenderingMode:
        g.modus = a[0] || 0;
        return true;
      default:
        return false;
    }
  }

  // One run of a text showing operation (`a[0]` its glyphs): its place, box
  // and what its visibility is told from; the state's x moves past it.
  laufAufnehmen(g, a) {
    const textM = this.text;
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
    if (text.trim() === '') return;
    if (g.ctm !== textM.ctm || g.tm !== textM.tm) {
      textM.ctm = g.ctm;
      textM.tm = g.tm;
      textM.m = mal(this.grund, mal(g.ctm, g.tm));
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
    if (!Number.isFinite(k[0]) || !Number.isFinite(k[1]) || !Number.isFinite(k[2]) || !Number.isFinite(k[3])) return;
    const gefunden = this.gefunden;
    gefunden.push({
      x, y, h: g.groesse * textM.groesse, text, k, modus: g.modus, weiss: g.weiss && !g.muster,
      alpha: g.alpha, clip: g.clip, nr: gefunden.length,
    });
  }

  // An operation of the graphics state: its stack, matrix, forms and groups
  // with their clips, transparency and fill colour; false for any other.
  zustandSchritt(fn, a) {
    const { OPS, stapel } = this;
    const g = this.g;
    switch (fn) {
      // An annotation's own drawing (a render's list carries it after the
      // page's) is no part of the page's text layer and covers none of it.
      case OPS.beginAnnotation:
        this.anmerkung = 1;
        return true;
      case OPS.save:
        stapel.push({ ...g });
        return true;
      case OPS.restore:
      case OPS.paintFormXObjectEnd:
      case OPS.endGroup:
        if (stapel.length > 0) this.g = stapel.pop();
        return true;
      case OPS.transform:
        if (endlicheZahlen(a, 6)) g.ctm = mal(g.ctm, a);
        return true;
      case OPS.paintFormXObjectBegin:
        stapel.push({ ...g });
        if (endlicheZahlen(a[0], 6)) g.ctm = mal(g.ctm, [...a[0]]);
        if (endlicheZahlen(a[1], 4)) g.clip = schnitt(g.clip, kastenMal(this.nachSeite(g.ctm), [...a[1]]));
        return true;
      case OPS.beginGroup: {
        stapel.push({ ...g });
        const gruppe = a[0] ?? {};
        if (endlicheZahlen(gruppe.matrix, 6)) g.ctm = mal(g.ctm, [...gruppe.matrix]);
        if (endlicheZahlen(gruppe.bbox, 4)) g.clip = schnitt(g.clip, kastenMal(this.nachSeite(g.ctm), [...gruppe.bbox]));
        return true;
      }
      case OPS.setGState:
        for (const [k, v] of Array.isArray(a[0]) ? a[0] : []) {
          if (k === 'ca' && endlich(v)) g.alpha = v;
          else if (k === 'BM') g.deckend = v === 'source-over' || v === 'Normal';
        }
        return true;
      case OPS.setFillRGBColor:
        g.weiss = hell(a[0]);
        g.muster = false;
        return true;
      case OPS.setFillColorN:
        g.weiss = false;
        g.muster = true;
        return true;
      case OPS.setFillTransparent:
        g.alpha = 0;
        return true;
      default:
        return false;
    }
  }

  // An operation that clips or paints an area (a path, a shading, an
  // image): the areas a run may lie under or over.
  flaechenSchritt(fn, a) {
    const { OPS, g, flaechen } = this;
    const ab = this.gefunden.length;
    switch (fn) {
      case OPS.clip:
      case OPS.eoClip:
        this.clipFolgt = true;
        break;
      case OPS.constructPath: {
        if (endlicheZahlen(a[2], 4)) {
          const k = kastenMal(this.nachSeite(g.ctm), [...a[2]]);
          if (this.clipFolgt) g.clip = schnitt(g.clip, k);
          if (this.FUELLEN.has(a[0]) && !g.muster) flaechen.push({ k, ab, hell: g.weiss, deckt: g.alpha >= 1 && g.deckend });
        }
        this.clipFolgt = false;
        break;
      }
      case OPS.shadingFill:
        flaechen.push({ k: g.clip ?? this.seite, ab, hell: false, deckt: false });
        break;
      default:
        if (this.BILDER.has(fn)) {
          flaechen.push({ k: kastenMal(this.nachSeite(g.ctm), [0, 0, 1, 1]), ab, hell: false, deckt: false, bild: true });
        }
    }
  }

  // The matrix from user space at `ctm` to the page, kept for the next call with the same ctm.
  nachSeite(ctm) {
    return nachSeite(this.seitenMatrix, this.grund, ctm);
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
    if (sichtbar.some((l) => GESCHUETZT.test(l.text))) {
      for (const m of sichtbar.map((l) => l.text).join('').matchAll(ZIFFERNGRUPPE)) {
        text = text.replace(`${m[1]} ${m[2]}`, `${m[1]}${m[2]}`);
      }
    }
    ergebnis.push(text === s.text ? s : { ...s, text });
  }
  return ergebnis;
}

const ZIFFERNGRUPPE = /(\d)[\u00a0\u2007\u2009\u202f](\d{3})(?!\d)/gu;
const GESCHUETZT = /[\u00a0\u2007\u2009\u202f]/u;
