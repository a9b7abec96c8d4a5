// The copies panel of an outgoing invoice: which copy the customer got and
// which one is next, the files of each copy, the handovers of the current
// release, and the ways on from there (record a handover, issue a duplicate,
// a new version, a correction or cancellation). The panel only shows what
// the program answers; every rule (which copy is next, what counts as handed
// over) lives in the back end. Texts from invoices and files are text nodes.

import { rufe } from './api.js';
import { OHNE_DIALOG_AUSGABE, dialogKnopf } from './dateidialoge.js';
import { banner, dialogOeffnen, eingabeDialog, el, status as chip } from './dom.js';
import { dateigroesse, zeitpunkt } from './logik.js';
import { meldung } from './meldung.js';
import { hilfeKnopf } from './seite-hilfe.js';
import { siegel } from './siegel.js';
import { versandChip } from './versand.js';
import { ausgabeOeffnen } from './browsermodus.js';

const ART_TEXTE = { zugferd: 'ZUGFeRD-PDF', xml: 'XRechnung (XML)' };

// The routes a handover can be recorded with by hand; e-mails from the
// program record themselves.
const WEGE = ['post', 'mailprogramm', 'persoenlich', 'portal', 'sonstiges'];

/** The label of an output kind. */
export function artText(art) {
  return ART_TEXTE[art] ?? String(art ?? '');
}

function warnen(e) {
  meldung(String(e?.message ?? e), 'warn');
}

function knopf(text, beiKlick, primaer = false) {
  return el('button', { type: 'button', class: primaer ? 'knopf knopf--primaer' : 'knopf', onclick: beiKlick }, text);
}

// One file of a copy with its seal (PDFs), size, checksum and its buttons.
function dateiZeile(vorgangId, d) {
  const datei = d.datei ?? {};
  const sha = String(datei.sha256 ?? '');
  return el(
    'div',
    { class: 'ausfertigung-datei' },
    chip('info', artText(d.art)),
    /\.pdf$/i.test(String(d.dateiname ?? '')) && datei.id ? siegel({ dateiId: datei.id }) : null,
    el('span', { class: 'dateiname' }, d.dateiname ?? ''),
    el('span', { class: 'leise' }, `${dateigroesse(datei.groesse)} · SHA-256 ${sha.slice(0, 12)}…`),
    knopf('Öffnen / Drucken', () => rufe('AusfertigungOeffnen', vorgangId, datei.id).catch(warnen)),
    dialogKnopf(knopf('Speichern unter …', async () => {
      try {
        const pfad = await rufe('AusfertigungSpeichernUnter', vorgangId, datei.id);
        if (pfad) meldung(`Gespeichert: ${pfad}`, 'ok');
      } catch (e) {
        warnen(e);
      }
    }), OHNE_DIALOG_AUSGABE),
  );
}

function dateiZeilen(vorgangId, dateien) {
  return el('div', { class: 'ausfertigung-dateien' }, (dateien ?? []).map((d) => dateiZeile(vorgangId, d)));
}

function ausfertigungZeile(vorgangId, a, naechste) {
  let zustand = 'Nicht übergeben';
  if (a.uebergeben) zustand = 'Übergeben';
  else if (a.nr === naechste) zustand = 'Für die nächste Übergabe vorgesehen';
  return el(
    'div',
    { class: 'ausfertigung' },
    el(
      'div',
      { class: 'ausfertigung-zeile' },
      chip(a.uebergeben ? 'ok' : 'leer', a.bezeichnung ?? ''),
      el('span', {}, `${a.nr === 0 ? 'Erzeugt ' : 'Ausgestellt '}${zeitpunkt(a.zeitpunkt)}`),
      el('span', { class: 'dateinamen' }, (a.dateien ?? []).map((d) => d.dateiname).join(', ')),
      el('span', { class: 'ausfertigung-zustand' }, zustand),
    ),
    a.nr !== 0 ? el('details', {}, el('summary', {}, 'Dateien'), dateiZeilen(vorgangId, a.dateien)) : null,
  );
}

