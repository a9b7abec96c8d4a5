// Reads a PDF inside the web view into the page model: text layer, OCR of
// image pages, XML attachments, letterhead hash and page images. The PDF
// renderer and the OCR engine with its German model come from the vendor
// folder; nothing leaves the machine and nothing is fetched from elsewhere.
import './strom-polyfill.js';
import { brueckenToken } from './api.js';
import { aufwaermPdf, anhaengeMoeglich, anhaengeTragbar, groesstesBild, MAX_BILD_PIXEL, MAX_LEINWAND_BYTES } from './lesen-bytes.js';
import { KOPF_ANTEIL, KOPF_BREITE, kopfHash } from './lesen-kopf.js';
import { TextLaeufer, sichtbarGelesen, textLaeufe, textVorschub } from './lesen-laeufe.js';
import { brauchtOcr, kleineSchrift, kleineSchriftErsetzt, ocrStuecke } from './lesen-ocr.js';
import { runden1, zeilenBilden } from './lesen-zeilen.js';
import { meldung } from './meldung.js';
import { SCHRAEG_MAX_PIXEL, dunkleFelderAufhellen, grauPgm, grauVerkleinert, schraeglage } from './bild-kern.js';
import { aufrichten, zeilenVerschoben } from './bild-lage.js';

/** OCR resolution in dots per inch. */
export const OCR_DPI = 300;
/** Lowest resolution a page that is one image is read at, in dots per inch. */
export const OCR_MIN_DPI = 200;
/** Longest side of the OCR image in pixels. */
export const OCR_MAX_PIXEL = 5000;
/** Largest XML attachment taken, in bytes. */
export const MAX_XML = 10 * 1024 * 1024;
/** Resolution of page images in dots per inch. */
export const SEITENBILD_DPI = 200;
/** Longest side of a page image in pixels. */
export const SEITENBILD_MAX_PIXEL = 4000;
/** JPEG quality of page images. */
export const SEITENBILD_QUALITAET = 0.85;

const TEXT_ORIGINAL = 'Das Original konnte nicht geladen werden.';
const TEXT_AUSGABE = 'Die erzeugte Datei konnte nicht geladen werden.';
const TEXT_KENNWORT = 'Die PDF-Datei ist kennwortgeschützt und kann nicht gelesen werden.';
const TEXT_BESCHAEDIGT = 'Die PDF-Datei ist beschädigt oder kein gültiges PDF.';
const TEXT_OCR_START = 'Die Texterkennung konnte nicht gestartet werden.';
const TEXT_OCR = 'Die Texterkennung ist fehlgeschlagen.';
const TEXT_NICHT_GEWOLLT = 'Das Einlesen wurde abgebrochen: Der Vorgang wird nicht erkannt.';
const TEXT_ANHAENGE_ZU_GROSS = 'Die Anhänge der Datei sind entpackt zu groß und werden nicht gelesen.';
const TEXT_BILD_ZU_GROSS = `Ein Bild der Datei ist größer als ${MAX_BILD_PIXEL / 1_000_000} Megapixel und wird nicht gezeichnet; der Text der Seiten wird trotzdem gelesen.`;

function vendor(pfad) {
  return new URL(`../vendor/${pfad}`, import.meta.url).href;
}

let renderer = null;

// The renderer is loaded on first use, after the stream polyfill above.
function rendererLaden() {
  renderer ??= import(vendor('pdfjs/pdf.min.mjs')).then((pdfjs) => {
    pdfjs.GlobalWorkerOptions.workerSrc = new URL('./pdf-arbeiter.js', import.meta.url).href;
    return pdfjs;
  });
  return renderer;
}

// The renderer's workers, each kept for the whole run: starting one costs
// about a tenth of a second, opening a document on a running one a few
// milliseconds. Worker 0 opens every document; the others draw pages for OCR
// beside it (see `ocrZeichner`). Documents are opened and destroyed on them;
// destroying a document leaves its worker running. A worker that has ended
// (it failed to start, or the page destroyed it) is replaced by a new one on
// the next opening.
const pdfArbeiter = [];

function arbeiter(pdfjs, nr = 0) {
  if (!pdfArbeiter[nr] || pdfArbeiter[nr].destroyed) {
    const neu = new pdfjs.PDFWorker({ name: nr === 0 ? 'zelto-pdf' : `zelto-pdf-${nr}` });
    neu.promise.catch(() => {
      if (pdfArbeiter[nr] === neu) pdfArbeiter[nr] = null;
      neu.destroy();
    });
    pdfArbeiter[nr] = neu;
  }
  return pdfArbeiter[nr];
}

let vorbereitung = null;

/**
 * Loads the renderer, starts worker 0 and lets it read a small document of
 * its own (see `aufwaermen`) ahead of the first document: the first case
 * opened after the start then waits for none of it (together several times
 * what reading a page costs). Nothing of the user's is read and nothing is
 * shown; a failure is left to the first opening, which tries again and
 * reports it. Once per page; the promise resolves when it is done.
 */
