// The document view's layer over each page: the marks of recognised fields
// and, while values may be assigned, the text pieces as clickable, hatched
// boxes. Every text from the document is set as a text node.
import { el, ersetzen } from './dom.js';
import { boxAnzeige, unterMarke } from './dokument-kern.js';
import { listeBauen } from './dokument-textliste.js';

const ART_NAME = { vorschlag: 'Vorschlag', ok: 'Bestätigt' };

/** The rectangle of a box of page `p` on the screen, as the page is drawn now. */
export const anzeige = (v, p, box) => boxAnzeige(box, { breite: p.breite, hoehe: p.hoehe, drehung: v.drehung, s: p.s });

/** Places a node on the rectangle `r` of its page's layer. */
export function platzieren(knoten, r) {
  knoten.style.left = `${r.x}px`;
  knoten.style.top = `${r.y}px`;
  knoten.style.width = `${r.b}px`;
  knoten.style.height = `${r.h}px`;
  return knoten;
}

/** Whether text pieces may be taken now: the case page gave targets. */
export const klickbar = (v) => Array.isArray(v.zustand.ziele);

/** Builds the layer of page `p` from the view's marks and text pieces. */
export function schichtBauen(v, p) {
  const { zustand } = v;
  const ziel = zustand.zuweisen;
  const marken = zustand.markierungen.filter((m) => m?.box?.seite === p.nr);
  const teile = zustand.teile.get(p.nr) ?? [];
  const kinder = [];
  for (const m of marken) {
    const art = m.art === 'ok' ? 'ok' : 'vorschlag';
    const knoten = el(
      'div',
      { class: `dokument-marke dokument-marke--${art}${m.aktiv ? ' dokument-marke--aktiv' : ''}` },
      el('span', { class: 'nur-vorleser' }, `${ART_NAME[art]}: ${m.titel ?? ''}`),
    );
    knoten.dokumentMarke = m;
    kinder.push(platzieren(knoten, anzeige(v, p, m.box)));
  }
  if (klickbar(v)) {
    for (const t of teile) {
      if (!ziel && unterMarke(t.box, marken)) continue;
      const passend = ziel && ziel.typ && ziel.typ !== 'text' && t.art === ziel.typ;
      const knoten = el(
        'div',
        { class: `dokument-teil${passend ? ' dokument-teil--passend' : ''}` },
        el('span', { class: 'nur-vorleser' }, t.text),
      );
      knoten.dokumentTeil = t;
      kinder.push(platzieren(knoten, anzeige(v, p, t.box)));
    }
  }
  p.gebaut = true;
  p.schicht.classList.toggle('dokument-schicht--ziel', Boolean(ziel));
  p.schicht.classList.toggle('dokument-schicht--klickbar', klickbar(v));
  ersetzen(p.schicht, kinder);
}

/** Builds again the layers already built, and the keyboard list. */
export function schichtenBauen(v) {
  for (const p of v.seiten) if (p.gebaut) schichtBauen(v, p);
  listeBauen(v);
}
