// The page "Rechtliches und Über diese App": publisher, the start check from
// Status, security and conformity, terms of use, the notice on the limits of
// conversion and checking, data protection and the third-party components.
import { NUR_IM_FENSTER, rufe, transportArt } from './api.js';
import { banner, datenbankBanner, dialogOeffnen, el, ersetzen, mitDetails, schreibfehlerBanner } from './dom.js';
import { datumAnzeige, zeitpunkt } from './logik.js';
import { meldung } from './meldung.js';
import { NEUIGKEITEN, neuigkeitenZeigen } from './neuigkeiten.js';
import * as online from './online.js';
import { HINWEIS_ABSAETZE, HINWEIS_TITEL } from './rechtstexte.js';
import { hilfeAdresse } from './routen.js';
import { seiteOeffnen } from './browsermodus.js';

export const NUTZUNGSBEDINGUNGEN = 'rechtliches/nutzungsbedingungen.txt';
export const NUTZUNGSBEDINGUNGEN_STAND = '01.01.2026';

/** The third-party components of this build: [component, licence, licence file or null]. */
export const DRITTKOMPONENTEN = [
  ['SQLite', 'Public Domain', null],
  ['RE2', 'BSD-3-Clause', null],
  ['GMP (GNU Multiple Precision Arithmetic Library)', 'LGPL-3.0-or-later', null],
  ['utf8proc', 'MIT', null],
  ['nlohmann/json', 'MIT', null],
  ['OpenSSL (libcrypto)', 'Apache-2.0', null],
  ['zlib', 'Zlib', null],
  ['libsecret', 'LGPL-2.1-or-later', null],
  ['GTK 3', 'LGPL-2.1-or-later', null],
  ['WebKitGTK', 'LGPL-2.1-or-later / BSD-2-Clause', null],
  ['PDF.js', 'Apache-2.0', 'vendor/pdfjs/LICENSE'],
  ['Tesseract.js', 'Apache-2.0', 'vendor/tesseract/LICENSE.md'],
  ['Tesseract-Sprachmodell Deutsch (tessdata)', 'Apache-2.0', null],
];

/** The DTD of the GDPdU description standard that every data export carries, when this build has it. */
export const GDPDU_DTD = ['GDPdU-Beschreibungsstandard: DTD Version 1.1 vom 01.08.2002 (im Datenexport)', 'Apache-2.0', null];

const STRICH = '–';

/** A value for the list: empty texts and absent values give "–"; numbers, 0 included, stay. */
export function wertText(w) {
  if (w === null || w === undefined) return STRICH;
  if (typeof w === 'number') return String(w);
  const s = String(w);
  return s.trim() === '' ? STRICH : s;
}

