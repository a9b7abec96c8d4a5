// A drawn page made ready for the OCR engine, and where that is done. The
// steps on its pixels (the lie found on a small copy, table rules taken off,
// light print on dark fields turned, the grey encoded) are pure and run in
// workers of their own (bild-arbeiter.js) beside the page, the renderer and
// the engines: while one page is prepared, the next is drawn and the engines
// read the ones before. Where no such worker can run, the same steps run in
// the page.
import { dunkleFelderAufhellen, grauAusRgba, grauPgm, linienEntfernen } from './bild-kern.js';
import { lageAusKopie } from './bild-lage.js';

/**
 * The pixels of a drawn page (`pixel`, RGBA, `breite` × `hoehe`, drawn at
 * `s` pixels per point) made ready for the engine: table rules taken off
 * (see `linienEntfernen`) and light print on dark fields made dark on light
 * (see `dunkleFelderAufhellen`), on a grey page in its grey values, on a page
 * with colour in its pixels as drawn (which may come out grey). Rules first:
 * a dark field turned leaves a frame of its edge, which the engine takes for
 * a box around the print on it, and which is best left whole. Gives {pgm,
 * pixel, geaendert, grau}: the grey page as PGM (see `grauPgm`) or null, for
 * a page with colour its pixels (changed in place, `geaendert` when they
 * were), and the grey the engine reads, one byte a pixel.
 */
export function seiteAufbereiten(pixel, breite, hoehe, s) {
  const n = breite * hoehe;
  let pgm = grauPgm(pixel, breite, hoehe);
  let geaendert = false;
  if (pgm) {
    const grauwerte = pgm.subarray(pgm.length - n);
    linienEntfernen(grauwerte, breite, hoehe, s, 1);
    dunkleFelderAufhellen(grauwerte, breite, hoehe, s, 1);
  } else if (linienEntfernen(pixel, breite, hoehe, s) + dunkleFelderAufhellen(pixel, breite, hoehe, s) > 0) {
    pgm = grauPgm(pixel, breite, hoehe);
    geaendert = !pgm;
  }
  const grau = pgm ? pgm.subarray(pgm.length - n) : grauAusRgba(pixel, breite, hoehe);
  return { pgm, pixel: pgm ? null : pixel, geaendert, grau };
}

// The steps a worker takes, each with the buffers its answer hands back.
export const AUFTRAEGE = {
  lage: (rgba, breite, hoehe) => ({ ergebnis: lageAusKopie(rgba, breite, hoehe), zurueck: [] }),
  seite: (pixel, breite, hoehe, s) => {
    const e = seiteAufbereiten(pixel, breite, hoehe, s);
    return { ergebnis: e, zurueck: e.pgm ? [e.pgm.buffer] : [e.pixel.buffer, e.grau.buffer] };
  },
};

/** Workers preparing pages at once: one for each page drawn at once. */
export const BILD_ARBEITER = 2;

// The workers, started when a page first needs one and kept for the page's
// life like the renderer's. A worker is trusted once it has said it runs
// (its modules loaded); one that fails before that leaves every further
// page to be prepared in the page itself. A worker that fails later fails
// the pages it holds, and the next page starts another.
const arbeiter = [];
let ohneArbeiter = false;
let auftragNr = 0;

function arbeiterStarten() {
  let w;
  try {
    w = new Worker(new URL('./bild-arbeiter.js', import.meta.url), { type: 'module', name: 'zelto-bild' });
  } catch {
    ohneArbeiter = true;
    return null;
  }
  // `vorgemerkt`: steps given to it that wait for it to say it runs;
  // `laeuft` once it has.
  const a = { w, offen: new Map(), vorgemerkt: 0, laeuft: false, bereit: null };
  const weg = (fehler) => {
    const i = arbeiter.indexOf(a);
    if (i >= 0) arbeiter.splice(i, 1);
    w.terminate();
    for (const { reject } of a.offen.values()) reject(fehler);
    a.offen.clear();
  };
  a.bereit = new Promise((bereit) => {
    w.addEventListener('message', ({ data }) => {
      if (data?.bereit) {
        a.laeuft = true;
        bereit(true);
        return;
      }
      const offen = a.offen.get(data?.nr);
      if (!offen) return;
      a.offen.delete(data.nr);
      if ('fehler' in data) offen.reject(new Error(data.fehler));
      else offen.resolve(data.ergebnis);
    });
    w.addEventListener('error', (e) => {
      e.preventDefault?.();
      bereit(false);
      weg(new Error(e?.message || 'Die Seite konnte nicht für die Texterkennung aufbereitet werden.'));
    });
  });
  arbeiter.push(a);
  return a;
}

// The steps a worker holds.
const last = (a) => a.offen.size + a.vorgemerkt;

// The worker with the fewest pages, or a new one while there are fewer than BILD_ARBEITER.
function arbeiterWaehlen() {
  let bester = null;
  for (const a of arbeiter) if (!bester || last(a) < last(bester)) bester = a;
  if (bester && (last(bester) === 0 || arbeiter.length >= BILD_ARBEITER)) return bester;
  return arbeiterStarten() ?? bester;
}

/**
 * How many steps could start at once now, each in a worker of its own that
 * holds none (a worker not yet started counts as one); 1 where the steps
 * run in the page.
 */
export function arbeiterFrei() {
  if (ohneArbeiter || typeof Worker !== 'function') return 1;
  return BILD_ARBEITER - arbeiter.length + arbeiter.filter((a) => last(a) === 0).length;
}

/**
 * Runs step `art` (see AUFTRAEGE) on `argumente` in a worker, handing over
 * the buffers `uebergeben` (they are the worker's from then on), or in the
 * page where no worker runs. Gives a promise of the step's result.
 */
export async function vorbereiten(art, argumente, uebergeben = []) {
  const a = ohneArbeiter || typeof Worker !== 'function' ? null : arbeiterWaehlen();
  // A worker that runs is given the step at once; one that is starting
  // counts it from now, for the next step chosen meanwhile.
  let laeuft = a?.laeuft === true;
  if (a && !laeuft) {
    a.vorgemerkt++;
    try {
      laeuft = await a.bereit;
    } finally {
      a.vorgemerkt--;
    }
  }
  if (laeuft) {
    const nr = ++auftragNr;
    return new Promise((resolve, reject) => {
      a.offen.set(nr, { resolve, reject });
      a.w.postMessage({ nr, art, argumente }, uebergeben);
    });
  }
  if (a) ohneArbeiter = true;
  return AUFTRAEGE[art](...argumente).ergebnis;
}
