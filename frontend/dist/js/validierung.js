// Checks of a case file and their stored results: the status chip of a file,
// the check dialog (local check, online check, web check), the dialog that
// records a web check, the display of a stored validation (the full report
// when it can be built, else a simple view) and the settings card of the
// validation service with its API key.
//
// The local check is the default: offline and free. An outside check sends
// the file only after an explicit action, and the dialog names file and
// service before. A result holds only for exactly that state of the file.
import { rufe } from './api.js';
import { OHNE_DIALOG_SPEICHERN, dialogKnopf, ohneDateidialoge } from './dateidialoge.js';
import { banner, dialogOeffnen, el, ersetzen, externerLink, mitDetails, status } from './dom.js';
import { dateigroesse, zeitpunkt } from './logik.js';
import { meldung } from './meldung.js';
import { hilfeKnopf } from './seite-hilfe.js';
import { berichtAnsicht } from './seite-pruefen.js';

/** Validation status -> chip kind and label. */
export const PRUEFSTATUS = {
  gueltig: { art: 'ok', text: 'Gültig' },
  ungueltig: { art: 'fehler', text: 'Ungültig' },
  fehlgeschlagen: { art: 'warn', text: 'Prüfung fehlgeschlagen' },
};

/** The display of a status: its kind and text; unknown ones neutral, as they are. */
export function statusAnzeige(s) {
  return PRUEFSTATUS[s] ?? { art: 'neutral', text: String(s ?? '') };
}

const HILFE = {
  schluessel: 'API-Schlüssel unter Einstellungen → Prüfdienst prüfen oder neu eintragen.',
  kontingent: 'Kontingent im Kundenkonto des Anbieters prüfen oder später erneut versuchen. Alternativ die kostenlose Webprüfung nutzen.',
  zu_gross: 'Die Webprüfung nimmt bis 10 MB an; größere Dateien lassen sich derzeit nicht extern prüfen.',
  nicht_installiert: 'Zelto mit dem aktuellen Setup neu installieren – es bringt den lokalen Prüfer mit.',
  lokal: 'Der lokale Prüfer konnte nicht starten. Zelto neu installieren; bleibt es dabei, den Hersteller informieren.',
  zeit: 'Später erneut versuchen. Ob die abgebrochene Prüfung beim Anbieter gezählt wurde, ist unklar.',
  dienst: 'Der Dienst ist vorübergehend gestört. Später erneut versuchen oder die Webprüfung nutzen.',
  abgebrochen: 'Die Prüfung wurde abgebrochen. Ob sie beim Anbieter gezählt wurde, ist unklar.',
  antwort: 'Die Antwort war nicht auswertbar. Bitte später erneut versuchen; bleibt es dabei, den Hersteller informieren.',
  abgelehnt: 'Der Dienst hat die Anfrage abgelehnt. Details stehen in der Meldung.',
};

function hostVon(adresse) {
  try {
    return new URL(adresse).host;
  } catch {
    return String(adresse ?? '');
  }
}

/** The help text under a failed result; `adresse` names the service for "netz". */
export function hilfeText(fehlerart, adresse = '') {
  if (fehlerart === 'netz') return `Internetverbindung, Proxy oder Firewall prüfen (Zugriff auf ${hostVon(adresse)}, HTTPS).`;
  return HILFE[fehlerart] ?? '';
}

/**
 * What the operator of the outside service states about operation, hosting
 * and storage, as the build sets it (`betreiber` of ValidatorStand); empty
 * when the build states nothing.
 */
export function betreiberText(betreiber) {
  const angaben = [betreiber?.betrieb, betreiber?.hosting, betreiber?.speicherung]
    .map((t) => String(t ?? '').trim())
    .filter(Boolean);
  return angaben.length ? `Laut Betreiber: ${angaben.join(' ')} ` : '';
}

// The terms of the service's offer.
const KOSTEN_TEXT =
  'Kosten: Kostenlose Webprüfungen begrenzt der Betreiber (derzeit 10 Prüfungen pro Tag); die Programmierschnittstelle (API) ist nach einer kostenlosen Testphase kostenpflichtig. ';

function fehlerText(e) {
  return String(e?.message ?? e);
}

function knopf(text, aktion, klasse = '') {
  return el('button', { type: 'button', class: `knopf ${klasse}`.trim(), onclick: aktion }, text);
}

function werte(paare) {
  const zeilen = paare.filter(([, w]) => w !== '' && w !== undefined && w !== null);
  return el('dl', { class: 'werte' }, zeilen.map(([k, w]) => [el('dt', {}, k), el('dd', {}, w)]));
}

