// The PDF renderer in the page: loading it and its workers, opening a
// document's bytes (an original or an output fetched from the program), and
// drawing a page on a canvas. The renderer comes from the vendor folder;
// nothing leaves the machine and nothing is fetched from elsewhere.
import './strom-polyfill.js';
import { brueckenToken } from './api.js';
import { anhaengeMerken, anhaengePruefen } from './lesen-anhaenge.js';
import { groesstesBild, MAX_BILD_PIXEL, MAX_LEINWAND_BYTES } from './lesen-bytes.js';
import { fehlerMit } from './lesen-fehler.js';
import { meldung } from './meldung.js';

const TEXT_ORIGINAL = 'Das Original konnte nicht geladen werden.';
const TEXT_AUSGABE = 'Die erzeugte Datei konnte nicht geladen werden.';
const TEXT_KENNWORT = 'Die PDF-Datei ist kennwortgeschützt und kann nicht gelesen werden.';
const TEXT_BESCHAEDIGT = 'Die PDF-Datei ist beschädigt oder kein gültiges PDF.';
const TEXT_BILD_ZU_GROSS = `Ein Bild der Datei ist größer als ${MAX_BILD_PIXEL / 1_000_000} Megapixel und wird nicht gezeichnet; der Text der Seiten wird trotzdem gelesen.`;

/** The address of a file of the vendor folder. */
export function vendor(pfad) {
  return new URL(`../vendor/${pfad}`, import.meta.url).href;
}

let renderer = null;

// The renderer is loaded on first use, after the stream polyfill above.
export function rendererLaden() {
  renderer ??= import(vendor('pdfjs/pdf.min.mjs')).then((pdfjs) => {
    pdfjs.GlobalWorkerOptions.workerSrc = new URL('./pdf-arbeiter.js', import.meta.url).href;
    return pdfjs;
  });
  return renderer;
}

// The renderer's workers, each kept for the whole run: starting one costs
// about a tenth of a second, opening a document on a running one a few
// milliseconds. Worker 0 opens every document; the others draw pages for OCR
// beside it (see `ocrZeichner`), and TEXT_ARBEITER, with a second text
// worker on a machine of enough cores, reads the text layers of a
// document's further pages while worker 0 lists their drawing (see
// `textKopien` in lesen.js). Documents are opened and destroyed on them; destroying a
// document leaves its worker running. A worker that has ended (it failed to
// start, or the page destroyed it) is replaced by a new one on the next
// opening.
const pdfArbeiter = new Map();

/** The (first) worker that reads text layers beside worker 0. */
export const TEXT_ARBEITER = 'text';

function arbeiter(pdfjs, nr = 0) {
  const alt = pdfArbeiter.get(nr);
  if (alt && !alt.destroyed) return alt;
  const neu = new pdfjs.PDFWorker({ name: nr === 0 ? 'zelto-pdf' : `zelto-pdf-${nr}` });
  neu.promise.catch(() => {
    if (pdfArbeiter.get(nr) === neu) pdfArbeiter.delete(nr);
    neu.destroy();
  });
  pdfArbeiter.set(nr, neu);
  return neu;
}

/**
 * Loads the renderer and starts worker 0; gives the renderer, or null when
 * it cannot be loaded (the next `rendererLaden` tries again).
 */
export async function rendererStarten() {
  const laden = rendererLaden();
  let pdfjs;
  try {
    pdfjs = await laden;
  } catch {
    if (renderer === laden) renderer = null;
    return null;
  }
  arbeiter(pdfjs, 0);
  return pdfjs;
}

// Where the renderer loads a document's fonts and makes its canvases: a
// hidden frame of this page's origin, not the page itself. Every font the
// page's document gains makes the browser restyle and lay out the whole
// page, which costs more than drawing a letterhead strip; the frame's empty
// document costs nothing. The renderer draws with a font only on a canvas of
// the document that holds it, so every canvas the renderer draws on is made
// there (see `leinwand`); drawings for the page are copied onto its own
// canvas (see `seiteZeichnen`). Without a DOM (and should the frame be
// removed) it is the page's document.
let schriftRahmen = null;

function schriftDokument() {
  if (!globalThis.document) return undefined;
  if (!schriftRahmen?.isConnected || !schriftRahmen.contentDocument) {
    const rahmen = document.createElement('iframe');
    rahmen.setAttribute('aria-hidden', 'true');
    rahmen.tabIndex = -1;
    rahmen.title = '';
    rahmen.style.cssText = 'position:absolute;width:0;height:0;border:0;visibility:hidden;pointer-events:none';
    document.documentElement.append(rahmen);
    const dok = rahmen.contentDocument;
    if (!dok) {
      rahmen.remove();
      return document;
    }
    // Text on canvases follows the language of the document it is drawn in.
    dok.documentElement.lang = document.documentElement.lang;
    schriftRahmen = rahmen;
  }
  return schriftRahmen.contentDocument;
}

// Opens PDF bytes (handed over to the worker) on worker `nr`. Scripts and XFA
// forms stay off; character maps, standard fonts and decoders come from the
// vendor folder, but for JPEG, which the browser decodes. Fonts go to the
// hidden frame (see `schriftDokument`).
export function dokumentAufgabe(pdfjs, bytes, nr = 0) {
  return pdfjs.getDocument({
    data: bytes,
    ownerDocument: schriftDokument(),
    worker: arbeiter(pdfjs, nr),
    isEvalSupported: false,
    enableXfa: false,
    // JPEG images are decoded by the browser (see `bilddecoder.js`).
    isImageDecoderSupported: true,
    // An image beyond these is skipped by the renderer instead of decoded.
    maxImageSize: MAX_BILD_PIXEL,
    canvasMaxAreaInBytes: MAX_LEINWAND_BYTES,
    cMapUrl: vendor('pdfjs/cmaps/'),
    cMapPacked: true,
    standardFontDataUrl: vendor('pdfjs/standard_fonts/'),
    wasmUrl: vendor('pdfjs/wasm/'),
    iccUrl: vendor('pdfjs/iccs/'),
  });
}

