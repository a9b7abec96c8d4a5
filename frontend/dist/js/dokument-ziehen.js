// Clicks and dragged frames on the document view's pages: a click on a text
// piece or a mark, a frame around text pieces. Both hand the text to the case
// page as an event (or open "Wohin gehört das?"); the view decides nothing.
import { el } from './dom.js';
import { meldung } from './meldung.js';
import { boxAusAnzeige, mitteInnen, zeilenTexte } from './dokument-kern.js';
import { markeOeffnen, popoverSchliessen, wohinOeffnen } from './dokument-popover.js';
import { klickbar, platzieren } from './dokument-schicht.js';

/** A drag shorter than this (CSS pixels) is a click. */
const ZIEHEN_AB = 6;
/** A click this soon after a frame (ms) belongs to the drag and is ignored. */
const KLICK_NACH_ZUG_MS = 50;

/** A frame around no text piece says so. */
export const LEERER_RAHMEN = 'Im Rahmen steht kein Text. Bitte den Rahmen um den Text im Dokument ziehen oder den Wert eintippen.';

/** A click on the layer of page `p`. */
export function geklickt(v, e, p) {
  if (performance.now() - v.letzterZug < KLICK_NACH_ZUG_MS) return;
  const teil = e.target.closest?.('.dokument-teil');
  if (teil?.dokumentTeil && klickbar(v)) {
    const t = teil.dokumentTeil;
    if (v.zustand.zuweisen) v.melden({ typ: 'teil', text: t.text, box: { ...t.box } });
    else wohinOeffnen(v, [t.text], { ...t.box }, p);
    return;
  }
  const marke = e.target.closest?.('.dokument-marke');
  if (marke?.dokumentMarke && !v.zustand.zuweisen) markeOeffnen(v, marke.dokumentMarke, p);
  else popoverSchliessen(v); // a click beside the pieces closes an open popover
}

// The rectangle between two points.
const zwischen = (a, b) => ({ x: Math.min(a.x, b.x), y: Math.min(a.y, b.y), b: Math.abs(b.x - a.x), h: Math.abs(b.y - a.y) });

/** A pointer pressed on the layer of page `p`: a frame once it moved far enough. */
export function zugBeginnen(v, e, p) {
  v.flaeche.focus({ preventScroll: true });
  if (e.button !== 0 || !klickbar(v)) return;
  const ursprung = p.schicht.getBoundingClientRect();
  const start = { x: e.clientX - ursprung.left, y: e.clientY - ursprung.top };
  let rahmen = null;
  let ende = start;
  const bewegt = (m) => {
    const r = p.schicht.getBoundingClientRect();
    ende = { x: m.clientX - r.left, y: m.clientY - r.top };
    if (!rahmen && Math.hypot(ende.x - start.x, ende.y - start.y) > ZIEHEN_AB) {
      rahmen = el('div', { class: 'dokument-rahmen' });
      p.schicht.append(rahmen);
      try {
        p.schicht.setPointerCapture(e.pointerId);
      } catch {
        // the pointer may already be gone; the frame ends with the next release
      }
    }
    if (rahmen) {
      platzieren(rahmen, zwischen(start, ende));
      m.preventDefault();
    }
  };
  const fertig = () => {
    p.schicht.removeEventListener('pointermove', bewegt);
    p.schicht.removeEventListener('pointerup', fertig);
    p.schicht.removeEventListener('pointercancel', abbruch);
    if (!rahmen) return;
    rahmen.remove();
    v.letzterZug = performance.now();
    rahmenFertig(v, p, zwischen(start, ende));
  };
  const abbruch = () => {
    rahmen?.remove();
    rahmen = null;
    fertig();
  };
  p.schicht.addEventListener('pointermove', bewegt);
  p.schicht.addEventListener('pointerup', fertig);
  p.schicht.addEventListener('pointercancel', abbruch);
  e.preventDefault();
}

function rahmenFertig(v, p, r) {
  const bereich = boxAusAnzeige(r, { breite: p.breite, hoehe: p.hoehe, drehung: v.drehung, s: p.s });
  const drin = (v.zustand.teile.get(p.nr) ?? []).filter((t) => mitteInnen(t.box, bereich));
  if (drin.length === 0) {
    meldung(LEERER_RAHMEN, 'warn');
    return;
  }
  const { texte, box } = zeilenTexte(drin);
  box.seite = p.nr;
  if (v.zustand.zuweisen) v.melden({ typ: 'rahmen', texte, box });
  else wohinOeffnen(v, texte, box, p);
}
