// A page as the producers' layouts describe it before a style writes it:
// text cells placed by their left edge (or their right edge, measured with
// the font's widths) on a baseline in points from the top, rules and filled
// boxes. The styles in stile.mjs turn it into a content stream, each the way
// one kind of producer does.
import { breite } from './pdf.mjs';

export const HOEHE = 841.89;
export const BREITE = 595.28;

export class Blatt {
  constructor(familie) {
    // The regular and the bold face of the family the page is set in.
    this.schriften = { r: familie[0], f: familie[1] };
    this.zellen = [];
    this.striche = [];
    this.flaechen = [];
    this.bild = null;
  }

  /**
   * A text cell; `rechts` sets it flush right at x, `mitte` centres it.
   * `bereich` names the part of the page (kopf, anschrift, info, tabelle,
   * summen, steuern, fuss) and `spalte` a table column, for styles that
   * write the page in an order of their own. `senkrecht` sets the text
   * upwards from (x, y), as a note in the margin; `feld` makes it a value
   * filled into a form's field (`wert` what the field stores, if other than
   * the text it shows).
   */
  text(x, y, text, { fett = false, groesse = 9, rechts = false, mitte = false, bereich = 'text', spalte = -1, zeile = -1, senkrecht = false, feld = false, wert = null } = {}) {
    if (text === '') return this;
    const schrift = fett ? this.schriften.f : this.schriften.r;
    const b = breite(schrift, groesse, text);
    const links = rechts ? x - b : mitte ? x - b / 2 : x;
    this.zellen.push({ x: links, y, text, schrift, fett, groesse, breite: b, bereich, spalte, zeile, senkrecht, feld, wert, rechts, rand: x });
    return this;
  }

  strich(x1, y1, x2, y2, staerke = 0.5) {
    this.striche.push({ x1, y1, x2, y2, staerke });
    return this;
  }

  flaeche(x, y, b, h, grau = 0.9) {
    this.flaechen.push({ x, y, b, h, grau });
    return this;
  }
}

/** An RGB image of a small logo: a coloured disc with a band, `seite` pixels square. */
export function logo(seite, farbe) {
  const pixel = Buffer.alloc(seite * seite * 3);
  const m = (seite - 1) / 2;
  for (let y = 0; y < seite; y++) {
    for (let x = 0; x < seite; x++) {
      const innen = (x - m) ** 2 + (y - m) ** 2 <= m * m;
      const band = Math.abs(y - m) < seite / 10;
      const [r, g, b] = innen ? (band ? [255, 255, 255] : farbe) : [255, 255, 255];
      const i = (y * seite + x) * 3;
      pixel[i] = r;
      pixel[i + 1] = g;
      pixel[i + 2] = b;
    }
  }
  return { breite: seite, hoehe: seite, pixel };
}