function kurzSha(sha) {
  return `${String(sha ?? '').slice(0, 16)}…`;
}

// ------------------------------------------------------------ status chip

/** The status chip of a file's latest validation (none: "Nicht geprüft"). */
export function pruefChip(v) {
  if (!v || !v.status) return status('neutral', 'Nicht geprüft');
  const s = statusAnzeige(v.status);
  const zusatz = v.weg === 'web' ? ' (Webprüfung)' : v.weg === 'lokal' ? ' (lokal)' : '';
  return status(s.art, s.text + zusatz);
}

// ------------------------------------------------------------ check dialog

/**
 * The check dialog for one checkable file of case `vorgangId`; `nachher` is
 * called after a new result.
 */
export async function pruefDialog(vorgangId, datei, nachher = () => {}) {
  const [stand, lokal] = await Promise.all([
    rufe('ValidatorStand').catch(() => ({ hinterlegt: false, pruefungenMonat: 0 })),
    rufe('LokalPrueferStand').catch(() => ({ installiert: false })),
  ]);
  const simuliert = stand?.simuliert === true;
  const mitSchluessel = stand?.hinterlegt === true;
  const installiert = lokal?.installiert === true;
  const dateiId = datei?.datei?.id;
  let d;

  const statuszeile = el('p', { class: 'statuszeile', role: 'status' });
  const fehlerzeile = el('p', { class: 'fehlertext', role: 'alert', hidden: true });
  const lokalKnopf = installiert ? knopf('Jetzt lokal prüfen', () => lokalPruefen(), 'knopf--primaer') : null;
  const onlineKnopf = knopf(simuliert ? 'Jetzt prüfen (Übung, simuliert)' : 'Über den Prüfdienst prüfen (API)', () => onlinePruefen(), installiert ? '' : 'knopf--primaer');
  onlineKnopf.disabled = !mitSchluessel;
  // The web check hands the file to the desktop's file manager and browser,
  // which the browser mode may not have: there the button is disabled with
  // the reason, as the file dialogs are.
  const webKnopf = simuliert ? null : knopf('Kostenlose Webprüfung …', () => webVorbereiten());
  const abbrechenKnopf = knopf('Prüfung abbrechen', () => rufe('ValidierungAbbrechen').catch(() => {}));
  abbrechenKnopf.hidden = true;

  const fehlerZeigen = (e) => {
    fehlerzeile.replaceChildren(fehlerText(e));
    fehlerzeile.hidden = false;
  };
  const knoepfeFrei = () => {
    if (lokalKnopf) lokalKnopf.disabled = false;
    onlineKnopf.disabled = !mitSchluessel;
    if (webKnopf) webKnopf.disabled = ohneDateidialoge();
  };
  const fertig = (v) => {
    d.schliessen();
    nachher();
    ergebnisZeigen(vorgangId, v);
  };

  async function lokalPruefen() {
    fehlerzeile.hidden = true;
    for (const k of [lokalKnopf, onlineKnopf, webKnopf]) if (k) k.disabled = true;
    statuszeile.replaceChildren('Datei wird lokal geprüft … (einige Sekunden)');
    try {
      fertig(await rufe('LokalPruefen', vorgangId, dateiId));
    } catch (e) {
      statuszeile.replaceChildren();
      fehlerZeigen(e);
      knoepfeFrei();
    }
  }

  async function onlinePruefen() {
    fehlerzeile.hidden = true;
    onlineKnopf.disabled = true;
    if (webKnopf) webKnopf.disabled = true;
    abbrechenKnopf.hidden = false;
    statuszeile.replaceChildren('Datei wird geprüft … (höchstens 90 Sekunden)');
    try {
      fertig(await rufe('ValidierungStarten', vorgangId, dateiId));
    } catch (e) {
      statuszeile.replaceChildren();
      fehlerZeigen(e);
      onlineKnopf.disabled = !mitSchluessel;
      if (webKnopf) webKnopf.disabled = ohneDateidialoge();
      abbrechenKnopf.hidden = true;
    }
  }

  async function webVorbereiten() {
    try {
      const pfad = await rufe('WebpruefungVorbereiten', vorgangId, dateiId);
      d.schliessen();
      webpruefungDialog(vorgangId, datei, pfad, nachher);
    } catch (e) {
      fehlerZeigen(e);
    }
  }

  const letzte = datei?.letzte;
  const inhalt = [
    werte([
      ['Datei', datei?.name ?? ''],
      ['Größe', dateigroesse(datei?.datei?.groesse ?? 0)],
      ['SHA-256', kurzSha(datei?.datei?.sha256)],
    ]),
    letzte
      ? el(
          'p',
          { class: 'pruef-letzte' },
          `Für genau diese Datei liegt ein Ergebnis vom ${zeitpunkt(letzte.zeitpunkt)}: `,
          pruefChip(letzte),
          ' ',
          el('a', {
            href: '#',
            onclick: (e) => {
              e.preventDefault();
              d.schliessen();
              berichtDialog(vorgangId, letzte.id);
            },
          }, 'Bericht anzeigen'),
          el('br'),
          'Ein älterer Bericht belegt nicht den aktuellen Regelstand – eine neue Prüfung ist jederzeit möglich.',
        )
      : null,
    installiert
      ? banner('ok', 'Lokale Prüfung: ', `Mustang ${lokal.mustang ?? ''}`.trim(), ' mit den offiziellen Regeln für XRechnung und EN 16931 sowie PDF/A-3 – auf diesem PC, ohne Übertragung, ohne Kosten.')
      : banner('warn', 'Lokaler Prüfer nicht installiert. ', lokal?.meldung ?? ''),
    el('h3', {}, 'Optional: externer Prüfdienst'),
    simuliert
      ? banner('info', 'Übungsumgebung: Die Prüfung wird lokal simuliert. ', 'Es wird nichts übertragen, es entstehen keine Kosten. Geprüft werden vereinfachte Rechenregeln (z. B. BR-CO-15); der echte Prüfdienst prüft im Echtbetrieb deutlich mehr.')
      : banner(
          'warn',
          `Bei „Über den Prüfdienst prüfen“ oder der Webprüfung wird die Datei an den Prüfdienst „${stand?.dienst ?? ''}“ übertragen. `,
          betreiberText(stand?.betreiber),
          'Jede Prüfung zählt auf Ihr API-Kontingent und kann nach der Testphase Kosten verursachen. ',
          `Über Zelto in diesem Monat: ${stand?.pruefungenMonat ?? 0} (lokale Zählung, kein Abrechnungsstand).`,
        ),
    mitSchluessel
      ? null
      : el(
          'p',
          { class: 'pruef-ohne-schluessel' },
          'Kein API-Schlüssel hinterlegt – ',
          el('a', { href: '#/einstellungen?bereich=pruefdienst', onclick: () => d.schliessen() }, 'Einstellungen → Prüfdienst'),
          '. Die Webprüfung ist ohne Schlüssel möglich (10 Prüfungen pro Tag).',
        ),
    statuszeile,
    fehlerzeile,
  ];
  d = dialogOeffnen({
    titel: ['E-Rechnung prüfen ', hilfeKnopf('validierung', 'E-Rechnung prüfen')],
    klasse: 'dialog--breit pruef-dialog',
    inhalt,
    fuss: [lokalKnopf, onlineKnopf, webKnopf && dialogKnopf(webKnopf), abbrechenKnopf, knopf('Schließen', () => d.schliessen())].filter(Boolean),
  });
  return d;
}

