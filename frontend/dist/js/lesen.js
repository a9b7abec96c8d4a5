// Reads a PDF inside the web view into the page model: the pages' text, OCR
// of the pages that need it, the XML attachments and the letterhead hash,
// side by side. The steps live in modules of their own (the renderer and
// opening a document in lesen-pdf, a page's text in lesen-textebene, a
// scanned page in lesen-scan with the engines of lesen-motoren, the strip in
// lesen-streifen, the attachments in lesen-anhaenge); this module runs a
// reading and is what the screens import.
import { anhaengeLesen } from './lesen-anhaenge.js';
import { annotationenMoeglich, aufwaermPdf } from './lesen-bytes.js';
import { nichtGewolltFehler, seitenfehler } from './lesen-fehler.js';
import { sichtbarGelesen } from './lesen-laeufe.js';
import { ocrStartHoeren, ocrStartText, ocrVorstarten } from './lesen-motoren.js';
import { MIN_TEXTZEICHEN, brauchtOcr, textebeneUrteil } from './lesen-ocr.js';
import { TEXT_ARBEITER, dokumentAufgabe, pdfOeffnen, rendererLaden, rendererStarten, vendor } from './lesen-pdf.js';
import { ocrZeichner, seiteOcr } from './lesen-scan.js';
import { kopfLesen } from './lesen-streifen.js';
import { textEintrag, textStuecke } from './lesen-textebene.js';
import { zeilenBilden } from './lesen-zeilen.js';

export { MAX_XML, anhaengeLesen } from './lesen-anhaenge.js';
export { nichtGewollt } from './lesen-fehler.js';
export { OCR_MAX_MOTOREN, ocrBereitstellen, ocrStartHoeren, ocrStartStand, ocrStartText } from './lesen-motoren.js';
export { ausgabeLaden, dokumentLaden, leinwand, pdfOeffnen, seiteZeichnen } from './lesen-pdf.js';
export { OCR_DPI, OCR_MAX_PIXEL, OCR_MIN_DPI, OCR_ZEICHNEN_ZUGLEICH } from './lesen-scan.js';
export { SEITENBILD_DPI, SEITENBILD_MAX_PIXEL, SEITENBILD_QUALITAET, seitenbilder } from './lesen-seitenbilder.js';
export { STREIFEN_RENDERER, kopfLesen, streifenZeichnen } from './lesen-streifen.js';

// Pages whose text layer is asked for ahead of the page being read.
const TEXT_VORAUS = 4;
// Largest file whose text layers are read on a copy of their own (see `textKopien`), in bytes.
const TEXT_KOPIE_MAX = 16 * 1024 * 1024;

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
    if (await rendererStarten()) await aufwaermen();
  })();
  return vorbereitung;
}

