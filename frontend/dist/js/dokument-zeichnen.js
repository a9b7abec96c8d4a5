// The document view's drawing, zoom and keys: the toolbar, the pages laid
// out for the fit mode, zoom and turn, drawn one after the other from the one
// in view on, and the page the reader stands on. All state lives in the
// view's record `v` (see dokument.js).
import { el, ersetzen } from './dom.js';
import { seiteZeichnen } from './lesen.js';
import { aktuelleSeite, quer, seiteAufrecht, skala, zoomStufe } from './dokument-kern.js';
import { popoverSchliessen } from './dokument-popover.js';
import { anzeige, platzieren, schichtBauen } from './dokument-schicht.js';
import { zurListe } from './dokument-textliste.js';
import { geklickt, zugBeginnen } from './dokument-ziehen.js';

/** How long `zeigeBox` flashes the box (ms). */
const BLITZ_MS = 1600;

/** A small toolbar button. */
export const knopf = (text, titel, onclick) =>
  el('button', { type: 'button', class: 'knopf knopf--klein', title: titel, 'aria-label': titel, onclick }, text);

/** The toolbar with zoom, fit modes, turn and page number, and `werkzeuge` behind them. */
export function leisteBauen(v, werkzeuge) {
  v.zoomAnzeige = el('span', { class: 'dokument-zoom', 'aria-live': 'polite' });
  v.seitenAnzeige = el('span', { class: 'dokument-seitenzahl', 'aria-live': 'polite' });
  v.knopfBreite = knopf('Breite', 'An die Breite anpassen', () => modusSetzen(v, 'breite'));
  v.knopfSeite = knopf('Ganze Seite', 'Ganze Seite zeigen', () => modusSetzen(v, 'seite'));
  return el(
    'div',
    { class: 'dokument-leiste', role: 'toolbar', 'aria-label': 'Ansicht des Dokuments' },
    knopf('−', 'Verkleinern (−)', () => zoomen(v, -1)),
    v.zoomAnzeige,
    knopf('+', 'Vergrößern (+)', () => zoomen(v, 1)),
    v.knopfBreite,
    v.knopfSeite,
    knopf('↻', 'Drehen (R)', () => drehen(v)),
    v.seitenAnzeige,
    werkzeuge,
  );
}

function dokumentHolen(v) {
  v.dokument ??= Promise.resolve()
    .then(() => v.laden())
    .catch((e) => {
      v.dokument = null;
      v.groessen = null;
      throw e;
    });
  return v.dokument;
}

function groessenHolen(v, dok) {
  v.groessen ??= Promise.all(
    Array.from({ length: dok.numPages }, async (_, i) => {
      const seite = await dok.getPage(i + 1);
      const vp = seite.getViewport({ scale: 1 });
      return { nr: i + 1, breite: vp.width, hoehe: vp.height };
    }),
  );
  return v.groessen;
}

/** The top of a page relative to the top of the visible area. */
export function seitenOben(v, p) {
  return p.knoten.getBoundingClientRect().top - v.flaeche.getBoundingClientRect().top;
}

// Where the reader stands: the current page and how far down it.
function ankerMerken(v) {
  const p = v.seiten[v.aktuell];
  if (!p) return null;
  return { nr: p.nr, anteil: p.anzeigeHoehe > 0 ? -seitenOben(v, p) / p.anzeigeHoehe : 0 };
}

function ankerSetzen(v, anker) {
  if (!anker) return;
  const p = v.seiten.find((s) => s.nr === anker.nr);
  if (!p) return;
  v.flaeche.scrollTop += seitenOben(v, p) + Math.max(0, anker.anteil) * p.anzeigeHoehe;
}

