// A page that needs OCR, from the renderer to the page model's lines: drawn
// at the resolution its content wants, turned upright, straightened and
// encoded, read by one of the run's engines (small print, and print it left
// out, again on its own), its lines put back where the page lies. Pages reach the engines through two
// gates shared by every document read.
import { aufrichten, zeilenVerschoben } from './bild-lage.js';
import { SCHRAEG_MAX_PIXEL, grauVerkleinert, schraeglage } from './bild-kern.js';
import { arbeiterFrei, vorbereiten } from './bild-vorbereitung.js';
import { fehlerMit } from './lesen-fehler.js';
import { ausgelasseneBereiche, ausgelasseneErgaenzt, grauAusschnitt } from './lesen-luecken.js';
import { TEXT_OCR, ocrHolen, ocrMotorWartet, ocrMotorenGrenze, ocrZurueck } from './lesen-motoren.js';
import { kleineSchrift, kleineSchriftErsetzt, ocrStuecke } from './lesen-ocr.js';
import { dokumentAufgabe, freigeben, leinwand, pngBytes, zeichnen } from './lesen-pdf.js';
import { zeilenBilden } from './lesen-zeilen.js';

/** OCR resolution in dots per inch. */
export const OCR_DPI = 300;
/** Lowest resolution a page that is one image is read at, in dots per inch. */
export const OCR_MIN_DPI = 200;
/** Longest side of the OCR image in pixels. */
export const OCR_MAX_PIXEL = 5000;

// The engine's lines, from its blocks and paragraphs.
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

