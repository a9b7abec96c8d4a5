// Pure image steps for scanned pages: a grey copy of bounded size, the skew
// of the page's text lines, a global threshold, light text on dark fields
// turned into dark text on paper and the grey page image for the OCR engine.
// Nothing here needs a browser, so the same module runs in the page and in
// Node.

/** Longest side of the grey copy on which the skew is measured, in pixels. */
export const SCHRAEG_MAX_PIXEL = 1200;
/** Largest skew that is looked for, in degrees either way. */
export const SCHRAEG_MAX_GRAD = 5;
/** A measured skew below this many degrees leaves the page as it is. */
export const SCHRAEG_MIN_GRAD = 0.1;

// Coarse search in steps of half a degree, then fine steps around the best.
const GROB_SCHRITT = 0.5;
const FEIN_SCHRITT = 0.05;
// At most this many ink pixels take part in the projections.
const MAX_TINTE = 200000;
// Too little ink for lines: a blank or nearly blank page.
const MIN_TINTE = 200;

// Whether the machine stores numbers with their lowest byte first (the byte
// order of a pixel read as one number).
const KLEIN_ZUERST = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;

// The grey of a pixel whose three channels are all v, by the same sum as any other.
const GRAU_GLEICH = Uint8Array.from({ length: 256 }, (_, v) => Math.round(0.299 * v + 0.587 * v + 0.114 * v));

/**
 * A grey copy of an RGBA image whose longer side is at most `maxSeite`
 * pixels: each grey pixel is the mean of a square block of the original
 * (0.299 R + 0.587 G + 0.114 B). Gives {grau, breite, hoehe, faktor} with
 * `faktor` the block size (1 when the image was small enough).
 */
export function grauVerkleinert(rgba, breite, hoehe, maxSeite = SCHRAEG_MAX_PIXEL) {
  const faktor = Math.max(1, Math.ceil(Math.max(breite, hoehe) / maxSeite));
  const kb = Math.max(1, Math.floor(breite / faktor));
  const kh = Math.max(1, Math.floor(hoehe / faktor));
  const grau = new Uint8Array(kb * kh);
  // Small enough already: each grey pixel is its own block. A pixel whose
  // three channels agree (a scan) takes its grey from a table of the same sums.
  if (faktor === 1 && KLEIN_ZUERST && rgba.byteOffset % 4 === 0) {
    // Four bytes of a pixel read as one number: its three channels agree
    // when its lowest three bytes do, and its grey is then their value
    // (GRAU_GLEICH gives every value back).
    const pixel = new Int32Array(rgba.buffer, rgba.byteOffset, Math.min(rgba.length >> 2, breite * hoehe));
    for (let y = 0, k = 0; y < kh; y++) {
      for (let j = y * breite, x = 0; x < kb; x++, j++, k++) {
        const v = pixel[j];
        const r = v & 0xff;
        if (((v ^ (v >>> 8)) & 0xffff) === 0) grau[k] = r;
        else grau[k] = Math.round(0.299 * r + 0.587 * ((v >>> 8) & 0xff) + 0.114 * ((v >>> 16) & 0xff));
      }
    }
    return { grau, breite: kb, hoehe: kh, faktor };
  }
  if (faktor === 1) {
    for (let y = 0, k = 0; y < kh; y++) {
      for (let i = y * breite * 4, x = 0; x < kb; x++, i += 4, k++) {
        const r = rgba[i];
        grau[k] =
          r === rgba[i + 1] && r === rgba[i + 2]
            ? GRAU_GLEICH[r]
            : Math.round(0.299 * r + 0.587 * rgba[i + 1] + 0.114 * rgba[i + 2]);
      }
    }
    return { grau, breite: kb, hoehe: kh, faktor };
  }
  const summe = new Float64Array(kb * kh);
  for (let y = 0; y < kh * faktor; y++) {
    const zeile = Math.floor(y / faktor) * kb;
    let i = y * breite * 4;
    for (let x = 0; x < kb * faktor; x++, i += 4) {
      summe[zeile + Math.floor(x / faktor)] += 0.299 * rgba[i] + 0.587 * rgba[i + 1] + 0.114 * rgba[i + 2];
    }
  }
  const flaeche = faktor * faktor;
  for (let i = 0; i < grau.length; i++) grau[i] = Math.round(summe[i] / flaeche);
  return { grau, breite: kb, hoehe: kh, faktor };
}

/**
 * A page image as the OCR engine takes it when the page is grey: a binary
 * PGM (P5), one byte per pixel, from an opaque RGBA image whose every pixel
 * has R = G = B. The engine reads the same grey values it would take from the
 * colour image (its thresholds per channel and its grey conversion agree on
 * such pixels) from a quarter of the bytes, without decoding a PNG. null when
 * a pixel has colour or is not opaque: such a page goes to the engine as it
 * is drawn.
 */
export function grauPgm(rgba, breite, hoehe) {
  const kopf = new TextEncoder().encode(`P5\n${breite} ${hoehe}\n255\n`);
  const n = breite * hoehe;
  if (rgba.length < 4 * n) return null;
  // The grey values begin on a word of the buffer, so that the steps after
  // may pass over them four at a time.
  const vor = (4 - (kopf.length % 4)) % 4;
  const pgm = new Uint8Array(new ArrayBuffer(vor + kopf.length + n), vor);
  pgm.set(kopf);
  // Four bytes of a pixel read as one number: grey and opaque is one
  // comparison.
  const bytes = rgba.byteOffset % 4 === 0 ? rgba : rgba.slice(0, 4 * n);
  const pixel = new Int32Array(bytes.buffer, bytes.byteOffset, n);
  const grau = pgm.subarray(kopf.length);
  if (KLEIN_ZUERST) {
    for (let k = 0; k < n; k++) {
      const v = pixel[k];
      const w = v & 0xff;
      if (v !== ((w * 0x010101) | -0x1000000)) return null;
      grau[k] = w;
    }
  } else {
    for (let k = 0; k < n; k++) {
      const v = pixel[k];
      const w = v >>> 24;
      if (v !== ((w * 0x01010100) | 0xff)) return null;
      grau[k] = w;
    }
  }
  return pgm;
}

