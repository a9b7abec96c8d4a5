// The page "Neue Rechnung": importing PDF invoices and the cases still in
// work; with a case id in the address, the case page.
import { api } from './api.js';
import { OHNE_DIALOG_IMPORT, dialogKnopf, ohneDateidialoge } from './dateidialoge.js';
import { banner, el, ersetzen, status, symbol } from './dom.js';
import { RICHTUNGEN, anzahl, betragMitWaehrung, datum, dokumentartText, vorgangStatus } from './logik.js';
import { meldung } from './meldung.js';
import { frischImportiert, zeigePruefung } from './pruefansicht.js';
import { positiveZahl } from './routen.js';
import { ZEILEN_JE_SEITE, zeilenVorab } from './listenseite.js';
import { importListe } from './seite-archiv.js';
import { grundkursKnopf, hilfeKnopf } from './seite-hilfe.js';
import { verwerfbar, verwerfenDialog } from './verwerfen.js';

// The lines of the last file selection or drop, kept while the program runs.
let letzterImport = [];

/**
 * Shows the result of an import (file dialog or drop): a short message and,
 * when `oeffnen` is set and exactly one file was taken, that case. Returns
 * whether it navigated.
 */
export function importErgebnis(meldungen, oeffnen = true) {
  letzterImport = Array.isArray(meldungen) ? meldungen : [];
  if (!letzterImport.length) return false;
  const neu = letzterImport.filter((m) => m.ok && m.neu).length;
  meldung(`${neu} von ${anzahl(letzterImport.length, 'Datei', 'Dateien')} neu archiviert.`, neu > 0 ? 'ok' : 'info');
  if (oeffnen && letzterImport.length === 1 && letzterImport[0].ok && letzterImport[0].vorgangId) {
    if (letzterImport[0].neu) frischImportiert(letzterImport[0].vorgangId);
    location.hash = `#/neu?vorgang=${letzterImport[0].vorgangId}`;
    return true;
  }
  return false;
}

function artText(v) {
  if (v.dokumentart) return dokumentartText(v.dokumentart);
  return RICHTUNGEN[v.richtung] ?? v.richtung ?? '';
}

// In the browser mode files come in only through the watched folder: the
// card says which folder that is, or where to set one up.
function ordnerHinweis() {
  const text = el('p', { class: 'ordnerhinweis' }, 'Im Browser-Modus kommen PDF-Rechnungen über den überwachten Ordner herein …');
  api
    .einstellungenLaden()
    .then((e) => {
      const imp = e?.import ?? {};
      const einrichten = el('a', { href: '#/einstellungen?bereich=dokumente' }, 'Einstellungen → Dokumente');
      if (imp.ordner && imp.ordnerAktiv) {
        ersetzen(
          text,
          'Im Browser-Modus kommen PDF-Rechnungen über den überwachten Ordner herein: Legen Sie die Dateien in ',
          el('code', {}, imp.ordner),
          ' ab, Zelto übernimmt sie von dort. Ändern lässt sich der Ordner unter ',
          einrichten,
          '.',
        );
      } else {
        ersetzen(
          text,
          'Im Browser-Modus kommen PDF-Rechnungen nur über den überwachten Ordner herein. Noch ist keiner eingerichtet: Tragen Sie ihn unter ',
          einrichten,
          ' ein und schalten Sie die Überwachung ein.',
        );
      }
    })
    .catch(() => {});
  return text;
}

function importKarte(neuZeichnen) {
  const ohneDialog = ohneDateidialoge();
  // After a file taken, the next may be a scan: its OCR engine is made ready
  // while the page waits for it (never at the start, for a look only).
  if (letzterImport.length) setTimeout(() => import('./lesen.js').then((l) => l.ocrBereitstellen()).catch(() => {}), 250);
  return el(
    'section',
    { class: 'karte importkarte', 'aria-labelledby': 'import-titel' },
    el('h2', { id: 'import-titel' }, 'PDF-Rechnungen importieren'),
    ohneDialog ? ordnerHinweis() : null,
    dialogKnopf(el(
      'button',
      {
        type: 'button',
        class: 'knopf knopf--primaer knopf--gross',
        onclick: async () => {
          let meldungen;
          try {
            meldungen = await api.pdfImportieren();
          } catch (e) {
            meldung(e.message, 'warn');
            return;
          }
          if (!meldungen?.length) return;
          if (!importErgebnis(meldungen)) neuZeichnen();
        },
      },
      symbol('importieren'),
      'PDF auswählen …',
    ), OHNE_DIALOG_IMPORT),
    el(
      'p',
      {},
      ohneDialog ? '' : 'Oder PDF-Dateien einfach in dieses Fenster ziehen. ',
      'Die Originale werden unverändert mit Prüfsumme archiviert; ',
      'dieselbe Datei wird nur einmal übernommen. Eingescannte Rechnungen werden per Texterkennung gelesen, eingebettete E-Rechnungen (ZUGFeRD/XRechnung) direkt ausgewertet.',
    ),
    el(
      'div',
      { class: 'hinweis' },
      el(
        'p',
        {},
        'Umwandeln lassen sich nur vollständige Rechnungen. Ein Schreiben mit dem Wort „Rechnung“ ohne Pflichtangaben wird keine E-Rechnung. Was hineingehört, zeigt der Grundkurs.',
      ),
      grundkursKnopf('Grundkurs: Was gehört in eine Rechnung?'),
    ),
    letzterImport.length ? importListe(letzterImport, true) : null,
  );
}

