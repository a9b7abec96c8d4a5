// The document view's popovers: "Wohin gehört das?" for text taken from the
// document (suggested fields first, any other from a list), and the popover
// of a recognised field's mark. A choice is handed to the case page as an
// event.
import { el } from './dom.js';
import { textArt, unterMarke, vorschlaege, zeilenTexte, zieleOrdnen } from './dokument-kern.js';
import { anzeige, klickbar } from './dokument-schicht.js';
import { zurListe } from './dokument-textliste.js';
import { knopf } from './dokument-zeichnen.js';

/** Most suggestions in "Wohin gehört das?". */
const MAX_VORSCHLAEGE = 6;
/** The popovers keep at least this distance (CSS pixels) from the right edge. */
const POPOVER_ABSTAND = 340;

export function popoverSchliessen(v) {
  v.popover?.remove();
  v.popover = null;
}

// Under the box, never closer than POPOVER_ABSTAND to the right edge; above
// it where the view ends below it (text at a page's foot), so that it shows whole.
function popoverZeigen(v, knoten, p, box) {
  popoverSchliessen(v);
  const { flaeche, inhalt } = v;
  const r = anzeige(v, p, box);
  const seite = p.knoten.getBoundingClientRect();
  const basis = inhalt.getBoundingClientRect();
  const rechts = flaeche.scrollLeft + flaeche.clientWidth - POPOVER_ABSTAND;
  const links = Math.max(0, Math.min(seite.left - basis.left + r.x, rechts));
  knoten.style.left = `${links}px`;
  const oben = seite.top - basis.top + r.y;
  knoten.style.top = `${oben + r.h + 6}px`;
  inhalt.append(knoten);
  const hoehe = knoten.getBoundingClientRect().height;
  const sichtUnten = Math.min(flaeche.getBoundingClientRect().bottom, globalThis.innerHeight ?? Infinity) - basis.top;
  const sichtOben = Math.max(flaeche.getBoundingClientRect().top, 0) - basis.top;
  if (oben + r.h + 6 + hoehe > sichtUnten && oben - 6 - hoehe >= sichtOben) knoten.style.top = `${oben - 6 - hoehe}px`;
  v.popover = knoten;
  knoten.querySelector('button, select')?.focus({ preventScroll: true });
}

// The list of every field: typing into the closed list only moves its choice
// (the browser fires "change" at every letter); a choice counts when made
// with the mouse in the opened list, by Enter or by the button beside it.
function andereAuswahl(ziele, waehlen) {
  let perZeiger = false;
  const gewaehlt = () => {
    const z = ziele.find((x) => x.schluessel === auswahl.value);
    if (z) waehlen(z);
  };
  const auswahl = el(
    'select',
    {
      class: 'eingabe dokument-anderes',
      'aria-label': 'Anderes Feld …',
      onpointerdown: () => {
        perZeiger = true;
      },
      onkeydown: (e) => {
        perZeiger = false;
        if (e.key === 'Enter') {
          e.preventDefault();
          gewaehlt();
        }
      },
      onchange: () => {
        if (perZeiger) gewaehlt();
      },
    },
    el('option', { value: '' }, 'Anderes Feld …'),
    ziele.map((z) => el('option', { value: z.schluessel }, `${z.offen ? '● ' : ''}${z.titel}`)),
  );
  return el('div', { class: 'dokument-anderes-zeile' }, auswahl, knopf('Zuordnen', 'Dem gewählten Feld zuordnen', gewaehlt));
}

/** "Wohin gehört das?" for `texte` from `box` of page `p`. */
export function wohinOeffnen(v, texte, box, p) {
  const ziele = zieleOrdnen(v.zustand.ziele ?? []);
  const waehlen = (z) => {
    popoverSchliessen(v);
    zurListe(v);
    v.melden({ typ: 'zuordnen', schluessel: z.schluessel, texte: [...texte], box: { ...box } });
  };
  const knoepfe = vorschlaege(ziele, textArt(texte), MAX_VORSCHLAEGE).map((z) =>
    el(
      'button',
      {
        type: 'button',
        class: `knopf knopf--klein${z.offen ? ' knopf--primaer' : ''}`,
        title: z.offen ? 'Fehlt bzw. offen' : 'Bereits belegt – wird ersetzt',
        'data-schluessel': z.schluessel,
        onclick: () => waehlen(z),
      },
      z.titel,
    ),
  );
  popoverZeigen(
    v,
    el(
      'div',
      { class: 'dokument-popover', role: 'dialog', 'aria-label': 'Wohin gehört das?', 'data-art': 'wohin' },
      el('strong', { class: 'dokument-popover-titel' }, 'Wohin gehört das?'),
      el('p', { class: 'dokument-popover-text' }, texte.join(' / ')),
      knoepfe.length ? el('div', { class: 'dokument-vorschlaege' }, knoepfe) : null,
      andereAuswahl(ziele, waehlen),
      el('div', { class: 'knopfzeile' }, knopf('Schließen', 'Schließen', () => {
        popoverSchliessen(v);
        zurListe(v);
      })),
    ),
    p,
    box,
  );
}

/** The popover of the mark `m` of a recognised field on page `p`. */
export function markeOeffnen(v, m, p) {
  const schliessenUnd = (e) => () => {
    popoverSchliessen(v);
    v.melden(e);
  };
  const auchZuordnen = () => {
    const marken = [m];
    const drunter = (v.zustand.teile.get(p.nr) ?? []).filter((t) => unterMarke(t.box, marken));
    const texte = drunter.length ? zeilenTexte(drunter).texte : [String(m.wert ?? '')];
    wohinOeffnen(v, texte, { ...m.box }, p);
  };
  const klein = (klasse, onclick, text) => el('button', { type: 'button', class: `knopf knopf--klein${klasse}`, onclick }, text);
  popoverZeigen(
    v,
    el(
      'div',
      { class: 'dokument-popover', role: 'dialog', 'aria-label': String(m.titel ?? ''), 'data-art': 'marke' },
      el('strong', { class: 'dokument-popover-titel' }, m.titel ?? ''),
      el('p', { class: 'dokument-popover-text' }, m.wert ?? ''),
      el(
        'div',
        { class: 'dokument-vorschlaege' },
        m.art !== 'ok' && klein(' knopf--primaer', schliessenUnd({ typ: 'bestaetigen', id: m.id }), '✓ Übernehmen'),
        klein('', schliessenUnd({ typ: 'markierung', id: m.id }), 'Zum Feld'),
        klein('', schliessenUnd({ typ: 'neu-zuweisen', id: m.id }), 'Andere Stelle'),
        klickbar(v) && klein('', auchZuordnen, 'Auch zuordnen …'),
      ),
      el('div', { class: 'knopfzeile' }, knopf('Schließen', 'Schließen', () => popoverSchliessen(v))),
    ),
    p,
    m.box,
  );
}