function seiteAnlegen(v, g, s) {
  const anzeigeBreite = Math.max(1, Math.floor((quer(v.drehung) ? g.hoehe : g.breite) * s));
  const sEcht = anzeigeBreite / (quer(v.drehung) ? g.hoehe : g.breite);
  const anzeigeHoehe = Math.floor((quer(v.drehung) ? g.breite : g.hoehe) * sEcht);
  const canvas = el('canvas', { class: 'dokument-leinwand', 'aria-hidden': 'true' });
  const schicht = el('div', { class: 'dokument-schicht' });
  const knoten = el(
    'div',
    {
      class: 'dokument-seite',
      'data-seite': String(g.nr),
      'data-stand': 'wartet',
      role: 'group',
      'aria-label': `Seite ${g.nr}`,
      style: `width:${anzeigeBreite}px;height:${anzeigeHoehe}px`,
    },
    schicht,
  );
  const p = { nr: g.nr, breite: g.breite, hoehe: g.hoehe, eigen: g.eigen, s: sEcht, anzeigeBreite, anzeigeHoehe, knoten, canvas, schicht };
  schicht.addEventListener('pointerdown', (e) => zugBeginnen(v, e, p));
  schicht.addEventListener('click', (e) => geklickt(v, e, p));
  return p;
}

function fehlerZeigen(v, e) {
  ersetzen(v.inhalt, el('div', { class: 'banner banner--warn dokument-fehler' }, String(e?.message ?? e)));
  v.wurzel.dataset.stand = 'fehler';
}

/** Frees the canvases of drawn pages. */
export function seitenFreigeben(seiten) {
  for (const p of seiten) {
    p.canvas.width = 0;
    p.canvas.height = 0;
  }
}

// The pages laid out anew for the fit mode, zoom and turn, where the reader
// stood; a scanned page that OCR read upright is laid out upright, as the
// page model's boxes are.
function seitenAnlegen(v, liste) {
  const flaecheBreite = v.flaeche.clientWidth;
  const flaecheHoehe = v.flaeche.clientHeight;
  v.gezeichneteBreite = flaecheBreite;
  const anker = ankerMerken(v);
  const alte = v.seiten;
  const { modus, drehung, zoom } = v;
  v.seiten = liste.map((roh) => {
    const g = seiteAufrecht(roh, v.zustand.lagen.get(roh.nr) ?? 0);
    return seiteAnlegen(v, g, skala(modus, { breite: g.breite, hoehe: g.hoehe, drehung, flaecheBreite, flaecheHoehe, zoom }));
  });
  ersetzen(v.inhalt, v.seiten.map((p) => p.knoten));
  seitenFreigeben(alte);
  ankerSetzen(v, anker);
}

/** Lays the pages out and draws them; a later call takes over from an earlier one. */
export async function zeichnen(v) {
  const zug = ++v.zugNr;
  const gilt = () => zug === v.zugNr && !v.geschlossen;
  v.wurzel.dataset.stand = 'zeichnet';
  let dok;
  let liste;
  try {
    dok = await dokumentHolen(v);
    if (!gilt()) return;
    liste = await groessenHolen(v, dok);
  } catch (e) {
    if (gilt()) fehlerZeigen(v, e);
    return;
  }
  if (!gilt()) return;
  popoverSchliessen(v);
  seitenAnlegen(v, liste);
  aktuelleBestimmen(v);
  leisteAktualisieren(v);
  if (v.wartendeBox) {
    const box = v.wartendeBox;
    v.wartendeBox = null;
    zeigeBox(v, box);
  }
  // Page by page, from the one in view on; a newer drawing takes over
  // between two pages. Each page gets its layer just before it is drawn,
  // so that the first page need not wait for the pieces of all others.
  const reihe = [...v.seiten.slice(v.aktuell), ...v.seiten.slice(0, v.aktuell)];
  for (const p of reihe) {
    if (!gilt()) return;
    schichtBauen(v, p);
    try {
      // Drawn off the page and shown when done: a canvas on screen would be
      // painted again after every slice of the renderer's work.
      await seiteZeichnen(dok, p.nr, p.canvas, p.anzeigeBreite, v.drehung + p.eigen);
      if (!gilt()) return;
      p.knoten.prepend(p.canvas);
      p.knoten.dataset.stand = 'gezeichnet';
    } catch {
      if (!gilt()) return;
      p.knoten.dataset.stand = 'fehler';
      p.knoten.append(el('p', { class: 'dokument-seitenfehler' }, `Seite ${p.nr} konnte nicht angezeigt werden.`));
    }
  }
  if (gilt()) v.wurzel.dataset.stand = 'gezeichnet';
}

