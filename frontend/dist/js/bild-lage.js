// How a scanned page lies before it is read: a photographed receipt on a
// table is cut to its paper, and a page lying on its side or upside down is
// turned upright. Both are found on a small grey copy (see `grauVerkleinert`)
// by counting ink, without the OCR engine, so that a page lying right costs
// a small part of its reading. The finding is pure and runs in Node alike;
// `lageAnwenden` and `aufrichten` cut and turn the page's canvas in the
// browser.
import { grauVerkleinert, grauVerteilung, hellerAls, otsuSchwelle, schraeglage } from './bild-kern.js';

/** Longest side of the grey copy on which the lie of a page is found, in pixels. */
export const LAGE_MAX_PIXEL = 1600;

// The outer frame looked at for a background: this share of each side.
const RAHMEN = 0.02;
// A background is there when this share of the frame is darker than the
// paper (a scan's white margin has next to none).
const RAHMEN_DUNKEL = 0.6;
// A column or row is paper where its light pixels reach this share of the
// most light pixels of any.
const PAPIER_ANTEIL = 0.5;
// Rows or columns short of paper over at most this share of the image's
// side still belong to it.
const PAPIER_LUECKE = 0.03;
// Paper found that fills more than this share of the image leaves it whole;
// less than the smaller share is no sheet but a light patch.
const PAPIER_GANZ = 0.9;
const PAPIER_KLEIN = 0.05;
// The cut gives the paper a white margin of this share of each side (the
// background would be read as print), and the print is looked for this far
// inside its edges.
const PAPIER_RAND = 0.01;

// A sheet photographed turned: its turn is told from the spread of its light
// pixels (their second moments), when it is longer one way than the other
// by this factor (a square sheet has no axis to go by) and turned by at
// least this many degrees.
const BLATT_LAENGLICH = 1.2;
const BLATT_MIN_GRAD = 1;

// Ink beside the lines' cores is counted per row in this many strips down
// the page, each at least STREIFEN_MIN pixels wide.
const STREIFEN = 24;
const STREIFEN_MIN = 24;
// Longest side of the coarse copy on which the direction of the lines is told.
const GROB_MAX_PIXEL = 200;
// On it, the darkness is counted in this many strips and bands.
const QUER_STREIFEN = 12;
// Too little ink for lines: a blank page lies as it is.
const MIN_TINTE = 200;
// Text lines run across when the ink's rows are sharper than its columns by
// this factor, down the page when its columns are; in between the page
// lies as it is.
const QUER_FAKTOR = 1.5;
// Rows of a line whose ink reaches this share of the line's fullest row are
// its core (the height of the small letters).
const KERN_ANTEIL = 0.5;
// Between lines, an entry of an ink profile holds at most this share of the
// fullest.
const LUECKE_ANTEIL = 0.02;
// Lines lower than this many pixels say nothing of ascenders and descenders.
const MIN_ZEILE = 5;
// Latin print has far more ink above the core (capitals, digits, b d f h k
// l t, accents) than below it (g j p q y). A page is upside down only when
// the ink below its cores outweighs the ink above by this share of both.
const KOPF_ANTEIL = 0.1;

/**
 * The paper of a photographed sheet on a darker background, in pixels of the
 * grey image `grau` (`breite` × `hoehe`, one byte a pixel): {x0, y0, x1, y1,
 * winkel} (x1, y1 exclusive), or null where the image is paper to
 * its edges (a scan), the background is not darker, or no sheet stands out.
 * The paper is the longest run of columns, then of rows within them, whose
 * light pixels (above Otsu's threshold) reach half the most of any; a sheet
 * photographed turned (see `blattWinkel`) has its turn in `winkel` (degrees
 * clockwise, else 0) and the box its turned outline fills. `verteilung`,
 * when given, is the image's count of grey values (see `grauVerteilung`).
 */