function uebergabeZeile(u) {
  const zeile = [u.wegText || u.weg, u.notiz].filter((x) => x).join(' · ');
  return el(
    'li',
    { class: 'uebergabe' },
    u.versandId ? versandChip(u.versandStatus) : chip('ok', 'Vermerkt'),
    el('span', {}, `${zeitpunkt(u.zeitpunkt)} · ${u.bezeichnung ?? ''}`),
    zeile ? el('span', {}, zeile) : null,
    u.versandId && !u.zaehlt ? el('span', { class: 'leise' }, 'Zählt nicht als Übergabe (nicht gesendet).') : null,
  );
}

function korrekturZeile(v) {
  const nummer = v.rechnungsnummer ? ` · ${v.rechnungsnummer}` : '';
  return el(
    'li',
    {},
    chip('info', v.bezugArt === 'storno' ? 'Storno' : 'Korrektur'),
    el('a', { href: `#/neu?vorgang=${encodeURIComponent(v.id)}` }, `Vorgang ${v.id}${nummer}`),
    el('span', { class: 'leise' }, v.original?.originalname ?? ''),
  );
}

function fruehereZeile(vorgangId, a) {
  return el(
    'li',
    {},
    chip('leer', artText(a.art)),
    el('span', { class: 'dateiname' }, a.dateiname ?? ''),
    el('span', { class: 'leise' }, `erzeugt ${zeitpunkt(a.zeitpunkt)} · nur im Archiv`),
    knopf('Öffnen', () => ausgabeOeffnen(vorgangId, a.id, a.dateiname).catch(warnen)),
  );
}

async function neueFassung(vorgangId, nachNeuerFassung) {
  const grund = await eingabeDialog(
    'Neue Fassung – die Rechnung wurde noch nicht übergeben und wird wieder bearbeitbar. Die bisherigen Dateien bleiben im Archiv.\n\nBitte den Grund angeben (wird protokolliert):',
    '',
    { titel: 'Neue Fassung' },
  );
  if (grund === null) return;
  if (!grund.trim()) {
    meldung('Ohne Grund wird keine neue Fassung angelegt.', 'warn');
    return;
  }
  try {
    await rufe('NeueFassung', vorgangId, grund);
  } catch (e) {
    warnen(e);
    return;
  }
  meldung('Neue Fassung: Die Rechnung ist wieder bearbeitbar. Danach erneut freigeben und erzeugen.', 'ok');
  nachNeuerFassung?.();
}

async function korrekturImportieren(vorgangId, art) {
  let m;
  try {
    m = await rufe('KorrekturImportieren', vorgangId, art);
  } catch (e) {
    warnen(e);
    return;
  }
  // A cancelled dialog answers a record without a case: nothing happens.
  if (!m?.vorgangId) return;
  meldung(m.text, 'ok');
  globalThis.location.hash = `#/neu?vorgang=${encodeURIComponent(m.vorgangId)}`;
}

async function duplikatDialog(vorgangId, neuLaden) {
  let a;
  try {
    a = await rufe('AusfertigungBereitstellen', vorgangId);
  } catch (e) {
    warnen(e);
    return;
  }
  neuLaden?.();
  const text =
    a.nr === 0
      ? 'Die Rechnung wurde noch nicht übergeben – dafür ist das Original vorgesehen.'
      : `Für die nächste Übergabe ist „${a.bezeichnung}“ bereitgestellt. Das PDF trägt das Wasserzeichen „DUPLIKAT“; die eingebettete und die separate XML sind unverändert.`;
  let d;
  const vermerken = async () => {
    d.schliessen();
    let stand;
    try {
      stand = await rufe('Ausfertigungen', vorgangId);
    } catch (e) {
      warnen(e);
      return;
    }
    await uebergabeDialog(vorgangId, stand, neuLaden);
  };
  d = dialogOeffnen({
    titel: a.bezeichnung,
    inhalt: [
      el('p', {}, text),
      dateiZeilen(vorgangId, a.dateien),
      el(
        'p',
        { class: 'leise' },
        'Nach der Übergabe bitte „Übergabe vermerken …“ – erst dann gilt das Duplikat als übergeben. Ein nicht übergebenes Duplikat wird beim nächsten Mal wiederverwendet.',
      ),
    ],
    fuss: [knopf('Schließen', () => d.schliessen()), knopf('Übergabe vermerken …', vermerken, true)],
  });
}