function leisteAktualisieren(v) {
  const p = v.seiten[v.aktuell];
  const s = v.modus === 'frei' ? v.zoom : p?.s;
  v.zoomAnzeige.textContent = s ? `${Math.round(s * 100)} %` : '';
  v.seitenAnzeige.textContent = v.seiten.length ? `Seite ${v.aktuell + 1} von ${v.seiten.length}` : '';
  v.knopfBreite.setAttribute('aria-pressed', String(v.modus === 'breite'));
  v.knopfSeite.setAttribute('aria-pressed', String(v.modus === 'seite'));
  v.wurzel.dataset.modus = v.modus;
  v.wurzel.dataset.drehung = String(v.drehung);
  v.wurzel.dataset.seite = String(v.aktuell + 1);
}

function modusSetzen(v, neu) {
  v.modus = neu;
  zeichnen(v);
}

function zoomen(v, richtung) {
  const jetzt = v.modus === 'frei' ? v.zoom : (v.seiten[v.aktuell]?.s ?? 1);
  v.zoom = zoomStufe(jetzt, richtung);
  v.modus = 'frei';
  zeichnen(v);
}

function drehen(v) {
  v.drehung = (v.drehung + 90) % 360;
  zeichnen(v);
}

/** The view's keys: zoom, turn, page up and down, Escape. */
export function taste(v, e) {
  if (e.ctrlKey || e.metaKey || e.altKey) return;
  const imFeld = e.target instanceof HTMLSelectElement || e.target instanceof HTMLInputElement;
  if (imFeld && e.key !== 'Escape') return;
  switch (e.key) {
    case '+':
    case '=':
      zoomen(v, 1);
      break;
    case '-':
      zoomen(v, -1);
      break;
    case 'r':
    case 'R':
      drehen(v);
      break;
    case 'PageDown':
      zeigeSeite(v, v.aktuell + 2);
      break;
    case 'PageUp':
      zeigeSeite(v, v.aktuell);
      break;
    case 'Escape':
      if (v.popover) {
        popoverSchliessen(v);
        zurListe(v);
      } else if (v.zustand.zuweisen) {
        v.melden({ typ: 'abbrechen' });
      } else {
        return;
      }
      break;
    default:
      return;
  }
  e.preventDefault();
}

function aktuelleBestimmen(v) {
  if (v.seiten.length === 0) return;
  const neu = aktuelleSeite(v.seiten.map((p) => seitenOben(v, p)), v.flaeche.clientHeight);
  if (neu !== v.aktuell) {
    v.aktuell = neu;
    leisteAktualisieren(v);
  }
}

/** After scrolling: the current page, once per frame. */
export function gescrollt(v) {
  if (v.scrollGeplant) return;
  v.scrollGeplant = true;
  requestAnimationFrame(() => {
    v.scrollGeplant = false;
    if (!v.geschlossen) aktuelleBestimmen(v);
  });
}

/** Scrolls page `nr` (from 1) to the top of the area. */
export function zeigeSeite(v, nr) {
  if (v.seiten.length === 0) return;
  const p = v.seiten[Math.min(Math.max(Math.trunc(Number(nr)) || 1, 1), v.seiten.length) - 1];
  v.flaeche.scrollTop += seitenOben(v, p) - parseFloat(getComputedStyle(v.inhalt).paddingTop || '0');
  aktuelleBestimmen(v);
}

/** Scrolls so that `box` stands at a third of the height, and flashes it. */
export function zeigeBox(v, box) {
  if (!box || !Number.isFinite(box.seite)) return;
  const p = v.seiten.find((s) => s.nr === box.seite);
  if (!p) {
    v.wartendeBox = box;
    return;
  }
  const { flaeche } = v;
  const r = anzeige(v, p, box);
  flaeche.scrollTop += seitenOben(v, p) + r.y - flaeche.clientHeight / 3;
  const links = p.knoten.getBoundingClientRect().left - flaeche.getBoundingClientRect().left + r.x;
  if (links < 0 || links + r.b > flaeche.clientWidth) flaeche.scrollLeft += links - flaeche.clientWidth / 4;
  const blitz = platzieren(el('div', { class: 'dokument-blitz' }), r);
  p.schicht.append(blitz);
  const uhr = setTimeout(() => {
    v.uhren.delete(uhr);
    blitz.remove();
  }, BLITZ_MS);
  v.uhren.add(uhr);
  aktuelleBestimmen(v);
}