function heute() {
  const d = new Date();
  const zwei = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${zwei(d.getMonth() + 1)}-${zwei(d.getDate())}`;
}

/** The line "Sicherheitsupdates" of the start check. */
export function sicherheitsText(s, jetzt = heute()) {
  const seite = s?.sicherheitsseite ?? '';
  if (!s?.supportBis) return `Entwicklerversion – Sicherheitshinweise: ${seite}`;
  const datum = datumAnzeige(s.supportBis);
  if (s.supportBis < jetzt) {
    return `Supportzeitraum dieser Version am ${datum} abgelaufen – bitte auf eine aktuelle Version aktualisieren (${seite})`;
  }
  return `bis ${datum} (Schwachstellen melden: ${seite})`;
}

/** The line "Sicherheitsupdates" of the conformity card. */
export function konformitaetSicherheitsText(s, jetzt = heute()) {
  if (!s?.supportBis) return 'Entwicklerversion – kein Supportzeitraum';
  const datum = datumAnzeige(s.supportBis);
  if (s.supportBis < jetzt) return `abgelaufen am ${datum} – bitte aktualisieren`;
  return `kostenlos bis ${datum} (5 Jahre ab Veröffentlichung)`;
}

function programmText(s) {
  return `${s.produkt ?? 'Zelto'} ${s.version ?? ''} (Build ${s.build ?? ''})`;
}

// The check of every page of the database, after the start.
const DATENBANKPRUEFUNG = {
  wartet: 'folgt in wenigen Sekunden',
  laeuft: 'läuft …',
  ok: 'in Ordnung',
  fehler: 'Beschädigung gefunden',
};

/** The list of the start check: [name, value]. */
export function startpruefungWerte(s, jetzt) {
  return [
    ['Programm', programmText(s)],
    ['Datenordner', wertText(s.datenordner)],
    ['Datenbank', wertText(s.datenbank)],
    ['Archiv', wertText(s.archiv)],
    ['Schemaversion', wertText(s.schemaversion)],
    ['SQLite', wertText(s.sqliteVersion)],
    ['Datenbankprüfung', DATENBANKPRUEFUNG[s.datenbankPruefung] ?? wertText('')],
    ['E-Rechnungsmodul', wertText(s.eRechnungSpez)],
    ['System', wertText(s.system)],
    ['Sicherheitsupdates', sicherheitsText(s, jetzt)],
  ];
}

/** The acknowledgement line of the notice, or '' when there is nothing to say. */
export function kenntnisText(o) {
  if (!o) return '';
  if (o.hinweisAm && o.hinweisStand && o.hinweisStand === o.hinweisAktuell) {
    const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(o.hinweisAktuell);
    const stand = m ? `${Number(m[3])}.${Number(m[2])}.${m[1]}` : o.hinweisAktuell;
    return `Zur Kenntnis genommen am ${zeitpunkt(o.hinweisAm)} (Stand ${stand}).`;
  }
  return o.release ? 'Noch nicht bestätigt – wird beim nächsten Start angezeigt.' : '';
}

function werteListe(paare) {
  return el('dl', { class: 'werte' }, paare.map(([n, w]) => [el('dt', {}, n), el('dd', {}, w)]));
}

/** A modal dialog with a preformatted text. */
export function textDialog(titel, text) {
  let d;
  d = dialogOeffnen({
    titel,
    klasse: 'dialog--breit',
    inhalt: [el('pre', { class: 'textblock' }, text)],
    fuss: [el('button', { type: 'button', class: 'knopf knopf--primaer', onclick: () => d.schliessen() }, 'Schließen')],
  });
  return d;
}

async function dateiLesen(pfad) {
  const antwort = await fetch(pfad, { cache: 'no-store' });
  if (!antwort.ok) throw new Error(`Status ${antwort.status}`);
  return (await antwort.text()).replace(/^\uFEFF/, '');
}

async function dateiDialog(titel, pfad) {
  try {
    textDialog(titel, await dateiLesen(pfad));
  } catch (e) {
    textDialog(titel, `Nicht lesbar: ${e?.message ?? e}`);
  }
}

function seiteKnopf(text, schluessel) {
  return el(
    'button',
    {
      type: 'button',
      class: 'knopf',
      onclick: () => seiteOeffnen(schluessel).catch((e) => meldung(e.message, 'warn')),
    },
    text,
  );
}

function karte(titel, ...inhalt) {
  return el('section', { class: 'karte' }, el('h2', {}, titel), inhalt);
}

// ------------------------------------------------------------ cards

function herausgeberKarte(h) {
  const platz = el('div', { class: 'herausgeber' });
  const fuellen = (x) =>
    ersetzen(
      platz,
      el(
        'address',
        {},
        el('strong', {}, x.name || STRICH),
        el('br'),
        `Inhaber: ${x.inhaber || STRICH}`,
        el('br'),
        x.strasse || '',
        el('br'),
        x.ort || '',
      ),
      werteListe([
        ['Telefon', wertText(x.telefon)],
        ['E-Mail', wertText(x.email)],
        ['USt-IdNr.', wertText(x.ustIdNr)],
        ['Produktseite', wertText(x.produktseite)],
      ]),
      el('div', { class: 'knopfzeile' }, seiteKnopf('Produktseite', 'produkt'), seiteKnopf('Impressum', 'impressum'), seiteKnopf('Herausgeber', 'hersteller')),
    );
  fuellen(h ?? {});
  return { element: karte('Herausgeber', platz), fuellen };
}

/**
 * The start check's status line: the start error, else a failed write of the
 * database that no later write has made good, else all is ready.
 */
export function startzeile(s) {
  if (s.fehler) return banner('fehler', 'Start mit Fehler: ', mitDetails(s.fehler));
  if (s.schreibfehler) return schreibfehlerBanner(s.schreibfehler);
  if (s.datenbankFehler) return datenbankBanner(s.datenbankFehler);
  return banner('ok', 'Alles bereit.');
}

function startpruefungKarte() {
  const zeile = el('div', { 'aria-live': 'polite', id: 'startpruefung' }, banner('info', 'Wird geprüft …'));
  const liste = el('div');
  const updateZeile = el('p', { class: 'leise', 'aria-live': 'polite' });
  let version = '';
  const suchen = el(
    'button',
    {
      type: 'button',
      class: 'knopf',
      onclick: async () => {
        updateZeile.textContent = 'Wird geprüft …';
        try {
          const o = await rufe('UpdateJetztPruefen');
          if (o?.neu?.aktuell) {
            updateZeile.textContent = `Zelto ${o.neu.aktuell} ist verfügbar – siehe Hinweis oben.`;
            online.updateHinweis(o.neu);
          } else {
            updateZeile.textContent = `Zelto ${o?.version || version} ist aktuell.`;
          }
        } catch (e) {
          updateZeile.textContent = e.message;
        }
      },
    },
    'Nach Updates suchen',
  );
  const neues = el(
    'button',
    {
      type: 'button',
      class: 'knopf',
      onclick: () => {
        neuigkeitenZeigen(NEUIGKEITEN.slice(0, 3));
      },
    },
    'Was ist neu?',
  );
  const element = karte(
    'Über diese App · Startprüfung',
    zeile,
    liste,
    el('div', { class: 'knopfzeile' }, suchen, neues, el('a', { class: 'knopf', href: '#/einstellungen?bereich=online' }, 'Updates & Datenschutz …')),
    updateZeile,
  );
  return {
    element,
    zeigen(s) {
      version = s.version ?? '';
      ersetzen(zeile, startzeile(s));
      ersetzen(liste, werteListe(startpruefungWerte(s)));
    },
    nurImFenster() {
      ersetzen(zeile, banner('info', NUR_IM_FENSTER));
    },
    fehlgeschlagen(e) {
      ersetzen(zeile, banner('fehler', `Prüfung fehlgeschlagen: ${e?.message ?? e}`));
    },
  };
}

function ceZeichen() {
  const SVG = 'http://www.w3.org/2000/svg';
  const svg = document.createElementNS(SVG, 'svg');
  svg.setAttribute('viewBox', '0 0 120 60');
  svg.setAttribute('class', 'ce-zeichen');
  svg.setAttribute('role', 'img');
  svg.setAttribute('aria-label', 'CE-Kennzeichnung');
  // The two letters drawn as arcs of circles, as the marking prescribes.
  for (const d of ['M50 8 A22 22 0 1 0 50 52', 'M108 8 A22 22 0 1 0 108 52', 'M84 30 H104']) {
    const p = document.createElementNS(SVG, 'path');
    p.setAttribute('d', d);
    p.setAttribute('fill', 'none');
    p.setAttribute('stroke', 'currentColor');
    p.setAttribute('stroke-width', '7');
    svg.append(p);
  }
  return svg;
}

function konformitaetKarte() {
  const werte = el('div');
  const element = karte(
    'Sicherheit und Konformität',
    el('div', { class: 'ce-zeile' }, ceZeichen()),
    el(
      'p',
      {},
      'Zelto Software erklärt, dass dieses Programm den grundlegenden Anforderungen an die Cybersicherheit von Produkten mit digitalen Elementen entspricht. Sicherheitsupdates werden für jede Version kostenlos bereitgestellt; gemeldete Schwachstellen werden geprüft und behoben.',
    ),
    werte,
    el(
      'div',
      { class: 'knopfzeile' },
      seiteKnopf('EU-Konformitätserklärung', 'konformitaet'),
      el(
        'button',
        {
          type: 'button',
          class: 'knopf',
          onclick: async () => {
            if (!transportArt()) {
              meldung(NUR_IM_FENSTER, 'info');
              return;
            }
            try {
              textDialog('Sicherheitsinformationen', String((await rufe('SicherheitsinfoLesen')) ?? ''));
            } catch (e) {
              meldung(e.message, 'warn');
            }
          },
        },
        'Sicherheitsinformationen',
      ),
      seiteKnopf('Sicherheitslücke melden', 'melden'),
    ),
  );
  return {
    element,
    zeigen(s) {
      const seite = s.sicherheitsseite ?? '';
      ersetzen(
        werte,
        werteListe([
          ['Verordnung', 'Verordnung (EU) 2024/2847 (Cyberresilienz-Verordnung)'],
          ['Version', programmText(s)],
          ['Sicherheitsupdates', konformitaetSicherheitsText(s)],
          ['Konformitätserklärung', seite ? `${seite}#konformitaet` : STRICH],
          ['Schwachstellen melden', wertText(seite)],
          ['Software-Stückliste', 'CycloneDX-Stückliste auf Anfrage beim Herausgeber; Drittkomponenten siehe unten'],
        ]),
      );
    },
  };
}

