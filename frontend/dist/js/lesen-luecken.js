// Print the OCR engine left out. An engine's page layout analysis takes some
// print for a picture or a rule and reads none of it: a table's header on a
// tinted band, a small table fenced by dashed rules on a till receipt, a
// column beside a framed box. Such print is found on the page's grey image as
// ink that no word the engine read covers, and each stretch of it is read
// again on its own; only the words read inside that stretch join the page.
// Pure: runs in the page and in Node alike.
import { otsuSchwelle } from './bild-kern.js';

// The ink is counted in square cells of about this many points.
const ZELLE_PT = 1;
// A cell is ink where at least this share of its pixels is at or below the
// page's threshold (a speck of dust fills a cell or two, never a stretch).
const ZELLE_TINTE = 0.08;
// A word's box keeps this many points around it covered: the ink of its
// letters reaches a little past the box the engine gives.
const WORT_RAND_PT = 2;
// Uncovered ink cells this close side by side (a gap between letters) or one
// above the other form one piece.
const FUGE_QUER_PT = 6;
const FUGE_HOCH_PT = 2;
// A piece of print is at least this high (a rule is thinner, dust smaller)
// and at most this high (a picture, a printed square code).
const MIN_HOEHE_PT = 4;
const MAX_HOEHE_PT = 40;
// A piece whose box is filled with ink to this share is a bar or a block of
// colour, no print (letters leave paper between their strokes).
const MAX_DICHTE = 0.95;
// Of what was read again, a line is taken only where the engine is this sure
// of its words on average: a stretch that holds no print (a pattern, a
// stamp) reads as noise.
const MIN_KONFIDENZ = 60;
// The engine reads a stretch in a rectangle around it, this share of its
// pieces' height wider on every side (at least RAND_MIN_PT): print cut to
// its ink leaves the engine no margin to find its lines in. Pieces whose
// rectangles meet are one stretch (the columns of a row, the rows of a
// small table).
const RAND_ANTEIL = 0.6;
const RAND_MIN_PT = 12;
// A stretch worth reading again is at least this wide, with at least this
// many ink cells.
const MIN_BREITE_PT = 10;
const MIN_ZELLEN = 24;
/** Most stretches read again on one page; the inkiest first. */
export const LUECKEN_HOECHSTENS = 6;

function kastenGueltig(k) {
  return !!k && [k.x0, k.y0, k.x1, k.y1].every(Number.isFinite) && k.x1 > k.x0 && k.y1 > k.y0;
}

/**
 * The stretches of print that no word of the engine's lines `zeilen` covers,
 * on the grey image `grau` (one byte a pixel, `breite` × `hoehe`, drawn at
 * `pixelJePunkt` pixels per point, in the frame of the engine's boxes): per
 * stretch `kasten` {x0, y0, x1, y1}, the box of its ink, and `rechteck`
 * {left, top, width, height}, where the engine is to read it. At most
 * LUECKEN_HOECHSTENS, the inkiest first.
 */