/**
 * The grey of an RGBA image, one byte a pixel (0.299 R + 0.587 G + 0.114 B,
 * rounded), as the OCR engine sees a page with colour.
 */
export function grauAusRgba(rgba, breite, hoehe) {
  const n = breite * hoehe;
  const grau = new Uint8Array(n);
  // Four bytes of a pixel read as one number: a pixel whose three channels
  // agree has their value as its grey (see GRAU_GLEICH).
  if (KLEIN_ZUERST && rgba.byteOffset % 4 === 0 && rgba.length >= 4 * n) {
    const pixel = new Int32Array(rgba.buffer, rgba.byteOffset, n);
    for (let k = 0; k < n; k++) {
      const v = pixel[k];
      const r = v & 0xff;
      if (((v ^ (v >>> 8)) & 0xffff) === 0) grau[k] = r;
      else grau[k] = Math.round(0.299 * r + 0.587 * ((v >>> 8) & 0xff) + 0.114 * ((v >>> 16) & 0xff));
    }
    return grau;
  }
  for (let k = 0, i = 0; k < n; k++, i += 4) {
    grau[k] = Math.round(0.299 * rgba[i] + 0.587 * rgba[i + 1] + 0.114 * rgba[i + 2]);
  }
  return grau;
}

/**
 * How many pixels of the grey image `grau` have each grey value 0–255.
 */
export function grauVerteilung(grau) {
  return grauZaehlen(grau, grau.length);
}

// The count of the first `n` grey values of `grau`. Four counts side by side,
// a pixel to each in turn: paper is one grey again and again, and counting
// it into one place would make each count wait for the one before.
function grauZaehlen(grau, n) {
  const teile = new Uint32Array(1024);
  let k = 0;
  for (; k + 3 < n; k += 4) {
    teile[grau[k]]++;
    teile[256 + grau[k + 1]]++;
    teile[512 + grau[k + 2]]++;
    teile[768 + grau[k + 3]]++;
  }
  for (; k < n; k++) teile[grau[k]]++;
  const verteilung = new Uint32Array(256);
  for (let w = 0; w < 256; w++) verteilung[w] = teile[w] + teile[256 + w] + teile[512 + w] + teile[768 + w];
  return verteilung;
}

/**
 * Otsu's threshold of grey values 0–255: the level that best splits them
 * into a dark and a light class. Values at or below it count as ink.
 * `verteilung`, when given, is the grey values' count (see
 * `grauVerteilung`), so that a caller who has it counts them once.
 */
export function otsuSchwelle(grau, verteilung = grauVerteilung(grau)) {
  const n = grau.length;
  let summeAlle = 0;
  for (let w = 0; w < 256; w++) summeAlle += w * verteilung[w];
  let dunkel = 0;
  let summeDunkel = 0;
  let beste = 0;
  let schwelle = 127;
  for (let w = 0; w < 256; w++) {
    dunkel += verteilung[w];
    if (dunkel === 0) continue;
    const hell = n - dunkel;
    if (hell === 0) break;
    summeDunkel += w * verteilung[w];
    const mDunkel = summeDunkel / dunkel;
    const mHell = (summeAlle - summeDunkel) / hell;
    const zwischen = dunkel * hell * (mDunkel - mHell) ** 2;
    if (zwischen > beste) {
      beste = zwischen;
      schwelle = w;
    }
  }
  return schwelle;
}

// How sharply the ink falls into rows when the page is turned back by
// `grad`: the sum of the squared row counts, highest when the text lines lie
// level. Rows are one pixel of the grey copy.
function schaerfe(xs, ys, anzahl, grad, hoehe, breite, zaehler) {
  const w = (grad * Math.PI) / 180;
  const sin = Math.sin(w);
  const cos = Math.cos(w);
  // Rows may reach above the top and below the bottom by the turn.
  const versatz = Math.ceil(breite * Math.abs(sin)) + 1;
  zaehler.fill(0, 0, hoehe + 2 * versatz + 2);
  // Each pixel is shared between the two rows it lies between, so that the
  // score does not jump with where the rows happen to cut the lines.
  for (let i = 0; i < anzahl; i++) {
    const lage = ys[i] * cos - xs[i] * sin + versatz;
    const r = Math.floor(lage);
    const anteil = lage - r;
    zaehler[r] += 1 - anteil;
    zaehler[r + 1] += anteil;
  }
  let summe = 0;
  for (let r = 0; r < hoehe + 2 * versatz + 2; r++) summe += zaehler[r] * zaehler[r];
  return summe;
}

/**
 * The skew of a page in degrees, measured on a grey image (one byte per
 * pixel, as from `grauVerkleinert`): the angle by which its text lines are
 * turned clockwise (y growing downwards), between −SCHRAEG_MAX_GRAD and
 * +SCHRAEG_MAX_GRAD. The ink is projected onto rows for a range of angles,
 * coarse then fine, and the angle at which the rows come out sharpest wins.
 * 0 for a page without enough ink or whose skew lies below SCHRAEG_MIN_GRAD.
 * `verteilung`, when given, is the image's count of grey values.
 */