function nutzungKarte() {
  const auszug = el('pre', { class: 'textblock' }, 'Wird geladen …');
  dateiLesen(NUTZUNGSBEDINGUNGEN)
    .then((t) => {
      auszug.textContent = `${t.split(/\r?\n/).slice(0, 18).join('\n')}\n…`;
    })
    .catch(() => {
      auszug.textContent = 'Nicht lesbar.';
    });
  return karte(
    'Nutzungsbedingungen',
    el('p', { class: 'leise' }, `Stand: ${NUTZUNGSBEDINGUNGEN_STAND}`),
    el('p', {}, 'Mit der Nutzung von Zelto gelten die folgenden Bedingungen.'),
    el('p', {}, 'Zelto ist ein Werkzeug: Für den Inhalt Ihrer Rechnungen und die Erfüllung Ihrer steuerlichen Pflichten bleiben Sie verantwortlich.'),
    auszug,
    el('div', { class: 'knopfzeile' }, el('button', { type: 'button', class: 'knopf', onclick: () => dateiDialog('Nutzungsbedingungen', NUTZUNGSBEDINGUNGEN) }, 'Vollständig anzeigen')),
  );
}

function hinweisKarte() {
  const zeile = el('p', { class: 'leise', 'aria-live': 'polite' });
  rufe('OnlineStandLaden')
    .then((o) => {
      zeile.textContent = kenntnisText(o);
    })
    .catch(() => {
      zeile.textContent = '';
    });
  return karte('Grenzen der Konvertierung und Prüfung', el('p', {}, el('strong', {}, HINWEIS_TITEL)), HINWEIS_ABSAETZE.map((a) => el('p', {}, a)), zeile);
}