// ------------------------------------------------------------ web check

/** The dialog that records the outcome of a web check of the copy at `pfad`. */
export function webpruefungDialog(vorgangId, datei, pfad, nachher = () => {}) {
  let d;
  const name = `webpruefung-${Math.random().toString(36).slice(2)}`;
  const wahl = (wert, text) =>
    el('label', { class: 'wahl' }, el('input', { type: 'radio', name, value: wert }), ' ', text);
  const notiz = el('textarea', { class: 'eingabe', rows: 3, maxlength: 2000 });
  const fehler = el('p', { class: 'fehlertext', role: 'alert', hidden: true });
  async function festhalten() {
    const gewaehlt = d.dialog.querySelector(`input[name="${name}"]:checked`)?.value ?? '';
    try {
      await rufe('WebpruefungErfassen', vorgangId, datei?.datei?.id, gewaehlt, notiz.value);
      d.schliessen();
      meldung('Ergebnis der Webprüfung festgehalten.', 'ok');
      nachher();
    } catch (e) {
      fehler.replaceChildren(fehlerText(e));
      fehler.hidden = false;
    }
  }
  d = dialogOeffnen({
    titel: 'Webprüfung',
    inhalt: [
      el(
        'ol',
        {},
        el('li', {}, 'Die Prüfseite ist im Browser geöffnet, der Ordner mit der Datei im Dateimanager.'),
        el('li', {}, 'Datei ', el('code', {}, pfad), ' auf die Seite ziehen und das Ergebnis abwarten.'),
        el('li', {}, 'Ergebnis hier festhalten (wird als „manuell erfasst“ gekennzeichnet) – oder später erneut prüfen.'),
      ),
      el('fieldset', {}, el('legend', {}, 'Ergebnis der Webprüfung'), wahl('gueltig', 'Gültig – keine Fehler'), wahl('ungueltig', 'Ungültig – Fehler gemeldet')),
      el('label', { class: 'feld' }, el('span', { class: 'feld-name' }, 'Notiz (z. B. Fehlercodes)'), notiz),
      fehler,
    ],
    fuss: [knopf('Ohne Ergebnis schließen', () => d.schliessen()), knopf('Ergebnis festhalten', festhalten, 'knopf--primaer')],
  });
  return d;
}