export function schraeglage(grau, breite, hoehe, verteilung = null) {
  if (!grau || breite < 2 || hoehe < 2) return 0;
  // The grey values are counted once (or come counted, see
  // `grauVerteilung`): the threshold, the lightest grey and the ink all come
  // from that count.
  verteilung ??= grauVerteilung(grau);
  const schwelle = otsuSchwelle(grau, verteilung);
  // Ink must stand out from the paper; a page of one grey has none.
  let hellste = 255;
  while (hellste > 0 && verteilung[hellste] === 0) hellste--;
  if (hellste - schwelle < 40) return 0;
  let tinte = 0;
  for (let w = 0; w <= schwelle; w++) tinte += verteilung[w];
  if (tinte < MIN_TINTE) return 0;
  const schritt = Math.max(1, Math.ceil(tinte / MAX_TINTE));
  const xs = new Float64Array(Math.ceil(tinte / schritt));
  const ys = new Float64Array(xs.length);
  let anzahl = 0;
  let k = 0;
  // Paper four pixels at a time (see `hellerAls`).
  const hell = hellerAls(schwelle);
  const worte = hell ? wortSicht(grau) : null;
  const { plus, oder, und } = hell ?? {};
  for (let y = 0; y < hoehe; y++) {
    for (let x = 0, i = y * breite; x < breite; x++, i++) {
      if (worte && (i & 3) === 0 && x + 4 <= breite) {
        const u = ~worte[i >> 2];
        if (((((u & 0x7f7f7f7f) + plus) | (u & oder)) & (u | und) & 0x80808080) === 0) {
          x += 3;
          i += 3;
          continue;
        }
      }
      if (grau[i] > schwelle) continue;
      if (k++ % schritt !== 0) continue;
      xs[anzahl] = x - breite / 2;
      ys[anzahl] = y;
      anzahl++;
    }
  }
  const zaehler = new Float64Array(hoehe + 2 * (breite + 2));
  const suchen = (von, bis, s) => {
    let besterWinkel = 0;
    let beste = -1;
    for (let n = 0; von + n * s <= bis + 1e-9; n++) {
      const grad = von + n * s;
      const wert = schaerfe(xs, ys, anzahl, grad, hoehe, breite, zaehler);
      if (wert > beste) {
        beste = wert;
        besterWinkel = grad;
      }
    }
    return besterWinkel;
  };
  const grob = suchen(-SCHRAEG_MAX_GRAD, SCHRAEG_MAX_GRAD, GROB_SCHRITT);
  const fein = suchen(grob - GROB_SCHRITT, grob + GROB_SCHRITT, FEIN_SCHRITT);
  const grad = Math.round(fein * 100) / 100;
  return Math.abs(grad) < SCHRAEG_MIN_GRAD || Math.abs(grad) > SCHRAEG_MAX_GRAD ? 0 : grad;
}

// Dark fields are looked for in square cells of this many points; a field
// must be at least this many cells high and wide (a table header of small
// print with its padding; no stroke of a bold letter is that wide and high)
// and mostly dark within its box.
const FELD_ZELLE_PT = 3;
const FELD_MIN_ZELLEN_HOCH = 3;
const FELD_MIN_ZELLEN_BREIT = 8;
const FELD_MIN_FUELLUNG = 0.5;
// Grey at or below this is dark; a cell with more than half of its pixels
// dark lies on a dark field.
const DUNKEL = 128;
// 1 for a value v whose pixel (v, v, v) is dark by the same sum as any other.
const DUNKEL_GLEICH = Uint8Array.from({ length: 256 }, (_, v) => (0.299 * v + 0.587 * v + 0.114 * v <= DUNKEL ? 1 : 0));

/**
 * Light text on dark fields (a table header printed white on a dark band, a
 * coloured sidebar) turned into dark text on light paper, in place, in an
 * RGBA image drawn at `pixelJePunkt` pixels per point: OCR engines read dark
 * print on light paper and lose most of the other. The page is cut into cells
 * of FELD_ZELLE_PT points; a cell whose pixels are mostly dark lies on a
 * field; touching cells form a field, and one as large as a line of small
 * print with its padding, taken with the cells of light print between its
 * dark cells in a row, has its grey stretched from its background (its
 * median, to paper white) to white (to black). Cells of dark ink on paper,
 * strokes of bold letters and rules make no such field and stay as they are.
 * Gives the number of fields turned.
 *
 * With `kanaele` 1 the image is a grey one of one byte per pixel (as in
 * `grauPgm`), turned the same way: a grey RGBA pixel's grey is its value.
 */