let dialogZaehler = 0;

/**
 * The handover dialog: the copy to hand over is made ready first (a duplicate
 * is issued when needed), then the user records how it was handed over.
 * Resolves when the dialog has closed (null when it could not open).
 */
export async function uebergabeDialog(vorgangId, stand, neuLaden) {
  let a;
  try {
    a = await rufe('AusfertigungBereitstellen', vorgangId);
  } catch (e) {
    warnen(e);
    return null;
  }
  dialogZaehler += 1;
  const gruppe = `uebergabe-weg-${dialogZaehler}`;
  const wege = stand?.wege ?? {};
  const duplikat = a.nr !== 0;
  const fehler = el('p', { class: 'feldfehler', role: 'alert', hidden: true });
  const zeigeFehler = (text) => {
    fehler.textContent = text;
    fehler.hidden = false;
  };
  const notiz = el('textarea', {
    class: 'eingabe',
    maxlength: 500,
    rows: 2,
    placeholder: 'z. B. „per Post an Buchhaltung“, „Portal XY hochgeladen“',
  });
  const wahl = el(
    'fieldset',
    { class: 'wahl' },
    el('legend', {}, 'Wie wurde übergeben?'),
    WEGE.map((k) => el('label', { class: 'auswahl' }, el('input', { type: 'radio', name: gruppe, value: k }), ` ${wege[k] || k}`)),
  );
  let erledigt = false;
  let d;
  const vermerken = async () => {
    fehler.hidden = true;
    const gewaehlt = wahl.querySelector('input:checked');
    if (!gewaehlt) {
      zeigeFehler('Bitte den Weg der Übergabe wählen.');
      return;
    }
    try {
      await rufe('UebergabeVermerken', vorgangId, a.nr, gewaehlt.value, notiz.value);
    } catch (e) {
      zeigeFehler(String(e?.message ?? e));
      return;
    }
    erledigt = true;
    d.schliessen(true);
  };
  d = dialogOeffnen({
    titel: 'Übergabe vermerken',
    klasse: 'uebergabe-dialog',
    inhalt: [
      banner(
        duplikat ? 'warn' : 'info',
        el('strong', {}, `Übergeben wird: ${a.bezeichnung}. `),
        duplikat ? 'Das Original ist bereits übergeben; bitte diese Duplikat-Dateien weitergeben.' : 'Bitte die Dateien des Originals weitergeben.',
      ),
      dateiZeilen(vorgangId, a.dateien),
      wahl,
      el('label', { class: 'feld' }, el('span', { class: 'feld-name' }, 'Notiz (bei „Sonstiges“ erforderlich)'), notiz),
      fehler,
      el('p', { class: 'leise' }, 'Der Vermerk wird unveränderlich protokolliert. Für E-Mails aus Zelto ist kein Vermerk nötig.'),
    ],
    fuss: [knopf('Abbrechen', () => d.schliessen()), knopf('Übergabe vermerken', vermerken, true)],
  });
  await d.ergebnis;
  // Either way the state has moved on (a duplicate may have been issued).
  if (erledigt) meldung(`Übergabe vermerkt (${a.bezeichnung}).`, 'ok');
  neuLaden?.();
  return erledigt;
}

/**
 * The copies panel. `stand`: the issuance state (null while loading);
 * `neuLaden`: reloads the state and redraws; `nachNeuerFassung`: after a new
 * version was made. Returns the panel's element.
 */