export function papierFinden(grau, breite, hoehe, verteilung = undefined) {
  if (breite < 20 || hoehe < 20) return null;
  const schwelle = otsuSchwelle(grau, verteilung);
  const rx = Math.max(1, Math.round(breite * RAHMEN));
  const ry = Math.max(1, Math.round(hoehe * RAHMEN));
  let rahmen = 0;
  let dunkel = 0;
  for (let y = 0; y < hoehe; y++) {
    const randZeile = y < ry || y >= hoehe - ry;
    for (let x = 0; x < breite; x++) {
      if (!randZeile && x >= rx && x < breite - rx) {
        x = breite - rx - 1;
        continue;
      }
      rahmen++;
      if (grau[y * breite + x] <= schwelle) dunkel++;
    }
  }
  if (dunkel < RAHMEN_DUNKEL * rahmen) return null;
  const spalten = new Uint32Array(breite);
  for (let y = 0; y < hoehe; y++) {
    for (let x = 0, i = y * breite; x < breite; x++, i++) if (grau[i] > schwelle) spalten[x]++;
  }
  let [x0, x1] = laengsterLauf(spalten);
  if (x1 <= x0) return null;
  const zeilen = new Uint32Array(hoehe);
  for (let y = 0; y < hoehe; y++) {
    let n = 0;
    for (let x = x0, i = y * breite + x0; x < x1; x++, i++) if (grau[i] > schwelle) n++;
    zeilen[y] = n;
  }
  let [y0, y1] = laengsterLauf(zeilen);
  if (y1 <= y0) return null;
  const blatt = blattWinkel(grau, breite, schwelle, x0, y0, x1, y1);
  // A turned sheet reaches as far as its corners.
  if (blatt) ({ x0, y0, x1, y1 } = blatt);
  const flaeche = ((x1 - x0) * (y1 - y0)) / (breite * hoehe);
  if (flaeche > PAPIER_GANZ || flaeche < PAPIER_KLEIN) return null;
  return { x0, y0, x1, y1, winkel: blatt?.grad ?? 0 };
}

// A photographed sheet turned: {grad, x0, y0, x1, y1} with its turn in
// degrees (clockwise, between −45 and 45) and the box its outline fills,
// from the second moments of the light pixels (above `schwelle`) in the box
// x0–x1, y0–y1 widened by half: the direction in which they spread most is
// the sheet's long side, and a sheet's side is √12 times their spread along
// it. null for a sheet about as long as wide, or turned by less than
// BLATT_MIN_GRAD.
function blattWinkel(grau, breite, schwelle, x0, y0, x1, y1) {
  const hoehe = grau.length / breite;
  const rx = (x1 - x0) >> 1;
  const ry = (y1 - y0) >> 1;
  const xa = Math.max(0, x0 - rx);
  const xe = Math.min(breite, x1 + rx);
  const ya = Math.max(0, y0 - ry);
  const ye = Math.min(hoehe, y1 + ry);
  let n = 0;
  let sx = 0;
  let sy = 0;
  let sxx = 0;
  let syy = 0;
  let sxy = 0;
  for (let y = ya; y < ye; y++) {
    for (let x = xa, i = y * breite + xa; x < xe; x++, i++) {
      if (grau[i] <= schwelle) continue;
      n++;
      sx += x;
      sy += y;
      sxx += x * x;
      syy += y * y;
      sxy += x * y;
    }
  }
  if (n === 0) return null;
  const mx = sx / n;
  const my = sy / n;
  const a = sxx / n - mx * mx;
  const b = syy / n - my * my;
  const c = sxy / n - mx * my;
  // The spread along and across the long side.
  const mitte = (a + b) / 2;
  const rest = Math.sqrt(((a - b) / 2) ** 2 + c * c);
  if (mitte - rest <= 0 || (mitte + rest) / (mitte - rest) < BLATT_LAENGLICH ** 2) return null;
  const achse = (Math.atan2(2 * c, a - b) * 90) / Math.PI;
  const grad = Math.round((achse - 90 * Math.round(achse / 90)) * 10) / 10;
  if (Math.abs(grad) < BLATT_MIN_GRAD) return null;
  // The sheet's sides across and down once it lies level, and the box its
  // turned outline fills.
  const lang = Math.sqrt(12 * (mitte + rest));
  const kurz = Math.sqrt(12 * (mitte - rest));
  const hoch = Math.abs(achse) > 45;
  const [sb, sh] = hoch ? [kurz, lang] : [lang, kurz];
  const w = (Math.abs(grad) * Math.PI) / 180;
  const bb = sb * Math.cos(w) + sh * Math.sin(w);
  const bh = sb * Math.sin(w) + sh * Math.cos(w);
  return {
    grad,
    x0: Math.max(0, Math.floor(mx - bb / 2)),
    y0: Math.max(0, Math.floor(my - bh / 2)),
    x1: Math.min(breite, Math.ceil(mx + bb / 2)),
    y1: Math.min(hoehe, Math.ceil(my + bh / 2)),
  };
}

