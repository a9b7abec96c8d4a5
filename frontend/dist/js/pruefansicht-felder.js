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
  KORREKTURWIRKUNG,
  gueteAnzeige,
  pfadName,
  statusSchluessel,
  wertLesen,
  wertSetzen,
  zahlAnzeige,
  zahlEingabe,
} from './logik.js';
import { TIPP_RUHE_MS, feldAnzeige, feldHinweis, gesperrt } from './pruefansicht-kern.js';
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

/**
 * Takes a typed text into the working copy. A text that does not parse is
 * kept as typed (`z.roh`, shown in every input of the path and turned into a
 * finding that blocks the release) and never stored as another value: the
 * working copy goes back to the value the field had before the entry began,
 * so a half-typed prefix ("1.234,5" of "1.234,5x") is not saved in its place.
 */
export function eingabeGeaendert(z, pfad, text, still = false, id = feldId(pfad)) {
  let wert;
  try {
    wert = eingabeWert(pfad, text);
  } catch (e) {
    z.roh[pfad] = { text: String(text ?? ''), fehler: fehlerText(e) };
    delete z.fehler[id];
    // The value the field had before this entry began (else the stored one).
    const vorher = z.vorEingabe?.pfad === pfad ? z.vorEingabe.wert : z.entwurf?.daten ? wertLesen(z.entwurf.daten, pfad) : undefined;
    if ((wertLesen(z.daten, pfad) ?? '') !== (vorher ?? '')) {
      wertSetzen(z.daten, pfad, vorher ?? '');
      aendern(z);
    }
    if (!still) spaeterZeichnen(z);
    return false;
  }
  // The mark of an earlier entry goes with the next drawing; typing redraws
  // nothing, so leaving the field draws when a mark is still shown (also
  // when the text went back to the stored value and nothing is saved).
  if (Object.hasOwn(z.roh, pfad) || z.fehler[id]) z.markeVeraltet = true;
  delete z.roh[pfad];
  delete z.fehler[id];
  const alt = wertLesen(z.daten, pfad);
  if ((alt ?? '') === wert) {
    if (z.markeVeraltet && !still) spaeterZeichnen(z);
    return true;
  }
  wertSetzen(z.daten, pfad, wert);
  if (z.zuweisen?.ausFeld && z.zuweisen.schluessel === pfad) z.zuweisen = null;
  // While the user types, the value is saved once it has stood a while or
  // the field is left (feldVerlassen): the audit log gets the decision, not
  // every pause in the typing.
  aendern(z, still ? TIPP_RUHE_MS : undefined);
  if (!still) spaeterZeichnen(z);
  return true;
}

/** Leaving a field saves what was typed in it after the chain's short delay. */
export function feldVerlassen(z) {
  z.kette.bald();
}

// A change is committed when the field loses the focus; the redraw waits until
// the focus has reached the next field, so that the redraw keeps it there.
function spaeterZeichnen(z) {
  if (z.zeichnenGeplant) return;
  z.zeichnenGeplant = true;
  setTimeout(() => {
    z.zeichnenGeplant = false;
    z.markeVeraltet = false;
    zeichnen(z);
  }, 0);
}

export function statusChip(z, pfad, schluessel = statusSchluessel(pfad)) {
  if (Object.hasOwn(z.roh, pfad)) return status('fehler', 'Ungültige Eingabe');
  const st = z.felder[schluessel];
  const anz = feldAnzeige(gueteAnzeige(st), wertLesen(z.daten, pfad), PFLICHT.has(pfad) || z.mark[pfad] === 'pflicht', st?.bestaetigt === true);
  return status(anz.art, anz.text);
}

/**
 * The button that sets a field as the target of an assignment from the
 * document, named by its field. Where the field itself offers the action (an
 * input: focusing it while empty waits for a place, and the list of the
 * document's text pieces assigns to any field) it stays out of the Tab order.
 */
