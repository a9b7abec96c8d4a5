// The audit-log page: the newest entries of the data area, filtered by object
// kind, and the check of the hash chain.
import { api } from './api.js';
import { banner, el, ersetzen, filterKnoepfe, mitDetails, status } from './dom.js';
import { OBJEKTE, aktionText, detailZeilen, ergebnisArt, nichtGesendeteVersaende, zeitpunkt } from './logik.js';
import { hilfeKnopf } from './seite-hilfe.js';

export const FILTER = [
  { wert: '', text: 'Alle' },
  { wert: 'vorgang', text: 'Vorgänge' },
  { wert: 'archiv', text: 'Archiv' },
  { wert: 'partner', text: 'Partner' },
];
export const LIMIT = 500;

// The choice stays between visits.
let filter = '';

// A case by its number and, where it has one, its invoice number.
export function vorgangName(id, rechnungsnummer) {
  const nr = String(rechnungsnummer ?? '').trim();
  return nr ? `Vorgang ${id} · Rechnung ${nr}` : `Vorgang ${id}`;
}

// The invoice numbers of the cases, open, done and discarded; none when the
// list cannot be had (the log shows the case numbers alone then).
async function rechnungsnummern() {
  const nummern = new Map();
  const listen = await Promise.allSettled([api.vorgaengeListe('', ''), api.vorgaengeListe('', 'verworfen')]);
  for (const l of listen) {
    if (l.status !== 'fulfilled' || !Array.isArray(l.value)) continue;
    for (const v of l.value) if (v?.id && v.rechnungsnummer) nummern.set(v.id, v.rechnungsnummer);
  }
  return nummern;
}

function betrifft(e, nummern) {
  if (e.vorgangId) {
    return el(
      'button',
      {
        type: 'button',
        class: 'knopf knopf--link',
        onclick: async () => {
          const { vorgangAnzeigen } = await import('./seite-archiv.js');
          vorgangAnzeigen(e.vorgangId);
        },
      },
      vorgangName(e.vorgangId, nummern?.get(e.vorgangId)),
    );
  }
  const objekt = Object.hasOwn(OBJEKTE, e.objekt) ? OBJEKTE[e.objekt] : String(e.objekt ?? '');
  return e.objektId ? `${objekt} ${e.objektId}` : objekt;
}

function zeile(e, nichtGesendet, nummern) {
  const details = detailZeilen(e.details, e.aktion);
  return el(
    'tr',
    {},
    el('td', { class: 'nowrap' }, zeitpunkt(e.zeit)),
    el('td', {}, status(ergebnisArt(e.ergebnis), aktionText(e.aktion, e.details, nichtGesendet))),
    el('td', {}, betrifft(e, nummern)),
    el('td', {}, details.length ? el('ul', { class: 'details' }, details.map((d) => el('li', {}, mitDetails(d)))) : '–'),
    el('td', { class: 'zahl' }, String(e.id)),
  );
}

/** The text of a chain check. */
export function pruefText(p) {
  if (p?.intakt) return `Protokoll geprüft: ${p.eintraege} Einträge, lückenlos und unverändert.`;
  return `Auffälligkeit bei Eintrag ${p?.fehlerBei}: ${p?.grund}. Bitte Sicherung prüfen.`;
}

export function zeigeProtokoll(ziel) {
  const ergebnis = el('div', { class: 'ergebnis', 'aria-live': 'polite' });
  const koerper = el('tbody');
  const spalten = 5;

  async function laden() {
    ersetzen(koerper, el('tr', {}, el('td', { colspan: spalten, class: 'leise' }, 'Wird geladen …')));
    let eintraege;
    const nummern = rechnungsnummern().catch(() => new Map());
    try {
      eintraege = await api.protokollListe(filter, LIMIT);
    } catch (e) {
      ersetzen(koerper, el('tr', {}, el('td', { colspan: spalten, class: 'fehlertext' }, e.message)));
      return;
    }
    if (!eintraege?.length) {
      ersetzen(koerper, el('tr', {}, el('td', { colspan: spalten, class: 'leise' }, 'Noch keine Einträge.')));
      return;
    }
    const nichtGesendet = nichtGesendeteVersaende(eintraege);
    const n = await nummern;
    ersetzen(koerper, eintraege.map((e) => zeile(e, nichtGesendet, n)));
  }

  async function pruefen() {
    ersetzen(ergebnis, banner('info', 'Wird geprüft …'));
    try {
      const p = await api.protokollPruefen();
      ersetzen(ergebnis, banner(p?.intakt ? 'ok' : 'warn', pruefText(p)));
    } catch (e) {
      ersetzen(ergebnis, banner('warn', e.message));
    }
  }

  const knoepfe = filterKnoepfe(FILTER, filter, (wert) => {
    filter = wert;
    laden();
  });

  ersetzen(
    ziel,
    el(
      'div',
      { class: 'seitenkopf' },
      el('h1', {}, 'Protokoll ', hilfeKnopf('protokoll', 'Protokoll')),
      el('p', { class: 'unterzeile' }, 'Jeder Schritt mit Zeitpunkt; Einträge können nicht geändert oder gelöscht werden'),
      el('div', { class: 'knopfzeile' }, el('button', { type: 'button', class: 'knopf', onclick: pruefen }, 'Protokoll prüfen')),
    ),
    ergebnis,
    el('div', { class: 'filterzeile', role: 'group', 'aria-label': 'Filter' }, knoepfe),
    el(
      'div',
      { class: 'tabellenrahmen' },
      el(
        'table',
        { class: 'tabelle protokoll-tabelle' },
        el('caption', { class: 'nur-vorleser' }, 'Protokolleinträge'),
        el(
          'thead',
          {},
          el('tr', {}, ['Zeitpunkt', 'Aktion', 'Betrifft', 'Details', 'Nr.'].map((t) => el('th', { scope: 'col' }, t))),
        ),
        koerper,
      ),
    ),
    el('p', { class: 'leise' }, 'Angezeigt werden die neuesten 500 Einträge.'),
  );
  laden();
}