/**
 * The size [breite, hoehe] of a sheet turned by `grad` degrees whose turned
 * outline fills a box of `b` × `h`; the box itself where the turn comes
 * near 45 degrees (a sheet turned so far could be either way round).
 */
export function blattGroesse(b, h, grad) {
  const w = (Math.abs(grad) * Math.PI) / 180;
  const cos = Math.cos(w);
  const sin = Math.sin(w);
  const nenner = cos * cos - sin * sin;
  if (nenner < 0.3) return [b, h];
  const sb = (b * cos - h * sin) / nenner;
  const sh = (h * cos - b * sin) / nenner;
  return [Math.min(b, Math.max(1, sb)), Math.min(h, Math.max(1, sh))];
}

/**
 * The grey image `grau` (`breite` × `hoehe`) turned by `grad` degrees
 * against the clock about its middle (a sheet turned by `grad` set level),
 * on white, the same size; nearest pixels.
 */
export function grauGedreht(grau, breite, hoehe, grad) {
  const aus = new Uint8Array(breite * hoehe).fill(255);
  const w = (grad * Math.PI) / 180;
  const cos = Math.cos(w);
  const sin = Math.sin(w);
  for (let y = 0; y < hoehe; y++) {
    const dy = y - hoehe / 2;
    for (let x = 0; x < breite; x++) {
      const dx = x - breite / 2;
      const qx = Math.round(dx * cos - dy * sin + breite / 2);
      const qy = Math.round(dx * sin + dy * cos + hoehe / 2);
      if (qx >= 0 && qy >= 0 && qx < breite && qy < hoehe) aus[y * breite + x] = grau[qy * breite + qx];
    }
  }
  return aus;
}

// The longest run of entries that reach PAPIER_ANTEIL of the largest:
// [from, to). Gaps of up to PAPIER_LUECKE of the length are bridged: a line
// of print across the paper darkens its rows.
function laengsterLauf(werte) {
  let max = 0;
  for (const w of werte) if (w > max) max = w;
  if (max === 0) return [0, 0];
  const grenze = PAPIER_ANTEIL * max;
  const bruecke = Math.max(1, Math.round(PAPIER_LUECKE * werte.length));
  let beste = [0, 0];
  let anfang = -1;
  let letzter = -1;
  for (let i = 0; i <= werte.length; i++) {
    const papier = i < werte.length && werte[i] >= grenze;
    if (papier && anfang >= 0 && i - letzter > bruecke) {
      if (letzter + 1 - anfang > beste[1] - beste[0]) beste = [anfang, letzter + 1];
      anfang = -1;
    }
    if (papier) {
      if (anfang < 0) anfang = i;
      letzter = i;
    }
  }
  if (anfang >= 0 && letzter + 1 - anfang > beste[1] - beste[0]) beste = [anfang, letzter + 1];
  return beste;
}

// How sharply counts fall into runs: the sum of the squared steps between
// neighbours. Text lines give rows of ink and rows of
// paper; across them the ink is spread evenly.
function schaerfe(profil) {
  let s = 0;
  for (let i = 1; i < profil.length; i++) s += (profil[i] - profil[i - 1]) ** 2;
  return s;
}