// ------------------------------------------------------------ stored results

function meldungsListe(liste) {
  return el(
    'ul',
    { class: 'pruef-meldungen' },
    liste.map((m) =>
      el(
        'li',
        {},
        m.code ? [el('code', {}, m.code), ' '] : null,
        m.message ?? '',
        m.betrifft?.length ? el('div', { class: 'klein' }, `Betrifft: ${m.betrifft.join(', ')}`) : null,
        m.location ? el('div', { class: 'klein mono' }, m.location) : null,
      ),
    ),
  );
}

/** The simple view of a stored validation (its view record `v`). */
export function einfacheAnsicht(vorgangId, v, adresse = '') {
  const anzeige = statusAnzeige(v.status);
  const lokal = v.weg === 'lokal';
  let statusBanner = null;
  if (v.status === 'gueltig') statusBanner = banner('ok', lokal ? 'Die Datei ist laut lokaler Prüfung gültig.' : 'Die Datei ist laut Prüfdienst gültig.');
  else if (v.status === 'ungueltig') statusBanner = banner('fehler', lokal ? 'Die Datei ist laut lokaler Prüfung ungültig.' : 'Die Datei ist laut Prüfdienst ungültig.');
  else if (v.status === 'fehlgeschlagen') {
    const hilfe = hilfeText(v.fehlerart, adresse);
    statusBanner = banner(
      'warn',
      'Die Prüfung konnte technisch nicht durchgeführt werden – das ist kein Prüfergebnis. ',
      mitDetails(v.meldung),
      hilfe ? [el('br'), hilfe] : null,
    );
  }
  const fehler = v.fehlerliste ?? [];
  const warnungen = v.warnliste ?? [];
  const hinweise = v.infoliste ?? [];
  const web = v.weg === 'web';
  let rat = null;
  if (v.status === 'ungueltig')
    rat = banner(
      'info',
      v.ausgabeId
        ? 'Erzeugte Dateien sind unveränderlich. Vor der ersten Übergabe: „Neue Fassung …“, Angaben korrigieren und neu erzeugen. Nach der Übergabe: eine Rechnungskorrektur ausstellen. Die neue Datei dann erneut prüfen.'
        : 'Die Datei stammt vom Absender und bleibt unverändert im Archiv. Bitten Sie den Absender um eine korrigierte Rechnung. Für die eigene Verarbeitung können Sie die Angaben korrigieren und eine interne Verarbeitungskopie erzeugen.',
    );
  let d;
  const speichern =
    v.weg === 'api' && v.httpStatus
      ? dialogKnopf(knopf('Bericht speichern …', async () => {
          try {
            const pfad = await rufe('ValidierungBerichtSpeichern', vorgangId, v.id);
            if (pfad) meldung(`Bericht gespeichert: ${pfad}`, 'ok');
          } catch (e) {
            meldung(fehlerText(e), 'warn');
          }
        }), OHNE_DIALOG_SPEICHERN)
      : null;
  d = dialogOeffnen({
    titel: `Prüfergebnis: ${anzeige.text}`,
    klasse: 'dialog--breit pruef-dialog',
    inhalt: [
      statusBanner,
      werte([
        ['Datei', v.dateiname ?? ''],
        ['SHA-256', kurzSha(v.sha256)],
        ['Geprüft', `${zeitpunkt(v.zeitpunkt)} · ${v.dienst ?? ''}`],
        ['Erkannt als', v.dokumenttyp],
        ['Prüfprogramm', v.engine],
        ['Regeln', v.regelnGeprueft ? `${v.regelnGeprueft} geprüft, ${v.regelnVerletzt ?? 0} verletzt` : ''],
        ['Notiz', web ? v.meldung : ''],
      ]),
      web ? el('p', { class: 'leise' }, 'Manuell erfasstes Ergebnis einer Webprüfung – ohne Bericht des Dienstes.') : null,
      fehler.length ? el('section', {}, el('h3', {}, `Fehler (${fehler.length})`), meldungsListe(fehler)) : null,
      warnungen.length ? el('section', {}, el('h3', {}, `Warnungen (${warnungen.length})`), meldungsListe(warnungen)) : null,
      hinweise.length ? el('details', {}, el('summary', {}, `Hinweise (${hinweise.length})`), meldungsListe(hinweise)) : null,
      rat,
      v.rohbericht ? el('details', {}, el('summary', {}, 'Rohbericht des Prüfprogramms'), el('pre', { class: 'rohbericht' }, v.rohbericht)) : null,
      el('p', { class: 'klein' }, 'Eine erfolgreiche technische Prüfung bestätigt nicht die sachliche oder steuerliche Richtigkeit der Rechnung.'),
    ],
    fuss: [speichern, knopf('Schließen', () => d.schliessen())].filter(Boolean),
  });
  return d;
}

