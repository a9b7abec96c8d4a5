// The card of the sender templates on the settings page: every template with
// its keys and learned rules, and the buttons to switch a template off or on,
// to remove one learned rule and to delete a template. Every call answers the
// new list, which redraws the card; an error keeps the list shown.
import { rufe as rufeStandard } from './api.js';
import { el, ersetzen, frageDialog, status, symbol } from './dom.js';
import { SPALTENNAMEN, datumAnzeige, zeitpunkt } from './logik.js';
import { meldung } from './meldung.js';

/** Labels of the party and bank fields of a rule: those of the invoice's sub-fields, the register as its entry. */
export const NAMEN = Object.freeze({
  ...Object.fromEntries(
    ['name', 'zusatz', 'strasse', 'plz', 'ort', 'land', 'ustIdNr', 'steuernummer', 'email', 'telefon', 'ansprechpartner', 'register', 'iban', 'bic', 'kontoinhaber']
      .map((k) => [k, SPALTENNAMEN[k]]),
  ),
  register: 'Registereintrag',
});

/** Labels of the kinds of sender keys. */
export const KENNUNG = Object.freeze({
  ust: 'USt-IdNr.',
  stnr: 'Steuernr.',
  iban: 'IBAN',
  kopf: 'Briefkopf (Bild)',
});

const GRUPPEN = { verkaeufer: 'Verkäufer', kaeufer: 'Käufer', zahlung: 'Bank' };
const BESONDERE = { 'positionen.*.einheit': 'Einheit der Positionen', leistungsdatum: 'Leistungsdatum', waehrung: 'Währung' };

const eigen = (tabelle, schluessel) => Object.hasOwn(tabelle, schluessel);

/** The label of a rule's field ("verkaeufer.strasse" → "Verkäufer · Straße"). */
export function regelName(pfad) {
  const p = String(pfad ?? '');
  if (eigen(BESONDERE, p)) return BESONDERE[p];
  const [erster, zweiter] = p.split('.');
  const teile = [eigen(GRUPPEN, erster) ? GRUPPEN[erster] : erster];
  if (zweiter !== undefined) teile.push(eigen(NAMEN, zweiter) ? NAMEN[zweiter] : zweiter);
  return teile.join(' · ');
}

/** A sender key for people: "ust:DE123456789" → "USt-IdNr. DE123456789". */
export function kennungText(kennung) {
  const k = String(kennung ?? '');
  const i = k.indexOf(':');
  if (i < 0) return k;
  const art = k.slice(0, i);
  return `${eigen(KENNUNG, art) ? KENNUNG[art] : art} ${k.slice(i + 1)}`;
}

/** The summary line of a template. */
export function zusammenfassung(v) {
  const regeln = v?.regeln?.length ?? 0;
  return (
    `${regeln} gelernte Angabe(n) · aus ${v?.gelernt ?? 0} Beleg(en) gelernt · ` +
    `${v?.angewandt ?? 0}× angewendet · zuletzt ${zeitpunkt(v?.geaendert)}`
  );
}

/** When a rule was last confirmed, as the front end shows dates ('' without a time). */
export function bestaetigtAm(zuletzt) {
  const z = String(zuletzt ?? '');
  return z ? datumAnzeige(z.slice(0, 10)) : '';
}

function wert(w) {
  if (w === '=datum') return el('em', {}, '= Rechnungsdatum');
  if (w === '*') return el('em', {}, 'fehlt oder abgeleitet');
  if (w === '' || w === null || w === undefined) return el('em', { class: 'leise' }, '(leer)');
  return el('code', {}, w);
}

const LEER =
  'Noch keine Vorlagen. Sobald Sie bei einem Beleg erkannte Angaben korrigieren und ihn freigeben, merkt sich Zelto die Korrektur für diesen Absender.';

/**
 * The card "Absender-Vorlagen"; loads the list at once. The calls, the
 * confirmation and the message can be replaced (tests).
 */