// How pages reach the engines. A page is drawn, straightened and encoded
// (see `seiteVorbereiten`) before it asks for an engine, so an engine never
// waits while a page is drawn: the next pages are ready when one is freed.
// Pages are drawn OCR_ZEICHNEN_ZUGLEICH at once, each on a renderer worker
// of its own (see `ocrZeichner`), one decoded there while another is
// straightened here; a page whose pixels are taken leaves its place to the
// next while a worker prepares it. Pages being drawn, prepared or waiting,
// encoded, for an engine are at most as many as engines (the gate
// `voraus`): with the pages in recognition, no more page images exist at
// once than twice the engines, all encoded (a grey page one byte a pixel; a
// page with colour as PNG and its grey, one byte a pixel, to find what the
// engine left out) but those being drawn or prepared, and no more canvases
// (each at most OCR_MAX_PIXEL on its longest side, and its turned copy) than
// pages drawn at once, besides one for each page with colour while its PNG
// is made. Both gates serve pages in the order they came, across documents.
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
export function ocrZeichner(pdfjs, dok) {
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
// turned upright and straightened (see `aufrichten`, `geraderichten`), and
// makes it ready for the engine (see `seiteAufbereiten`): a grey page as its
// grey values (see `grauPgm`), a page with colour as drawn (PNG). The steps
// on the page's pixels run in a worker beside the page (see `vorbereiten`).
// Once its pixels are taken, the canvas and the place are freed and
// `gezeichnet()` is called: the next page is drawn while this one is
// prepared. A page with colour is put on a canvas again for its PNG. Gives
// {bild, s} with the scale drawn at.
async function seiteVorbereiten(pdfjs, zeichner, seite, nr, gezeichnet) {
  let platz = zeichner.nehmen();
  let c = null;
  let zseite = seite;
  const loslassen = () => {
    if (c) freigeben(c);
    c = null;
    if (zseite !== seite) zseite.cleanup();
    zseite = seite;
    platz?.frei();
    platz = null;
    gezeichnet();
  };
  try {
    const zdok = await platz.dok;
    if (zdok !== zeichner.dok) zseite = await zdok.getPage(nr);
    const grund = zseite.getViewport({ scale: 1 });
    const s = Math.min(await ocrMassstab(pdfjs, zseite, grund), OCR_MAX_PIXEL / Math.max(grund.width, grund.height));
    c = leinwand(Math.floor(grund.width * s), Math.floor(grund.height * s));
    await zeichnen(zseite, c, zseite.getViewport({ scale: s }));
    const wieGezeichnet = c;
    // An engine waiting for this page, and workers free for both steps: the
    // page is prepared as drawn at once, beside the finding of its lie, and
    // that work is kept when the page lies right (a scan mostly does).
    let vorab = null;
    if (ocrMotorWartet() && arbeiterFrei() >= 2) {
      const p = c.getContext('2d', { willReadFrequently: true }).getImageData(0, 0, c.width, c.height);
      vorab = vorbereiten('seite', [p.data, c.width, c.height, s], [p.data.buffer]);
      vorab.catch(() => {});
    }
    // A photographed receipt cut to its paper, a page on its side turned upright.
    const lage = await aufrichten(c, leinwand, freigeben, (rgba, b, h) => vorbereiten('lage', [rgba, b, h], [rgba.buffer]));
    c = lage.c;
    c = geraderichten(c, lage.schraeg);
    const breite = c.width;
    const hoehe = c.height;
    let fertig;
    if (vorab && c === wieGezeichnet) {
      loslassen();
      fertig = await vorab;
    } else {
      const pixel = c.getContext('2d', { willReadFrequently: true }).getImageData(0, 0, breite, hoehe);
      loslassen();
      fertig = await vorbereiten('seite', [pixel.data, breite, hoehe, s], [pixel.data.buffer]);
    }
    let bild = fertig.pgm;
    if (!bild) {
      // Drawn on white, every pixel is opaque: put back, it is the page as drawn (or as changed).
      c = leinwand(breite, hoehe);
      c.getContext('2d').putImageData(new ImageData(fertig.pixel, breite, hoehe), 0, 0);
      bild = await pngBytes(c);
    }
    if (!bild) throw fehlerMit(TEXT_OCR);
    // The grey the engine reads, to find the print it left out (see `ausgelasseneBereiche`).
    return { bild, s, drehung: lage.drehung, versatz: lage.versatz, grau: fertig.grau, breite, hoehe };
  } finally {
    if (c) freigeben(c);
    c = null;
    if (platz) loslassen();
  }
}

// The OCR's boxes, and with them the page model's lines, lie in the frame of
// the straightened page: the rendered page turned about its middle by its
// skew. On the page as drawn, a word lies where that turn puts it back: the
// same place at the middle, off by up to skew × distance from the middle
// towards the edges (about 9 points at a corner of A4 for one degree). A page
// cut to its paper has its lines put back where the paper lies; a page
// turned upright (`drehung`, clockwise) has them on the page so turned.
export async function seiteOcr(pdfjs, zeichner, seite, nr, fortschritt, abgebrochen) {
  const voraus = vorausSchranke();
  await voraus.betreten();
  let vorn = true;
  try {
    let vorbereitet;
    await ocrBand.zeichnen.betreten();
    let zeichnend = true;
    const gezeichnet = () => {
      if (zeichnend) ocrBand.zeichnen.verlassen();
      zeichnend = false;
    };
    try {
      // A reading that failed on another page draws nothing more.
      if (abgebrochen()) return { zeilen: [], drehung: 0 };
      vorbereitet = await seiteVorbereiten(pdfjs, zeichner, seite, nr, gezeichnet);
    } finally {
      gezeichnet();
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
      // Print the engine left out is read again, stretch by stretch.
      const { grau, breite, hoehe, s } = vorbereitet;
      const bereiche = ausgelasseneBereiche(zeilen, grau, breite, hoehe, s);
      const nachgelesen = [];
      for (const b of bereiche) {
        if (abgebrochen()) return { zeilen: [], drehung: 0 };
        const ausschnitt = grauAusschnitt(grau, breite, b.rechteck);
        const gelesen = ocrZeilen(await motor.bereichErkennen(ausschnitt, undefined, true));
        nachgelesen.push(zeilenVerschoben(gelesen, b.rechteck.left, b.rechteck.top));
      }
      zeilen = ausgelasseneErgaenzt(zeilen, bereiche, nachgelesen);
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
