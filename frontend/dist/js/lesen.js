// Reads a PDF inside the web view into the page model: text layer, OCR of
// image pages, XML attachments, letterhead hash and page images. The PDF
// renderer and the OCR engine with its German model come from the vendor
// folder; nothing leaves the machine and nothing is fetched from elsewhere.
import './strom-polyfill.js';
import { brueckenToken } from './api.js';
import {
  KOPF_ANTEIL,
  KOPF_BREITE,
  MAX_BILD_PIXEL,
  MAX_LEINWAND_BYTES,
  anhaengeTragbar,
  brauchtOcr,
  groesstesBild,
  kopfHash,
  ocrStuecke,
  runden1,
  zeilenBilden,
} from './lesen-kern.js';
import { meldung } from './meldung.js';
import { SCHRAEG_MAX_PIXEL, grauVerkleinert, schraeglage } from './bild-kern.js';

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

// One worker of the renderer for the whole run: starting one costs about a
// tenth of a second, opening a document on a running one a few milliseconds.
// Documents are opened and destroyed on it; destroying a document leaves the
// worker running. A worker that has ended (it failed to start, or the page
// destroyed it) is replaced by a new one on the next opening.
let pdfArbeiter = null;

function arbeiter(pdfjs) {
  if (!pdfArbeiter || pdfArbeiter.destroyed) {
    const neu = new pdfjs.PDFWorker({ name: 'zelto-pdf' });
    neu.promise.catch(() => {
      if (pdfArbeiter === neu) pdfArbeiter = null;
      neu.destroy();
    });
    pdfArbeiter = neu;
  }
  return pdfArbeiter;
}

// Errors of this module carry a German text meant for the user; anything else
// (the renderer's own English messages) is wrapped into one.
class Lesefehler extends Error {}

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

// Documents whose attachments are not handed to the renderer to decode.
const ANHAENGE_ZU_GROSS = new WeakSet();

/**
 * Opens PDF bytes with the renderer. Scripts and XFA forms stay off; character
 * maps, standard fonts and decoders come from the vendor folder. An image
 * beyond MAX_BILD_PIXEL is not drawn, and a note says so.
 */