// Ink above and below the cores of the lines of an ink profile across them:
// {oben, unten} in ink pixels, `oben` towards index 0. A line is a run of
// entries above LUECKE_ANTEIL of the fullest (grain and dust between lines
// leave a gap between them).
function ueberUnter(roh) {
  // Ink along every line (a dark edge, a rule down the page) is no print.
  let min = Infinity;
  for (const w of roh) if (w < min) min = w;
  const profil = roh.map((w) => w - min);
  let max = 0;
  for (const w of profil) if (w > max) max = w;
  const luecke = Math.max(1, LUECKE_ANTEIL * max);
  let oben = 0;
  let unten = 0;
  let i = 0;
  while (i < profil.length) {
    if (profil[i] <= luecke) {
      i++;
      continue;
    }
    let ende = i;
    let spitze = 0;
    while (ende < profil.length && profil[ende] > luecke) spitze = Math.max(spitze, profil[ende++]);
    if (ende - i >= MIN_ZEILE) {
      let k0 = i;
      while (profil[k0] < KERN_ANTEIL * spitze) k0++;
      let k1 = ende - 1;
      while (profil[k1] < KERN_ANTEIL * spitze) k1--;
      for (let r = i; r < k0; r++) oben += profil[r];
      for (let r = k1 + 1; r < ende; r++) unten += profil[r];
    }
    i = ende;
  }
  return { oben, unten };
}

// Whether the lines of the page run down it (true), across it (false) or
// neither clearly (null). Told on a copy so coarse (GROB_MAX_PIXEL) that its
// letters run together into lines: the darkness counted per row in narrow
// strips down the page, and per column in narrow bands across it, jumps
// across the lines and runs on along them, so the direction across the
// lines is the sharper one (see `schaerfe`), by QUER_FAKTOR.
function querFinden(grau, breite, hoehe) {
  const k = Math.max(1, Math.ceil(Math.max(breite, hoehe) / GROB_MAX_PIXEL));
  const gb = Math.floor(breite / k);
  const gh = Math.floor(hoehe / k);
  if (gb < 2 || gh < 2) return null;
  const sb = Math.max(2, Math.ceil(gb / QUER_STREIFEN));
  const sh = Math.max(2, Math.ceil(gh / QUER_STREIFEN));
  const ns = Math.ceil(gb / sb);
  const nb = Math.ceil(gh / sh);
  const zeilen = new Float64Array(ns * gh);
  const spalten = new Float64Array(nb * gb);
  // Per column of the coarse copy: its strip's offset.
  const streifenVon = new Int32Array(gb);
  for (let gx = 0; gx < gb; gx++) streifenVon[gx] = Math.floor(gx / sb) * gh;
  // The darkness of a row's k pixels of one coarse column summed first: the
  // sums are whole numbers, exact in any order.
  for (let y = 0; y < gh * k; y++) {
    const gy = Math.floor(y / k);
    const band = Math.floor(gy / sh) * gb;
    for (let gx = 0, i = y * breite; gx < gb; gx++) {
      let dunkel = 0;
      for (const ende = i + k; i < ende; i++) dunkel += 255 - grau[i];
      zeilen[streifenVon[gx] + gy] += dunkel;
      spalten[band + gx] += dunkel;
    }
  }
  let laengs = 0;
  let ueber = 0;
  for (let j = 0; j < ns; j++) laengs += schaerfe(zeilen.subarray(j * gh, (j + 1) * gh));
  for (let j = 0; j < nb; j++) ueber += schaerfe(spalten.subarray(j * gb, (j + 1) * gb));
  if (ueber > QUER_FAKTOR * laengs) return true;
  if (laengs > QUER_FAKTOR * ueber) return false;
  return null;
}

/**
 * The clockwise turn in degrees (0, 90, 180 or 270) that sets the page of the
 * grey image `grau` (`breite` × `hoehe`) upright. Whether its lines run
 * across or down the page is told on a coarse copy (see `querFinden`); a
 * page whose lines run down is looked at transposed. Which way up is told by
 * the ink (at or below Otsu's threshold) beside the core of each line (the
 * height of the small letters): more of it lies on the side of the ascenders
 * and capitals than on the side of the descenders. The ink is counted per
 * row in narrow strips along the lines, each row following the lines' skew
 * (see `schraeglage`), so that a page lying a few degrees askew keeps its
 * lines apart. A blank page, and one in doubt, lies as it is.
 */
export function drehungFinden(grau, breite, hoehe) {
  return lageMessen(grau, breite, hoehe).drehung;
}