export function ausfertigungBereich(vorgangId, stand, neuLaden, nachNeuerFassung) {
  const bereich = el(
    'section',
    { class: 'ausfertigungen' },
    el('h3', {}, 'Ausfertigungen & Übergaben ', hilfeKnopf('duplikate', 'Ausfertigungen')),
  );
  if (stand === null || stand === undefined) {
    bereich.append(el('p', { class: 'leise' }, 'Wird geladen …'));
    return bereich;
  }
  if (!stand.moeglich) {
    bereich.append(el('p', {}, stand.grund ?? ''));
    return bereich;
  }
  bereich.append(
    stand.uebergeben
      ? banner(
          'ok',
          el('strong', {}, 'An den Kunden übergeben. '),
          `Jede weitere Übergabe erhält ein Duplikat (als Nächstes: ${stand.naechsteText}). Das PDF trägt dann diagonal ein dezentes Wasserzeichen „DUPLIKAT“, die E-Rechnung (XML) bleibt unverändert. Änderungen sind nur noch als Rechnungskorrektur oder Storno möglich.`,
        )
      : banner(
          'info',
          el('strong', {}, 'Noch nicht an den Kunden übergeben. '),
          'Die erste Übergabe erhält das Original – per „Per E-Mail senden …“ automatisch vermerkt, sonst bitte mit „Übergabe vermerken …“ (Druck, eigenes Mail-Programm, Portal). Speichern allein ist noch keine Übergabe.',
        ),
  );
  const ausfertigungen = stand.ausfertigungen ?? [];
  bereich.append(el('div', { class: 'ausfertigung-liste' }, ausfertigungen.map((a) => ausfertigungZeile(vorgangId, a, stand.naechste))));

  // Handovers of the current release only: the Original names it.
  const uebergaben = stand.uebergaben ?? [];
  const freigabe = ausfertigungen.find((a) => a.nr === 0)?.freigabeId;
  const aktuelle = uebergaben.filter((u) => u.freigabeId === freigabe);
  bereich.append(
    el('h4', {}, 'Übergaben'),
    uebergaben.length === 0
      ? el('p', { class: 'leise' }, 'Noch keine Übergabe.')
      : el('ul', { class: 'uebergaben' }, aktuelle.map(uebergabeZeile)),
  );

  bereich.append(
    el(
      'div',
      { class: 'knopfzeile' },
      knopf('Übergabe vermerken …', () => uebergabeDialog(vorgangId, stand, neuLaden)),
      stand.uebergeben ? knopf('Duplikat ausstellen …', () => duplikatDialog(vorgangId, neuLaden)) : null,
      stand.neueFassung ? knopf('Neue Fassung …', () => neueFassung(vorgangId, nachNeuerFassung)) : null,
      stand.korrektur ? dialogKnopf(knopf('Korrektur importieren …', () => korrekturImportieren(vorgangId, 'korrektur'))) : null,
      stand.korrektur ? dialogKnopf(knopf('Storno importieren …', () => korrekturImportieren(vorgangId, 'storno'))) : null,
    ),
  );

  const korrekturen = stand.korrekturen ?? [];
  if (korrekturen.length) {
    bereich.append(el('h4', {}, 'Korrekturen und Stornos zu dieser Rechnung'), el('ul', { class: 'korrekturen' }, korrekturen.map(korrekturZeile)));
  }
  const fruehere = stand.fruehere ?? [];
  if (fruehere.length) {
    bereich.append(
      el(
        'details',
        { class: 'fruehere' },
        el('summary', {}, `Frühere Fassungen (${fruehere.length}${fruehere.length === 1 ? ' Datei' : ' Dateien'}, nicht übergeben)`),
        el('ul', {}, fruehere.map((a) => fruehereZeile(vorgangId, a))),
      ),
    );
  }
  return bereich;
}

/** The banner of a correction or cancellation case; null without a reference. */
export function bezugBanner(v) {
  if (!v?.bezugId) return null;
  return banner(
    'info',
    el('strong', {}, v.bezugArt === 'storno' ? 'Storno zu ' : 'Rechnungskorrektur zu '),
    el('a', { href: `#/neu?vorgang=${encodeURIComponent(v.bezugId)}` }, `Rechnung ${v.bezugNummer || '?'} (Vorgang ${v.bezugId})`),
    '. Nummer und Datum der berichtigten Rechnung wurden – soweit nicht erkannt – vorbelegt; bitte prüfen.',
  );
}