export function dunkleFelderAufhellen(pixel, breite, hoehe, pixelJePunkt, kanaele = 4) {
  if (!pixel || breite < 1 || hoehe < 1 || !(pixelJePunkt > 0)) return 0;
  const zelle = Math.max(2, Math.round(FELD_ZELLE_PT * pixelJePunkt));
  const zb = Math.ceil(breite / zelle);
  const zh = Math.ceil(hoehe / zelle);
  const dunkel = new Uint32Array(zb * zh);
  // A grey page: dark pixels counted into their cells, paper passed over
  // four pixels at a time (see `hellerAls`).
  const worte = kanaele === 1 ? wortSicht(pixel) : null;
  const wortweise = worte !== null && worte.length > 0;
  // An RGBA page four bytes a pixel read as one number.
  const rgbaWorte =
    kanaele !== 1 && KLEIN_ZUERST && pixel.byteOffset % 4 === 0 && pixel.length >= 4 * breite * hoehe
      ? new Int32Array(pixel.buffer, pixel.byteOffset, breite * hoehe)
      : null;
  if (wortweise) {
    const { plus, oder, und } = hellerAls(DUNKEL);
    const zelleVon = new Int32Array(breite);
    for (let x = 0; x < breite; x++) zelleVon[x] = Math.floor(x / zelle);
    for (let y = 0; y < hoehe; y++) {
      const zeile = Math.floor(y / zelle) * zb;
      for (let x = 0, i = y * breite; x < breite; x++, i++) {
        if ((i & 3) === 0 && x + 4 <= breite) {
          const u = ~worte[i >> 2];
          if (((((u & 0x7f7f7f7f) + plus) | (u & oder)) & (u | und) & 0x80808080) === 0) {
            x += 3;
            i += 3;
            continue;
          }
        }
        if (pixel[i] <= DUNKEL) dunkel[zeile + zelleVon[x]]++;
      }
    }
  }
  for (let y = 0; y < hoehe && !wortweise; y++) {
    const zeile = Math.floor(y / zelle) * zb;
    // One cell's stretch of the row at a time.
    for (let zx = 0, x0 = 0; x0 < breite; zx++, x0 += zelle) {
      const x1 = Math.min(x0 + zelle, breite);
      let n = 0;
      if (kanaele === 1) {
        for (let i = y * breite + x0, ende = y * breite + x1; i < ende; i++) if (pixel[i] <= DUNKEL) n++;
      } else if (rgbaWorte) {
        // A pixel whose channels agree is dark as its value is (see DUNKEL_GLEICH).
        for (let k = y * breite + x0, ende = y * breite + x1; k < ende; k++) {
          const v = rgbaWorte[k];
          if (((v ^ (v >>> 8)) & 0xffff) === 0) n += DUNKEL_GLEICH[v & 0xff];
          else if (0.299 * (v & 0xff) + 0.587 * ((v >>> 8) & 0xff) + 0.114 * ((v >>> 16) & 0xff) <= DUNKEL) n++;
        }
      } else {
        for (let i = (y * breite + x0) * 4, ende = (y * breite + x1) * 4; i < ende; i += 4) {
          if (0.299 * pixel[i] + 0.587 * pixel[i + 1] + 0.114 * pixel[i + 2] <= DUNKEL) n++;
        }
      }
      dunkel[zeile + zx] += n;
    }
  }
  const feld = new Uint8Array(zb * zh);
  for (let zy = 0; zy < zh; zy++) {
    const h = Math.min(zelle, hoehe - zy * zelle);
    for (let zx = 0; zx < zb; zx++) {
      const b = Math.min(zelle, breite - zx * zelle);
      if (2 * dunkel[zy * zb + zx] > b * h) feld[zy * zb + zx] = 1;
    }
  }
  // Touching cells, one field at a time (4-neighbours, an explicit stack).
  const marke = new Int32Array(zb * zh).fill(-1);
  const stapel = new Int32Array(zb * zh);
  let gedreht = 0;
  for (let start = 0; start < zb * zh; start++) {
    if (!feld[start] || marke[start] !== -1) continue;
    const zellen = [];
    let oben = zh;
    let unten = -1;
    let links = zb;
    let rechts = -1;
    let n = 0;
    stapel[n++] = start;
    marke[start] = start;
    while (n > 0) {
      const k = stapel[--n];
      zellen.push(k);
      const zx = k % zb;
      const zy = (k - zx) / zb;
      oben = Math.min(oben, zy);
      unten = Math.max(unten, zy);
      links = Math.min(links, zx);
      rechts = Math.max(rechts, zx);
      const nachbarn = [zx > 0 ? k - 1 : -1, zx + 1 < zb ? k + 1 : -1, zy > 0 ? k - zb : -1, zy + 1 < zh ? k + zb : -1];
      for (const m of nachbarn) {
        if (m >= 0 && feld[m] && marke[m] === -1) {
          marke[m] = start;
          stapel[n++] = m;
        }
      }
    }
    const hoch = unten - oben + 1;
    const breit = rechts - links + 1;
    if (hoch < FELD_MIN_ZELLEN_HOCH || breit < FELD_MIN_ZELLEN_BREIT) continue;
    if (zellen.length < FELD_MIN_FUELLUNG * hoch * breit) continue;
    // Cells of light print are mostly light: a row of the field takes every
    // cell between its leftmost and rightmost dark one.
    const von = new Int32Array(hoch).fill(zb);
    const bis = new Int32Array(hoch).fill(-1);
    for (const k of zellen) {
      const zx = k % zb;
      const r = (k - zx) / zb - oben;
      von[r] = Math.min(von[r], zx);
      bis[r] = Math.max(bis[r], zx);
    }
    const ganz = [];
    for (let r = 0; r < hoch; r++) for (let zx = von[r]; zx <= bis[r]; zx++) ganz.push((oben + r) * zb + zx);
    feldAufhellen(pixel, kanaele, breite, hoehe, zelle, zb, ganz);
    gedreht++;
  }
  return gedreht;
}

// The grey of a field's pixels stretched so that its background (the median
// grey of its cells) becomes paper white and white becomes black.
function feldAufhellen(pixel, kanaele, breite, hoehe, zelle, zb, zellen) {
  const verteilung = new Float64Array(256);
  const grau =
    kanaele === 1 ? (i) => pixel[i] : (i) => Math.round(0.299 * pixel[i] + 0.587 * pixel[i + 1] + 0.114 * pixel[i + 2]);
  const jePixel = (f) => {
    for (const k of zellen) {
      const x0 = (k % zb) * zelle;
      const y0 = Math.floor(k / zb) * zelle;
      for (let y = y0; y < Math.min(y0 + zelle, hoehe); y++) {
        for (let x = x0, i = (y * breite + x0) * kanaele; x < Math.min(x0 + zelle, breite); x++, i += kanaele) f(i);
      }
    }
  };
  let anzahl = 0;
  jePixel((i) => {
    verteilung[grau(i)]++;
    anzahl++;
  });
  let grund = 0;
  for (let summe = 0; grund < 255; grund++) {
    summe += verteilung[grund];
    if (2 * summe >= anzahl) break;
  }
  const spanne = Math.max(1, 255 - grund);
  jePixel((i) => {
    const w = Math.max(0, Math.min(255, Math.round((255 * (255 - grau(i))) / spanne)));
    pixel[i] = w;
    if (kanaele === 1) return;
    pixel[i + 1] = w;
    pixel[i + 2] = w;
  });
}