export function vorlagenKarte({ rufe = rufeStandard, fragen = frageDialog, melden = meldung } = {}) {
  const liste = el(
    'div',
    { class: 'vorlagen-liste', role: 'status', 'aria-live': 'polite' },
    el('p', { class: 'leise' }, 'Wird geladen …'),
  );

  async function ausfuehren(methode, ...argumente) {
    try {
      zeichnen(await rufe(methode, ...argumente));
    } catch (e) {
      melden(e?.message ?? String(e), 'warn');
    }
  }

  function regelZeile(v, r, index) {
    const name = regelName(r.pfad);
    const am = bestaetigtAm(r.zuletzt);
    return el(
      'tr',
      {},
      el('td', {}, name),
      el('td', {}, wert(r.erkannt)),
      el('td', {}, wert(r.korrigiert)),
      el('td', { class: 'nowrap' }, `${r.anzahl ?? 0}×`, am ? el('small', { class: 'leise' }, ` (${am})`) : null),
      el(
        'td',
        {},
        el(
          'button',
          {
            type: 'button',
            class: 'knopf knopf--symbol',
            'aria-label': `Gelernte Angabe „${name}“ löschen`,
            title: `Gelernte Angabe „${name}“ löschen`,
            onclick: async () => {
              if (await fragen(`„${name}“ nicht mehr übernehmen?`)) await ausfuehren('VorlageRegelEntfernen', v.id, index);
            },
          },
          symbol('kreuz'),
        ),
      ),
    );
  }

  function eintrag(v, einziger) {
    const name = v.name || 'Ohne Namen';
    const kennungen = (v.kennungen ?? []).map(kennungText).join(' · ');
    const regeln = v.regeln ?? [];
    return el(
      'details',
      { class: 'vorlage', open: einziger },
      el(
        'summary',
        {},
        v.aktiv ? status('ok', 'Aktiv') : status('neutral', 'Aus'),
        ' ',
        el('strong', {}, name),
        el('div', {}, el('small', { class: 'leise' }, zusammenfassung(v))),
        kennungen ? el('div', {}, el('small', { class: 'leise' }, el('code', {}, kennungen))) : null,
      ),
      el(
        'div',
        { class: 'tabellenrahmen' },
        el(
          'table',
          { class: 'tabelle' },
          el('caption', { class: 'nur-vorleser' }, `Gelernte Angaben von ${name}`),
          el(
            'thead',
            {},
            el('tr', {}, el('th', {}, 'Angabe'), el('th', {}, 'Wenn erkannt'), el('th', {}, 'dann'), el('th', {}, 'bestätigt'), el('th', {}, el('span', { class: 'nur-vorleser' }, 'Aktion'))),
          ),
          el('tbody', {}, regeln.map((r, i) => regelZeile(v, r, i))),
        ),
      ),
      el(
        'div',
        { class: 'knopfzeile' },
        el(
          'button',
          { type: 'button', class: 'knopf', onclick: () => ausfuehren('VorlageAktivSetzen', v.id, !v.aktiv) },
          v.aktiv ? 'Ausschalten' : 'Einschalten',
        ),
        el(
          'button',
          {
            type: 'button',
            class: 'knopf knopf--gefahr',
            onclick: async () => {
              const frage = `Vorlage „${name}“ löschen? Beim nächsten freigegebenen Beleg dieses Absenders wird neu gelernt.`;
              if (await fragen(frage)) await ausfuehren('VorlageLoeschen', v.id);
            },
          },
          'Vorlage löschen',
        ),
      ),
    );
  }

  function zeichnen(vorlagen) {
    const alle = Array.isArray(vorlagen) ? vorlagen : [];
    if (alle.length === 0) {
      ersetzen(liste, el('p', { class: 'leise' }, LEER));
      return;
    }
    ersetzen(liste, alle.map((v) => eintrag(v, alle.length === 1)));
  }

  const karte = el(
    'section',
    { class: 'karte vorlagen' },
    el('h2', {}, 'Absender-Vorlagen (Lernen aus Korrekturen)'),
    el(
      'p',
      {},
      'Korrigieren Sie erkannte Angaben und geben den Beleg frei, merkt sich Zelto die Korrektur für diesen Absender – erkannt an USt-IdNr., Steuernummer oder IBAN. Beim nächsten Beleg aus derselben „Produktion“ werden die Angaben automatisch übernommen und mit „Aus Vorlage“ gekennzeichnet – bitte kurz prüfen.',
    ),
    el(
      'p',
      { class: 'leise' },
      'Gelernt werden nur Angaben, die beim Absender gleich bleiben: Verkäufer, Bankverbindung, bei Eingangsrechnungen auch der Käufer (Ihr Unternehmen), Einheiten der Positionen und „Leistungsdatum = Rechnungsdatum“. Nummern, Daten, Beträge und Positionen werden nie übernommen.',
    ),
    liste,
  );

  (async () => {
    try {
      zeichnen(await rufe('Vorlagen'));
    } catch (e) {
      // Shown quietly in place of the list: the rest of the settings stay usable.
      ersetzen(liste, el('p', { class: 'leise vorlagen-hinweis' }, e?.message ?? String(e)));
    }
  })();
  return karte;
}