function berichtZeigen(b, eigeneRechnung = false) {
  let d;
  d = dialogOeffnen({
    titel: ['Prüfbericht ', hilfeKnopf('validierung', 'Prüfbericht')],
    klasse: 'dialog--breit bericht-dialog',
    inhalt: [
      berichtAnsicht(b, {
        eigeneRechnung,
        speichern: async () => {
          try {
            const pfad = await rufe('PruefBerichtSpeichern');
            if (pfad) meldung(`Bericht gespeichert: ${pfad}`, 'ok');
          } catch (e) {
            meldung(fehlerText(e), 'warn');
          }
        },
      }),
    ],
  });
  return d;
}

// The full report for a local or online result, else (or when it cannot be
// built, e.g. the archived file no longer matches its digest) the simple view.
async function ergebnisZeigen(vorgangId, v) {
  if (v.weg === 'lokal' || v.weg === 'api') {
    try {
      const b = await rufe('ValidierungBericht', vorgangId, v.id);
      // An outgoing case is one's own invoice.
      const richtung = await rufe('VorgangLaden', vorgangId).then((a) => a?.vorgang?.richtung, () => '');
      if (b) return berichtZeigen(b, richtung === 'ausgang');
    } catch {
      // The stored result is still shown.
    }
  }
  const adresse = await rufe('ValidatorStand').then((s) => s?.adresse ?? '', () => '');
  return einfacheAnsicht(vorgangId, v, adresse);
}

/** Shows the stored validation `validierungId` of case `vorgangId`. */
export async function berichtDialog(vorgangId, validierungId) {
  let v;
  try {
    v = await rufe('ValidierungLaden', vorgangId, validierungId);
  } catch (e) {
    meldung(fehlerText(e), 'warn');
    return null;
  }
  return ergebnisZeigen(vorgangId, v);
}

// ------------------------------------------------------------ settings card

function schluesselBereich(s, neuZeichnen) {
  if (s.simuliert)
    return [
      banner('warn', 'Übungsumgebung: ', `Geprüft wird lokal und simuliert (${s.dienst ?? ''}). Der API-Schlüssel lässt sich nur außerhalb der Übung eintragen oder entfernen.`),
    ];
  const feld = el('input', {
    type: 'password',
    class: 'eingabe',
    id: 'validator-schluessel',
    autocomplete: 'off',
    spellcheck: 'false',
    placeholder: s.hinterlegt ? 'Neuen Schlüssel einfügen, um ihn zu ersetzen' : 'API-Schlüssel einfügen',
  });
  const fehler = el('p', { class: 'fehlertext', role: 'alert', hidden: true });
  const speichern = async () => {
    try {
      await rufe('ValidatorSchluesselSpeichern', feld.value);
      meldung('API-Schlüssel gespeichert.', 'ok');
      neuZeichnen();
    } catch (e) {
      fehler.replaceChildren(fehlerText(e));
      fehler.hidden = false;
    }
  };
  const entfernen = async () => {
    try {
      await rufe('ValidatorSchluesselEntfernen');
      meldung('API-Schlüssel entfernt.', 'ok');
      neuZeichnen();
    } catch (e) {
      meldung(fehlerText(e), 'warn');
    }
  };
  return [
    el(
      'p',
      {},
      s.hinterlegt
        ? status('ok', `Schlüssel hinterlegt${s.schluesselEnde ? ` · endet auf „…${s.schluesselEnde}“` : ''}`)
        : status('neutral', 'Kein Schlüssel hinterlegt'),
    ),
    el('label', { class: 'feld' }, el('span', { class: 'feld-name' }, 'API-Schlüssel (X-API-Key)'), feld),
    fehler,
    el('p', { class: 'klein' }, `Gespeichert in der ${s.speicherort ?? ''} – nicht in der Datenbank, nicht im Protokoll, nicht in Sicherungen. Nach einem Rechnerwechsel neu eintragen.`),
    el('div', { class: 'knopfzeile' }, knopf('Schlüssel speichern', speichern, 'knopf--primaer'), s.hinterlegt ? knopf('Schlüssel entfernen', entfernen) : null),
    el('p', { class: 'leise' }, `Über Zelto in diesem Monat geprüft: ${s.pruefungenMonat ?? 0} – lokale Zählung, kein Abrechnungsstand des Anbieters.`),
  ];
}

