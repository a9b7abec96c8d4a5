// The document view of the case page: the original drawn page by page, the
// marks of recognised fields over it and, while values may be assigned, the
// text pieces as clickable, hatched boxes. A click or a dragged frame hands
// the text to the case page as an event; the view itself decides nothing and
// calls no bound method. Every text from the document is set as a text node.
//
// Its parts, one module per interaction, share one record `v` of the view's
// state and nodes: drawing, zoom and keys (dokument-zeichnen.js), the layer
// over each page (dokument-schicht.js), the text pieces for the keyboard
// (dokument-textliste.js), clicks and frames (dokument-ziehen.js) and the
// popovers (dokument-popover.js).
import { el } from './dom.js';
import { eigeneDrehung, seitenTeile, textArt } from './dokument-kern.js';
import { popoverSchliessen } from './dokument-popover.js';
import { klickbar, schichtenBauen } from './dokument-schicht.js';
import { textlisteBauen } from './dokument-textliste.js';
import { gescrollt, leisteBauen, seitenFreigeben, taste, zeichnen, zeigeBox, zeigeSeite } from './dokument-zeichnen.js';

export { LEERER_RAHMEN } from './dokument-ziehen.js';

/** The fit modes redraw when the width changes by more than this (CSS pixels). */
const BREITE_TOLERANZ = 8;

// The view's record: what the case page set, how the pages are drawn, and
// the nodes the parts work on.
function ansichtAnlegen(laden, ereignis) {
  return {
    laden,
    melden: (e) => {
      try {
        ereignis(e);
      } catch (f) {
        // A failing handler must not break the view; the page reports it itself.
        queueMicrotask(() => {
          throw f;
        });
      }
    },
    // `lagen`: the own turn of each scanned page that OCR read upright (page number → degrees).
    zustand: { markierungen: [], teile: new Map(), lagen: new Map(), zuweisen: null, ziele: null },
    modus: 'breite',
    zoom: 1,
    drehung: 0,
    dokument: null, // promise of the loaded document
    groessen: null, // promise of [{nr, breite, hoehe}] in points
    seiten: [], // the pages drawn now
    zugNr: 0,
    gezeichneteBreite: -1,
    aktuell: 0,
    geschlossen: false,
    popover: null,
    letzterZug: -Infinity,
    wartendeBox: null,
    scrollGeplant: false,
    uhren: new Set(),
  };
}

/**
 * The document view. Options: `laden` (() → the loaded document, or a promise
 * of it), `ereignis` (receives the events), `werkzeuge` (more toolbar nodes).
 * Returns the view node with `setzeZustand`, `zeigeSeite`, `zeigeBox` and
 * `schliessen`.
 */
export function dokumentAnsicht({ laden, ereignis = () => {}, werkzeuge = [] } = {}) {
  const v = ansichtAnlegen(laden, ereignis);
  const leiste = leisteBauen(v, werkzeuge);
  v.inhalt = el('div', { class: 'dokument-inhalt' });
  v.flaeche = el(
    'div',
    { class: 'dokument-flaeche', tabindex: '0', 'aria-label': 'Dokument', onkeydown: (e) => taste(v, e), onscroll: () => gescrollt(v) },
    v.inhalt,
  );
  const textBereich = textlisteBauen(v);
  v.wurzel = el('div', { class: 'dokument' }, leiste, textBereich, v.flaeche);

  const beobachter = new ResizeObserver(() => {
    if (v.geschlossen) return;
    const breite = v.flaeche.clientWidth;
    if (breite <= 0) return;
    if (v.gezeichneteBreite < 0) zeichnen(v);
    else if (v.modus !== 'frei' && Math.abs(breite - v.gezeichneteBreite) > BREITE_TOLERANZ) zeichnen(v);
  });
  beobachter.observe(v.flaeche);

  /** Takes the given parts of the view state ({markierungen, teile, zuweisen, ziele}). */
  function setzeZustand(neu = {}) {
    const { zustand } = v;
    if (Object.hasOwn(neu, 'markierungen')) zustand.markierungen = Array.isArray(neu.markierungen) ? neu.markierungen : [];
    if (Object.hasOwn(neu, 'teile')) {
      const liste = Array.isArray(neu.teile) ? neu.teile : (neu.teile?.seiten ?? []);
      zustand.teile = new Map(
        liste.map((s) => [s?.nr, seitenTeile(s).map((t) => ({ ...t, art: textArt([t.text]) }))]),
      );
      // A page OCR read upright is drawn upright, so that its pieces and
      // marks lie over its text: a change of the turns lays the pages out anew.
      const lagen = new Map(liste.filter((s) => eigeneDrehung(s)).map((s) => [s.nr, eigeneDrehung(s)]));
      const anders = lagen.size !== zustand.lagen.size || [...lagen].some(([nr, d]) => zustand.lagen.get(nr) !== d);
      zustand.lagen = lagen;
      if (anders && v.gezeichneteBreite >= 0) zeichnen(v);
    }
    if (Object.hasOwn(neu, 'zuweisen')) zustand.zuweisen = neu.zuweisen ?? null;
    if (Object.hasOwn(neu, 'ziele')) zustand.ziele = Array.isArray(neu.ziele) ? neu.ziele : null;
    // An open "Wohin gehört das?" no longer fits once a target is set or the targets are gone.
    if (v.popover && (zustand.zuweisen || !klickbar(v))) popoverSchliessen(v);
    schichtenBauen(v);
  }

  /** Stops drawing and watching; frees the drawn pages. */
  function schliessen() {
    v.geschlossen = true;
    v.zugNr += 1;
    beobachter.disconnect();
    for (const uhr of v.uhren) clearTimeout(uhr);
    v.uhren.clear();
    popoverSchliessen(v);
    seitenFreigeben(v.seiten);
  }

  return Object.assign(v.wurzel, {
    setzeZustand,
    zeigeSeite: (nr) => zeigeSeite(v, nr),
    zeigeBox: (box) => zeigeBox(v, box),
    schliessen,
  });
}
