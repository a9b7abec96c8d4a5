// A page's text as the renderer gives it, into the page model's entry: the
// text layer's items as positioned pieces, only the text a reader sees, and
// the values its form fields show, joined into lines.
import { sichtbarGelesen, textLaeufe } from './lesen-laeufe.js';
import { runden1, zeilenBilden } from './lesen-zeilen.js';

// One text piece per text item, in page coordinates at scale 1 (origin top
// left, after the page's rotation).
export function textStuecke(pdfjs, items, viewport) {
  const stuecke = [];
  for (const item of items) {
    if (typeof item.str !== 'string') continue;
    const t = pdfjs.Util.transform(viewport.transform, item.transform);
    const stueck = { x: t[4], y: t[5], h: Math.hypot(t[2], t[3]), b: item.width, text: item.str };
    // The letters' size along the line: narrowed or widened text (horizontal
    // scaling) has it apart from their height.
    const quer = Math.hypot(t[0], t[1]);
    if (quer !== stueck.h) stueck.s = quer;
    // Text whose line does not run from left to right across the page.
    if (!(t[0] > 0) || Math.abs(t[1]) > SCHRAEG_GRENZE * t[0]) stueck.schraeg = true;
    stuecke.push(stueck);
  }
  return stuecke;
}

// A line rising or falling more than this (about two degrees) does not run across the page.
const SCHRAEG_GRENZE = 0.035;

// The renderer's font of a name in a page's operations, once loaded.
export function schriftVon(seite, name) {
  try {
    return typeof name === 'string' && seite.commonObjs.has(name) ? seite.commonObjs.get(name) : null;
  } catch {
    return null;
  }
}

// The renderer's kind of a form field's annotation.
const WIDGET = 20;
// Width of an average character of a field's text, in its font size, and
// what a field's box keeps free at its sides: its text is not measured.
const FELD_ZEICHEN = 0.5;
const FELD_RAND = 2;

// The text a page's form fields show, as pieces like those of the text
// layer: a template filled in as a form keeps its values there, not in the
// page's content. The text is what the field's appearance shows (a format
// action may show a stored "1234.5" as "1.234,50"), else its value. A
// field's first line starts where its appearance writes it; without that,
// and for further lines, the line is placed in the box as the field aligns
// it, its width estimated from its characters.
function feldStuecke(felder, viewport) {
  const stuecke = [];
  for (const f of felder ?? []) {
    if (!f || f.annotationType !== WIDGET || f.fieldType !== 'Tx' || f.hidden || !Array.isArray(f.rect)) continue;
    const gezeigt = Array.isArray(f.textContent) && f.textContent.some((t) => typeof t === 'string' && t.trim() !== '');
    const zeilen = gezeigt ? f.textContent : typeof f.fieldValue === 'string' ? f.fieldValue.split(/\r\n?|\n/) : [];
    if (!zeilen.some((t) => typeof t === 'string' && t.trim() !== '')) continue;
    const [xa, ya, xb, yb] = viewport.convertToViewportRectangle(f.rect);
    const links = Math.min(xa, xb);
    const rechts = Math.max(xa, xb);
    const oben = Math.min(ya, yb);
    const hoehe = Math.abs(yb - ya);
    const angegeben = f.defaultAppearanceData?.fontSize;
    const groesse = angegeben > 0 ? angegeben : Math.max(4, Math.min(12, 0.7 * hoehe));
    const einzeilig = zeilen.length === 1;
    let start = null;
    // The renderer gives where the appearance starts its text from the box's lower left corner.
    if (gezeigt && Array.isArray(f.textPosition)) {
      start = viewport.convertToViewportPoint(f.rect[0] + f.textPosition[0], f.rect[1] + f.textPosition[1]);
    }
    zeilen.forEach((text, i) => {
      if (typeof text !== 'string' || text.trim() === '') return;
      const b = [...text].length * FELD_ZEICHEN * groesse;
      let x = links + FELD_RAND;
      if (f.textAlignment === 2) x = rechts - FELD_RAND - b;
      else if (f.textAlignment === 1) x = (links + rechts - b) / 2;
      let y = einzeilig ? oben + hoehe / 2 + 0.3 * groesse : oben + FELD_RAND + groesse * (1 + 1.15 * i);
      if (start && i === 0) [x, y] = start;
      else if (start) y = start[1] + 1.15 * groesse * i;
      stuecke.push({ x, y, b, h: groesse, text });
    });
  }
  return stuecke;
}

/**
 * The page model's entry of page `nr` from its text layer `inhalt`, its form
 * fields `felder` and, when given, its operations (what it draws: text a
 * reader does not see is left out) or their text runs `laeufe` already taken.
 */
export function textEintrag(pdfjs, nr, { seite, inhalt, felder, operationen, laeufe }) {
  const grund = seite.getViewport({ scale: 1 });
  let stuecke = textStuecke(pdfjs, inhalt.items, grund);
  if (operationen) {
    const gezeichnet = laeufe ??
      textLaeufe(operationen, pdfjs.OPS, grund.transform, grund.width, grund.height, (name) => schriftVon(seite, name));
    stuecke = sichtbarGelesen(stuecke, gezeichnet);
  }
  const zeilen = zeilenBilden([...stuecke, ...feldStuecke(felder, grund)]);
  return { nr, breite: runden1(grund.width), hoehe: runden1(grund.height), quelle: 'text', zeilen };
}
