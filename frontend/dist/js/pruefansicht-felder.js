// The case page's form fields: how a field path is shown and typed (amount,
// number, date, text), the input with its status chip, the button that finds
// the field's place in the original, and the typed value's way into the
// working copy.
import { el, status } from './dom.js';
import {
  RECHNUNGSFELDER,
  STEUERKATEGORIEN,
  datumAnzeige,
  datumEingabe,
  DOKUMENTARTEN,
  gueteAnzeige,
  pfadName,
  statusSchluessel,
  wertLesen,
  wertSetzen,
  zahlAnzeige,
  zahlEingabe,
} from './logik.js';
import { feldAnzeige, gesperrt } from './pruefansicht-kern.js';
import { zuweisZiele } from './dokument-kern.js';
import {
  fehlerText,
  knopf,
  aendern,
  zeichnen,
} from './pruefansicht.js';
import { positionen } from './pruefansicht-daten.js';
import { dokZustand, zuweisen } from './pruefansicht-dokument.js';

// ------------------------------------------------------------ field types

const BETRAG = /^(positionen\.\d+\.(einzelpreis|netto)|steuern\.\d+\.(basis|betrag)|nachlaesse\.\d+\.betrag|summen\.\w+|zahlung\.skonto\.betrag)$/;
const ZAHL = /^(positionen\.\d+\.(menge|rabattProzent|steuersatz)|steuern\.\d+\.satz|nachlaesse\.\d+\.(prozent|steuersatz)|zahlung\.skonto\.prozent)$/;
const DATUM = /^(datum|leistungsdatum|leistungBis|zahlung\.faellig|zahlung\.skonto\.bis)$/;
const KATEGORIE = /\.kategorie$/;
// Fields that the e-invoice cannot go without.
const PFLICHT = new Set(['nummer', 'datum', 'waehrung', 'verkaeufer.name', 'kaeufer.name', 'summen.netto', 'summen.brutto', 'summen.zahlbetrag']);

/** The input type of a data path: "betrag", "zahl", "datum" or "text". */
export function feldTyp(pfad) {
  if (BETRAG.test(pfad)) return 'betrag';
  if (ZAHL.test(pfad)) return 'zahl';
  if (DATUM.test(pfad)) return 'datum';
  return 'text';
}

/** The stored value as the form shows it. */
export function anzeigeWert(pfad, wert) {
  const w = wert === undefined || wert === null ? '' : String(wert);
  switch (feldTyp(pfad)) {
    case 'betrag':
      return zahlAnzeige(w, 2);
    case 'zahl':
      return zahlAnzeige(w, 0);
    case 'datum':
      return datumAnzeige(w);
    default:
      return w;
  }
}

/** The typed text as a stored value; throws the conversion's German sentence. */
export function eingabeWert(pfad, text) {
  switch (feldTyp(pfad)) {
    case 'betrag':
    case 'zahl':
      return zahlEingabe(text);
    case 'datum':
      return datumEingabe(text);
    default:
      return String(text ?? '');
  }
}

// ------------------------------------------------------------ form fields

export function titelVon(pfad) {
  return RECHNUNGSFELDER[pfad] ?? pfadName(pfad);
}

export function feldId(pfad) {
  return `f-${pfad}`;
}

export function eingabeGeaendert(z, pfad, text, still = false, id = feldId(pfad)) {
  let wert;
  try {
    wert = eingabeWert(pfad, text);
  } catch (e) {
    z.fehler[id] = fehlerText(e);
    if (!still) spaeterZeichnen(z);
    return false;
  }
  delete z.fehler[id];
  const alt = wertLesen(z.daten, pfad);
  if ((alt ?? '') === wert) return true;
  wertSetzen(z.daten, pfad, wert);
  if (z.zuweisen?.ausFeld && z.zuweisen.schluessel === pfad) z.zuweisen = null;
  aendern(z);
  if (!still) spaeterZeichnen(z);
  return true;
}

// A change is committed when the field loses the focus; the redraw waits until
// the focus has reached the next field, so that the redraw keeps it there.
function spaeterZeichnen(z) {
  if (z.zeichnenGeplant) return;
  z.zeichnenGeplant = true;
  setTimeout(() => {
    z.zeichnenGeplant = false;
    zeichnen(z);
  }, 0);
}

export function statusChip(z, pfad, schluessel = statusSchluessel(pfad)) {
  const st = z.felder[schluessel];
  const anz = feldAnzeige(gueteAnzeige(st), wertLesen(z.daten, pfad), PFLICHT.has(pfad) || z.mark[pfad] === 'pflicht', st?.bestaetigt === true);
  return status(anz.art, anz.text);
}