export function zielKnopf(z, pfad, { titel = titelVon(pfad), tabstopp = false } = {}) {
  if (gesperrt(z.vorgang)) return null;
  const aktiv = z.zuweisen?.schluessel === pfad;
  return el(
    'button',
    {
      type: 'button',
      class: 'knopf knopf--symbol knopf--klein',
      title: aktiv ? 'Zuweisen beenden' : 'Im Dokument zuweisen',
      'aria-label': aktiv ? `${titel}: Zuweisen beenden` : `${titel} im Dokument zuweisen`,
      'aria-pressed': aktiv ? 'true' : 'false',
      'data-fokus': `ziel:${pfad}`,
      tabindex: tabstopp ? null : '-1',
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

export function feld(z, pfad, { titel = titelVon(pfad), mehrzeilig = 0, chip = true, id = feldId(pfad), weiter = null } = {}) {
  const wert = wertLesen(z.daten, pfad);
  const los = gesperrt(z.vorgang);
  const roh = z.roh[pfad];
  const fehler = z.fehler[id] ?? roh?.fehler ?? '';
  let eingabe;
  if (KATEGORIE.test(pfad)) {
    eingabe = el(
      'select',
      { id, class: 'eingabe', onchange: (e) => eingabeGeaendert(z, pfad, e.target.value) },
      el('option', { value: '', selected: !wert }, '–'),
      Object.entries(STEUERKATEGORIEN).map(([k, t]) => el('option', { value: k, selected: wert === k }, t)),
    );
  } else if (pfad === 'typcode') {
    // What a correction does: credit the customer or raise the claim. A code
    // read from an e-invoice that is neither stays selectable as it is.
    const wahl = { ...KORREKTURWIRKUNG };
    if (wert && !Object.hasOwn(wahl, wert)) wahl[wert] = `Belegart ${wert}`;
    eingabe = el(
      'select',
      { id, class: 'eingabe', onchange: (e) => eingabeGeaendert(z, pfad, e.target.value) },
      Object.entries(wahl).map(([k, t]) => el('option', { value: k, selected: (wert ?? '') === k }, t)),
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
      'aria-invalid': fehler ? 'true' : null,
      'aria-describedby': fehler ? `${id}-fehler` : null,
      oninput: (e) => {
        if (z.zuweisen?.ausFeld) {
          z.zuweisen = null;
          e.target.classList.remove('eingabe--wartet');
          dokZustand(z);
        }
        eingabeGeaendert(z, pfad, e.target.value, true, id);
      },
      onchange: (e) => {
        eingabeGeaendert(z, pfad, e.target.value, false, id);
        feldVerlassen(z);
      },
      onfocus: (e) => {
        // A focus given back by a redraw continues the same entry.
        if (!z.fokusWiederherstellen || z.vorEingabe?.pfad !== pfad) z.vorEingabe = { pfad, wert: wertLesen(z.daten, pfad) };
        wartenAufStelle(z, pfad, e.target);
      },
      onkeydown: weiter && !mehrzeilig
        ? (e) => {
            if (e.key !== 'Enter' || e.isComposing) return;
            e.preventDefault();
            weiter(e.target.value);
          }
        : null,
    });
    eingabe.value = roh ? roh.text : anzeigeWert(pfad, wert);
  }
  const mark = roh ? 'pflicht' : z.mark[pfad] ?? z.mark[statusSchluessel(pfad)];
  const hilfe = z.hilfeFeld[pfad];
  // A field with a status of its own says why its value is in doubt; the
  // cells of a row leave that to the row.
  const hinweis = chip && !los ? feldHinweis(z.felder[statusSchluessel(pfad)]) : '';
  return el(
    'div',
    { class: `feld${mark ? ` feld--${mark}` : ''}` },
    el(
      'div',
      { class: 'feld-name' },
      el('label', { for: id }, titel),
      ' ',
      zielKnopf(z, pfad, { titel }),
      mark && hilfe ? el('a', { class: 'hilfeknopf', href: `#/hilfe?thema=${encodeURIComponent(hilfe)}`, title: `Warum ist „${titel}“ nötig?`, 'data-fokus': `hilfe:${id}` }, '?') : null,
      ' ',
      chip && !los ? statusChip(z, pfad) : null,
    ),
    eingabe,
    fehler ? el('p', { class: 'feldfehler', id: `${id}-fehler` }, fehler) : null,
    hinweis ? el('p', { class: 'leise feldhinweis' }, hinweis) : null,
  );
}

/** The note of a row's status (an item, a VAT row) while it is in doubt. */
export function zeilenHinweis(z, schluessel) {
  const hinweis = gesperrt(z.vorgang) ? '' : feldHinweis(z.felder[schluessel]);
  return hinweis ? el('p', { class: 'leise feldhinweis' }, hinweis) : null;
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