// The first document a worker reads costs it several times what the next
// ones cost (its code runs for the first time): a small document with an
// embedded font (one of the renderer's own) is read once, its letterhead
// strip drawn and its text taken, and closed again. The page's own steps
// from its text to lines run on it once as well, so that the first invoice
// finds them compiled. Then the text workers (see `textKopien`) read the
// same document's text once, so that the first document of several pages
// finds them started and compiled too. It leaves nothing behind.
async function aufwaermen() {
  let dok = null;
  let schrift;
  try {
    const antwort = await fetch(vendor('pdfjs/standard_fonts/LiberationSans-Regular.ttf'));
    if (!antwort.ok) return;
    schrift = new Uint8Array(await antwort.arrayBuffer());
    dok = await pdfOeffnen(aufwaermPdf(schrift));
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
  if (schrift) await textArbeiterAufwaermen(schrift);
}

async function textArbeiterAufwaermen(schrift) {
  await Promise.all(textArbeiter().map((name) => textArbeiterAufwaermen1(schrift, name)));
}

async function textArbeiterAufwaermen1(schrift, name) {
  let kopie = null;
  try {
    const pdfjs = await rendererLaden();
    const aufgabe = dokumentAufgabe(pdfjs, aufwaermPdf(schrift), name);
    aufgabe.promise.catch(() => aufgabe.destroy().catch(() => {}));
    kopie = await aufgabe.promise;
    const seite = await kopie.getPage(1);
    await Promise.all([seite.getTextContent(), seite.getAnnotations({ intent: 'display' })]);
  } catch {
    // As above: the first document of several pages starts it itself.
  } finally {
    await kopie?.destroy().catch(() => {});
  }
}

// The state of one reading of `n` pages: the share shown (the pages are
// recognised side by side, and the bar shows the share of all pages and
// never goes back), the pages done and the share of each page in
// recognition, whether the model is wanted (null while undecided; a failed
// decision counts as unwanted) and the first error.
function lesung(n, fortschritt, gewollt) {
  const l = {
    n,
    fertig: 0,
    inErkennung: new Map(),
    bisher: 0,
    gewollt: gewollt ? null : true,
    fehler: null,
    // `text` is the line, or a function of the share shown in whole per
    // cent: a line with a figure gives the bar's figure, never another one.
    melden(text, anteil) {
      l.bisher = Math.max(l.bisher, anteil ?? 0);
      const zeile = typeof text === 'function' ? text(Math.round(l.bisher * 100)) : text;
      if (typeof fortschritt === 'function') fortschritt({ text: zeile, anteil: l.bisher });
    },
    anteil() {
      let summe = l.fertig;
      for (const p of l.inErkennung.values()) summe += p;
      return Math.min(1, summe / n);
    },
    abgebrochen: () => l.fehler !== null || l.gewollt === false,
    // Runs `f` once the model is known to be wanted (at once when it is).
    wennGewollt(f) {
      if (l.gewollt === true) f();
      else if (l.gewollt === null) gewollt.then((w) => w && f(), () => {});
    },
  };
  gewollt?.then(
    (w) => {
      l.gewollt = Boolean(w);
    },
    () => {
      l.gewollt = false;
    },
  );
  return l;
}

// The workers that read the text layers of a document's further pages beside
// worker 0 (see `textKopien`): the first is TEXT_ARBEITER, started and warmed
// with the renderer; a machine of at least TEXT_ZWEITER_AB cores gets a
// second one, so that the text layers, which cost about half again what
// worker 0's listing of the pages costs, no longer bound the reading.
const TEXT_ZWEITER = 'text-2';
const TEXT_ZWEITER_AB = 4;

function textArbeiter() {
  const kerne = Math.floor(Number(globalThis.navigator?.hardwareConcurrency));
  return Number.isFinite(kerne) && kerne >= TEXT_ZWEITER_AB ? [TEXT_ARBEITER, TEXT_ZWEITER] : [TEXT_ARBEITER];
}

// Copies of document `dok`, one on each text worker (see `textArbeiter`),
// which read the text layers and form fields of the pages after `ab`, the
// pages shared out in turn, while worker 0 lists what they draw. The pages
// up to `ab` are asked for at the start, before a copy can be open, and read
// by worker 0. A file beyond TEXT_KOPIE_MAX (scans, whose text layers are
// small beside their images) is not opened again, nor is one whose copy
// cannot be opened: its pages then come from the document itself.
// `schliessen` destroys the copies.
function textKopien(pdfjs, dok, ab) {
  const arbeiter = textArbeiter();
  const daten = dok.getData().then(
    (bytes) => (bytes.length > TEXT_KOPIE_MAX ? null : bytes),
    () => null,
  );
  // Looked at before the bytes go to the workers (the last copy takes them).
  const ohneFelder = daten.then((bytes) => bytes !== null && !annotationenMoeglich(bytes));
  const kopien = arbeiter.map((name, i) =>
    ohneFelder.then(async () => {
      const bytes = await daten;
      if (!bytes) return null;
      // Each copy's bytes go to its worker; the last takes the original ones.
      const aufgabe = dokumentAufgabe(pdfjs, i === arbeiter.length - 1 ? bytes : bytes.slice(), name);
      try {
        return await aufgabe.promise;
      } catch {
        aufgabe.destroy().catch(() => {});
        return null;
      }
    }),
  );
  return {
    // The text layer and form fields of page `nr` (1-based), or null for a
    // page the document reads itself: those up to `ab`, and those a copy
    // failed to read, so that only a fault of the page costs it.
    async lesen(nr) {
      if (nr <= ab) return null;
      const k = await kopien[(nr - ab - 1) % kopien.length];
      if (!k) return null;
      let kseite = null;
      try {
        kseite = await k.getPage(nr);
        const [inhalt, felder] = await Promise.all([
          kseite.getTextContent(),
          // A file whose pages have no annotations is not asked for them,
          // page by page; a broken annotation costs its fields, never the page.
          (await ohneFelder) ? [] : kseite.getAnnotations({ intent: 'display' }).catch(() => []),
        ]);
        return { inhalt, felder };
      } catch {
        return null;
      } finally {
        kseite?.cleanup();
      }
    },
    async schliessen() {
      await Promise.all(kopien.map(async (k) => (await k)?.destroy().catch(() => {})));
    },
  };
}

// What page `nr` gives for its entry in the page model (see `textEintrag`):
// its text layer, its form fields and what it draws, to tell the text a
// reader sees from hidden text (without it, all of the text layer counts).
// Page 1's operations and text runs come with the letterhead strip's drawing
// (`kopf`, which fills `kopfListe`); the text layers come through `kopie`
// when given (see `textKopien`).
// `beiInhalt`, when given, is called with the text layer as soon as it is there.
async function seitenText(pdfjs, dok, nr, kopf, kopfListe, kopie, beiInhalt = null) {
  const seiteAnfrage = dok.getPage(nr);
  const ausKopie = kopie ? kopie.lesen(nr) : Promise.resolve(null);
  ausKopie.catch(() => {});
  const seite = await seiteAnfrage;
  const operationenHolen = () =>
    seite.getOperatorList({ annotationMode: pdfjs.AnnotationMode.DISABLE }).catch(() => null);
  const eigene = async () => {
    const gelesen = await ausKopie;
    if (gelesen) return [gelesen.inhalt, gelesen.felder];
    // A broken annotation costs its fields, never the page.
    return Promise.all([seite.getTextContent(), seite.getAnnotations({ intent: 'display' }).catch(() => [])]);
  };
  const textAnfrage = eigene();
  if (beiInhalt) textAnfrage.then(([inhalt]) => beiInhalt(inhalt), () => {});
  const [[inhalt, felder], operationen] = await Promise.all([
    textAnfrage,
    nr === 1 ? kopf.then(() => kopfListe.operationen ?? operationenHolen()) : operationenHolen(),
  ]);
  const laeufe = nr === 1 && operationen === kopfListe.operationen ? kopfListe.laeufe : undefined;
  return { seite, inhalt, felder, operationen, laeufe };
}

// The text layers of the next pages are asked for ahead of their turn: the
// renderer's worker answers them between the drawings of pages for OCR, so
// a scan's further pages are found, and drawn, without waiting for every
// drawing before them. `holen(nr)` gives page nr's (see `seitenText`) and
// asks for the next TEXT_VORAUS; `offen()` the requests not taken.
// `ersteSchicht`, when given, gets page 1's text layer as soon as it is there.
function textVoraus(pdfjs, dok, n, kopf, kopfListe, kopie, ersteSchicht = null) {
  const anfragen = new Map();
  return {
    holen(nr) {
      for (let k = nr; k <= Math.min(n, nr + TEXT_VORAUS); k++) {
        if (anfragen.has(k)) continue;
        const anfrage = seitenText(pdfjs, dok, k, kopf, kopfListe, kopie, k === 1 ? ersteSchicht : null);
        anfrage.catch(() => {});
        anfragen.set(k, anfrage);
      }
      const anfrage = anfragen.get(nr);
      anfragen.delete(nr);
      return anfrage;
    },
    offen: () => [...anfragen.values()],
  };
}

// The characters other than white space of a text layer's items.
function schichtZeichen(inhalt) {
  let zeichen = 0;
  for (const eintrag of inhalt?.items ?? []) {
    if (typeof eintrag?.str === 'string') zeichen += eintrag.str.replace(/\s/gu, '').length;
  }
  return zeichen;
}

// The pages of reading `l` that need OCR, each handed to the run's engines
// and read beside the following pages (see `seiteOcr`). Until its engine
// begins reading it, a page waits for the engines' start, which the line
// shows for the first page waiting; once a page is read, the line counts
// pages instead.
function ocrSeiten(pdfjs, dok, l) {
  const zeichner = ocrZeichner(pdfjs, dok);
  const laeufe = [];
  // The pages whose engine has not begun reading them yet.
  const ohneMotor = new Set();
  let startAbmelden = null;
  const startZeigen = () => {
    if (l.inErkennung.size === 0 && ohneMotor.size > 0) l.melden(ocrStartText(Math.min(...ohneMotor), l.n), l.anteil());
  };
  const startEnde = (nr) => {
    ohneMotor.delete(nr);
    if (ohneMotor.size === 0) {
      startAbmelden?.();
      startAbmelden = null;
    }
  };
  // Several pages report in turn: the line names the first page in
  // recognition and the share of the whole (the bar's figure), never one
  // page's own share, so that it only grows.
  const erkennung = (nr, p) => {
    startEnde(nr);
    l.inErkennung.set(nr, p);
    const erste = Math.min(...l.inErkennung.keys());
    l.melden((prozent) => `Seite ${erste} von ${l.n}: Texterkennung (Scan) … ${prozent} %`, l.anteil());
  };
  return {
    laeufe,
    // The engines of a document whose first page is known to need OCR
    // before its entry is made (see `einlesen`), started now, once the
    // model is known to be wanted, unless a page has come first.
    vorstarten() {
      l.wennGewollt(() => {
        if (laeufe.length > 0 || l.abgebrochen()) return;
        ocrVorstarten(l.n);
        zeichner.vorbereiten(l.n);
      });
    },
    // Reads page `seite`, whose text layer gave `eintrag`, by OCR; the
    // lines it gives replace the entry's, its error becomes the entry's.
    lesen(eintrag, seite) {
      const { nr } = eintrag;
      eintrag.quelle = 'ocr';
      // The following pages of a document whose page needs OCR are likely
      // scanned as well: their engines start now, beside this page's drawing.
      if (laeufe.length === 0) {
        ocrVorstarten(l.n - nr + 1);
        zeichner.vorbereiten(l.n - nr + 1);
      }
      ohneMotor.add(nr);
      startAbmelden ??= ocrStartHoeren(startZeigen);
      startZeigen();
      const lauf = seiteOcr(pdfjs, zeichner, seite, nr, (p) => erkennung(nr, p), l.abgebrochen).then(
        ({ zeilen, drehung }) => {
          eintrag.zeilen = zeilen;
          // The lines lie on the page turned upright; the turn is kept, so
          // that the page can be drawn as they lie.
          if (drehung === 90 || drehung === 270) [eintrag.breite, eintrag.hoehe] = [eintrag.hoehe, eintrag.breite];
          if (drehung) eintrag.drehung = drehung;
        },
        (e) => {
          eintrag.fehler = seitenfehler(e, nr, l.n);
          l.fehler ??= eintrag.fehler;
        },
      ).finally(() => {
        startEnde(nr);
        l.inErkennung.delete(nr);
        l.fertig++;
        seite.cleanup();
      });
      laeufe.push(lauf);
    },
    abmelden: () => startAbmelden?.(),
    schliessen: () => zeichner.schliessen(),
  };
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
  const n = dok.numPages;
  const l = lesung(n, fortschritt, gewollt);
  const pdfjs = await rendererLaden();
  // Known unwanted before the first page: nothing is read.
  if (l.gewollt === false) throw nichtGewolltFehler();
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
  // The pages asked for at the start are read before the copy is open (see
  // `textKopien`): a document of no more pages than that has no use for it.
  const kopie = n > TEXT_VORAUS + 1 ? textKopien(pdfjs, dok, TEXT_VORAUS + 1) : null;
  const ocr = ocrSeiten(pdfjs, dok, l);
  // A first page whose text layer has fewer characters than a page read from
  // its text needs (MIN_TEXTZEICHEN; what a reader sees of it is no more) is
  // read by OCR whatever else it draws: its engines start as soon as that
  // text is there, beside the drawing of the letterhead strip and the
  // listing of the page that decide its entry.
  const text = textVoraus(pdfjs, dok, n, kopf, kopfListe, kopie, (inhalt) => {
    if (schichtZeichen(inhalt) < MIN_TEXTZEICHEN) ocr.vorstarten();
  });
  const seiten = [];
  try {
    for (let nr = 1; nr <= n && !l.abgebrochen(); nr++) {
      try {
        l.melden(`Seite ${nr} von ${n}: Text lesen …`, l.anteil());
        const gelesen = await text.holen(nr);
        const eintrag = textEintrag(pdfjs, nr, gelesen);
        seiten.push(eintrag);
        // A text layer is read only when a reader sees its text; otherwise
        // the page is read by OCR, and its entry says why.
        const grund = textebeneUrteil(eintrag.zeilen);
        if (!grund) {
          gelesen.seite.cleanup();
          l.fertig++;
          continue;
        }
        // Drawing and OCR cost seconds: only for a model known to be wanted.
        if (l.gewollt === null) await gewollt.catch(() => {});
        if (l.abgebrochen()) break;
        eintrag.grund = grund;
        ocr.lesen(eintrag, gelesen.seite);
      } catch (e) {
        const f = seitenfehler(e, nr, n);
        l.fehler ??= f;
        seiten.push({ nr, fehler: f });
      }
    }
    await Promise.all(ocr.laeufe);
  } finally {
    ocr.abmelden();
    // A failed reading leaves no drawing, recognition or listing running behind it.
    await Promise.all([kopf, anhaenge, ...ocr.laeufe, ...text.offen().map((a) => a.catch(() => {}))]);
    await Promise.all([ocr.schliessen(), kopie?.schliessen()]);
  }
  // The first page in order that failed names the error.
  const erster = seiten.find((x) => x.fehler);
  if (erster) throw erster.fehler;
  if (l.gewollt === false) throw nichtGewolltFehler();
  l.melden('Eingebettete E-Rechnung suchen …', 1);
  const modell = { seiten, anhaenge: await anhaenge };
  const kopfwert = await kopf;
  if (kopfwert) modell.kopf = kopfwert;
  return modell;
}