// The turn (see `drehungFinden`) and, where the lines run across the page,
// their skew in degrees (see `schraeglage`); null where it was not measured.
// The grey values are counted once for the threshold and the skew (a page
// transposed has the same count).
function lageMessen(grau, breite, hoehe, verteilung = grauVerteilung(grau)) {
  const quer = querFinden(grau, breite, hoehe);
  // Neither clearly: no lines of text to go by.
  if (quer === null) return { drehung: 0, schraeg: null };
  let g = grau;
  let b = breite;
  let h = hoehe;
  if (quer) {
    // Transposed, the lines run across; the page's head, on the left, is on
    // top (mirrored, which leaves ascenders above and descenders below).
    g = new Uint8Array(grau.length);
    for (let y = 0; y < hoehe; y++) for (let x = 0; x < breite; x++) g[x * hoehe + y] = grau[y * breite + x];
    b = hoehe;
    h = breite;
  }
  const schwelle = otsuSchwelle(g, verteilung);
  const grad = schraeglage(g, b, h, verteilung);
  const schraeg = quer ? null : grad;
  const steigung = Math.tan((grad * Math.PI) / 180);
  // A row follows the lines: pixel (x, y) counts in row y − x·steigung,
  // moved down by `versatz` to stay at or above 0.
  const versatz = Math.ceil(Math.abs(steigung) * b) + 1;
  const lang = h + 2 * versatz;
  const sb = Math.max(STREIFEN_MIN, Math.ceil(b / STREIFEN));
  const ns = Math.ceil(b / sb);
  const zeilen = new Uint32Array(ns * lang);
  let tinte = 0;
  // Paper four pixels at a time (see `hellerAls`).
  const hell = hellerAls(schwelle);
  const worte = hell && g.byteOffset % 4 === 0 ? new Uint32Array(g.buffer, g.byteOffset, g.length >> 2) : null;
  const { plus, oder, und } = hell ?? {};
  for (let y = 0; y < h; y++) {
    for (let x = 0, i = y * b; x < b; x++, i++) {
      if (worte && (i & 3) === 0 && x + 4 <= b) {
        const u = ~worte[i >> 2];
        if (((((u & 0x7f7f7f7f) + plus) | (u & oder)) & (u | und) & 0x80808080) === 0) {
          x += 3;
          i += 3;
          continue;
        }
      }
      if (g[i] <= schwelle) {
        zeilen[Math.floor(x / sb) * lang + y + versatz - Math.round(x * steigung)]++;
        tinte++;
      }
    }
  }
  if (tinte < MIN_TINTE || tinte > 0.5 * b * h) return { drehung: 0, schraeg };
  let oben = 0;
  let unten = 0;
  for (let k = 0; k < ns; k++) {
    const r = ueberUnter(zeilen.subarray(k * lang, (k + 1) * lang));
    oben += r.oben;
    unten += r.unten;
  }
  const beide = oben + unten;
  const kopfueber = beide > 0 && unten - oben > KOPF_ANTEIL * beide;
  const aufrecht = beide > 0 && oben - unten > KOPF_ANTEIL * beide;
  if (!quer) return { drehung: kopfueber ? 180 : 0, schraeg };
  // Lines down the page: their head lies left (a quarter turn clockwise
  // sets it up) or right (three quarters).
  return { drehung: aufrecht ? 90 : kopfueber ? 270 : 0, schraeg };
}

/**
 * The lie of a page found on its grey copy: {drehung, papier, schraeg} with
 * the clockwise turn that sets it upright (see `drehungFinden`, measured on
 * the paper alone), the paper in the copy's pixels (see `papierFinden`) or
 * null, and the skew of a page left as it is, in degrees (see
 * `schraeglage`), where it was measured on the way, or null.
 */
