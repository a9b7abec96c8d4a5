// The letterhead strip of page 1: drawn for its hash with only what can
// reach the strip's pixels (text wholly above or below it is passed over),
// and, as the drawing passes them, the page's operations and text runs for
// the reading, which then need not list the page again.
import { KOPF_ANTEIL, KOPF_BREITE, kopfHash } from './lesen-kopf.js';
import { TextLaeufer, textVorschub } from './lesen-laeufe.js';
import { freigeben, leinwand, rendererLaden } from './lesen-pdf.js';
import { schriftVon } from './lesen-textebene.js';

/**
 * The letterhead hash: the top strip of page 1 rendered 180 pixels wide and
 * hashed; "" when there is no page or it cannot be rendered. When `liste` is
 * given, its `operationen` become the render's complete list of page 1's
 * operations, where the renderer lets it be read, and its `laeufe` their
 * text runs (see streifenZeichnen).
 */
export async function kopfLesen(dok, liste = null) {
  let c = null;
  try {
    const seite = await dok.getPage(1);
    const grund = seite.getViewport({ scale: 1 });
    const hoehe = Math.round(KOPF_BREITE * KOPF_ANTEIL);
    c = leinwand(KOPF_BREITE, hoehe);
    const ctx = await streifenZeichnen(seite, c, seite.getViewport({ scale: KOPF_BREITE / grund.width }), liste);
    return kopfHash(ctx.getImageData(0, 0, KOPF_BREITE, hoehe).data, KOPF_BREITE, hoehe);
  } catch {
    return '';
  } finally {
    if (c) freigeben(c);
  }
}

/** The renderer version whose text drawing and render task `streifenZeichnen` follows. */
export const STREIFEN_RENDERER = '5.6.205';

// A glyph reaches at most this many times the font size above or below its
// baseline (generous: real faces stay within about one and a half).
const GLYPH_REICHWEITE = 8;

// Draws the page on the strip's canvas `c` (the page beyond its edges falls
// away) with the pixels of a whole render, for less work; gives the canvas's
// context. Text that lies wholly above or below the canvas cannot touch its
// pixels and is passed over; only its advance along the line is kept,
// exactly as the renderer would have computed it, so that the text after it
// on the same line lands where it would have. Everything else runs: state,
// paths, images, and any text whose place is not plain to see (turned,
// vertical, Type 3, clipping, drawn inside a group, a soft mask or an
// annotation's own canvas). The drawing goes on as soon as the page's
// operations and fonts are there, without waiting for the screen's next
// frame: the strip is shown nowhere. With another renderer version
// than STREIFEN_RENDERER, or when the render's drawing state cannot be found,
// it is an ordinary render. When `liste` is given and the render's task is
// known, its `operationen` become the page's operations as the render listed
// them (the page's own and, between their begin and end, its annotations'),
// and its `laeufe` their text runs (see textLaeufe), taken piece by piece as
// the drawing passes the operations.
export async function streifenZeichnen(seite, c, viewport, liste = null) {
  const pdfjs = await rendererLaden();
  const ctx = c.getContext('2d', { willReadFrequently: true });
  ctx.save();
  ctx.fillStyle = '#ffffff';
  ctx.fillRect(0, 0, c.width, c.height);
  ctx.restore();
  const render = seite.render({ canvasContext: ctx, viewport });
  const aufgabe = pdfjs.version === STREIFEN_RENDERER ? render._internalRenderTask : null;
  let kanal = null;
  let laeufer = null;
  if (typeof aufgabe?._nextBound === 'function' && typeof aufgabe._cancelBound === 'function' && '_operationsFilter' in aufgabe) {
    if (liste) {
      const grund = seite.getViewport({ scale: 1 });
      laeufer = new TextLaeufer(pdfjs.OPS, grund.transform, grund.width, grund.height, (name) => schriftVon(seite, name));
    }
    // The next piece of drawing. After a piece that used up its time it is a
    // task of its own, posted to a channel: the page stays responsive
    // between pieces, and no piece waits for a timer. When the drawing
    // waited for more of the page's operations or for a font, it goes on at
    // once in the task that brought them, before the screen's next frame
    // (whose layout would otherwise stand between the strip and the
    // reading that waits for it).
    let imStueck = false;
    const weiter = () => {
      imStueck = true;
      let stueck;
      try {
        stueck = aufgabe._nextBound();
      } finally {
        imStueck = false;
      }
      // The text runs of the operations the drawing has passed (the fonts
      // they set are loaded), while the worker may still list the rest.
      try {
        laeufer?.weiter(aufgabe.operatorList, aufgabe.operatorListIdx);
      } catch {
        laeufer = null;
      }
      return Promise.resolve(stueck).catch(aufgabe._cancelBound);
    };
    kanal = new MessageChannel();
    kanal.port1.onmessage = weiter;
    aufgabe._scheduleNext = () => {
      if (imStueck) kanal.port2.postMessage(null);
      else Promise.resolve().then(weiter);
    };
    aufgabe._operationsFilter = textFilter(pdfjs, aufgabe, ctx, c.height);
  }
  try {
    await render.promise;
  } finally {
    kanal?.port1.close();
  }
  if (liste && aufgabe?.operatorList?.lastChunk === true) {
    liste.operationen = aufgabe.operatorList;
    // Runs that could not be taken are taken again by the reading from the list.
    try {
      laeufer?.weiter(liste.operationen, liste.operationen.fnArray.length);
      if (laeufer) liste.laeufe = laeufer.fertig();
    } catch {
      // The strip is drawn all the same.
    }
  }
  return ctx;
}