// Table rules: a run of pixels noticeably darker than the paper (by
// LINIE_KONTRAST grey levels, which takes in a light grid's grey as well as
// black) at least LINIE_MIN_PT long down a column or LINIE_MIN_QUER_PT
// across a row, gaps of up to LINIE_LUECKE pixels bridged (grain and JPEG
// break a light line), and at most LINIE_DICKE_PT thick across it. No
// stroke of a letter is that long; a shaded row or a coloured band is far
// thicker. Across, a rule runs the width of a table or a box; a logo's
// swash, flat over a stretch, is shorter.
const LINIE_KONTRAST = 24;
const LINIE_MIN_PT = 36;
const LINIE_MIN_QUER_PT = 72;
const LINIE_LUECKE = 1;
// A rule is solid: at least this share of its run is dark. A row through
// small print touching from letter to letter has a gap at every letter.
const LINIE_DICHTE = 0.9;
// A rule is even: along its run the grey changes by at most this much from
// pixel to pixel on average (the grain of the paper). A row through small
// print on a shaded field, dark from stem to blurred counter, changes by
// far more at every stroke.
const LINIE_UNRUHE = 8;
const LINIE_DICKE_PT = 2.5;
// A rule stands alone: bars with another this close beside them are a
// barcode or a hatching, which the engine takes as a picture.
const LINIE_NACHBAR_PT = 6;
// A rule's blurred edge, up to LINIE_SAUM_PT either side of its core and
// darker than the paper by LINIE_SAUM_KONTRAST, is painted with it: left
// standing, it still reads as a row of specks. A stroke crosses a rule where
// ink reaches further than that edge on both sides.
const LINIE_SAUM_PT = 1;
const LINIE_SAUM_KONTRAST = 10;

// The grey of the paper: the median of the page (a page of print is mostly paper).
function papierGrau(grauwerte, n) {
  const verteilung = grauZaehlen(grauwerte, n);
  let summe = 0;
  for (let w = 0; w < 256; w++) {
    summe += verteilung[w];
    if (2 * summe >= n) return w;
  }
  return 255;
}

// A rule may be dashed or dotted: marks of about one length, one after
// another at one pitch along a line (a mark or two lost to grain or blur
// may leave a step of two or three), the pitch at most this many points
// (a text line's pitch down a column of the same letters is larger), at
// least this many marks, together as long as a solid rule. A mark's length
// keeps to the first's within a half (at least a pixel), a step to the
// steps so far within a quarter (at least a pixel and a half: grain and
// blur); one mark in STRICHEL_AUSREISSER may miss either, or be thick or
// touch other ink.
const STRICHEL_TAKT_PT = 6;
const STRICHEL_MIN_MARKEN = 6;
const STRICHEL_SPIEL = 0.25;
const STRICHEL_AUSREISSER = 8;
// A rule's dashes or dots leave gaps: they cover at most this share of
// their pitch. A row of typed dashes or underscores (a till's separator
// line, which is print) nearly closes.
const STRICHEL_DECKUNG = 0.7;
// Marks run together are split by the pitch up to a run of this many pitches.
const STRICHEL_VERBUNDEN = 4;