/** The settings card "Prüfdienst (E-Rechnung prüfen)". */
export function validatorKarte() {
  const lokalZeile = el('p', {}, 'Lokaler Prüfer wird gesucht …');
  const dienstText = el('p', {});
  const kosten = el('p', { class: 'klein' });
  const schluessel = el('div', { class: 'validator-schluessel' }, el('p', { class: 'leise' }, 'Wird geladen …'));
  const karte = el(
    'section',
    { class: 'karte', 'aria-labelledby': 'karte-pruefdienst' },
    el('h2', { id: 'karte-pruefdienst' }, 'Prüfdienst (E-Rechnung prüfen) ', hilfeKnopf('validierung', 'Prüfdienst')),
    lokalZeile,
    el('p', { class: 'klein' }, 'Nach jeder Erzeugung prüft Zelto die neuen Dateien automatisch auf diesem PC – mit Mustang, den offiziellen Regeln für XRechnung und EN 16931 und der PDF/A-3-Prüfung (veraPDF). Es wird nichts übertragen, es entstehen keine Kosten. Neue Regelstände kommen mit Zelto-Updates.'),
    el('h3', {}, 'Optional: externer Prüfdienst'),
    dienstText,
    kosten,
    schluessel,
    el('p', { class: 'klein' }, 'Datenschutz: Für die Übertragung echter Rechnungen ist ein Auftragsverarbeitungsvertrag (AVV) mit dem Anbieter erforderlich. Ein gültiges Prüfergebnis ist keine Bestätigung der sachlichen oder steuerlichen Richtigkeit.'),
  );
  rufe('LokalPrueferStand').then(
    (l) =>
      ersetzen(
        lokalZeile,
        l?.installiert
          ? status('ok', `Lokaler Prüfer installiert · Mustang ${l.mustang || '?'} · ${l.java || 'Java'}`)
          : [status('warn', 'Lokaler Prüfer fehlt'), ' ', l?.meldung ?? ''],
      ),
    () => ersetzen(lokalZeile, 'Nur im Programmfenster verfügbar.'),
  );
  const zeichnen = () => {
    ersetzen(schluessel, el('p', { class: 'leise' }, 'Wird geladen …'));
    rufe('ValidatorStand').then(
      (s) => {
        ersetzen(
          dienstText,
          `Auf Wunsch prüft Zelto seine E-Rechnungen zusätzlich beim externen Prüfdienst „${s?.dienst ?? ''}“ (der Dienst prüft mit Mustang, den offiziellen Regeln und veraPDF). Übertragen wird nur, wenn Sie bei einer Datei ausdrücklich „Prüfen“ wählen.`,
        );
        const k = s?.kosten ?? {};
        ersetzen(
          kosten,
          KOSTEN_TEXT,
          'Maßgeblich sind die aktuellen Preise, Kontingente und Ihr Vertrag mit dem Anbieter: ',
          externerLink(k.preise, 'API & Preise'),
          ', ',
          externerLink(k.agb, 'AGB'),
          ', ',
          externerLink(k.avv, 'AVV'),
          '. Verwenden Sie einen eigenen Zugang; Zelto schließt keine Verträge ab.',
        );
        ersetzen(schluessel, schluesselBereich(s ?? {}, zeichnen));
      },
      (e) => ersetzen(schluessel, el('p', { class: 'fehlertext' }, fehlerText(e))),
    );
  };
  zeichnen();
  return karte;
}
