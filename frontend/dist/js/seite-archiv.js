// The archive page: every case with search and filters, the archive check,
// the import, and the case dialog with its audit entries.
import { api } from './api.js';
import { OHNE_DIALOG_IMPORT, OHNE_DIALOG_SPEICHERN, dialogKnopf } from './dateidialoge.js';
import { banner, dialogOeffnen, el, ersetzen, mitDetails, status, symbol } from './dom.js';
import {
  RICHTUNGEN,
  aktionText,
  anzahl,
  betrag,
  betragMitWaehrung,
  bruttoJeWaehrung,
  datum,
  dateigroesse,
  detailZeilen,
  nichtGesendeteVersaende,
  ergebnisArt,
  vorgangStatus,
  zeitpunkt,
} from './logik.js';
import { meldung } from './meldung.js';
import { siegel } from './siegel.js';
import { exportErstellen } from './sicherung.js';
import { verwerfbar, verwerfenDialog, verworfenBanner } from './verwerfen.js';
import { originalOeffnen } from './browsermodus.js';
import { listenSeite, nachDemZeichnen } from './listenseite.js';

export const FILTER = [
  { wert: '', text: 'Alle' },
  { wert: 'ausgang', text: 'Ausgang' },
  { wert: 'eingang', text: 'Eingang' },
  { wert: 'offen', text: 'Noch nicht freigegeben' },
  { wert: 'verworfen', text: 'Verworfen' },
];

// The least height of an archive row (px): the name's line (15 px type,
// line height 1.5) and the line below it with the seal (21 px) and the file
// name, within the cell's padding (7.5 px above and below at the least, in
// a narrow window): about 62 px, 64.4 px in a wide one. Every listed case
// has its archived original (the list joins it), so every row carries that
// seal. Of the first page only the rows the window shows are drawn before
// the first paint.
const ZEILE_MINDESTHOEHE_PX = 60;

// Kept while the program runs (`auswahl` the filter).
const stand = { suche: '', auswahl: '' };
// The list reload of the archive page while it is shown.
let listeNeuLaden = null;

/** The chip of one import line: new → ok, known → info, failed → fehler. */
export function importChip(m) {
  const art = m.ok ? (m.neu ? 'ok' : 'info') : 'fehler';
  return status(art, m.datei);
}

/** The list of import lines; with `links`, ok lines link to their case. */
export function importListe(meldungen, links) {
  return el(
    'ul',
    { class: 'importliste' },
    meldungen.map((m) =>
      el(
        'li',
        {},
        importChip(m),
        el('span', { class: 'importtext' }, m.text),
        links && m.ok && m.vorgangId ? el('a', { class: 'knopf knopf--klein', href: `#/neu?vorgang=${m.vorgangId}` }, 'Prüfen') : null,
      ),
    ),
  );
}

/** The compact list of audit entries. */
export function protokollListe(eintraege) {
  if (!eintraege?.length) return el('p', { class: 'leise' }, 'Keine Einträge.');
  const nichtGesendet = nichtGesendeteVersaende(eintraege);
  return el(
    'ol',
    { class: 'protokoll-liste' },
    eintraege.map((e) => {
      const zeilen = detailZeilen(e.details, e.aktion);
      return el(
        'li',
        {},
        el('div', { class: 'protokoll-kopf' }, status(ergebnisArt(e.ergebnis), aktionText(e.aktion, e.details, nichtGesendet)), el('span', { class: 'leise' }, zeitpunkt(e.zeit))),
        zeilen.length ? el('ul', { class: 'details' }, zeilen.map((z) => el('li', {}, mitDetails(z)))) : null,
      );
    }),
  );
}

function partnerText(v) {
  return v.partnerName || 'Partner noch nicht zugeordnet';
}