export function ausgelasseneBereiche(zeilen, grau, breite, hoehe, pixelJePunkt) {
  if (!grau || breite < 1 || hoehe < 1 || !(pixelJePunkt > 0) || grau.length < breite * hoehe) return [];
  const c = Math.max(1, Math.round(ZELLE_PT * pixelJePunkt));
  const gb = Math.ceil(breite / c);
  const gh = Math.ceil(hoehe / c);
  const schwelle = otsuSchwelle(grau.subarray(0, breite * hoehe));
  const zaehler = new Uint16Array(gb * gh);
  for (let y = 0; y < hoehe; y++) {
    const zeile = Math.floor(y / c) * gb;
    for (let x = 0, i = y * breite; x < breite; x++, i++) if (grau[i] <= schwelle) zaehler[zeile + Math.floor(x / c)]++;
  }
  const tinte = new Uint8Array(gb * gh);
  const mindestens = Math.max(1, Math.ceil(ZELLE_TINTE * c * c));
  for (let k = 0; k < tinte.length; k++) tinte[k] = zaehler[k] >= mindestens ? 1 : 0;
  // Covered: every word's box with its margin.
  const rand = Math.ceil((WORT_RAND_PT * pixelJePunkt) / c);
  const gelesen = new Uint8Array(gb * gh);
  for (const z of zeilen ?? []) {
    for (const w of z?.words ?? []) {
      if (!kastenGueltig(w?.bbox)) continue;
      const gx0 = Math.max(0, Math.floor(w.bbox.x0 / c) - rand);
      const gx1 = Math.min(gb - 1, Math.floor(w.bbox.x1 / c) + rand);
      const gy0 = Math.max(0, Math.floor(w.bbox.y0 / c) - rand);
      const gy1 = Math.min(gh - 1, Math.floor(w.bbox.y1 / c) + rand);
      for (let gy = gy0; gy <= gy1; gy++) gelesen.fill(1, gy * gb + gx0, gy * gb + gx1 + 1);
    }
  }
  for (let k = 0; k < tinte.length; k++) if (gelesen[k]) tinte[k] = 0;
  // A piece close beside a word read on its row is the rest of that word,
  // read wrong: reading it again alone only adds a fragment.
  const nebenGelesenem = (x0, y0, x1, y1) => {
    const weite = y1 - y0 + 1;
    for (let gy = y0; gy <= y1; gy++) {
      for (let gx = Math.max(0, x0 - weite); gx < x0; gx++) if (gelesen[gy * gb + gx]) return true;
      for (let gx = x1 + 1; gx <= Math.min(gb - 1, x1 + weite); gx++) if (gelesen[gy * gb + gx]) return true;
    }
    return false;
  };
  // Stretches: uncovered ink cells joined across the gaps FUGE_QUER_PT and FUGE_HOCH_PT.
  const fq = Math.max(1, Math.round((FUGE_QUER_PT * pixelJePunkt) / c));
  const fh = Math.max(1, Math.round((FUGE_HOCH_PT * pixelJePunkt) / c));
  const marke = new Int32Array(gb * gh).fill(-1);
  const stapel = [];
  const stuecke = [];
  for (let start = 0; start < tinte.length; start++) {
    if (!tinte[start] || marke[start] !== -1) continue;
    let x0 = gb;
    let y0 = gh;
    let x1 = -1;
    let y1 = -1;
    let zellen = 0;
    marke[start] = start;
    stapel.push(start);
    while (stapel.length > 0) {
      const k = stapel.pop();
      const gx = k % gb;
      const gy = (k - gx) / gb;
      zellen++;
      x0 = Math.min(x0, gx);
      x1 = Math.max(x1, gx);
      y0 = Math.min(y0, gy);
      y1 = Math.max(y1, gy);
      for (let ny = Math.max(0, gy - fh); ny <= Math.min(gh - 1, gy + fh); ny++) {
        for (let nx = Math.max(0, gx - fq); nx <= Math.min(gb - 1, gx + fq); nx++) {
          const m = ny * gb + nx;
          if (tinte[m] && marke[m] === -1) {
            marke[m] = start;
            stapel.push(m);
          }
        }
      }
    }
    const hochPt = ((y1 - y0 + 1) * c) / pixelJePunkt;
    if (hochPt < MIN_HOEHE_PT || hochPt > MAX_HOEHE_PT || nebenGelesenem(x0, y0, x1, y1)) continue;
    if (zellen > MAX_DICHTE * (x1 - x0 + 1) * (y1 - y0 + 1)) continue;
    const kasten = { x0: x0 * c, y0: y0 * c, x1: Math.min(breite, (x1 + 1) * c), y1: Math.min(hoehe, (y1 + 1) * c) };
    const r = Math.max(RAND_ANTEIL * (kasten.y1 - kasten.y0), RAND_MIN_PT * pixelJePunkt);
    const um = { x0: kasten.x0 - r, y0: kasten.y0 - r, x1: kasten.x1 + r, y1: kasten.y1 + r };
    stuecke.push({ kasten, um, zellen, teile: [kasten] });
  }
  // Pieces whose rectangles meet, or that stand in one row (the columns of a
  // table's row), make one stretch, until none are left to join.
  const reihe = (a, b) => Math.min(a.y1, b.y1) - Math.max(a.y0, b.y0) >= 0.5 * Math.min(a.y1 - a.y0, b.y1 - b.y0);
  const trifft = (a, b) =>
    (a.um.x0 < b.um.x1 && b.um.x0 < a.um.x1 && a.um.y0 < b.um.y1 && b.um.y0 < a.um.y1) || reihe(a.kasten, b.kasten);
  const vereint = (a, b) => ({ x0: Math.min(a.x0, b.x0), y0: Math.min(a.y0, b.y0), x1: Math.max(a.x1, b.x1), y1: Math.max(a.y1, b.y1) });
  let bereiche = stuecke;
  for (let weiter = true; weiter; ) {
    weiter = false;
    const neu = [];
    for (const s of bereiche) {
      const t = neu.find((n) => trifft(n, s));
      if (!t) {
        neu.push({ ...s });
        continue;
      }
      t.kasten = vereint(t.kasten, s.kasten);
      t.um = vereint(t.um, s.um);
      t.zellen += s.zellen;
      t.teile.push(...s.teile);
      weiter = true;
    }
    bereiche = neu;
  }
  return bereiche
    .filter((b) => (b.kasten.x1 - b.kasten.x0) / pixelJePunkt >= MIN_BREITE_PT && b.zellen >= MIN_ZELLEN)
    .sort((a, b) => b.zellen - a.zellen)
    .slice(0, LUECKEN_HOECHSTENS)
    .map(({ kasten, um, teile }) => {
      const left = Math.max(0, Math.round(um.x0));
      const top = Math.max(0, Math.round(um.y0));
      const right = Math.min(breite, Math.round(um.x1));
      const bottom = Math.min(hoehe, Math.round(um.y1));
      return { kasten, teile, rechteck: { left, top, width: right - left, height: bottom - top } };
    });
}