// Which operations of the render run: false for text that cannot reach the
// canvas's rows 0 to `hoehe` (after adding its advance to the drawing state),
// and for a font set again as it already is (its size and direction too).
// It is asked before every operation of the page, so it keeps what it needs
// across them: the canvas's transform (until an operation that may change
// it comes) and the text matrix's part in the height of a line.
function textFilter(pdfjs, aufgabe, ctx, hoehe) {
  const OPS = pdfjs.OPS;
  const zeigen = OPS.showText;
  const schrift = OPS.setFont;
  // Operations that leave the canvas's transform as it is: state of text
  // and colour, marks, and fonts awaited.
  const OHNE_TRANSFORM = new Set([OPS.moveText, OPS.setLeadingMoveText, OPS.nextLine, OPS.setTextMatrix, OPS.beginText,
    OPS.endText, OPS.setFont, OPS.setCharSpacing, OPS.setWordSpacing, OPS.setHScale, OPS.setLeading, OPS.setTextRise,
    OPS.setTextRenderingMode, OPS.setFillRGBColor, OPS.setStrokeRGBColor, OPS.beginMarkedContent,
    OPS.beginMarkedContentProps, OPS.endMarkedContent, OPS.dependency]);
  let m = null;
  // The canvas's y of a point (X, Y) of text space is
  // m.b·u + m.d·v + m.f with (u, v) the text matrix t applied to (X, Y):
  // jeX·X + jeY·Y + fest.
  let t = null;
  let jeX = 0;
  let jeY = 0;
  let fest = 0;
  return (i) => {
    const fn = aufgabe.operatorList.fnArray[i];
    if (fn !== zeigen) {
      if (fn === schrift) return !schriftWieGesetzt(aufgabe, ctx, aufgabe.operatorList.argsArray[i]);
      if (!OHNE_TRANSFORM.has(fn)) m = null;
      return true;
    }
    const gfx = aufgabe.gfx;
    if (!gfx || gfx.ctx !== ctx || gfx.inSMaskMode) {
      m = null;
      return true;
    }
    const cur = gfx.current;
    const font = cur.font;
    // Text that is drawn (a Type 3 glyph draws with operations of its own)
    // may leave another transform behind.
    if (!font || font.isType3Font || font.vertical || font.isInvalidPDFjsFont) {
      m = null;
      return true;
    }
    // Text that adds to a clipping path (modes 4 to 7) changes what follows.
    if (cur.textRenderingMode & 4) {
      m = null;
      return true;
    }
    const fontSize = cur.fontSize;
    if (!(fontSize > 0) || !Number.isFinite(cur.x) || !Number.isFinite(cur.y)) {
      m = null;
      return true;
    }
    const textMatrix = cur.textMatrix ?? EINHEIT;
    if (m === null || textMatrix !== t) {
      m ??= ctx.getTransform();
      t = textMatrix;
      jeX = m.b * t[0] + m.d * t[1];
      jeY = m.b * t[2] + m.d * t[3];
      fest = m.b * t[4] + m.d * t[5] + m.f;
    }
    // Only a line that runs level on the canvas keeps one height along it.
    if (jeX !== 0 || !Number.isFinite(jeY) || !Number.isFinite(fest)) {
      m = null;
      return true;
    }
    const mitte = jeY * (cur.y + cur.textRise) + fest;
    const reichweite = Math.abs(jeY) * GLYPH_REICHWEITE * fontSize;
    if (!(mitte - reichweite > hoehe + 1 || mitte + reichweite < -1)) {
      m = null;
      return true;
    }
    const vorschub = textVorschub(cur, aufgabe.operatorList.argsArray[i][0]);
    if (!Number.isFinite(vorschub)) {
      m = null;
      return true;
    }
    cur.x += vorschub;
    return false;
  };
}

const EINHEIT = Object.freeze([1, 0, 0, 1, 0, 0]);

// Whether setting the font of `args` (name and size) changes nothing: the
// drawing state has that font (not a Type 3 one, whose setting leaves the
// canvas's font as it was) at that size and direction, and so the canvas
// has the font that came with them.
function schriftWieGesetzt(aufgabe, ctx, args) {
  const gfx = aufgabe.gfx;
  if (!gfx || gfx.ctx !== ctx || gfx.inSMaskMode || !Array.isArray(args)) return false;
  const [name, groesse] = args;
  const cur = gfx.current;
  const font = cur.font;
  if (!font || font.isType3Font || typeof groesse !== 'number') return false;
  if (!Object.is(cur.fontSize, groesse < 0 ? -groesse : groesse) || cur.fontDirection !== (groesse < 0 ? -1 : 1)) return false;
  return typeof name === 'string' && gfx.commonObjs.has(name) && gfx.commonObjs.get(name) === font;
}