export async function pdfOeffnen(bytes) {
  const pdfjs = await rendererLaden();
  // Looked at before the bytes go to the worker (they are handed over).
  const zuGross = groesstesBild(bytes) > MAX_BILD_PIXEL;
  const anhaengeOk = await anhaengeTragbar(bytes);
  const aufgabe = pdfjs.getDocument({
    data: bytes,
    worker: arbeiter(pdfjs),
    isEvalSupported: false,
    enableXfa: false,
    // An image beyond these is skipped by the renderer instead of decoded.
    maxImageSize: MAX_BILD_PIXEL,
    canvasMaxAreaInBytes: MAX_LEINWAND_BYTES,
    cMapUrl: vendor('pdfjs/cmaps/'),
    cMapPacked: true,
    standardFontDataUrl: vendor('pdfjs/standard_fonts/'),
    wasmUrl: vendor('pdfjs/wasm/'),
    iccUrl: vendor('pdfjs/iccs/'),
  });
  try {
    const dok = await aufgabe.promise;
    if (zuGross && globalThis.document) meldung(TEXT_BILD_ZU_GROSS, 'warn');
    if (!anhaengeOk) ANHAENGE_ZU_GROSS.add(dok);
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

function leinwand(breite, hoehe) {
  const c = document.createElement('canvas');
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
  canvas.width = Math.floor(viewport.width);
  canvas.height = Math.floor(viewport.height);
  canvas.style.width = `${Math.floor(viewport.width / verhaeltnis)}px`;
  canvas.style.height = `${Math.floor(viewport.height / verhaeltnis)}px`;
  await zeichnen(seite, canvas, viewport);
}

// One text piece per text item, in page coordinates at scale 1 (origin top
// left, after the page's rotation).
function textStuecke(pdfjs, items, viewport) {
  const stuecke = [];
  for (const item of items) {
    if (typeof item.str !== 'string') continue;
    const t = pdfjs.Util.transform(viewport.transform, item.transform);
    stuecke.push({ x: t[4], y: t[5], h: Math.hypot(t[2], t[3]), b: item.width, text: item.str });
  }
  return stuecke;
}

// One OCR engine for the whole run, started on the first page that needs it
// and kept for every further page and document: starting it (the engine and
// its German model) costs more than reading a page. A start that failed, and
// an engine that failed while reading, are replaced on the next use.
let ocrMotor = null;
function ocrHolen() {
  if (!ocrMotor) {
    const neu = ocrStarten();
    ocrMotor = neu;
    neu.catch(() => {
      if (ocrMotor === neu) ocrMotor = null;
    });
  }
  return ocrMotor;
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
      }
    },
    errorHandler: (e) => melden(e instanceof Error ? e : new Error(String(e))),
  };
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
  }
  // The pages of all readings take turns: the resolution set before a page
  // and the progress reported while it is read belong to that page alone.
  let reihe = Promise.resolve();
  motor.erkennen = (canvas, dpi, fortschritt) => {
    const lauf = reihe.then(() => erkennenAllein(canvas, dpi, fortschritt));
    reihe = lauf.catch(() => {});
    return lauf;
  };
  const erkennenAllein = async (canvas, dpi, fortschritt) => {
    motor.fortschritt = fortschritt;
    try {
      await Promise.race([motor.worker.setParameters({ user_defined_dpi: String(dpi) }), gescheitert]);
      // The page comes straightened (see `geraderichten`); the engine's own
      // turning would only measure the angle again.
      const { data } = await Promise.race([
        motor.worker.recognize(canvas, { rotateAuto: false }, { blocks: true, text: false }),
        gescheitert,
      ]);
      return data;
    } catch (e) {
      // An engine that failed once is not trusted with the next page.
      if (ocrMotor && (await ocrMotor.catch(() => null)) === motor) {
        ocrMotor = null;
        motor.beenden();
      }
      throw fehlerMit(TEXT_OCR, e);
    } finally {
      motor.fortschritt = null;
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

// A scanned page lies a little askew. Its skew is measured on a small grey
// copy; when there is one, a new canvas of the same size gets the page turned
// back about its middle (paper white where the corners come in) and the old
// canvas is released. Gives the canvas to read: the same one for a straight
// page. Straight text lines keep table rows one line for the engine.
function geraderichten(c) {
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

// The OCR's boxes, and with them the page model's lines, lie in the frame of
// the straightened page: the rendered page turned about its middle by its
// skew. On the page as drawn, a word lies where that turn puts it back: the
// same place at the middle, off by up to skew × distance from the middle
// towards the edges (about 9 points at a corner of A4 for one degree).
async function seiteOcr(pdfjs, seite, grund, motor, fortschritt) {
  const s = Math.min(await ocrMassstab(pdfjs, seite, grund), OCR_MAX_PIXEL / Math.max(grund.width, grund.height));
  let c = leinwand(Math.floor(grund.width * s), Math.floor(grund.height * s));
  let daten;
  try {
    await zeichnen(seite, c, seite.getViewport({ scale: s }));
    c = geraderichten(c);
    daten = await motor.erkennen(c, Math.round(s * 72), fortschritt);
  } finally {
    freigeben(c);
  }
  return zeilenBilden(ocrStuecke(ocrZeilen(daten), s));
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

// One page of the model; a page without a text layer is read by the run's OCR engine.
async function seiteLesen(pdfjs, dok, nr, n, melden) {
  melden(`Seite ${nr} von ${n}: Text lesen …`, (nr - 1) / n);
  const seite = await dok.getPage(nr);
  const grund = seite.getViewport({ scale: 1 });
  const inhalt = await seite.getTextContent();
  let zeilen = zeilenBilden(textStuecke(pdfjs, inhalt.items, grund));
  let quelle = 'text';
  if (brauchtOcr(zeilen)) {
    quelle = 'ocr';
    melden(`Seite ${nr} von ${n}: Texterkennung wird vorbereitet …`, (nr - 1) / n);
    const motor = await ocrHolen();
    zeilen = await seiteOcr(pdfjs, seite, grund, motor, (p) =>
      melden(`Seite ${nr} von ${n}: Texterkennung (Scan) … ${Math.round(p * 100)} %`, (nr - 1 + p) / n),
    );
  }
  seite.cleanup();
  return { nr, breite: runden1(grund.width), hoehe: runden1(grund.height), quelle, zeilen };
}

/**
 * Reads the whole document into the page model {seiten, anhaenge, kopf?}.
 * `fortschritt` receives {text, anteil} with a German status line and the
 * share done (0 to 1).
 */
export async function einlesen(dok, fortschritt) {
  const melden = (text, anteil) => {
    if (typeof fortschritt === 'function') fortschritt({ text, anteil });
  };
  const pdfjs = await rendererLaden();
  const n = dok.numPages;
  const seiten = [];
  // The letterhead strip is drawn beside the reading of page 1 and whatever
  // follows it (the further pages, the attachments): the renderer shares the
  // page's fonts between both, and a one-page document waits for the longer
  // of the two instead of their sum. Without pages there is nothing to draw.
  const kopf = n >= 1 ? kopfLesen(dok) : Promise.resolve('');
  // The attachments are asked for at the start as well: the renderer's worker
  // lists them between the page's requests instead of after the last page.
  const anhaenge = anhaengeLesen(dok);
  try {
    for (let nr = 1; nr <= n; nr++) {
      try {
        seiten.push(await seiteLesen(pdfjs, dok, nr, n, melden));
      } catch (e) {
        if (e instanceof Lesefehler) throw e;
        throw fehlerMit(`Seite ${nr} von ${n} konnte nicht gelesen werden.`, e);
      }
    }
  } finally {
    // A failed reading leaves no drawing or listing running behind it.
    await Promise.all([kopf, anhaenge]);
  }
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
  if (ANHAENGE_ZU_GROSS.has(dok)) {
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
 * hashed; "" when there is no page or it cannot be rendered.
 */
export async function kopfLesen(dok) {
  let c = null;
  try {
    const seite = await dok.getPage(1);
    const grund = seite.getViewport({ scale: 1 });
    const hoehe = Math.round(KOPF_BREITE * KOPF_ANTEIL);
    c = leinwand(KOPF_BREITE, hoehe);
    const ctx = await zeichnen(seite, c, seite.getViewport({ scale: KOPF_BREITE / grund.width }), {
      willReadFrequently: true,
    });
    return kopfHash(ctx.getImageData(0, 0, KOPF_BREITE, hoehe).data, KOPF_BREITE, hoehe);
  } catch {
    return '';
  } finally {
    if (c) freigeben(c);
  }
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