export function lageFinden(grau, breite, hoehe) {
  const verteilung = grauVerteilung(grau);
  const papier = papierFinden(grau, breite, hoehe, verteilung);
  if (!papier) {
    const { drehung, schraeg } = lageMessen(grau, breite, hoehe, verteilung);
    return { drehung, papier: null, schraeg: drehung === 0 ? schraeg : null };
  }
  // The print is looked for inside the paper, off its margin and edges,
  // where no background comes in.
  const mx = Math.round(breite * PAPIER_RAND);
  const my = Math.round(hoehe * PAPIER_RAND);
  const x0 = Math.min(papier.x0 + mx, papier.x1);
  const y0 = Math.min(papier.y0 + my, papier.y1);
  const pb = Math.max(0, papier.x1 - mx - x0);
  const ph = Math.max(0, papier.y1 - my - y0);
  let teil = new Uint8Array(pb * ph);
  for (let y = 0; y < ph; y++) teil.set(grau.subarray((y0 + y) * breite + x0, (y0 + y) * breite + x0 + pb), y * pb);
  // A sheet photographed turned is set level first, the background that
  // turns in beside it made paper (the sheet's own size, within its edges).
  if (papier.winkel) {
    teil = grauGedreht(teil, pb, ph, papier.winkel);
    const [sb, sh] = blattGroesse(pb, ph, papier.winkel).map((l) => l - 2 * Math.max(mx, my));
    const xa = (pb - sb) / 2;
    const ya = (ph - sh) / 2;
    for (let y = 0; y < ph; y++) {
      for (let x = 0; x < pb; x++) if (x < xa || x >= xa + sb || y < ya || y >= ya + sh) teil[y * pb + x] = 255;
    }
  }
  return { drehung: pb > 0 && ph > 0 ? drehungFinden(teil, pb, ph) : 0, papier, schraeg: null };
}

/**
 * Where the rectangle {x0, y0, x1, y1} of an image of `breite` × `hoehe`
 * pixels begins once the image is turned clockwise by `drehung`: {x, y}. A
 * point of the rectangle cut out and turned lies by this much further in the
 * whole image turned.
 */
export function versatzGedreht(rechteck, breite, hoehe, drehung) {
  const { x0, y0, x1, y1 } = rechteck;
  if (drehung === 90) return { x: hoehe - y1, y: x0 };
  if (drehung === 180) return { x: breite - x1, y: hoehe - y1 };
  if (drehung === 270) return { x: y0, y: breite - x1 };
  return { x: x0, y: y0 };
}

const verschoben = (k, dx, dy) =>
  k && typeof k === 'object' ? { ...k, x0: k.x0 + dx, y0: k.y0 + dy, x1: k.x1 + dx, y1: k.y1 + dy } : k;

/**
 * OCR lines (as the engine gives them, with bbox, baseline and words) moved
 * by `dx`, `dy` pixels: lines read on a page cut to its paper put back where
 * they lie on the whole page.
 */
export function zeilenVerschoben(zeilen, dx, dy) {
  if (!dx && !dy) return zeilen;
  return zeilen.map((z) =>
    z
      ? {
          ...z,
          bbox: verschoben(z.bbox, dx, dy),
          baseline: verschoben(z.baseline, dx, dy),
          words: (z.words ?? []).map((w) => (w ? { ...w, bbox: verschoben(w.bbox, dx, dy) } : w)),
        }
      : z,
  );
}

/**
 * Cuts the canvas `c` to its paper, with a white margin, and turns it
 * upright, as `lage` (from `lageFinden` on a grey copy `faktor` times
 * smaller) says. `leinwand(b, h)`
 * makes a canvas, `freigeben(c)` releases one. Gives {c, drehung, versatz,
 * schraeg}: the canvas to read (the same one where nothing is to be done, the
 * old one released otherwise), the turn, where its pixels lie in the whole
 * page turned (see `versatzGedreht`), and the skew of the canvas given back
 * where it was measured (a page left as it is), or null.
 */
