// Page images of a document for an output made of them: each page drawn at
// SEITENBILD_DPI (at most SEITENBILD_MAX_PIXEL on its longest side) and
// encoded as JPEG, with its size in points as the page model gives it.
import { fehlerMit } from './lesen-fehler.js';
import { freigeben, leinwand, zeichnen } from './lesen-pdf.js';
import { runden1 } from './lesen-zeilen.js';

/** Resolution of page images in dots per inch. */
export const SEITENBILD_DPI = 200;
/** Longest side of a page image in pixels. */
export const SEITENBILD_MAX_PIXEL = 4000;
/** JPEG quality of page images. */
export const SEITENBILD_QUALITAET = 0.85;

async function seitenbild(dok, nr) {
  const seite = await dok.getPage(nr);
  const grund = seite.getViewport({ scale: 1 });
  const s = Math.min(SEITENBILD_DPI / 72, SEITENBILD_MAX_PIXEL / Math.max(grund.width, grund.height));
  const c = leinwand(Math.floor(grund.width * s), Math.floor(grund.height * s));
  try {
    await zeichnen(seite, c, seite.getViewport({ scale: s }));
    return {
      jpeg: c.toDataURL('image/jpeg', SEITENBILD_QUALITAET),
      breite: runden1(grund.width),
      hoehe: runden1(grund.height),
    };
  } finally {
    freigeben(c);
    seite.cleanup();
  }
}

/**
 * Page images for page-image PDFs: per page {jpeg, breite, hoehe}, a JPEG data
 * URL and the page size in points (equal to the page model's).
 */
export async function seitenbilder(dok, fortschritt) {
  const melden = (text, anteil) => {
    if (typeof fortschritt === 'function') fortschritt({ text, anteil });
  };
  const n = dok.numPages;
  const bilder = [];
  for (let nr = 1; nr <= n; nr++) {
    melden(`Seite ${nr} von ${n} wird als Bild aufbereitet …`, (nr - 1) / n);
    try {
      bilder.push(await seitenbild(dok, nr));
    } catch (e) {
      throw fehlerMit(`Seite ${nr} von ${n} konnte nicht gelesen werden.`, e);
    }
  }
  melden('Seitenbilder fertig.', 1);
  return bilder;
}