// Marks in `maske` (bit `bit`) the pixels of rules at least `lang` long
// along one direction: `n` lines of `m` pixels, pixel j of line i at index
// i × m + j (the columns are walked on the page turned, see `feldDrehen`),
// `grauwerte` one byte a pixel of the page as it lies, pixel j of line i at
// i × gZeile + j × gSpalte, `feld` at each pixel 1 where
// it is dark and 2 where the pixel beside it in the next line is (see
// `feldFuellen`). A solid rule is a run of dark pixels with gaps of at most
// LINIE_LUECKE; a dashed or dotted one a row of short runs at one pitch (at
// most `takt` pixels, see STRICHEL_TAKT_PT) in line i and the next taken
// together, nearly all thin across (at most `dick` pixels through their
// middles: the strokes of a row of letters of one kind are taller) and free
// of other ink around them (the tops of a row of digits are thin, but run
// on into the digits' strokes). Lines i where `belegt[i]` is 0 have no dark
// pixel in `feld` and are passed over.
function laeufeMarkieren(feld, grauwerte, gZeile, gSpalte, maske, bit, n, m, lang, takt, dick, belegt) {
  // The marks of the dashed row being followed: their starts and ends.
  const marken = new Int32Array(m + 2);
  // `feld` four pixels a word, to pass over paper a word at a time.
  const worte = wortSicht(feld);
  for (let i = 0; i < n; i++) {
    if (!belegt[i]) continue;
    let anfang = -1;
    let letzter = -2;
    let anzahl = 0;
    let roh = -1;
    // The dashed row: its marks, the first's length, the last's middle, the
    // steps so far (in marks passed and pixels), and the marks borne.
    let zahl = 0;
    let erste = 0;
    let mitte = 0;
    let schritte = 0;
    let weg = 0;
    let ausreisser = 0;
    // The middle line of the mark from a to e where it stands free, else
    // −1. It stands free where the dark pixels across lines
    // i and i + 1 through its middle are at most `dick`, and the lines a
    // pixel beyond them (past a blurred edge) are paper all along it and a
    // pixel past its ends (a dot or dash touches no other ink; the top of a
    // letter or digit runs on into its strokes). A rule of the other
    // direction found before (a dotted grid) is no other ink.
    const anderes = 3 - bit;
    const frei = (a, e) => {
      const j = (a + e) >> 1;
      let k0 = feld[i * m + j] & 1 ? i : i + 1;
      let k1 = k0;
      while (k0 > 0 && k1 - k0 < dick && feld[(k0 - 1) * m + j] & 1) k0--;
      while (k1 + 1 < n && k1 - k0 < dick && feld[(k1 + 1) * m + j] & 1) k1++;
      if (k1 - k0 >= dick) return -1;
      for (const k of [k0 - 2, k1 + 2]) {
        if (k < 0 || k >= n) continue;
        for (let x = Math.max(0, a - 1); x <= Math.min(m - 1, e + 1); x++) {
          const q = k * m + x;
          if (feld[q] & 1 && !(maske[q] & anderes)) return -1;
        }
      }
      return (k0 + k1) >> 1;
    };
    // A row long enough has its thin marks marked, when they are nearly all.
    const strichelEnde = () => {
      const von = marken[0];
      const bis = marken[2 * zahl - 1];
      if (zahl >= STRICHEL_MIN_MARKEN && bis + 1 - von >= lang) {
        let dicke = 0;
        let mitte = -1;
        for (let k = 0; k < zahl; k++) {
          const km = frei(marken[2 * k], marken[2 * k + 1]);
          if (km < 0) {
            marken[2 * k] = -1;
            dicke++;
          } else if (mitte < 0) mitte = km;
        }
        // The share of the row the marks cover, along their middle line.
        let tinte = 0;
        for (let j = von; mitte >= 0 && j <= bis; j++) if (feld[mitte * m + j] & 1) tinte++;
        const offen = tinte <= STRICHEL_DECKUNG * (bis + 1 - von);
        if (offen && dicke * STRICHEL_AUSREISSER <= zahl) {
          for (let k = 0; k < zahl; k++) {
            if (marken[2 * k] < 0) continue;
            for (let j = marken[2 * k]; j <= marken[2 * k + 1]; j++) {
              const v = feld[i * m + j];
              if (v & 1) maske[i * m + j] |= bit;
              if (v & 2) maske[(i + 1) * m + j] |= bit;
            }
          }
        }
      }
      zahl = 0;
    };
    // A run of dark pixels without a gap, from a to e, shorter than `takt`.
    const marke = (a, e) => {
      const laenge = e + 1 - a;
      const m2 = (a + e) / 2;
      if (zahl > 0) {
        const d = m2 - mitte;
        let passt = d >= 2 && d <= takt;
        let k = 1;
        // A mark of another length or off its place (dust on a dot, two
        // dots run together, blur) is borne once in STRICHEL_AUSREISSER
        // marks.
        let aus = Math.abs(laenge - erste) > Math.max(1, 0.5 * erste);
        if (passt && schritte > 0) {
          const schritt = weg / schritte;
          k = Math.max(1, Math.min(3, Math.round(d / schritt)));
          if (Math.abs(d - k * schritt) > Math.max(1.5, STRICHEL_SPIEL * schritt)) aus = true;
        }
        if (passt && aus) {
          ausreisser++;
          passt = schritte > 0 && ausreisser * STRICHEL_AUSREISSER <= zahl;
        }
        if (passt && !aus) {
          schritte += k;
          weg += d;
        } else if (!passt) strichelEnde();
      }
      if (zahl === 0) {
        erste = laenge;
        schritte = 0;
        weg = 0;
        ausreisser = 0;
      }
      marken[2 * zahl] = a;
      marken[2 * zahl + 1] = e;
      zahl++;
      mitte = m2;
    };
    const markieren = () => {
      const laenge = letzter + 1 - anfang;
      if (laenge < lang || anzahl < LINIE_DICHTE * laenge) return;
      let unruhe = 0;
      for (let k = anfang + 1, g = i * gZeile + k * gSpalte; k <= letzter; k++, g += gSpalte) unruhe += Math.abs(grauwerte[g] - grauwerte[g - gSpalte]);
      if (unruhe > LINIE_UNRUHE * (laenge - 1)) return;
      for (let k = anfang; k <= letzter; k++) maske[i * m + k] |= bit;
    };
    for (let j = 0; j <= m; j++) {
      const v = j < m ? feld[i * m + j] : 0;
      if (v === 0) {
        // A dashed rule lying across two lines (a page straightened by a
        // fraction of a pixel across its width) is followed in both at once.
        if (roh >= 0) {
          const l = j - roh;
          const schritt = schritte > 0 ? weg / schritte : 0;
          // Marks run together (the gaps between them closed by blur in one
          // of the two lines): as many as the pitch says, split evenly.
          const teile = schritt > 0 && l < STRICHEL_VERBUNDEN * takt ? Math.round((l - erste) / schritt) + 1 : 1;
          if (l < takt) marke(roh, j - 1);
          else if (zahl > 0 && teile >= 2 && Math.abs(l - (teile - 1) * schritt - erste) <= Math.max(1.5, STRICHEL_SPIEL * schritt)) {
            for (let t = 0; t < teile; t++) marke(roh + Math.round((t * l) / teile), roh + Math.round(((t + 1) * l) / teile) - 1);
          } else if (zahl > 0) strichelEnde();
          roh = -1;
        }
        for (let k = i * m + j + 1; (k & 3) === 0 && j + 4 < m && worte[k >> 2] === 0; k += 4) j += 4;
        continue;
      }
      if (roh < 0) roh = j;
      if (v & 1) {
        if (anfang >= 0 && j - letzter - 1 > LINIE_LUECKE) {
          markieren();
          anfang = -1;
        }
        if (anfang < 0) {
          anfang = j;
          anzahl = 0;
        }
        letzter = j;
        anzahl++;
      }
    }
    if (anfang >= 0) markieren();
    strichelEnde();
  }
}

// Fills `feld` (all 0) for laeufeMarkieren from the page's `grauwerte`
// (`breite` × `hoehe`, dark at `grenze` and below): 1 where a pixel is dark,
// 2 where the pixel below it is. `zeilen` (`hoehe`) and `spalten`
// (`breite`) get 1 for each row and column with a dark pixel. Paper is
// passed over four pixels a word where the grey values begin on a word.
function feldFuellen(feld, grauwerte, grenze, breite, hoehe, zeilen, spalten) {
  const hell = hellerAls(grenze);
  const worte = hell ? wortSicht(grauwerte) : null;
  const { plus, oder, und } = hell ?? {};
  for (let y = 0; y < hoehe; y++) {
    const anfang = y * breite;
    const ende = anfang + breite;
    for (let k = anfang; k < ende; k++) {
      if (worte && (k & 3) === 0 && k + 4 <= ende) {
        const u = ~worte[k >> 2];
        if (((((u & 0x7f7f7f7f) + plus) | (u & oder)) & (u | und) & 0x80808080) === 0) {
          k += 3;
          continue;
        }
      }
      if (grauwerte[k] > grenze) continue;
      feld[k] |= 1;
      if (k >= breite) feld[k - breite] |= 2;
      zeilen[y] = 1;
      spalten[k - anfang] = 1;
    }
  }
}