export function lageAnwenden(c, lage, faktor, leinwand, freigeben) {
  const drehung = lage?.drehung ?? 0;
  const p = lage?.papier;
  const papier = p
    ? {
        x0: Math.max(0, Math.floor(p.x0 * faktor)),
        y0: Math.max(0, Math.floor(p.y0 * faktor)),
        x1: Math.min(c.width, Math.ceil(p.x1 * faktor)),
        y1: Math.min(c.height, Math.ceil(p.y1 * faktor)),
      }
    : { x0: 0, y0: 0, x1: c.width, y1: c.height };
  const mx0 = p ? Math.round(c.width * PAPIER_RAND) : 0;
  const my0 = p ? Math.round(c.height * PAPIER_RAND) : 0;
  const rechteck = {
    x0: Math.max(0, papier.x0 - mx0),
    y0: Math.max(0, papier.y0 - my0),
    x1: Math.min(c.width, papier.x1 + mx0),
    y1: Math.min(c.height, papier.y1 + my0),
  };
  const versatz = versatzGedreht(rechteck, c.width, c.height, drehung);
  if (!p && drehung === 0) return { c, drehung, versatz, schraeg: lage?.schraeg ?? null };
  const b = rechteck.x1 - rechteck.x0;
  const h = rechteck.y1 - rechteck.y0;
  const quer = drehung === 90 || drehung === 270;
  const neu = leinwand(quer ? h : b, quer ? b : h);
  const ctx = neu.getContext('2d');
  ctx.fillStyle = '#ffffff';
  ctx.fillRect(0, 0, neu.width, neu.height);
  if (drehung === 90) ctx.translate(h, 0);
  else if (drehung === 180) ctx.translate(b, h);
  else if (drehung === 270) ctx.translate(0, b);
  ctx.rotate((drehung * Math.PI) / 180);
  const pb = papier.x1 - papier.x0;
  const ph = papier.y1 - papier.y0;
  // A sheet photographed turned is set level about its middle; the
  // background beside it is left out (the sheet's own size, see
  // `blattGroesse`, and the margin of the cut clip it).
  const winkel = p?.winkel ?? 0;
  if (winkel) {
    const mx = papier.x0 - rechteck.x0 + pb / 2;
    const my = papier.y0 - rechteck.y0 + ph / 2;
    const [sb, sh] = blattGroesse(pb, ph, winkel).map((l) => l + 2 * Math.max(mx0, my0));
    ctx.beginPath();
    ctx.rect(mx - sb / 2, my - sh / 2, sb, sh);
    ctx.clip();
    ctx.translate(mx, my);
    ctx.rotate((-winkel * Math.PI) / 180);
    ctx.translate(-mx, -my);
    ctx.imageSmoothingQuality = 'high';
  }
  ctx.drawImage(c, papier.x0, papier.y0, pb, ph, papier.x0 - rechteck.x0, papier.y0 - rechteck.y0, pb, ph);
  freigeben(c);
  return { c: neu, drehung, versatz, schraeg: null };
}

/**
 * The lie of a page (see `lageFinden`) from an RGBA copy of it of at most
 * LAGE_MAX_PIXEL on its longest side, through its grey (see
 * `grauVerkleinert`).
 */
export function lageAusKopie(rgba, breite, hoehe) {
  const bild = grauVerkleinert(rgba, breite, hoehe, LAGE_MAX_PIXEL);
  return lageFinden(bild.grau, bild.breite, bild.hoehe);
}

/**
 * Finds and sets right the lie of the drawn page on canvas `c` (see
 * `lageFinden`, on a copy of at most LAGE_MAX_PIXEL, and `lageAnwenden`): a
 * page that lies right comes back as it is, after one small copy.
 * `leinwand` and `freigeben` make and release canvases; `finden(rgba,
 * breite, hoehe)` gives (or promises) the lie from the copy's pixels, which
 * it may take over (see `lageAusKopie`, which it is unless given).
 */
export async function aufrichten(c, leinwand, freigeben, finden = lageAusKopie) {
  const f = Math.min(1, LAGE_MAX_PIXEL / Math.max(c.width, c.height));
  const klein = leinwand(Math.max(1, Math.round(c.width * f)), Math.max(1, Math.round(c.height * f)));
  const faktor = c.width / klein.width;
  let kopie;
  try {
    const kctx = klein.getContext('2d', { willReadFrequently: true });
    kctx.imageSmoothingQuality = 'high';
    kctx.drawImage(c, 0, 0, klein.width, klein.height);
    kopie = { rgba: kctx.getImageData(0, 0, klein.width, klein.height).data, breite: klein.width, hoehe: klein.height };
  } finally {
    freigeben(klein);
  }
  const lage = await finden(kopie.rgba, kopie.breite, kopie.hoehe);
  return lageAnwenden(c, lage, faktor, leinwand, freigeben);
}