// The loopback bridge hands the page a token (in the address's fragment,
// kept by the call module across route changes); the asset paths want it
// back on every request.
function assetKopfzeilen() {
  const token = brueckenToken();
  return token ? { 'X-Zelto-Token': token } : {};
}

async function holen(adresse, fehlertext) {
  let antwort;
  try {
    antwort = await fetch(adresse, { cache: 'no-store', headers: assetKopfzeilen() });
  } catch (e) {
    throw fehlerMit(fehlertext, e);
  }
  if (!antwort.ok) throw fehlerMit(fehlertext);
  try {
    return new Uint8Array(await antwort.arrayBuffer());
  } catch (e) {
    throw fehlerMit(fehlertext, e);
  }
}

/**
 * Opens PDF bytes with the renderer (see `dokumentAufgabe`). An image beyond
 * MAX_BILD_PIXEL is not drawn, and a note says so.
 */
export async function pdfOeffnen(bytes) {
  const pdfjs = await rendererLaden();
  // Looked at before the bytes go to the worker (they are handed over).
  const zuGross = groesstesBild(bytes) > MAX_BILD_PIXEL;
  const anhaenge = anhaengePruefen(bytes);
  const aufgabe = dokumentAufgabe(pdfjs, bytes);
  try {
    const dok = await aufgabe.promise;
    if (zuGross && globalThis.document) meldung(TEXT_BILD_ZU_GROSS, 'warn');
    anhaengeMerken(dok, anhaenge);
    return dok;
  } catch (e) {
    aufgabe.destroy().catch(() => {});
    if (e?.name === 'PasswordException') throw fehlerMit(TEXT_KENNWORT, e);
    throw fehlerMit(TEXT_BESCHAEDIGT, e);
  }
}

/** Loads and opens the archived original of a case. */
export async function dokumentLaden(vorgangId) {
  const bytes = await holen(`/original/${encodeURIComponent(vorgangId)}`, TEXT_ORIGINAL);
  return pdfOeffnen(bytes);
}

/** Loads and opens an archived output of a case. */
export async function ausgabeLaden(vorgangId, ausgabeId) {
  const adresse = `/ausgabe/${encodeURIComponent(vorgangId)}/${encodeURIComponent(ausgabeId)}`;
  const bytes = await holen(adresse, TEXT_AUSGABE);
  return pdfOeffnen(bytes);
}

/** A canvas the renderer can draw a document's text on (see `schriftDokument`). */
export function leinwand(breite, hoehe) {
  const c = (schriftDokument() ?? document).createElement('canvas');
  c.width = breite;
  c.height = hoehe;
  return c;
}

/**
 * Canvas `c` as PNG bytes (null where it cannot be encoded), for the OCR
 * engine. Bytes, not the Blob: WebKit gives a canvas of the hidden frame (see
 * `leinwand`) a Blob of the frame's own, which the engine's library does not
 * recognise as one, and it then reads an empty image.
 */
export async function pngBytes(c) {
  const blob = await new Promise((fertig) => c.toBlob(fertig, 'image/png'));
  return blob ? new Uint8Array(await blob.arrayBuffer()) : null;
}

// Frees the pixel memory of a canvas at once instead of waiting for the collector.
export function freigeben(c) {
  c.width = 0;
  c.height = 0;
}

/** Draws page `seite` on canvas `c` at `viewport`, on white; gives the context. */
export async function zeichnen(seite, c, viewport, optionen = {}) {
  const ctx = c.getContext('2d', optionen);
  ctx.save();
  ctx.fillStyle = '#ffffff';
  ctx.fillRect(0, 0, c.width, c.height);
  ctx.restore();
  await seite.render({ canvasContext: ctx, viewport }).promise;
  return ctx;
}

/**
 * Renders page `nr` for display `breite` CSS pixels wide, sharp on screens
 * with a device pixel ratio above 1; `drehung` (a multiple of 90) turns it
 * clockwise on top of the page's own rotation, and `breite` is the width of
 * the turned page.
 */
export async function seiteZeichnen(dok, nr, canvas, breite, drehung = 0) {
  const seite = await dok.getPage(nr);
  const verhaeltnis = globalThis.devicePixelRatio || 1;
  const rotation = (((seite.rotate + drehung) % 360) + 360) % 360;
  const grund = seite.getViewport({ scale: 1, rotation });
  const viewport = seite.getViewport({ scale: (breite / grund.width) * verhaeltnis, rotation });
  const breitePx = Math.floor(viewport.width);
  const hoehePx = Math.floor(viewport.height);
  // Drawn where the document's fonts are, then copied pixel for pixel.
  const c = leinwand(breitePx, hoehePx);
  try {
    await zeichnen(seite, c, viewport);
    canvas.width = breitePx;
    canvas.height = hoehePx;
    canvas.style.width = `${Math.floor(viewport.width / verhaeltnis)}px`;
    canvas.style.height = `${Math.floor(viewport.height / verhaeltnis)}px`;
    canvas.getContext('2d').drawImage(c, 0, 0);
  } finally {
    freigeben(c);
  }
}