export function rendererVorbereiten() {
  vorbereitung ??= (async () => {
    const laden = rendererLaden();
    let pdfjs;
    try {
      pdfjs = await laden;
    } catch {
      if (renderer === laden) renderer = null;
      return;
    }
    arbeiter(pdfjs, 0);
    await aufwaermen();
  })();
  return vorbereitung;
}

// The first document a worker reads costs it several times what the next
// ones cost (its code runs for the first time): a small document with an
// embedded font (one of the renderer's own) is read once, its letterhead
// strip drawn and its text taken, and closed again. The page's own steps
// from its text to lines run on it once as well, so that the first invoice
// finds them compiled. It leaves nothing behind.
async function aufwaermen() {
  let dok = null;
  try {
    const antwort = await fetch(vendor('pdfjs/standard_fonts/LiberationSans-Regular.ttf'));
    if (!antwort.ok) return;
    dok = await pdfOeffnen(aufwaermPdf(new Uint8Array(await antwort.arrayBuffer())));
    const seite = await dok.getPage(1);
    const liste = {};
    const [, inhalt] = await Promise.all([kopfLesen(dok, liste), seite.getTextContent()]);
    const pdfjs = await rendererLaden();
    const grund = seite.getViewport({ scale: 1 });
    const stuecke = textStuecke(pdfjs, inhalt.items, grund);
    brauchtOcr(zeilenBilden(liste.laeufe ? sichtbarGelesen(stuecke, liste.laeufe) : stuecke));
  } catch {
    // Only time is lost: the first invoice is read as it would have been.
  } finally {
    await dok?.destroy().catch(() => {});
  }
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
function dokumentAufgabe(pdfjs, bytes, nr = 0) {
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

// Errors of this module carry a German text meant for the user; anything else
// (the renderer's own English messages) is wrapped into one.
class Lesefehler extends Error {}

// The cause of the error of a reading that turned out unwanted.
const NICHT_GEWOLLT = Symbol('nicht gewollt');

/** Whether `e` ended a reading because its model turned out unwanted. */
export function nichtGewollt(e) {
  return e instanceof Lesefehler && e.cause === NICHT_GEWOLLT;
}

function fehlerMit(text, ursache) {
  return new Lesefehler(text, ursache === undefined ? undefined : { cause: ursache });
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

// Per document opened by `pdfOeffnen`: a promise of whether its attachments
// may be handed to the renderer to decode (see `anhaengeTragbar`).
const ANHAENGE_TRAGBAR = new WeakMap();

// Measures what a file's attachments would decode to, beside the renderer's
// opening and reading of it: decoding every stream of a hybrid invoice takes
// longer than its first page's text. The bytes go to the worker, so the
// measuring reads a copy of its own; a file that cannot hold attachments is
// decided at once, without one. A measuring that fails lets none through.
function anhaengePruefen(bytes) {
  if (!anhaengeMoeglich(bytes)) return Promise.resolve(true);
  return anhaengeTragbar(bytes.slice()).catch(() => false);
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
    ANHAENGE_TRAGBAR.set(dok, anhaenge);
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

// Frees the pixel memory of a canvas at once instead of waiting for the collector.
function freigeben(c) {
  c.width = 0;
  c.height = 0;
}

async function zeichnen(seite, c, viewport, optionen = {}) {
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

// One text piece per text item, in page coordinates at scale 1 (origin top
// left, after the page's rotation).
function textStuecke(pdfjs, items, viewport) {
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
function schriftVon(seite, name) {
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

/** Most OCR engines reading the pages of scans at once, each in a worker of its own. */
export const OCR_MAX_MOTOREN = 4;

// As many engines as the machine has cores, at most OCR_MAX_MOTOREN.
function ocrMotorenGrenze() {
  const kerne = Math.floor(Number(globalThis.navigator?.hardwareConcurrency));
  return Math.max(1, Math.min(OCR_MAX_MOTOREN, Number.isFinite(kerne) && kerne > 0 ? kerne : 1));
}

// The run's OCR engines. Starting one (the engine and its German model)
// costs more than reading a page, so each is started once and kept for every
// further page and document of the run: started ahead, all at once, when a
// document's first page needing OCR is found (see `ocrVorstarten`), or when a
// page needs one, every running engine is busy and none started ahead is
// left for it, up to the limit. A page holds an engine only while its words
// are read, from its encoded page image (see `seiteOcr`). A page that finds
// every engine busy, and the limit reached, waits for the first one freed. A
// start that failed, and an engine that failed while reading, are replaced
// on the next use. `vorab` counts the starts ahead, each for a waiting page.
const ocrPool = { laufend: new Set(), frei: [], startend: 0, vorab: 0, wartend: [], starts: new Map(), hoerer: new Set() };

// The steps of an engine's start in the order the engine reports them, each
// with its own progress from 0 to 1.
const OCR_STARTSCHRITTE = ['loading tesseract core', 'initializing tesseract', 'loading language traineddata', 'initializing api'];

/**
 * How far the engines' start is: {bereit: engines running, startend: engines
 * starting, anteil: the starting engines' mean share of their start (0–1)}.
 */
export function ocrStartStand() {
  const bereit = ocrPool.laufend.size;
  const startend = ocrPool.startend;
  // An engine counted as starting before its start has reported is at 0.
  const gestartet = [...ocrPool.starts.values()].reduce((a, b) => a + b, 0);
  const anteil = bereit + startend > 0 ? Math.min(1, (bereit + gestartet) / (bereit + startend)) : 1;
  return { bereit, startend, anteil };
}

// Tells whoever listens (a page waiting for its engine) how far the start is.
function ocrStartMelden() {
  const stand = ocrStartStand();
  for (const h of ocrPool.hoerer) h(stand);
}

/** Listens to the engines' start (see `ocrStartStand`); returns the way to stop. */
export function ocrStartHoeren(hoerer) {
  ocrPool.hoerer.add(hoerer);
  return () => ocrPool.hoerer.delete(hoerer);
}

/** The line of a page whose engine is starting. */
export function ocrStartText(nr, n, { bereit, startend, anteil }) {
  const motoren = bereit + startend;
  const start = startend > 0 ? ` – ${motoren === 1 ? 'Erkennung' : `${startend} von ${motoren} Erkennungen`} ${startend === 1 ? 'startet' : 'starten'} (${Math.round(anteil * 100)} %)` : '';
  return `Seite ${nr} von ${n}: Texterkennung wird vorbereitet${start} …`;
}

async function ocrHolen() {
  const frei = ocrPool.frei.pop();
  if (frei) return frei;
  const fuerIhn = ocrPool.wartend.length < ocrPool.vorab;
  if (!fuerIhn && ocrPool.laufend.size + ocrPool.startend < ocrMotorenGrenze()) {
    ocrPool.startend++;
    let motor;
    try {
      motor = await ocrStarten();
    } catch (e) {
      ocrPool.startend--;
      // Pages waiting with no engine left to free one would wait for ever.
      if (ocrPool.laufend.size + ocrPool.startend === 0) {
        for (const w of ocrPool.wartend.splice(0)) w.reject(e);
      }
      throw e;
    }
    ocrPool.startend--;
    ocrPool.laufend.add(motor);
    return motor;
  }
  return new Promise((resolve, reject) => ocrPool.wartend.push({ resolve, reject }));
}

/**
 * Starts engines in the background, all at once, until `anzahl` run or are
 * starting (at most the limit): a document of several pages finds its engines
 * ready when its first pages are drawn, instead of starting them one by one.
 * A started engine goes to the longest waiting page or into the pool; a start
 * that failed leaves a waiting page to try one of its own (its error is that
 * page's).
 */
function ocrVorstarten(anzahl) {
  while (ocrPool.laufend.size + ocrPool.startend < Math.min(anzahl, ocrMotorenGrenze())) {
    ocrPool.startend++;
    ocrPool.vorab++;
    ocrStarten().then(
      (motor) => {
        ocrPool.startend--;
        ocrPool.vorab--;
        ocrPool.laufend.add(motor);
        ocrZurueck(motor);
      },
      () => {
        ocrPool.startend--;
        ocrPool.vorab--;
        const w = ocrPool.wartend.shift();
        if (w) ocrHolen().then(w.resolve, w.reject);
      },
    );
  }
}

// The engine is free again: the longest waiting page takes it.
function ocrZurueck(motor) {
  if (!ocrPool.laufend.has(motor)) return;
  const w = ocrPool.wartend.shift();
  if (w) w.resolve(motor);
  else ocrPool.frei.push(motor);
}

// An engine that failed once is not trusted with the next page; a page
// waiting for it gets a new one started.
function ocrVerwerfen(motor) {
  if (!ocrPool.laufend.delete(motor)) return;
  motor.beenden();
  const w = ocrPool.wartend.shift();
  if (w) ocrHolen().then(w.resolve, w.reject);
}

async function ocrStarten() {
  let Tesseract;
  try {
    ({ default: Tesseract } = await import(vendor('tesseract/tesseract.esm.min.js')));
  } catch (e) {
    throw fehlerMit(TEXT_OCR_START, e);
  }
  // The engine reports some failures only to its error handler; without this
  // channel a missing model would leave the reading waiting for ever.
  let melden;
  const gescheitert = new Promise((_, reject) => {
    melden = reject;
  });
  gescheitert.catch(() => {});
  const motor = { fortschritt: null, worker: null };
  const optionen = {
    workerPath: vendor('tesseract/worker.min.js'),
    corePath: vendor('tesseract/core/'),
    langPath: vendor('tessdata'),
    gzip: false,
    cacheMethod: 'none',
    workerBlobURL: false,
    logger: (m) => {
      if (m?.status === 'recognizing text' && motor.fortschritt && Number.isFinite(m.progress)) {
        motor.fortschritt(m.progress);
        return;
      }
      // The start's own steps, while it runs.
      const schritt = OCR_STARTSCHRITTE.indexOf(m?.status);
      if (schritt >= 0 && ocrPool.starts.has(motor)) {
        const p = Number.isFinite(m.progress) ? Math.min(Math.max(m.progress, 0), 1) : 0;
        ocrPool.starts.set(motor, Math.max(ocrPool.starts.get(motor), (schritt + p) / OCR_STARTSCHRITTE.length));
        ocrStartMelden();
      }
    },
    errorHandler: (e) => melden(e instanceof Error ? e : new Error(String(e))),
  };
  ocrPool.starts.set(motor, 0);
  try {
    motor.worker = await Promise.race([
      Tesseract.createWorker('deu', Tesseract.OEM.LSTM_ONLY, optionen),
      gescheitert,
    ]);
    // Mode 4 (one column of text of variable sizes) keeps table rows whole.
    await Promise.race([motor.worker.setParameters({ tessedit_pageseg_mode: '4' }), gescheitert]);
  } catch (e) {
    await motor.worker?.terminate().catch(() => {});
    throw fehlerMit(TEXT_OCR_START, e);
  } finally {
    ocrPool.starts.delete(motor);
    // Heard once the pool has counted this engine (the caller does so at once).
    queueMicrotask(ocrStartMelden);
  }
  // Called by the page that holds the engine (see `ocrHolen`) with its
  // encoded image: the resolution set before a page and the progress reported
  // while it is read belong to that page alone.
  motor.erkennen = async (bild, dpi, fortschritt) => {
    motor.fortschritt = fortschritt;
    try {
      await Promise.race([motor.worker.setParameters({ user_defined_dpi: String(dpi) }), gescheitert]);
      // The page comes straightened (see `geraderichten`); the engine's own
      // turning would only measure the angle again.
      const { data } = await Promise.race([
        motor.worker.recognize(bild, { rotateAuto: false }, { blocks: true, text: false }),
        gescheitert,
      ]);
      return data;
    } catch (e) {
      ocrVerwerfen(motor);
      throw fehlerMit(TEXT_OCR, e);
    } finally {
      motor.fortschritt = null;
    }
  };
  // One rectangle of the page read again on its own (see `kleineSchrift`),
  // at the resolution set for the page; its lines keep the page's pixels.
  motor.bereichErkennen = async (bild, rechteck) => {
    try {
      const { data } = await Promise.race([
        motor.worker.recognize(bild, { rotateAuto: false, rectangle: rechteck }, { blocks: true, text: false }),
        gescheitert,
      ]);
      return data;
    } catch (e) {
      ocrVerwerfen(motor);
      throw fehlerMit(TEXT_OCR, e);
    }
  };
  motor.beenden = async () => {
    try {
      await motor.worker.terminate();
    } catch {
      // a failing shutdown changes nothing for the reading
    }
  };
  return motor;
}

function ocrZeilen(daten) {
  const zeilen = [];
  for (const block of daten?.blocks ?? []) {
    for (const absatz of block?.paragraphs ?? []) {
      for (const zeile of absatz?.lines ?? []) zeilen.push(zeile);
    }
  }
  return zeilen;
}

// The skew of the page on canvas `c`, measured on a small grey copy.
function schraeglageMessen(c) {
  const f = Math.min(1, SCHRAEG_MAX_PIXEL / Math.max(c.width, c.height));
  const klein = leinwand(Math.max(1, Math.round(c.width * f)), Math.max(1, Math.round(c.height * f)));
  let grad;
  try {
    const kctx = klein.getContext('2d', { willReadFrequently: true });
    kctx.imageSmoothingQuality = 'high';
    kctx.drawImage(c, 0, 0, klein.width, klein.height);
    const bild = grauVerkleinert(kctx.getImageData(0, 0, klein.width, klein.height).data, klein.width, klein.height);
    grad = schraeglage(bild.grau, bild.breite, bild.hoehe);
  } finally {
    freigeben(klein);
  }
  return grad;
}

// A scanned page lies a little askew. Its skew, unless `gemessen` gives it
// (see `aufrichten`), is measured on a small grey copy; when there is one, a
// new canvas of the same size gets the page turned back about its middle
// (paper white where the corners come in) and the old canvas is released. Gives the canvas to read: the same one for a straight
// page. Straight text lines keep table rows one line for the engine.
function geraderichten(c, gemessen = null) {
  const grad = gemessen ?? schraeglageMessen(c);
  if (grad === 0) return c;
  const gerade = leinwand(c.width, c.height);
  const ctx = gerade.getContext('2d');
  ctx.fillStyle = '#ffffff';
  ctx.fillRect(0, 0, gerade.width, gerade.height);
  ctx.translate(gerade.width / 2, gerade.height / 2);
  ctx.rotate((-grad * Math.PI) / 180);
  ctx.translate(-gerade.width / 2, -gerade.height / 2);
  ctx.imageSmoothingQuality = 'high';
  ctx.drawImage(c, 0, 0);
  freigeben(c);
  return gerade;
}

// A FIFO gate of `plaetze` places: `betreten` waits for a place, `verlassen`
// hands it to the longest waiting or frees it.
function schranke(plaetze) {
  const wartend = [];
  return {
    betreten: () => {
      if (plaetze === 0) return new Promise((weiter) => wartend.push(weiter));
      plaetze--;
      return Promise.resolve();
    },
    verlassen: () => {
      const w = wartend.shift();
      if (w) w();
      else plaetze++;
    },
  };
}

/** Pages drawn for recognition at once, of every document read. */
export const OCR_ZEICHNEN_ZUGLEICH = 2;

// Pages whose text layer is asked for ahead of the page being read.
const TEXT_VORAUS = 4;

// How pages reach the engines. A page is drawn, straightened and encoded
// (see `seiteVorbereiten`) before it asks for an engine, so an engine never
// waits while a page is drawn: the next pages are ready when one is freed.
// Pages are drawn OCR_ZEICHNEN_ZUGLEICH at once, each on a renderer worker
// of its own (see `ocrZeichner`), one decoded there while another is
// straightened here. Pages being drawn or waiting, encoded, for an engine
// are at most as many as engines (the gate `voraus`): with the pages in
// recognition, no more page images exist at once than twice the engines, all
// encoded (a grey page one byte a pixel) but those being drawn, and no more
// canvases (each at most OCR_MAX_PIXEL on its longest side, and its turned
// copy) than pages drawn at once. Both gates serve pages in the order they
// came, across documents.
const ocrBand = { voraus: null, zeichnen: schranke(OCR_ZEICHNEN_ZUGLEICH) };

function vorausSchranke() {
  ocrBand.voraus ??= schranke(ocrMotorenGrenze());
  return ocrBand.voraus;
}

// Where one reading's pages are drawn for OCR: place 0 draws on the document
// itself, each further place (pages drawn at once, OCR_ZEICHNEN_ZUGLEICH) on
// a copy of it opened on a renderer worker of its own, so that the pages'
// images are decoded side by side instead of one after another in one
// worker. A copy is opened when its place is first needed, or asked for
// ahead with `vorbereiten`, and destroyed by `schliessen`; a copy that cannot
// be opened leaves its place drawing on the document itself. The gate of the
// pages drawn at once keeps a reading from needing more places than there are.
function ocrZeichner(pdfjs, dok) {
  const belegt = new Array(OCR_ZEICHNEN_ZUGLEICH).fill(false);
  const kopien = [];
  const kopie = (platz) => {
    kopien[platz] ??= dok.getData().then(
      async (bytes) => {
        const aufgabe = dokumentAufgabe(pdfjs, bytes, platz);
        try {
          return await aufgabe.promise;
        } catch {
          aufgabe.destroy().catch(() => {});
          return dok;
        }
      },
      () => dok,
    );
    return kopien[platz];
  };
  return {
    dok,
    vorbereiten(anzahl) {
      for (let platz = 1; platz < Math.min(anzahl, belegt.length); platz++) kopie(platz);
    },
    // A free place: {dok (a promise of the document to draw on), frei()}.
    nehmen() {
      const platz = Math.max(0, belegt.indexOf(false));
      belegt[platz] = true;
      return {
        dok: platz === 0 ? Promise.resolve(dok) : kopie(platz),
        frei: () => {
          belegt[platz] = false;
        },
      };
    },
    async schliessen() {
      for (const k of await Promise.all(kopien.filter(Boolean))) {
        if (k !== dok) await k.destroy().catch(() => {});
      }
    },
  };
}

// Draws page `seite` (number `nr`) for recognition on a place of `zeichner`,
// straightened (see `geraderichten`), and encodes it for the engine: a grey
// page as its grey values (see `grauPgm`), a page with colour as drawn (PNG).
// Gives {bild, s} with the scale drawn at.
async function seiteVorbereiten(pdfjs, zeichner, seite, nr) {
  const platz = zeichner.nehmen();
  let c = null;
  let zseite = seite;
  try {
    const zdok = await platz.dok;
    if (zdok !== zeichner.dok) zseite = await zdok.getPage(nr);
    const grund = zseite.getViewport({ scale: 1 });
    const s = Math.min(await ocrMassstab(pdfjs, zseite, grund), OCR_MAX_PIXEL / Math.max(grund.width, grund.height));
    c = leinwand(Math.floor(grund.width * s), Math.floor(grund.height * s));
    await zeichnen(zseite, c, zseite.getViewport({ scale: s }));
    // A photographed receipt cut to its paper, a page on its side turned upright.
    const lage = aufrichten(c, leinwand, freigeben);
    c = lage.c;
    c = geraderichten(c, lage.schraeg);
    // Light print on dark fields (see `dunkleFelderAufhellen`) is made dark on
    // light before the engine reads it: on a grey page in its grey values,
    // on a page with colour in its pixels as drawn (which may come out grey).
    const ctx = c.getContext('2d', { willReadFrequently: true });
    const pixel = ctx.getImageData(0, 0, c.width, c.height);
    let pgm = grauPgm(pixel.data, c.width, c.height);
    if (pgm) {
      dunkleFelderAufhellen(pgm.subarray(pgm.length - c.width * c.height), c.width, c.height, s, 1);
    } else if (dunkleFelderAufhellen(pixel.data, c.width, c.height, s) > 0) {
      pgm = grauPgm(pixel.data, c.width, c.height);
      if (!pgm) ctx.putImageData(pixel, 0, 0);
    }
    const bild = pgm ?? (await new Promise((fertig) => c.toBlob(fertig, 'image/png')));
    if (!bild) throw fehlerMit(TEXT_OCR);
    return { bild, s, drehung: lage.drehung, versatz: lage.versatz };
  } finally {
    if (c) freigeben(c);
    if (zseite !== seite) zseite.cleanup();
    platz.frei();
  }
}

// The OCR's boxes, and with them the page model's lines, lie in the frame of
// the straightened page: the rendered page turned about its middle by its
// skew. On the page as drawn, a word lies where that turn puts it back: the
// same place at the middle, off by up to skew × distance from the middle
// towards the edges (about 9 points at a corner of A4 for one degree). A page
// cut to its paper has its lines put back where the paper lies; a page
// turned upright (`drehung`, clockwise) has them on the page so turned.
async function seiteOcr(pdfjs, zeichner, seite, nr, fortschritt, abgebrochen) {
  const voraus = vorausSchranke();
  await voraus.betreten();
  let vorn = true;
  try {
    let vorbereitet;
    await ocrBand.zeichnen.betreten();
    try {
      // A reading that failed on another page draws nothing more.
      if (abgebrochen()) return { zeilen: [], drehung: 0 };
      vorbereitet = await seiteVorbereiten(pdfjs, zeichner, seite, nr);
    } finally {
      ocrBand.zeichnen.verlassen();
    }
    const motor = await ocrHolen();
    voraus.verlassen();
    vorn = false;
    let zeilen;
    try {
      if (abgebrochen()) return { zeilen: [], drehung: 0 };
      zeilen = ocrZeilen(await motor.erkennen(vorbereitet.bild, Math.round(vorbereitet.s * 72), fortschritt));
      // Small print the engine took into a line of large print is read
      // again on its own.
      const funde = kleineSchrift(zeilen);
      const gelesen = [];
      for (const f of funde) {
        if (abgebrochen()) return { zeilen: [], drehung: 0 };
        gelesen.push(ocrZeilen(await motor.bereichErkennen(vorbereitet.bild, f.rechteck)));
      }
      zeilen = kleineSchriftErsetzt(zeilen, funde, gelesen);
    } finally {
      ocrZurueck(motor);
    }
    zeilen = zeilenVerschoben(zeilen, vorbereitet.versatz.x, vorbereitet.versatz.y);
    return { zeilen: zeilenBilden(ocrStuecke(zeilen, vorbereitet.s)), drehung: vorbereitet.drehung };
  } finally {
    if (vorn) voraus.verlassen();
  }
}

// Pixels per point to read a page at. A page that is one image (a scan) is
// read at the image's own resolution, between OCR_MIN_DPI and OCR_DPI: drawing
// it finer only makes more pixels for the engine, not more detail. Any other
// page, and one whose content cannot be listed, is drawn at OCR_DPI.
async function ocrMassstab(pdfjs, seite, grund) {
  try {
    const liste = await seite.getOperatorList();
    let bild = null;
    for (let i = 0; i < liste.fnArray.length; i++) {
      const op = liste.fnArray[i];
      if (op === pdfjs.OPS.paintImageXObject) {
        if (bild) return OCR_DPI / 72;
        bild = { breite: liste.argsArray[i][1], hoehe: liste.argsArray[i][2] };
      } else if (op === pdfjs.OPS.showText || op === pdfjs.OPS.paintInlineImageXObject ||
        op === pdfjs.OPS.paintImageMaskXObject || op === pdfjs.OPS.paintImageXObjectRepeat) {
        return OCR_DPI / 72;
      }
    }
    if (!bild || !(bild.breite > 0) || !(bild.hoehe > 0)) return OCR_DPI / 72;
    // The image fills the page: its sides in the page's proportions, either way round.
    const seitenVerhaeltnis = grund.width / grund.height;
    const gleich = (a, b) => Math.abs(a / b - 1) < 0.02;
    let eigen;
    if (gleich(bild.breite / bild.hoehe, seitenVerhaeltnis)) eigen = bild.breite / grund.width;
    else if (gleich(bild.hoehe / bild.breite, seitenVerhaeltnis)) eigen = bild.hoehe / grund.width;
    else return OCR_DPI / 72;
    return Math.min(OCR_DPI, Math.max(OCR_MIN_DPI, eigen * 72)) / 72;
  } catch {
    return OCR_DPI / 72;
  }
}

// What one page's reading gives: its model, or its error made the reading's.
function seitenfehler(e, nr, n) {
  if (e instanceof Lesefehler) return e;
  return fehlerMit(`Seite ${nr} von ${n} konnte nicht gelesen werden.`, e);
}

/**
 * Reads the whole document into the page model {seiten, anhaenge, kopf?}.
 * `fortschritt` receives {text, anteil} with a German status line and the
 * share done (0 to 1).
 *
 * The pages' text layers are read one after another; a page without one is
 * handed to the run's OCR engines and read beside the following pages, as
 * many at once as there are engines (see `seiteOcr`). The pages are joined
 * in their order. The share done counts every page read and, of the pages in
 * recognition, the part the engine reports. When a page fails, no further
 * page is drawn for recognition, the reading waits for what is running and
 * ends with the error of the first page that failed.
 *
 * `gewollt`, when given, is a promise of whether the model is wanted at all:
 * a reading started before that is known (beside the loads that decide it)
 * reads no further page once it turns out unwanted, never starts a page's
 * OCR before it is known to be wanted, and then ends with an error of its
 * own (see `nichtGewollt`).
 */
export async function einlesen(dok, fortschritt, { gewollt } = {}) {
  // Pages are recognised side by side: the bar shows the share of all pages
  // and never goes back.
  let bisher = 0;
  const melden = (text, anteil) => {
    bisher = Math.max(bisher, anteil ?? 0);
    if (typeof fortschritt === 'function') fortschritt({ text, anteil: bisher });
  };
  // null while undecided; a failed decision counts as unwanted.
  let gewolltWert = gewollt ? null : true;
  gewollt?.then(
    (w) => {
      gewolltWert = Boolean(w);
    },
    () => {
      gewolltWert = false;
    },
  );
  const pdfjs = await rendererLaden();
  // Known unwanted before the first page: nothing is read.
  if (gewolltWert === false) throw fehlerMit(TEXT_NICHT_GEWOLLT, NICHT_GEWOLLT);
  const n = dok.numPages;
  // The letterhead strip is drawn beside the reading of page 1 and whatever
  // follows it (the further pages, the attachments): the renderer shares the
  // page's fonts between both, and a one-page document waits for the longer
  // of the two instead of their sum. Without pages there is nothing to draw.
  // The strip's render lists all of page 1's operations anyway: page 1's
  // visible text is told from them, so the renderer's worker lists that page
  // once, and its text runs are taken as the strip's drawing passes them
  // (see kopfLesen).
  const kopfListe = {};
  const kopf = n >= 1 ? kopfLesen(dok, kopfListe) : Promise.resolve('');
  // The attachments are asked for at the start as well: the renderer's worker
  // lists them between the page's requests instead of after the last page.
  const anhaenge = anhaengeLesen(dok);

  let fertig = 0;
  const inErkennung = new Map();
  const anteil = () => {
    let summe = fertig;
    for (const p of inErkennung.values()) summe += p;
    return Math.min(1, summe / n);
  };
  let fehler = null;
  const abgebrochen = () => fehler !== null || gewolltWert === false;
  const seiten = [];
  const laeufe = [];
  const zeichner = ocrZeichner(pdfjs, dok);
  // The pages whose engine has not begun reading them yet.
  const ohneMotor = new Set();
  let startAbmelden = null;
  const startZeigen = (stand) => {
    // Once a page is read, the line counts pages instead.
    if (inErkennung.size === 0 && ohneMotor.size > 0) melden(ocrStartText(Math.min(...ohneMotor), n, stand), anteil());
  };
  // The text layers of the next pages are asked for ahead of their turn: the
  // renderer's worker answers them between the drawings of pages for OCR, so
  // a scan's further pages are found, and drawn, without waiting for every
  // drawing before them.
  const textAnfragen = new Map();
  const textHolen = (nr) => {
    for (let k = nr; k <= Math.min(n, nr + TEXT_VORAUS); k++) {
      if (textAnfragen.has(k)) continue;
      const anfrage = dok.getPage(k).then(async (seite) => {
        // What the page draws, to tell the text a reader sees from hidden
        // text; without it, all of the text layer counts.
        const operationenHolen = () =>
          seite.getOperatorList({ annotationMode: pdfjs.AnnotationMode.DISABLE }).catch(() => null);
        const [inhalt, felder, operationen] = await Promise.all([
          seite.getTextContent(),
          // A broken annotation costs its fields, never the page.
          seite.getAnnotations({ intent: 'display' }).catch(() => []),
          k === 1 ? kopf.then(() => kopfListe.operationen ?? operationenHolen()) : operationenHolen(),
        ]);
        // Page 1's text runs come with the strip's drawing.
        const laeufe = k === 1 && operationen === kopfListe.operationen ? kopfListe.laeufe : undefined;
        return { seite, inhalt, felder, operationen, laeufe };
      });
      anfrage.catch(() => {});
      textAnfragen.set(k, anfrage);
    }
    const anfrage = textAnfragen.get(nr);
    textAnfragen.delete(nr);
    return anfrage;
  };
  try {
    for (let nr = 1; nr <= n && !abgebrochen(); nr++) {
      try {
        melden(`Seite ${nr} von ${n}: Text lesen …`, anteil());
        const { seite, inhalt, felder, operationen, laeufe: gezeichnet } = await textHolen(nr);
        const grund = seite.getViewport({ scale: 1 });
        let stuecke = textStuecke(pdfjs, inhalt.items, grund);
        if (operationen) {
          const laeufe = gezeichnet ??
            textLaeufe(operationen, pdfjs.OPS, grund.transform, grund.width, grund.height, (name) => schriftVon(seite, name));
          stuecke = sichtbarGelesen(stuecke, laeufe);
        }
        const zeilen = zeilenBilden([...stuecke, ...feldStuecke(felder, grund)]);
        const eintrag = { nr, breite: runden1(grund.width), hoehe: runden1(grund.height), quelle: 'text', zeilen };
        seiten.push(eintrag);
        if (!brauchtOcr(zeilen)) {
          seite.cleanup();
          fertig++;
          continue;
        }
        // Drawing and OCR cost seconds: only for a model known to be wanted.
        if (gewolltWert === null) await gewollt.catch(() => {});
        if (abgebrochen()) break;
        eintrag.quelle = 'ocr';
        // The following pages of a document whose page needs OCR are likely
        // scanned as well: their engines start now, beside this page's drawing.
        if (laeufe.length === 0) {
          ocrVorstarten(n - nr + 1);
          zeichner.vorbereiten(n - nr + 1);
        }
        // Until its engine reads, the page waits for the engines' start,
        // which the line shows for the first page waiting.
        ohneMotor.add(nr);
        startAbmelden ??= ocrStartHoeren(startZeigen);
        const startEnde = () => {
          ohneMotor.delete(nr);
          if (ohneMotor.size === 0) {
            startAbmelden?.();
            startAbmelden = null;
          }
        };
        melden(ocrStartText(nr, n, ocrStartStand()), anteil());
        const lauf = seiteOcr(pdfjs, zeichner, seite, nr, (p) => {
          startEnde();
          inErkennung.set(nr, p);
          // Several pages report in turn: the line counts the pages done of
          // all pages and the share of the whole, never one page's own share.
          const a = anteil();
          melden(`Texterkennung (Scan): ${fertig} von ${n} ${n === 1 ? 'Seite' : 'Seiten'} fertig … ${Math.round(Math.max(a, bisher) * 100)} %`, a);
        }, abgebrochen).then(
          ({ zeilen: ocrZeilen, drehung }) => {
            eintrag.zeilen = ocrZeilen;
            // The lines lie on the page turned upright; the turn is kept, so
            // that the page can be drawn as they lie.
            if (drehung === 90 || drehung === 270) [eintrag.breite, eintrag.hoehe] = [eintrag.hoehe, eintrag.breite];
            if (drehung) eintrag.drehung = drehung;
          },
          (e) => {
            eintrag.fehler = seitenfehler(e, nr, n);
            fehler ??= eintrag.fehler;
          },
        ).finally(() => {
          startEnde();
          inErkennung.delete(nr);
          fertig++;
          seite.cleanup();
        });
        laeufe.push(lauf);
      } catch (e) {
        const f = seitenfehler(e, nr, n);
        fehler ??= f;
        seiten.push({ nr, fehler: f });
      }
    }
    await Promise.all(laeufe);
  } finally {
    startAbmelden?.();
    // A failed reading leaves no drawing, recognition or listing running behind it.
    await Promise.all([kopf, anhaenge, ...laeufe, ...[...textAnfragen.values()].map((a) => a.catch(() => {}))]);
    await zeichner.schliessen();
  }
  // The first page in order that failed names the error.
  const erster = seiten.find((x) => x.fehler);
  if (erster) throw erster.fehler;
  if (gewolltWert === false) throw fehlerMit(TEXT_NICHT_GEWOLLT, NICHT_GEWOLLT);
  melden('Eingebettete E-Rechnung suchen …', 1);
  const modell = { seiten, anhaenge: await anhaenge };
  const kopfwert = await kopf;
  if (kopfwert) modell.kopf = kopfwert;
  return modell;
}

/**
 * The XML attachments of the document as [{name, xml}], in the renderer's
 * order. Attachments that cannot be read, are too large or are not UTF-8 are
 * left out: such content cannot be an e-invoice.
 */
export async function anhaengeLesen(dok) {
  // The renderer decodes every attachment whole: not for a file whose
  // streams would decode beyond the bound.
  if (!(await (ANHAENGE_TRAGBAR.get(dok) ?? true))) {
    if (globalThis.document) meldung(TEXT_ANHAENGE_ZU_GROSS, 'warn');
    return [];
  }
  let roh;
  try {
    roh = await dok.getAttachments();
  } catch {
    return [];
  }
  if (!roh || typeof roh !== 'object') return [];
  const eintraege = roh instanceof Map ? [...roh.entries()] : Object.entries(roh);
  const decoder = new TextDecoder('utf-8', { fatal: true });
  const anhaenge = [];
  for (const [schluessel, anhang] of eintraege) {
    const name = anhang?.filename || anhang?.rawFilename || String(schluessel);
    if (!/\.xml$/i.test(name)) continue;
    const inhalt = anhang?.content;
    if (!inhalt || inhalt.length > MAX_XML) continue;
    let xml;
    try {
      xml = decoder.decode(inhalt);
    } catch {
      continue;
    }
    anhaenge.push({ name, xml });
  }
  return anhaenge;
}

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
