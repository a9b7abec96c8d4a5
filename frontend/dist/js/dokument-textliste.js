// The text pieces of the document view for the keyboard: one list in reading
// order (page, line, left to right), one Tab stop, arrows move within it; a
// piece taken by Enter or Space does what a click on it does.
import { el, ersetzen } from './dom.js';
import { wohinOeffnen } from './dokument-popover.js';
import { klickbar } from './dokument-schicht.js';
import { zeigeBox } from './dokument-zeichnen.js';

/** The list's nodes, kept in `v.liste` with its state. */
export function textlisteBauen(v) {
  const knoten = el('div', {
    class: 'dokument-textliste',
    role: 'group',
    'aria-label': 'Textstellen des Dokuments',
    onkeydown: (e) => listenTaste(v, e),
  });
  const bereich = el(
    'details',
    { class: 'dokument-textstellen', hidden: true },
    el('summary', {}, 'Textstellen des Dokuments (Tastatur)'),
    el('p', { class: 'leise' }, 'Pfeiltasten wählen eine Stelle, Enter ordnet sie zu – dem Feld, das auf eine Stelle wartet, sonst über „Wohin gehört das?“.'),
    knoten,
  );
  v.liste = { knoten, bereich, stand: '', aktiv: 0, rueckkehr: -1 };
  return bereich;
}

function lesefolge(v) {
  const alle = [];
  for (const [, teile] of [...v.zustand.teile.entries()].sort((a, b) => a[0] - b[0])) {
    alle.push(...[...teile].sort((a, b) => Math.round(a.grundlinie ?? a.box.y) - Math.round(b.grundlinie ?? b.box.y) || a.box.x - b.box.x));
  }
  return alle;
}

/** Builds the list anew when the pieces or whether they may be taken changed. */
export function listeBauen(v) {
  const liste = v.liste;
  const an = klickbar(v);
  const teile = an ? lesefolge(v) : [];
  const stand = `${an}|${teile.map((t) => `${t.box.seite}:${t.box.x}:${t.box.y}:${t.text}`).join('\n')}`;
  if (stand === liste.stand) return;
  liste.stand = stand;
  const textListe = liste.knoten;
  const hatteFokus = textListe.contains(document.activeElement);
  liste.aktiv = Math.min(liste.aktiv, Math.max(0, teile.length - 1));
  liste.bereich.hidden = teile.length === 0;
  ersetzen(
    textListe,
    teile.map((t, i) =>
      el(
        'button',
        {
          type: 'button',
          class: 'dokument-textstelle',
          tabindex: i === liste.aktiv ? '0' : '-1',
          'data-nr': String(i),
          onclick: () => stelleGewaehlt(v, t, i),
          onfocus: () => {
            liste.aktiv = i;
            for (const k of textListe.children) k.tabIndex = k === textListe.children[i] ? 0 : -1;
            zeigeBox(v, t.box);
          },
        },
        el('span', { class: 'leise' }, `S. ${t.box.seite} `),
        t.text,
      ),
    ),
  );
  if (hatteFokus) textListe.children[liste.aktiv]?.focus({ preventScroll: true });
}

function stelleGewaehlt(v, t, i) {
  if (!klickbar(v)) return;
  if (v.zustand.zuweisen) {
    v.melden({ typ: 'teil', text: t.text, box: { ...t.box } });
    return;
  }
  const p = v.seiten.find((s) => s.nr === t.box.seite);
  if (!p) return;
  v.liste.rueckkehr = i;
  wohinOeffnen(v, [t.text], { ...t.box }, p);
}

/** The focus back to the piece a popover was opened from, else to the document. */
export function zurListe(v) {
  const textListe = v.liste.knoten;
  const i = v.liste.rueckkehr;
  v.liste.rueckkehr = -1;
  const k = i >= 0 ? textListe.children[Math.min(i, textListe.children.length - 1)] : null;
  if (k) k.focus({ preventScroll: true });
  else v.flaeche.focus({ preventScroll: true });
}

function listenTaste(v, e) {
  const knoepfe = [...v.liste.knoten.children];
  const i = knoepfe.indexOf(document.activeElement);
  if (i < 0) return;
  const neu = { ArrowDown: i + 1, ArrowRight: i + 1, ArrowUp: i - 1, ArrowLeft: i - 1, Home: 0, End: knoepfe.length - 1 }[e.key];
  if (neu === undefined) return;
  e.preventDefault();
  knoepfe[Math.max(0, Math.min(neu, knoepfe.length - 1))]?.focus({ preventScroll: true });
}