/**
 * The rectangle {left, top, width, height} of the grey image `grau` (one
 * byte a pixel, `breite` wide) as a binary PGM, for the engine to read on
 * its own: a stretch costs the engine its own pixels, not the whole page's.
 */
export function grauAusschnitt(grau, breite, { left, top, width, height }) {
  const kopf = new TextEncoder().encode(`P5\n${width} ${height}\n255\n`);
  const pgm = new Uint8Array(kopf.length + width * height);
  pgm.set(kopf);
  for (let y = 0; y < height; y++) {
    const von = (top + y) * breite + left;
    pgm.set(grau.subarray(von, von + width), kopf.length + y * width);
  }
  return pgm;
}

/**
 * The engine's lines `zeilen` with what was read again in each stretch
 * (`gelesen`, one list of lines per stretch of `bereiche`) added as lines of
 * their own: only the words whose middle lies in the stretch's box (the
 * margin around it holds print already read), and only lines left with a
 * letter or digit whose words the engine read with a mean confidence of
 * MIN_KONFIDENZ or more.
 */
export function ausgelasseneErgaenzt(zeilen, bereiche, gelesen) {
  const dazu = [];
  bereiche.forEach((b, k) => {
    for (const z of gelesen[k] ?? []) {
      const words = (z?.words ?? []).filter((w) => {
        if (!kastenGueltig(w?.bbox)) return false;
        const mx = (w.bbox.x0 + w.bbox.x1) / 2;
        const my = (w.bbox.y0 + w.bbox.y1) / 2;
        return b.teile.some((t) => mx >= t.x0 && mx <= t.x1 && my >= t.y0 && my <= t.y1);
      });
      const mitText = words.filter((w) => /[\p{L}\d]/u.test(w.text ?? ''));
      const sicherheit = mitText.reduce((summe, w) => summe + (Number.isFinite(w.confidence) ? w.confidence : 0), 0);
      if (mitText.length === 0 || sicherheit < MIN_KONFIDENZ * mitText.length) continue;
      dazu.push(words.length === (z.words ?? []).length ? z : { ...z, words });
    }
  });
  return dazu.length === 0 ? zeilen : [...zeilen, ...dazu];
}
