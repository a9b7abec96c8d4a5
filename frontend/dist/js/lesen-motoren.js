// The run's OCR engines: started ahead or on demand up to a limit, kept for
// every further page and document, handed to one page at a time, replaced
// when one fails; and how far their start is, for the page waiting for one.
// The engine and its German model come from the vendor folder.
import { fehlerMit } from './lesen-fehler.js';
import { freigeben, leinwand, pngBytes, vendor } from './lesen-pdf.js';

const TEXT_OCR_START = 'Die Texterkennung konnte nicht gestartet werden.';
/** The error text of an engine that failed while reading. */
export const TEXT_OCR = 'Die Texterkennung ist fehlgeschlagen.';

/** Most OCR engines reading the pages of scans at once, each in a worker of its own. */
export const OCR_MAX_MOTOREN = 4;

// As many engines as the machine has cores, at most OCR_MAX_MOTOREN.
export function ocrMotorenGrenze() {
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
// `seitenKommen`: a document's pages need OCR, an engine made ready stops
// reading its picture (see `bereitStarten`).
const ocrPool = { laufend: new Set(), frei: [], startend: 0, vorab: 0, wartend: [], starts: new Map(), hoerer: new Set(), seitenKommen: false };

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

/**
 * The line of a page whose engine is starting. How far the engines' start
 * is stays out of it: it is no share of the reading, and the line carries no
 * figure beside the bar's.
 */
export function ocrStartText(nr, n) {
  return `Seite ${nr} von ${n}: Texterkennung wird vorbereitet …`;
}

/** Whether an engine runs and waits for a page. */
export function ocrMotorWartet() {
  return ocrPool.frei.length > 0;
}

/** An engine for one page: a free one, one started now (up to the limit), or the first one freed. */
export async function ocrHolen() {
  ocrPool.seitenKommen = true;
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
export function ocrVorstarten(anzahl) {
  ocrPool.seitenKommen = true;
  while (ocrPool.laufend.size + ocrPool.startend < Math.min(anzahl, ocrMotorenGrenze())) vorabStarten(ocrStarten);
}

// One engine started ahead by `starten`, counted as starting until it is
// handed on; see `ocrVorstarten`.
function vorabStarten(starten) {
  ocrPool.startend++;
  ocrPool.vorab++;
  starten().then(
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

// Lines of print as invoices have them, drawn here: nothing of a page read
// is in them. The first is short (see `bereitStarten`).
const PROBEZEILEN = ['Summe 123,45 EUR', 'Menge 3 Stück à 41,15 EUR  Summe 123,45 EUR'];

function probebild(zeile) {
  const c = leinwand(60 + 20 * zeile.length, 116);
  const ctx = c.getContext('2d');
  ctx.fillStyle = '#ffffff';
  ctx.fillRect(0, 0, c.width, c.height);
  ctx.fillStyle = '#000000';
  ctx.font = '34px sans-serif';
  ctx.fillText(zeile, 30, 70);
  return pngBytes(c).finally(() => freigeben(c));
}

// An engine's first page costs it far more than the next ones: the browser
// runs the engine's code slowly until it has compiled the parts that run hot
// (WebKit twice the time of a later page, and its compiler threads take
// their share of the cores meanwhile). An engine made ready reads a small
// picture of its own (see `probebild`) again and again, up to
// OCR_PROBE_LESUNGEN times or OCR_PROBE_MS, so that the first page of a scan
// finds that code compiled; the compiled code is the engine's core's, shared
// by every engine of the page. A document whose pages need OCR ends it as
// soon as that is known, after the picture being read, so that its first
// page is drawn beside no more than that. The picture is one line, and the
// first reading, the slowest by far (in WebKit a second and more), a short
// one: the page that comes while it is read waits for that reading.
const OCR_PROBE_LESUNGEN = 45;
const OCR_PROBE_MS = 10000;

async function bereitStarten() {
  const motor = await ocrStarten();
  // A page waiting for it sees its start done.
  ocrPool.starts.set(motor, 1);
  try {
    const [kurz, bild] = await Promise.all(PROBEZEILEN.map(probebild));
    const ende = performance.now() + OCR_PROBE_MS;
    for (let i = 0; kurz && bild && i < OCR_PROBE_LESUNGEN && !ocrPool.seitenKommen && performance.now() < ende; i++) {
      await motor.erkennen(i === 0 ? kurz : bild, 300, null);
    }
  } catch {
    // Only time is lost: the engine that failed is not trusted with a page.
    await motor.beenden();
    return ocrStarten();
  } finally {
    ocrPool.starts.delete(motor);
  }
  return motor;
}

/**
 * Makes one engine ready before a scan comes (see `bereitStarten`), unless
 * one runs or is starting: while the import page waits for the next file.
 * It goes into the pool and stays there, as every engine of the page does;
 * what it keeps is the engine's code and its German model, nothing of a
 * page. A start that fails leaves the first page to start its own.
 */
export function ocrBereitstellen() {
  if (ocrPool.laufend.size + ocrPool.startend > 0 || typeof globalThis.document === 'undefined') return;
  ocrPool.seitenKommen = false;
  vorabStarten(bereitStarten);
}

// The engine is free again: the longest waiting page takes it.
export function ocrZurueck(motor) {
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

// WebAssembly features the engine's cores are built for, each a smallest
// module that uses it (the tests the engine's own loader makes).
const WASM_SIMD = [0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11];
const WASM_RELAXED_SIMD = [
  0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 15, 1, 13, 0, 65, 1, 253, 15, 65, 2, 253, 15, 253, 128, 2, 11,
];

const kann = (modul) => {
  try {
    return WebAssembly.validate(new Uint8Array(modul));
  } catch {
    return false;
  }
};

/**
 * The core the engines load: the fastest the page's WebAssembly runs (relaxed
 * SIMD, SIMD, neither), each with the LSTM recogniser alone, as the engine's
 * own loader would choose it.
 */
export function ocrKernName() {
  if (kann(WASM_RELAXED_SIMD)) return 'tesseract-core-relaxedsimd-lstm.wasm.js';
  if (kann(WASM_SIMD)) return 'tesseract-core-simd-lstm.wasm.js';
  return 'tesseract-core-lstm.wasm.js';
}

// The WebAssembly of a core's script (which carries it in base64), or null.
export function kernWasm(skript) {
  const m = /"(AGFzbQ[A-Za-z0-9+/]*={0,2})"/.exec(skript);
  if (!m) return null;
  if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(m[1]);
  const roh = atob(m[1]);
  const bytes = new Uint8Array(roh.length);
  for (let i = 0; i < roh.length; i++) bytes[i] = roh.charCodeAt(i);
  return bytes;
}

// The engines' core, compiled once for the page: every engine's worker
// instantiates this one module (see lesen-ocr-arbeiter.js) instead of
// compiling the same code again beside the others, and the browser optimises
// its hot code once for all of them. It is kept for the page's life, across
// readings: compiled code, never anything of a page read. A core that cannot
// be compiled here (null) leaves each engine to load its own.
let ocrKernAnfrage = null;

export function ocrKern() {
  ocrKernAnfrage ??= (async () => {
    const adresse = vendor(`tesseract/core/${ocrKernName()}`);
    const antwort = await fetch(adresse);
    if (!antwort.ok) return null;
    const bytes = kernWasm(await antwort.text());
    if (!bytes) return null;
    return { modul: await WebAssembly.compile(bytes), adresse };
  })().catch(() => null);
  return ocrKernAnfrage;
}

// The worker of an engine, started before the engine is made (see
// lesen-ocr-arbeiter.js): it loads the core's script and asks for the German
// model while the page compiles the core (see `ocrKern`). null where no
// worker can be made here: the engine then makes its own.
function arbeiterVorab(adresse) {
  const Echt = globalThis.Worker;
  if (typeof Echt !== 'function') return null;
  try {
    const w = new Echt(adresse);
    w.postMessage({
      zeltoVorab: { kern: vendor(`tesseract/core/${ocrKernName()}`), sprache: `${vendor('tessdata')}/deu.traineddata` },
    });
    return w;
  } catch {
    return null;
  }
}

// Makes the engine by `starten` on the worker started ahead (`arbeiter`),
// handing it the compiled core `kern` (or null) before the engine's first
// task: the engine's library makes its worker, and posts its first task, in
// the same step in which it is called, so the worker it makes then is
// answered with the one started ahead.
function mitArbeiter(arbeiter, kern, starten) {
  const Echt = globalThis.Worker;
  if (!arbeiter || typeof Echt !== 'function') return starten();
  arbeiter.postMessage({ zeltoKern: kern });
  let genommen = false;
  globalThis.Worker = class extends Echt {
    constructor(...argumente) {
      if (!genommen) {
        genommen = true;
        // eslint-disable-next-line no-constructor-return
        return arbeiter;
      }
      super(...argumente);
    }
  };
  try {
    return starten();
  } finally {
    globalThis.Worker = Echt;
  }
}

async function ocrStarten() {
  // The engine reports some failures only to its error handler; without this
  // channel a missing model would leave the reading waiting for ever. The
  // worker started ahead reports to it from the start, before the engine
  // has a handler of its own on it.
  let melden;
  const gescheitert = new Promise((_, reject) => {
    melden = reject;
  });
  gescheitert.catch(() => {});
  const adresse = new URL('./lesen-ocr-arbeiter.js', import.meta.url).href;
  const arbeiter = arbeiterVorab(adresse);
  arbeiter?.addEventListener('error', (e) => melden(new Error(e?.message || 'Der Arbeiter der Texterkennung ist ausgefallen.')));
  let Tesseract;
  let kern;
  try {
    [{ default: Tesseract }, kern] = await Promise.race([
      Promise.all([import(vendor('tesseract/tesseract.esm.min.js')), ocrKern()]),
      gescheitert,
    ]);
  } catch (e) {
    arbeiter?.terminate();
    throw fehlerMit(TEXT_OCR_START, e);
  }
  const motor = { fortschritt: null, worker: null };
  const optionen = {
    workerPath: adresse,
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
      mitArbeiter(arbeiter, kern, () => Tesseract.createWorker('deu', Tesseract.OEM.LSTM_ONLY, optionen)),
      gescheitert,
    ]);
    // Mode 4 (one column of text of variable sizes) keeps table rows whole.
    await Promise.race([motor.worker.setParameters({ tessedit_pageseg_mode: '4' }), gescheitert]);
  } catch (e) {
    await motor.worker?.terminate().catch(() => {});
    // A worker started ahead that no engine took.
    if (!motor.worker) arbeiter?.terminate();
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
  // `block` reads it as one block of text (mode 6), as a stretch the
  // engine's own layout analysis left out is best read (see
  // `ausgelasseneBereiche`); the page's mode is set again after it.
  motor.bereichErkennen = async (bild, rechteck, block = false) => {
    try {
      if (block) await Promise.race([motor.worker.setParameters({ tessedit_pageseg_mode: '6' }), gescheitert]);
      const { data } = await Promise.race([
        motor.worker.recognize(bild, { rotateAuto: false, rectangle: rechteck }, { blocks: true, text: false }),
        gescheitert,
      ]);
      if (block) await Promise.race([motor.worker.setParameters({ tessedit_pageseg_mode: '4' }), gescheitert]);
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