export function zielKnopf(z, pfad) {
  if (gesperrt(z.vorgang)) return null;
  const aktiv = z.zuweisen?.schluessel === pfad;
  return el(
    'button',
    {
      type: 'button',
      class: 'knopf knopf--symbol knopf--klein',
      title: aktiv ? 'Zuweisen beenden' : 'Im Dokument zuweisen',
      'aria-pressed': aktiv ? 'true' : 'false',
      onclick: () => {
        z.zuweisen = aktiv ? null : zielVon(pfad, false);
        zeichnen(z);
      },
    },
    '⌖',
  );
}

export function zielVon(schluessel, ausFeld) {
  const z = zuweisZiele({}, []).find((t) => t.schluessel === schluessel);
  return { schluessel, titel: z?.titel ?? titelVon(schluessel), typ: z?.typ ?? 'text', ausFeld };
}

export function feld(z, pfad, { titel = titelVon(pfad), mehrzeilig = 0, chip = true, id = feldId(pfad) } = {}) {
  const wert = wertLesen(z.daten, pfad);
  const los = gesperrt(z.vorgang);
  let eingabe;
  if (KATEGORIE.test(pfad)) {
    eingabe = el(
      'select',
      { id, class: 'eingabe', onchange: (e) => eingabeGeaendert(z, pfad, e.target.value) },
      el('option', { value: '', selected: !wert }, '–'),
      Object.entries(STEUERKATEGORIEN).map(([k, t]) => el('option', { value: k, selected: wert === k }, t)),
    );
  } else if (pfad === 'dokumentart') {
    eingabe = el(
      'select',
      { id, class: 'eingabe', onchange: (e) => eingabeGeaendert(z, pfad, e.target.value) },
      Object.entries(DOKUMENTARTEN).map(([k, t]) => el('option', { value: k, selected: wert === k }, t)),
    );
  } else {
    const wartet = z.zuweisen?.ausFeld && z.zuweisen.schluessel === pfad;
    eingabe = el(mehrzeilig ? 'textarea' : 'input', {
      id,
      class: `eingabe${wartet ? ' eingabe--wartet' : ''}`,
      rows: mehrzeilig || null,
      type: mehrzeilig ? null : 'text',
      'aria-invalid': z.fehler[id] ? 'true' : null,
      oninput: (e) => {
        if (z.zuweisen?.ausFeld) {
          z.zuweisen = null;
          e.target.classList.remove('eingabe--wartet');
          dokZustand(z);
        }
        eingabeGeaendert(z, pfad, e.target.value, true, id);
      },
      onchange: (e) => eingabeGeaendert(z, pfad, e.target.value, false, id),
      onfocus: (e) => wartenAufStelle(z, pfad, e.target),
    });
    eingabe.value = anzeigeWert(pfad, wert);
  }
  const mark = z.mark[pfad] ?? z.mark[statusSchluessel(pfad)];
  const hilfe = z.hilfeFeld[pfad];
  return el(
    'div',
    { class: `feld${mark ? ` feld--${mark}` : ''}` },
    el(
      'label',
      { class: 'feld-name', for: id },
      titel,
      ' ',
      zielKnopf(z, pfad),
      mark && hilfe ? el('a', { class: 'hilfeknopf', href: `#/hilfe?thema=${encodeURIComponent(hilfe)}`, title: `Warum ist „${titel}“ nötig?` }, '?') : null,
      ' ',
      chip && !los ? statusChip(z, pfad) : null,
    ),
    eingabe,
    z.fehler[id] ? el('p', { class: 'feldfehler' }, z.fehler[id]) : null,
  );
}

// An empty field that gets the focus waits for a place in the document.
function wartenAufStelle(z, pfad, eingabe) {
  if (z.fokusWiederherstellen || gesperrt(z.vorgang)) return;
  if (z.zuweisen && !z.zuweisen.ausFeld) return;
  const ziel = zuweisZiele(z.daten, z.offen).find((t) => t.schluessel === pfad);
  const vorher = z.zuweisen?.schluessel;
  if (ziel && String(wertLesen(z.daten, pfad) ?? '').trim() === '') {
    z.zuweisen = { ...zielVon(pfad, true) };
    eingabe.classList.add('eingabe--wartet');
  } else {
    z.zuweisen = null;
  }
  if (vorher !== z.zuweisen?.schluessel) dokZustand(z);
}