// The page's `feld` turned about its diagonal into `feldQ` (all 0, `hoehe`
// pixels a row): 1 where a pixel is dark, 2 where the pixel right of it is.
// Paper is passed over four pixels a word.
function feldDrehen(feld, feldQ, breite, hoehe, zeilen) {
  const worte = wortSicht(feld);
  for (let y = 0; y < hoehe; y++) {
    if (!zeilen[y]) continue;
    for (let x = 0, k = y * breite; x < breite; x++, k++) {
      if ((k & 3) === 0 && x + 4 <= breite && worte[k >> 2] === 0) {
        x += 3;
        k += 3;
        continue;
      }
      if (!(feld[k] & 1)) continue;
      feldQ[x * hoehe + y] |= 1;
      if (x > 0) feldQ[(x - 1) * hoehe + y] |= 2;
    }
  }
}

// `quelle` (`breite` × `hoehe`, mostly 0) turned about its diagonal into
// `ziel` (`hoehe` pixels a row), which is 0 wherever `quelle` is: only the
// pixels not 0 are carried over, paper passed over four pixels a word, and
// only the rows y where `zeilen[y]` is 1 (the others are all 0). `gesetzt`
// (`breite`) gets 1 for each line of `ziel` a pixel was carried into.
function drehen(quelle, ziel, breite, hoehe, zeilen, gesetzt) {
  const worte = wortSicht(quelle);
  for (let y = 0; y < hoehe; y++) {
    if (!zeilen[y]) continue;
    for (let x = 0, k = y * breite; x < breite; x++, k++) {
      if ((k & 3) === 0 && x + 4 <= breite && worte[k >> 2] === 0) {
        x += 3;
        k += 3;
        continue;
      }
      if (quelle[k] !== 0) {
        ziel[x * hoehe + y] = quelle[k];
        gesetzt[x] = 1;
      }
    }
  }
  return ziel;
}

// A byte array seen four bytes a word (none when it does not start on a word).
function wortSicht(bytes) {
  return new Uint32Array(bytes.buffer, bytes.byteOffset, bytes.byteOffset % 4 === 0 ? bytes.length >> 2 : 0);
}

/**
 * Four grey values read as one word `w` are all lighter than `grenze` when
 * `((((~w & 0x7f7f7f7f) + plus) | (~w & oder)) & (~w | und) & 0x80808080) === 0`
 * with {plus, oder, und} from here (null where no such test is needed or
 * can be made: `grenze` outside 0–254). Each byte is turned (255 − grey): a
 * byte above n = 254 − grenze is dark. Below 128, its low seven bits plus
 * 127 − n reach its top bit exactly then, and a byte whose own top bit is
 * set is above n; from 128 on, its top bit must be set and its low seven
 * bits plus 255 − n reach it. No sum carries into the next byte, so the
 * order of the bytes in the word does not matter.
 */
export function hellerAls(grenze) {
  if (!(grenze >= 0 && grenze <= 254)) return null;
  const n = 254 - grenze;
  return n < 128 ? { plus: (127 - n) * 0x01010101, oder: -1, und: -1 } : { plus: (255 - n) * 0x01010101, oder: 0, und: 0 };
}

// Across the rules of one direction in `maske` (bit `bit`), `n1` lines of
// `m1` pixels, pixel j of line i at i × m1 + j in `maske` and `feld` (see
// laeufeMarkieren), at i × gZeile + j × gSpalte in the page: bands of
// marked pixels at most `dick` thick, standing alone, appended to `malen`
// (the page's index and the grey to paint it in). Lines i where `belegt[i]`
// is 0 have nothing marked and are passed over.
function baenderMalen(f, maske, feld, grauwerte, gZeile, gSpalte, bit, n1, m1, malen, belegt) {
  const { dick, nachbar, saumBreite, saumGrenze, papier } = f;
  const anderes = 3 - bit;
  const liste = [];
  // `maske` four pixels a word, to pass over paper a word at a time.
  const worte = wortSicht(maske);
  for (let i = 0; i < n1; i++) {
    if (!belegt[i]) continue;
    const basis = i * m1;
    const g0 = i * gZeile;
    liste.length = 0;
    for (let j = 0; j < m1; j++) {
      if (((basis + j) & 3) === 0 && j + 4 <= m1 && worte[(basis + j) >> 2] === 0) {
        j += 3;
        continue;
      }
      if (!(maske[basis + j] & bit)) continue;
      const von = j;
      let bis = j;
      // A light gap of up to LINIE_LUECKE inside a band is bridged: the
      // dots of a rule smeared over two lines leave one between them.
      for (; j < m1; j++) {
        if (maske[basis + j] & bit) bis = j;
        else if (j - bis > LINIE_LUECKE || feld[basis + j] & 1) break;
      }
      liste.push(von, bis);
      j = bis;
    }
    const baender = liste.length / 2;
    for (let b = 0; b < baender; b++) {
      const von = liste[2 * b];
      const bis = liste[2 * b + 1];
      if (bis - von + 1 > dick) continue;
      if (b > 0 && von - liste[2 * b - 1] <= nachbar) continue;
      if (b + 1 < baender && liste[2 * b + 2] - bis <= nachbar) continue;
      // Ink beside the band, dark and no rule of the other direction
      // (painted too), reaching further than the rule's edge.
      let r = 0;
      for (let j = von - 1; r <= saumBreite && j >= 0 && feld[basis + j] & 1 && !(maske[basis + j] & anderes); j--) r++;
      const vorn = r > saumBreite;
      r = 0;
      for (let j = bis + 1; r <= saumBreite && j < m1 && feld[basis + j] & 1 && !(maske[basis + j] & anderes); j++) r++;
      const hinten = r > saumBreite;
      if (vorn && hinten) continue;
      // The edge is painted too, but not into print that touches the rule
      // on that side (letters standing on an underline).
      let a = von;
      let e = bis;
      for (let r = 0; !vorn && r < saumBreite && a > 0 && grauwerte[g0 + (a - 1) * gSpalte] < saumGrenze; r++) a--;
      for (let r = 0; !hinten && r < saumBreite && e + 1 < m1 && grauwerte[g0 + (e + 1) * gSpalte] < saumGrenze; r++) e++;
      // The grey beside the band, the lighter side: paper, or the shade of a row.
      let wert = -1;
      if (a > 0 && !(feld[basis + a - 1] & 1)) wert = grauwerte[g0 + (a - 1) * gSpalte];
      if (e + 1 < m1 && !(feld[basis + e + 1] & 1)) wert = Math.max(wert, grauwerte[g0 + (e + 1) * gSpalte]);
      if (wert < 0) wert = papier;
      for (let j = a; j <= e; j++) malen.push(g0 + j * gSpalte, wert);
    }
  }
}

