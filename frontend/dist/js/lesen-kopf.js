// The letterhead key of a page: a difference hash of the strip at its top,
// which the sender templates keep to know a sender again. Pure: runs in the
// page and in Node alike.

/** Width of the rendered letterhead strip in pixels. */
export const KOPF_BREITE = 180;
/** Height of the letterhead strip as a share of its width. */
export const KOPF_ANTEIL = 0.2;

const KOPF_SPALTEN = 9;
const KOPF_REIHEN = 8;
// Below this spread of the cell means the strip counts as uniform.
const KOPF_MIN_SPANNE = 12;

/**
 * Difference hash of the letterhead strip: 16 lower-case hex digits, or ""
 * for an image too small or nearly uniform. `rgba` holds breite × hoehe
 * pixels of four bytes each.
 */
export function kopfHash(rgba, breite, hoehe) {
  if (!rgba || rgba.length === 0 || !(breite >= 9) || !(hoehe >= 8)) return '';
  if (rgba.length < breite * hoehe * 4) return '';
  const mittel = new Array(KOPF_SPALTEN * KOPF_REIHEN);
  for (let gy = 0; gy < KOPF_REIHEN; gy++) {
    const y0 = Math.floor((gy * hoehe) / KOPF_REIHEN);
    const y1 = Math.max(y0 + 1, Math.floor(((gy + 1) * hoehe) / KOPF_REIHEN));
    for (let gx = 0; gx < KOPF_SPALTEN; gx++) {
      const x0 = Math.floor((gx * breite) / KOPF_SPALTEN);
      const x1 = Math.max(x0 + 1, Math.floor(((gx + 1) * breite) / KOPF_SPALTEN));
      let summe = 0;
      for (let y = y0; y < y1; y++) {
        for (let x = x0; x < x1; x++) {
          const i = (y * breite + x) * 4;
          summe += 0.299 * rgba[i] + 0.587 * rgba[i + 1] + 0.114 * rgba[i + 2];
        }
      }
      mittel[gy * KOPF_SPALTEN + gx] = summe / ((y1 - y0) * (x1 - x0));
    }
  }
  if (Math.max(...mittel) - Math.min(...mittel) < KOPF_MIN_SPANNE) return '';
  let hex = '';
  for (let gy = 0; gy < KOPF_REIHEN; gy++) {
    let byte = 0;
    for (let gx = 0; gx < 8; gx++) {
      byte <<= 1;
      if (mittel[gy * KOPF_SPALTEN + gx] > mittel[gy * KOPF_SPALTEN + gx + 1]) byte |= 1;
    }
    hex += byte.toString(16).padStart(2, '0');
  }
  return hex;
}