/** The case dialog: status, file, checksums, actions and its audit entries. */
export async function vorgangAnzeigen(id, danach) {
  let ansicht;
  try {
    ansicht = await api.vorgangLaden(id);
  } catch (e) {
    meldung(e.message, 'warn');
    return;
  }
  const v = ansicht.vorgang;
  const original = v.original ?? {};
  const neuLaden = danach ?? listeNeuLaden;
  const st = vorgangStatus(v);
  let d;
  const werte = [
    ['Originaldatei', original.originalname ?? '–'],
    v.ausgabeDateiId ? ['Signatur der E-Rechnung', siegel({ dateiId: v.ausgabeDateiId, text: true }) ?? '–'] : null,
    [v.ausgabeDateiId ? 'Signatur des Originals' : 'Digitale Signatur', siegel({ dateiId: original.id, text: true }) ?? '–'],
    ['Größe', dateigroesse(original.groesse)],
    ['Archiviert', zeitpunkt(original.aufgenommen)],
    ['SHA-256', el('code', { class: 'pruefsumme' }, original.sha256 ?? '–')],
    ['Rechnungsnummer', v.rechnungsnummer || '–'],
    ['Partner', v.partnerName ? `${v.partnerName}${v.partnerNr ? ` (${v.partnerNr})` : ''}` : 'noch nicht zugeordnet'],
  ].filter(Boolean);
  const knoepfe = [
    v.verworfen
      ? null
      : el(
          'a',
          { class: 'knopf knopf--primaer', href: `#/neu?vorgang=${v.id}`, onclick: () => d.schliessen() },
          v.status === 'importiert' ? 'Auslesen und bearbeiten' : 'Bearbeiten',
        ),
    el(
      'button',
      {
        type: 'button',
        class: 'knopf',
        onclick: async () => {
          try {
            await originalOeffnen(v.id, original.originalname);
          } catch (e) {
            meldung(e.message, 'warn');
          }
        },
      },
      symbol('oeffnen'),
      'Original öffnen',
    ),
    verwerfbar(v)
      ? el(
          'button',
          {
            type: 'button',
            class: 'knopf knopf--gefahr',
            onclick: () =>
              verwerfenDialog(v, '', () => {
                d.schliessen();
                neuLaden?.();
              }),
          },
          'Verwerfen …',
        )
      : null,
  ];
  d = dialogOeffnen({
    titel: `Vorgang ${v.id}`,
    klasse: 'dialog--breit',
    inhalt: [
      el('p', { class: 'zeile' }, status(st.art, st.text), el('span', {}, RICHTUNGEN[v.richtung] ?? v.richtung ?? '')),
      v.verworfen
        ? verworfenBanner(v, () => {
            d.schliessen();
            neuLaden?.();
            vorgangAnzeigen(id, danach);
          })
        : null,
      el('dl', { class: 'werte' }, werte.map(([n, w]) => [el('dt', {}, n), el('dd', {}, w)])),
      el('div', { class: 'knopfzeile' }, knoepfe),
      el('p', { class: 'leise' }, 'Öffnet eine Kopie; das Archiv bleibt unverändert.'),
      el('h3', {}, 'Protokoll'),
      protokollListe(ansicht.protokoll),
    ],
  });
}

/** The archive page's import: a card with the result in `hinweis`, then `danach`. */
export async function importieren(danach, hinweis) {
  let meldungen;
  try {
    meldungen = await api.pdfImportieren();
  } catch (e) {
    meldung(e.message, 'warn');
    return;
  }
  if (!meldungen?.length) return;
  const neu = meldungen.filter((m) => m.ok && m.neu).length;
  if (hinweis) {
    ersetzen(
      hinweis,
      el(
        'section',
        { class: 'karte', 'aria-label': 'Ergebnis des Imports' },
        el('h2', {}, `Import: ${neu} von ${anzahl(meldungen.length, 'Datei', 'Dateien')} neu archiviert`),
        importListe(meldungen, false),
      ),
    );
  }
  await danach?.();
}

const ABWEICHUNGEN = {
  fehlt: { art: 'fehler', text: 'Datei fehlt' },
  veraendert: { art: 'fehler', text: 'Inhalt verändert' },
  verwaist: { art: 'warn', text: 'Datei ohne Eintrag' },
};

async function archivPruefen(hinweis) {
  let bericht;
  try {
    bericht = await api.archivPruefen();
  } catch (e) {
    meldung(e.message, 'warn');
    return;
  }
  const abweichungen = bericht?.abweichungen ?? [];
  if (!abweichungen.length) {
    ersetzen(hinweis, banner('ok', `Archiv geprüft: ${anzahl(bericht?.geprueft ?? 0, 'Datei', 'Dateien')}, alle unverändert.`));
    return;
  }
  ersetzen(
    hinweis,
    el(
      'section',
      { class: 'karte', 'aria-label': 'Abweichungen im Archiv' },
      el('h2', {}, `Archiv geprüft: ${anzahl(abweichungen.length, 'Abweichung', 'Abweichungen')}`),
      el(
        'ul',
        { class: 'importliste' },
        abweichungen.map((a) => {
          const art = ABWEICHUNGEN[a.art] ?? { art: 'fehler', text: String(a.art ?? '') };
          return el('li', {}, status(art.art, art.text), el('code', { class: 'pfad' }, a.ablage ?? ''));
        }),
      ),
    ),
  );
}

/**
 * The footer's figures of a list of cases, as VorgaengeSummen gives them for
 * a search and filter: the number of cases and the known gross amounts
 * summed per currency, in the order first met.
 */
export function summeAusListe(vorgaenge) {
  return { anzahl: vorgaenge.length, brutto: bruttoJeWaehrung(vorgaenge) };
}