/**
 * Table rules taken off a page before the engine reads it, in place: a grid
 * around every cell, a rule between rows, a frame around a box or an
 * underline. An engine reads a rule beside a value as a letter ("42,00 l",
 * "| Eier") and loses the text a grid runs into. A rule is a thin run of
 * pixels darker than the paper along a row or a column, far longer than any
 * stroke of a letter (see LINIE_MIN_PT); it is painted in the grey beside
 * it, except where a stroke crosses it (dark on both sides, not itself a
 * rule), so that letters touching a rule keep their strokes. The page should
 * lie level (straightened), or its rules break into pieces too short.
 * `pixel` as in `dunkleFelderAufhellen` (RGBA, or one byte a pixel with
 * `kanaele` 1). Gives the number of pixels painted.
 */
export function linienEntfernen(pixel, breite, hoehe, pixelJePunkt, kanaele = 4) {
  if (!pixel || breite < 1 || hoehe < 1 || !(pixelJePunkt > 0)) return 0;
  const n = breite * hoehe;
  let grauwerte = pixel;
  if (kanaele !== 1) grauwerte = grauAusRgba(pixel, breite, hoehe);
  const papier = papierGrau(grauwerte, n);
  const grenze = papier - LINIE_KONTRAST;
  if (grenze <= 0) return 0;
  const lang = Math.max(8, Math.round(LINIE_MIN_PT * pixelJePunkt));
  const langQuer = Math.max(8, Math.round(LINIE_MIN_QUER_PT * pixelJePunkt));
  const dick = Math.max(2, Math.round(LINIE_DICKE_PT * pixelJePunkt));
  const takt = Math.max(3, Math.round(STRICHEL_TAKT_PT * pixelJePunkt));
  // Bit 1: along a row, bit 2: along a column. The columns are walked on
  // the page turned (`…Q`, `hoehe` pixels a row): every pass runs along
  // memory, and over paper a word at a time.
  const maske = new Uint8Array(n);
  const feld = new Uint8Array(n);
  // Rows and columns with a dark pixel; only their lines can hold a rule,
  // and only they are passed over.
  const zeilen = new Uint8Array(hoehe + 1);
  const spalten = new Uint8Array(breite + 1);
  feldFuellen(feld, grauwerte, grenze, breite, hoehe, zeilen, spalten);
  // A line of `feld` holds the dark pixels of its own and of the next.
  const beide = (a, l) => a.map((v, i) => (i < l ? v | a[i + 1] : 0));
  laeufeMarkieren(feld, grauwerte, breite, 1, maske, 1, hoehe, breite, langQuer, takt, dick, beide(zeilen, hoehe));
  const feldQ = new Uint8Array(n);
  feldDrehen(feld, feldQ, breite, hoehe, zeilen);
  // Rules marked across rows lie in rows with ink, but may bridge a gap in
  // a column of none: the columns they reach are noted.
  const spaltenMarken = new Uint8Array(breite);
  const maskeQ = drehen(maske, new Uint8Array(n), breite, hoehe, zeilen, spaltenMarken);
  laeufeMarkieren(feldQ, grauwerte, 1, breite, maskeQ, 2, breite, hoehe, lang, takt, dick, beide(spalten, breite));
  for (let x = 0; x < breite; x++) spaltenMarken[x] |= spalten[x];
  const zeilenMarken = new Uint8Array(hoehe);
  drehen(maskeQ, maske, hoehe, breite, spaltenMarken, zeilenMarken);
  for (let y = 0; y < hoehe; y++) zeilenMarken[y] |= zeilen[y];
  const f = {
    dick,
    nachbar: Math.max(2, Math.round(LINIE_NACHBAR_PT * pixelJePunkt)),
    saumBreite: Math.max(1, Math.round(LINIE_SAUM_PT * pixelJePunkt)),
    saumGrenze: papier - LINIE_SAUM_KONTRAST,
    papier,
  };
  // The rows' rules across, down each column; then the columns' rules
  // across, along each row, painted over them.
  const malen = [];
  baenderMalen(f, maskeQ, feldQ, grauwerte, 1, breite, 1, breite, hoehe, malen, spaltenMarken);
  baenderMalen(f, maske, feld, grauwerte, breite, 1, 2, hoehe, breite, malen, zeilenMarken);
  for (let p = 0; p < malen.length; p += 2) {
    const k = malen[p];
    const w = malen[p + 1];
    if (kanaele === 1) pixel[k] = w;
    else pixel[4 * k] = pixel[4 * k + 1] = pixel[4 * k + 2] = w;
  }
  return malen.length / 2;
}