// The column heads of the cases in work; narrow windows show them above each
// value (data-spalte), since the rows are stacked there.
const SPALTEN = ['Importiert', 'Rechnungsnr.', 'Partner · Datei', 'Art', 'Brutto', 'Status'];

// What tells a case's row from the others, for the names of its links:
// its invoice number, else its file, else its number.
export function zeilenName(v) {
  return v.rechnungsnummer || v.original?.originalname || `Vorgang ${v.id}`;
}

function vorgangZeile(v, neuZeichnen) {
  const st = v.status === 'importiert' ? { art: 'neutral', text: 'Noch nicht ausgelesen' } : vorgangStatus(v);
  const ziel = `#/neu?vorgang=${v.id}`;
  const name = zeilenName(v);
  const oeffnen = v.status === 'importiert' ? 'Auslesen' : 'Prüfen';
  return el(
    'tr',
    {},
    el('td', { class: 'nowrap', 'data-spalte': SPALTEN[0] }, datum(v.angelegt)),
    el('td', { 'data-spalte': SPALTEN[1] }, v.rechnungsnummer || '–'),
    el(
      'td',
      { 'data-spalte': SPALTEN[2] },
      // Rows without a partner share the words: the name tells them apart.
      v.partnerName
        ? el('a', { href: ziel }, v.partnerName)
        : el('a', { href: ziel, 'aria-label': `Partner noch nicht zugeordnet: ${name}` }, 'Partner noch nicht zugeordnet'),
      el('div', { class: 'unter leise' }, v.original?.originalname ?? ''),
    ),
    el('td', { 'data-spalte': SPALTEN[3] }, artText(v)),
    el('td', { class: 'zahl nowrap', 'data-spalte': SPALTEN[4] }, betragMitWaehrung(v.brutto, v.waehrung)),
    el('td', { 'data-spalte': SPALTEN[5] }, status(st.art, st.text)),
    el(
      'td',
      { class: 'aktionen' },
      el('a', { class: 'knopf knopf--klein', href: ziel, 'aria-label': `${oeffnen}: ${name}` }, oeffnen),
      verwerfbar(v)
        ? el(
            'button',
            {
              type: 'button',
              class: 'knopf knopf--symbol',
              title: 'Verwerfen',
              'aria-label': `Vorgang ${v.id} verwerfen`,
              onclick: async () => {
                if (await verwerfenDialog(v, '')) neuZeichnen();
              },
            },
            symbol('verwerfen'),
          )
        : null,
    ),
  );
}

function uebersicht(ziel) {
  const neuZeichnen = () => uebersicht(ziel);
  const tipp = el('div', { class: 'ergebnis' });
  const koerper = el('tbody', {}, el('tr', {}, el('td', { colspan: 7, class: 'leise' }, 'Wird geladen …')));
  ersetzen(
    ziel,
    el(
      'div',
      { class: 'seitenkopf' },
      el('h1', {}, 'Neue Rechnung ', hilfeKnopf('ueberblick', 'Überblick')),
      el('p', { class: 'unterzeile' }, 'PDF importieren → Richtung und Partner → Bearbeiten → Freigeben → E-Rechnung erzeugen'),
    ),
    tipp,
    importKarte(neuZeichnen),
    el('h2', {}, 'In Bearbeitung'),
    el(
      'div',
      { class: 'tabellenrahmen' },
      el(
        'table',
        { class: 'tabelle tabelle--stapel' },
        el('caption', { class: 'nur-vorleser' }, 'Vorgänge in Bearbeitung'),
        el(
          'thead',
          {},
          el(
            'tr',
            {},
            SPALTEN.map((t) =>
              el('th', { scope: 'col', class: t === 'Brutto' ? 'zahl' : null }, t),
            ),
            el('th', { scope: 'col' }, el('span', { class: 'nur-vorleser' }, 'Aktion')),
          ),
        ),
        koerper,
      ),
    ),
  );

  api
    .einstellungenLaden()
    .then((e) => {
      if (!e?.firma?.name) {
        ersetzen(
          tipp,
          banner(
            'info',
            'Tipp: Hinterlegen Sie zuerst Ihre ',
            el('a', { href: '#/einstellungen?bereich=unternehmen' }, 'Unternehmensdaten'),
            '. Dann erkennt Zelto selbst, ob es Ihre eigene Rechnung (Ausgangsrechnung) ist.',
          ),
        );
      }
    })
    .catch(() => {});

  // The first page first: the whole list (for the pages after it) only
  // where there are more cases than that.
  api
    .vorgaengeListe('', 'offen', ZEILEN_JE_SEITE + 1)
    .then((liste) => {
      if (!liste?.length) {
        ersetzen(koerper, el('tr', {}, el('td', { colspan: 7, class: 'leise' }, 'Keine Vorgänge in Bearbeitung.')));
        return;
      }
      return zeilenVorab(koerper, liste, () => api.vorgaengeListe('', 'offen'), (v) => vorgangZeile(v, neuZeichnen), SPALTEN.length + 1);
    })
    .catch((e) => ersetzen(koerper, el('tr', {}, el('td', { colspan: 7, class: 'fehlertext' }, e.message))));
}

/** Draws the page: the case page for a positive case id, else the overview. */
export function zeigeNeu(ziel, parameter) {
  const id = positiveZahl(parameter?.get('vorgang'));
  if (id) return zeigePruefung(ziel, id);
  return uebersicht(ziel);
}

/** Whether the overview (no case) is shown: the address is "#/neu" without a case. */
export function uebersichtGezeigt(parameter) {
  return !positiveZahl(parameter?.get('vorgang'));
}