/** The footer: number of cases and the gross sums per currency ({anzahl, brutto}). */
export function fussText({ anzahl: n, brutto }) {
  let text = anzahl(n, 'Vorgang', 'Vorgänge');
  if (brutto?.length) {
    text += ` · Brutto je Währung: ${brutto.map((s) => betragMitWaehrung(s.cent, s.waehrung)).join(' · ')}`;
  }
  return text;
}

export function zeigeArchiv(ziel) {
  const hinweis = el('div', { class: 'ergebnis', 'aria-live': 'polite' });
  const laden = listenSeite(ziel, {
    titel: 'Archiv',
    hilfe: 'archiv',
    unterzeile: 'Originale unverändert mit Prüfsumme, jeder Schritt im Protokoll',
    knoepfe: [
      el('button', { type: 'button', class: 'knopf', onclick: () => archivPruefen(hinweis) }, symbol('pruefen'), 'Archiv prüfen'),
      dialogKnopf(el('button', { type: 'button', class: 'knopf', onclick: () => exportErstellen() }, symbol('exportieren'), 'Exportieren …'), OHNE_DIALOG_SPEICHERN),
      dialogKnopf(el('button', { type: 'button', class: 'knopf knopf--primaer', onclick: () => importieren(laden, hinweis) }, symbol('importieren'), 'PDF importieren'), OHNE_DIALOG_IMPORT),
    ],
    vorSuche: hinweis,
    suche: { stand, platzhalter: 'Rechnungsnummer, Partner, Betrag, Dateiname', optionen: FILTER, gruppe: 'Filter' },
    tabelle: {
      klasse: 'tabelle archiv-tabelle',
      titel: 'Vorgänge im Archiv',
      spalten: ['Importiert', 'Rechnungsnr.', 'Partnernr.', 'Partner · Datei', ...['Netto', 'Steuer', 'Brutto'].map((text) => ({ text, klasse: 'zahl' })), 'Status'],
      zeilenhoehe: ZEILE_MINDESTHOEHE_PX,
    },
    // The newest page first, its footer from the sums: a long archive draws as fast as a short one.
    holen: ({ suche, auswahl }, hoechstens) => api.vorgaengeListe(suche, auswahl, hoechstens),
    vorab: { summe: ({ suche, auswahl }) => api.vorgaengeSummen(suche, auswahl), ausListe: summeAusListe },
    zeile: vorgangsZeile,
    leer: ({ suche, auswahl }) =>
      suche || auswahl
        ? 'Keine Vorgänge gefunden. Suchbegriff oder Filter ändern.'
        : 'Noch keine Vorgänge. Mit „PDF importieren“ übernehmen Sie die erste Rechnung ins Archiv.',
    fuss: fussText,
  });
  listeNeuLaden = laden;
}

// The frame after which the rows drawn now ask for their seals: one for all
// rows drawn in one go, so that their lights come in one call.
let naechstesBild = null;

function nachDiesemBild() {
  if (!naechstesBild) {
    naechstesBild = nachDemZeichnen();
    naechstesBild.then(() => {
      naechstesBild = null;
    });
  }
  return naechstesBild;
}

// A row's seal: shown as being checked at once, its light asked for once the
// screen has been painted, together with the other rows drawn with it, so
// that the first screen waits for no round trip; a row gone by then asks for
// none.
function zeilenSiegel(dateiId) {
  return siegel({ dateiId, text: false, ab: nachDiesemBild() });
}

// One case in the archive's list.
function vorgangsZeile(v) {
  const st = vorgangStatus(v);
  const dateiId = v.ausgabeDateiId || v.original?.id;
  return el(
    'tr',
    {},
    el('td', { class: 'nowrap' }, datum(v.angelegt)),
    el('td', {}, v.rechnungsnummer || '–'),
    el('td', {}, v.partnerNr ? String(v.partnerNr) : '–'),
    el(
      'td',
      {},
      el(
        'button',
        {
          type: 'button',
          class: 'knopf knopf--link',
          // Rows without a partner share the words: the name tells them apart.
          'aria-label': v.partnerName ? null : `${partnerText(v)}: ${v.rechnungsnummer || v.original?.originalname || `Vorgang ${v.id}`}`,
          onclick: () => vorgangAnzeigen(v.id),
        },
        partnerText(v),
      ),
      el('div', { class: 'unter' }, dateiId ? zeilenSiegel(dateiId) : null, el('span', { class: 'leise' }, v.original?.originalname ?? '')),
    ),
    el('td', { class: 'zahl' }, betrag(v.netto)),
    el('td', { class: 'zahl' }, betrag(v.steuer)),
    el('td', { class: 'zahl nowrap' }, betragMitWaehrung(v.brutto, v.waehrung)),
    el('td', {}, status(st.art, st.text)),
  );
}

/** Called when another area is shown: the archive list is no longer there. */
export function archivVerlassen() {
  listeNeuLaden = null;
}