function datenschutzKarte() {
  return karte(
    'Datenschutz',
    el(
      'ul',
      {},
      el('li', {}, 'Datenbank, Archiv und Einstellungen liegen ausschließlich auf diesem Rechner, im Datenordner oben.'),
      el('li', {}, 'Passwörter und Zugangsdaten liegen im Schlüsselbund des Systems, nie im Klartext in der Datenbank.'),
      el('li', {}, 'Rechnungen verlassen den Rechner nur beim E-Mail-Versand, beim Prüfdienst oder bei Deep Scan – jeweils auf Ihre Aktion.'),
      el('li', {}, 'Die Versionsabfrage und die anonyme Installationsmeldung übertragen keine Rechnungsdaten und lassen sich abschalten.'),
    ),
    el(
      'div',
      { class: 'knopfzeile' },
      el('a', { class: 'knopf', href: '#/einstellungen?bereich=online' }, 'Einwilligung und Updates ändern'),
      seiteKnopf('Datenschutzerklärung', 'datenschutz'),
      el('a', { class: 'knopf knopf--link', href: hilfeAdresse('datenschutz', '#/rechtliches') }, 'Mehr in der Hilfe'),
    ),
  );
}

function drittZeile([name, lizenz, datei]) {
  return el(
    'tr',
    {},
    el('td', {}, name),
    el('td', {}, lizenz),
    el('td', {}, datei && el('button', { type: 'button', class: 'knopf knopf--klein', onclick: () => dateiDialog(`Lizenz: ${name}`, datei) }, 'Lizenztext')),
  );
}

function drittKarte() {
  const zeilen = el('tbody', {}, DRITTKOMPONENTEN.map(drittZeile));
  const element = karte(
    'Drittkomponenten',
    el('p', {}, 'Zelto enthält die folgenden Bausteine anderer Projekte. Wir danken ihren Autorinnen und Autoren.'),
    el(
      'div',
      { class: 'tabellenrahmen' },
      el(
        'table',
        { class: 'tabelle' },
        el('thead', {}, el('tr', {}, el('th', { scope: 'col' }, 'Baustein'), el('th', { scope: 'col' }, 'Lizenz'), el('th', { scope: 'col' }, el('span', { class: 'nur-vorleser' }, 'Lizenztext')))),
        zeilen,
      ),
    ),
  );
  // The DTD is part of the build only where its reference copy was present.
  return { element, zeigen: (s) => s?.exportDTD && zeilen.append(drittZeile(GDPDU_DTD)) };
}

// ------------------------------------------------------------ the page

export function zeigeRechtliches(ziel) {
  const herausgeber = herausgeberKarte();
  const start = startpruefungKarte();
  const konform = konformitaetKarte();
  const dritt = drittKarte();
  ersetzen(
    ziel,
    el('div', { class: 'seitenkopf' }, el('h1', {}, 'Rechtliches und Über diese App')),
    herausgeber.element,
    start.element,
    konform.element,
    nutzungKarte(),
    hinweisKarte(),
    datenschutzKarte(),
    dritt.element,
  );
  if (!transportArt()) {
    start.nurImFenster();
    return;
  }
  rufe('Status')
    .then((s) => {
      herausgeber.fuellen(s.hersteller ?? {});
      start.zeigen(s);
      konform.zeigen(s);
      dritt.zeigen(s);
    })
    .catch((e) => start.fehlgeschlagen(e));
}
