// The settings page: a navigation column of the areas and the chosen area's
// cards. Company, import and output belong to this page; the other areas
// place the cards of their features.
import { rufe } from './api.js';
import { OHNE_DIALOG_ORDNER, OHNE_DIALOG_SPEICHERN, dialogKnopf, ohneDateidialoge } from './dateidialoge.js';
import { banner, el, ersetzen, frageDialog, status, symbol } from './dom.js';
import { STANDARDFORMATE, datum, datumAnzeige, zeitpunkt } from './logik.js';
import { mandantenKarte } from './mandant.js';
import { meldung } from './meldung.js';
import { NICHT_VERFUEGBAR } from './platzhalter.js';
import { hilfeKnopf } from './seite-hilfe.js';
import { exportKarte, sicherungErstellen } from './sicherung.js';
import { vorlagenKarte } from './vorlagen.js';

/** The areas in display order. */
export const EINSTELLUNGSBEREICHE = [
  { key: 'unternehmen', titel: 'Unternehmen', text: 'Eigene Firmenangaben', symbol: 'firma' },
  { key: 'dokumente', titel: 'Dokumente', text: 'Import, Ausgabeformat, Ordner', symbol: 'dokumente' },
  { key: 'vorlagen', titel: 'Absender-Vorlagen', text: 'Aus Korrekturen gelernte Angaben', symbol: 'lernen' },
  { key: 'email', titel: 'E-Mail-Versand', text: 'SMTP-Zugang und Vorlage', symbol: 'mail' },
  { key: 'pruefdienst', titel: 'Prüfdienst', text: 'Validator für E-Rechnungen', symbol: 'pruefdienst' },
  { key: 'sicherung', titel: 'Sicherung & Export', text: 'Sichern, wiederherstellen, exportieren, zurücksetzen', symbol: 'sicherung' },
  { key: 'mandanten', titel: 'Mandanten', text: 'Mehrere Firmen getrennt führen', symbol: 'mandanten' },
  { key: 'online', titel: 'Updates & Datenschutz', text: 'Versionshinweis, anonyme Installationsmeldung', symbol: 'online' },
];

/** The company fields in their groups: [group, [[key, label], …]]. */
export const FIRMA_GRUPPEN = [
  [
    'Name und Anschrift',
    [
      ['name', 'Name des Unternehmens *'],
      ['zusatz', 'Zusatz (z. B. Inhaber)'],
      ['strasse', 'Straße und Hausnummer'],
      ['plz', 'PLZ'],
      ['ort', 'Ort'],
      ['land', 'Land (z. B. DE)'],
    ],
  ],
  [
    'Steuer, Register und Bank',
    [
      ['ustIdNr', 'USt-IdNr.'],
      ['steuernummer', 'Steuernummer'],
      ['wIdNr', 'W-IdNr. (Wirtschafts-ID)'],
      ['register', 'Registereintrag (z. B. HRB 12345)'],
      ['iban', 'IBAN'],
      ['bic', 'BIC'],
    ],
  ],
  [
    'Kontakt für E-Rechnungen',
    [
      ['ansprechpartner', 'Ansprechpartner'],
      ['telefon', 'Telefon'],
      ['email', 'E-Mail'],
    ],
  ],
];

export const FORMATE = [
  ['zugferd', STANDARDFORMATE.zugferd, 'PDF mit eingebetteter XML (Profil siehe unten)'],
  ['xml', STANDARDFORMATE.xml, 'Reine XML-Datei, z. B. für Behördenportale'],
  ['beide', STANDARDFORMATE.beide, 'ZUGFeRD-PDF und XRechnung'],
];

export const PROFILE = [
  ['xrechnung', 'XRECHNUNG', 'Für deutsche Empfänger und Prüfprogramme (Käuferreferenz BT-10 Pflicht) – empfohlen'],
  ['en16931', 'EN 16931 (Comfort)', 'Europäischer Standard ohne deutsche Zusatzregeln'],
];

/** The area of a key; none or an unknown key gives the first. */
export function bereichWaehlen(key) {
  return EINSTELLUNGSBEREICHE.find((b) => b.key === key) ?? EINSTELLUNGSBEREICHE[0];
}

/** The W-IdNr. proposed from a VAT id, or null when it is no German one. */
export function widnrVorschlag(ustIdNr) {
  const u = String(ustIdNr ?? '').replace(/\s+/g, '').toUpperCase();
  return /^DE[0-9]{9}$/.test(u) ? `${u}-00001` : null;
}

// Line icons of the areas, on the same 24-unit grid as the shell's.
const SVG = 'http://www.w3.org/2000/svg';
const BEREICH_SYMBOLE = {
  firma: ['M4 21V5a1 1 0 0 1 1-1h9a1 1 0 0 1 1 1v16', 'M15 9h4a1 1 0 0 1 1 1v11', 'M3 21h18', 'M8 8h3', 'M8 12h3', 'M8 16h3'],
  dokumente: ['M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z', 'M14 3v5h5', 'M9 13h6', 'M9 17h6'],
  lernen: ['M3 9l9-5 9 5-9 5z', 'M7 11.5V16c0 1.5 2.2 3 5 3s5-1.5 5-3v-4.5', 'M21 9v6'],
  mail: ['M4 6h16v12H4z', 'M4 7l8 6 8-6'],
  pruefdienst: ['M12 3l7 3v6c0 4.5-3 7.5-7 9-4-1.5-7-4.5-7-9V6z', 'M9 12l2 2 4-4'],
  sicherung: ['M5 4h11l3 3v13H5z', 'M8 4v5h7V4', 'M8 20v-6h8v6'],
  mandanten: ['M9 8a3 3 0 1 0 0 .01', 'M3 20c0-3.3 2.7-6 6-6s6 2.7 6 6', 'M16 5a3 3 0 0 1 0 6', 'M18 14c2 .7 3 3 3 6'],
  online: ['M12 3a9 9 0 1 0 0 18 9 9 0 1 0 0-18', 'M3 12h18', 'M12 3c2.5 2.5 3.5 5.5 3.5 9s-1 6.5-3.5 9c-2.5-2.5-3.5-5.5-3.5-9s1-6.5 3.5-9'],
};

function bereichSymbol(name) {
  const svg = document.createElementNS(SVG, 'svg');
  svg.setAttribute('class', `symbol symbol--${name}`);
  svg.setAttribute('viewBox', '0 0 24 24');
  svg.setAttribute('aria-hidden', 'true');
  svg.setAttribute('focusable', 'false');
  for (const d of BEREICH_SYMBOLE[name] ?? []) {
    const pfad = document.createElementNS(SVG, 'path');
    pfad.setAttribute('d', d);
    svg.append(pfad);
  }
  return svg;
}

// ------------------------------------------------------------ fields and field messages

/** An input with its label and its hidden alert paragraph. */
function feld(praefix, key, label, wert, attribute = {}) {
  const id = `${praefix}-${key}`;
  return el(
    'div',
    { class: 'feld' },
    el('label', { class: 'feld-name', for: id }, label),
    el('input', { type: 'text', class: 'eingabe', id, name: key, value: wert ?? '', ...attribute }),
    el('p', { class: 'feldfehler', id: `${id}-fehler`, role: 'alert', hidden: true }),
  );
}

/**
 * Shows the field messages of a save: first clears every alert paragraph and
 * invalid mark of the form, then marks each field named in `meldungen`, and
 * focuses the first marked one.
 */
export function fehlerZeigen(form, praefix, meldungen) {
  for (const p of form.querySelectorAll('.feldfehler')) {
    p.hidden = true;
    p.textContent = '';
  }
  for (const e of form.querySelectorAll('[aria-invalid]')) {
    e.removeAttribute('aria-invalid');
    e.removeAttribute('aria-describedby');
  }
  let erstes = null;
  for (const [key, text] of Object.entries(meldungen ?? {})) {
    const id = `${praefix}-${key}`;
    const eingabe = form.querySelector(`#${id}`);
    const absatz = form.querySelector(`#${id}-fehler`);
    if (absatz) {
      absatz.textContent = text;
      absatz.hidden = false;
    }
    if (eingabe) {
      eingabe.setAttribute('aria-invalid', 'true');
      if (absatz) eingabe.setAttribute('aria-describedby', absatz.id);
      erstes ??= eingabe;
    } else if (!absatz) {
      // A message for a field this card does not show must not be lost.
      meldung(text, 'warn');
    }
  }
  erstes?.focus();
}

/** Runs a save: field messages, the card's success text, or the error. */
async function speichern(form, praefix, methode, angaben, erfolg, knopf) {
  if (knopf) knopf.disabled = true;
  try {
    const antwort = await rufe(methode, angaben);
    if (antwort?.felder && Object.keys(antwort.felder).length) {
      fehlerZeigen(form, praefix, antwort.felder);
      meldung(antwort.meldung || 'Bitte die markierten Angaben prüfen.', 'warn');
      return false;
    }
    fehlerZeigen(form, praefix, {});
    meldung(erfolg, 'ok');
    return true;
  } catch (e) {
    meldung(e.message, 'warn');
    return false;
  } finally {
    if (knopf) knopf.disabled = false;
  }
}

const wert = (form, id) => form.querySelector(`#${id}`)?.value ?? '';

// ------------------------------------------------------------ company card

function firmaKarte(firma = {}) {
  const form = el('form', { class: 'formular', novalidate: true });
  const gruppen = FIRMA_GRUPPEN.map(([titel, felder]) => {
    const mitWIdNr = felder.some(([k]) => k === 'wIdNr');
    return el(
      'fieldset',
      {},
      el('legend', {}, titel),
      el('div', { class: 'feldraster' }, felder.map(([k, label]) => feld('fi', k, label, firma[k]))),
      mitWIdNr && [
        el(
          'p',
          { class: 'leise' },
          'W-IdNr. (Wirtschafts-Identifikationsnummer, § 139c AO): Wer bis 30.11.2024 eine USt-IdNr. hatte, hat als W-IdNr. dieselbe Nummer mit „-00001“. Sie wird nur hier geführt und nicht in die E-Rechnung übernommen (ersetzt auf Rechnungen weder Steuernummer noch USt-IdNr.).',
        ),
        el(
          'button',
          {
            type: 'button',
            class: 'knopf knopf--link',
            onclick: () => {
              const vorschlag = widnrVorschlag(wert(form, 'fi-ustIdNr'));
              if (!vorschlag) {
                meldung('Dafür zuerst eine deutsche USt-IdNr. eintragen.', 'warn');
                return;
              }
              const w = form.querySelector('#fi-wIdNr');
              if (w && !w.value.trim()) w.value = vorschlag;
            },
          },
          'Aus der USt-IdNr. vorschlagen',
        ),
      ],
    );
  });
  const knopf = el('button', { type: 'submit', class: 'knopf knopf--primaer' }, 'Unternehmensdaten speichern');
  form.addEventListener('submit', (e) => {
    e.preventDefault();
    const angaben = {};
    for (const [, felder] of FIRMA_GRUPPEN) for (const [k] of felder) angaben[k] = wert(form, `fi-${k}`);
    speichern(form, 'fi', 'FirmaSpeichern', angaben, 'Unternehmensdaten gespeichert.', knopf);
  });
  form.append(...gruppen, el('div', { class: 'knopfzeile' }, knopf));
  return el(
    'section',
    { class: 'karte', 'aria-labelledby': 'karte-firma' },
    el('h2', { id: 'karte-firma' }, 'Eigenes Unternehmen'),
    el(
      'p',
      {},
      'Daran erkennt Zelto, ob Sie auf einer Rechnung Verkäufer (Ausgangsrechnung) oder Käufer (Eingangsrechnung) sind. Besonders zuverlässig sind USt-IdNr., Steuernummer und IBAN.',
    ),
    el(
      'p',
      { class: 'leise' },
      'Für E-Rechnungen werden zusätzlich gebraucht: USt-IdNr. oder Registereintrag (die Steuernummer allein genügt nach EN 16931 nicht), für XRechnung außerdem Ansprechpartner, Telefon und E-Mail. Fehlt so etwas auf einer Rechnung, übernimmt „Fehlende Angaben aus Stammdaten ergänzen“ die Werte von hier.',
    ),
    form,
  );
}

// ------------------------------------------------------------ import card

function ordnerZeile(praefix, key, label, wert0, platzhalterText, methode, gewaehlt) {
  const id = `${praefix}-${key}`;
  const eingabe = el('input', { type: 'text', class: 'eingabe', id, name: key, value: wert0 ?? '', placeholder: platzhalterText });
  const knopf = el(
    'button',
    {
      type: 'button',
      class: 'knopf',
      onclick: async () => {
        try {
          const pfad = await rufe(methode);
          if (pfad) {
            eingabe.value = pfad;
            gewaehlt?.(pfad);
          }
        } catch (e) {
          meldung(e.message, 'warn');
        }
      },
    },
    'Ordner wählen …',
  );
  return el(
    'div',
    { class: 'feld' },
    el('label', { class: 'feld-name', for: id }, label),
    el('div', { class: 'zeile' }, eingabe, dialogKnopf(knopf, OHNE_DIALOG_ORDNER)),
    el('p', { class: 'feldfehler', id: `${id}-fehler`, role: 'alert', hidden: true }),
  );
}

function importKarte(imp = {}) {
  const form = el('form', { class: 'formular', novalidate: true });
  const aktiv = el('input', { type: 'checkbox', id: 'im-ordnerAktiv', name: 'ordnerAktiv', checked: !!imp.ordnerAktiv });
  const knopf = el('button', { type: 'submit', class: 'knopf knopf--primaer' }, 'Import-Einstellung speichern');
  form.append(
    el(
      'label',
      { class: 'auswahl' },
      aktiv,
      ' Zusätzlich einen Ordner überwachen (z. B. Ziel von „Scan to Folder“ am Scanner oder Kopierer)',
    ),
    el('p', { class: 'feldfehler', id: 'im-ordnerAktiv-fehler', role: 'alert', hidden: true }),
    ordnerZeile('im', 'ordner', 'Überwachter Ordner', imp.ordner, 'z. B. /mnt/nas/Scans/Rechnungen', 'OrdnerWaehlen', () => {
      aktiv.checked = true;
    }),
    el(
      'p',
      { class: 'leise' },
      'Zelto prüft den Ordner alle paar Sekunden. Eine Datei wird erst übernommen, wenn sie fertig geschrieben ist; danach wird sie in den Unterordner „importiert“ verschoben, bei Fehlern nach „nicht importiert“ (mit Textdatei zum Grund). Es wird nichts gelöscht.',
    ),
    el('div', { class: 'knopfzeile' }, knopf),
  );
  form.addEventListener('submit', (e) => {
    e.preventDefault();
    const an = aktiv.checked;
    speichern(
      form,
      'im',
      'ImportEinstellungSpeichern',
      { ordnerAktiv: an, ordner: wert(form, 'im-ordner') },
      an ? 'Ordner wird überwacht.' : 'Ordnerüberwachung ist aus.',
      knopf,
    );
  });
  return el(
    'section',
    { class: 'karte', 'aria-labelledby': 'karte-import' },
    el('h2', { id: 'karte-import' }, 'Import'),
    // The browser mode has neither the file dialog nor the drop: there the
    // watched folder is the way in.
    el('p', {}, ohneDateidialoge()
      ? 'Im Browser-Modus kommen PDF-Rechnungen über den überwachten Ordner herein; „PDF auswählen“ und Drag-and-drop gibt es nur im Programmfenster.'
      : 'PDF-Rechnungen können Sie jederzeit über „PDF auswählen“ oder per Drag-and-drop ins Fenster importieren.'),
    form,
  );
}

// ------------------------------------------------------------ output card

function radiogruppe(praefix, key, legende, eintraege, gewaehlt) {
  return el(
    'fieldset',
    { id: `${praefix}-${key}` },
    el('legend', {}, legende),
    eintraege.map(([w, titel, text]) =>
      el(
        'label',
        { class: 'auswahl auswahl--block' },
        el('input', { type: 'radio', name: key, value: w, checked: w === gewaehlt }),
        el('span', {}, el('strong', {}, titel), el('span', { class: 'leise' }, ` – ${text}`)),
      ),
    ),
    el('p', { class: 'feldfehler', id: `${praefix}-${key}-fehler`, role: 'alert', hidden: true }),
  );
}

/** The lines of the certificate state; exported for the tests. */
export function zertifikatZeilen(s) {
  if (!s?.vorhanden) return null;
  const tag = (x) => (/^\d{4}-\d{2}-\d{2}T/.test(String(x ?? '')) ? datum(x) : datumAnzeige(x ?? ''));
  const gueltig = `${tag(s.gueltigAb)} bis ${tag(s.gueltigBis)}${s.abgelaufen ? ' – abgelaufen' : ''}`;
  return [
    ['Inhaber', s.inhaber || '–'],
    ['Gültig', gueltig],
    ['Fingerabdruck (SHA-256)', s.fingerabdruck || '–'],
    ['Art', s.selbstAusgestellt ? 'Selbst ausgestellt (von Zelto für Ihre Firma erzeugt)' : `Ausgestellt von ${s.aussteller ?? ''}`],
  ];
}

function zertifikatBlock() {
  const zustand = el('div', { class: 'zertifikat', 'aria-live': 'polite' }, el('p', { class: 'leise' }, 'Zertifikat wird geladen …'));
  const zeichnen = (s) => {
    const zeilen = zertifikatZeilen(s);
    const erzeugen = el(
      'button',
      {
        type: 'button',
        class: 'knopf',
        onclick: async () => {
          if (
            s?.vorhanden &&
            !(await frageDialog(
              'Neues Zertifikat erzeugen? Bereits signierte Rechnungen bleiben gültig signiert; neue Rechnungen erhalten die neue Signatur.',
            ))
          )
            return;
          try {
            zeichnen(await rufe('SignaturZertifikatErzeugen'));
            meldung('Signaturzertifikat erzeugt.', 'ok');
          } catch (e) {
            meldung(e.message, 'warn');
          }
        },
      },
      s?.vorhanden ? 'Neues Zertifikat erzeugen …' : 'Zertifikat erzeugen',
    );
    const sichern =
      s?.vorhanden &&
      dialogKnopf(el(
        'button',
        {
          type: 'button',
          class: 'knopf',
          onclick: async () => {
            try {
              const pfad = await rufe('SignaturZertifikatSpeichern');
              if (pfad) meldung(`Zertifikat gespeichert: ${pfad}`, 'ok');
            } catch (e) {
              meldung(e.message, 'warn');
            }
          },
        },
        'Zertifikat speichern (.cer) …',
      ), OHNE_DIALOG_SPEICHERN);
    ersetzen(
      zustand,
      zeilen
        ? el(
            'dl',
            { class: 'werte' },
            zeilen.map(([n, w]) => [el('dt', {}, n), el('dd', {}, w)]),
            el('dt', {}, 'Privater Schlüssel'),
            el(
              'dd',
              {},
              s.schluesselFehlt ? status('fehler', 'fehlt auf diesem PC') : status('ok', 'vorhanden'),
              s.speicherort ? ` ${s.speicherort}` : '',
            ),
          )
        : el('p', {}, 'Noch kein Zertifikat. Zelto erzeugt eines für Ihre Firma (5 Jahre gültig).'),
      el('div', { class: 'knopfzeile' }, erzeugen, sichern),
    );
  };
  rufe('SignaturStand')
    .then(zeichnen)
    .catch(() => ersetzen(zustand));
  return zustand;
}

function ausgabeKarte(a = {}) {
  const form = el('form', { class: 'formular', novalidate: true });
  const signieren = el('input', { type: 'checkbox', id: 'ag-signieren', name: 'signieren', checked: !!a.signieren });
  const knopf = el('button', { type: 'submit', class: 'knopf knopf--primaer' }, 'Ausgabe-Einstellung speichern');
  form.append(
    radiogruppe(
      'ag',
      'standard',
      'Standardformat für Ausgangsrechnungen (pro Rechnung änderbar)',
      FORMATE,
      FORMATE.some(([w]) => w === a.standard) ? a.standard : 'zugferd',
    ),
    radiogruppe(
      'ag',
      'zugferdProfil',
      'Profil des ZUGFeRD-PDF (pro Rechnung änderbar; mit Leitweg-ID immer XRECHNUNG)',
      PROFILE,
      PROFILE.some(([w]) => w === a.zugferdProfil) ? a.zugferdProfil : 'xrechnung',
    ),
    ordnerZeile('ag', 'ordner', 'Ausgabeordner (Standardausgabeort)', a.ordner, 'z. B. ~/Dokumente/E-Rechnungen', 'AusgabeordnerWaehlen'),
    el(
      'p',
      { class: 'leise' },
      'Erzeugte Dateien werden immer unveränderlich im Archiv abgelegt und – wenn ein Ausgabeordner eingestellt ist – zusätzlich dorthin kopiert. Pro Rechnung können Sie mit „Speichern unter …“ einen anderen Ort wählen. Vorhandene Dateien werden nie überschrieben.',
    ),
    el(
      'fieldset',
      {},
      el('legend', {}, 'Digitale Signatur (Schutz vor unbemerkter Änderung)'),
      el('label', { class: 'auswahl' }, signieren, ' Erzeugte ZUGFeRD-PDFs digital signieren'),
      el('p', { class: 'feldfehler', id: 'ag-signieren-fehler', role: 'alert', hidden: true }),
      el(
        'p',
        { class: 'leise' },
        'PDF/A-3-konform, ohne Kennwort. Jede spätere Änderung an der Datei macht die Signatur sichtbar ungültig. Kopieren und Drucken bleiben möglich – ein Kennwortschutz ist in PDF/A und ZUGFeRD nicht erlaubt.',
      ),
      feld('ag', 'signaturGrund', 'Grund in der Signatur (optional)', a.signaturGrund, {
        maxlength: 120,
        placeholder: 'Rechnung ausgestellt mit Zelto',
      }),
      zertifikatBlock(),
      el(
        'p',
        { class: 'leise' },
        'Das Zertifikat ist selbst ausgestellt: PDF-Programme zeigen die Unversehrtheit der Datei an, den Aussteller aber als „nicht bestätigt“, bis der Empfänger das Zertifikat (.cer) als vertrauenswürdig einträgt. Duplikate werden neu signiert.',
      ),
    ),
    el('div', { class: 'knopfzeile' }, knopf),
  );
  form.addEventListener('submit', (e) => {
    e.preventDefault();
    const gewaehlt = (name) => form.querySelector(`input[name="${name}"]:checked`)?.value ?? '';
    speichern(
      form,
      'ag',
      'AusgabeEinstellungSpeichern',
      {
        ordner: wert(form, 'ag-ordner'),
        standard: gewaehlt('standard'),
        zugferdProfil: gewaehlt('zugferdProfil'),
        signieren: signieren.checked,
        signaturGrund: wert(form, 'ag-signaturGrund'),
      },
      'Ausgabe-Einstellung gespeichert.',
      knopf,
    );
  });
  return el('section', { class: 'karte', 'aria-labelledby': 'karte-ausgabe' }, el('h2', { id: 'karte-ausgabe' }, 'Ausgabe'), form);
}

// ------------------------------------------------------------ backup, export, reset

/** The backup state line: "Letzte Sicherung: …" or "Noch keine Sicherung erstellt.". */
export function sicherungText(s) {
  if (!s?.letzte) return 'Noch keine Sicherung erstellt.';
  return `Letzte Sicherung: ${zeitpunkt(s.letzte)}${s.datei ? ` – ${s.datei}` : ''}`;
}

async function flussLaden(name) {
  // The data-safety flows join sicherung.js as they are built; until then
  // the call says that the function is not available yet.
  const modul = await import('./sicherung.js');
  return typeof modul[name] === 'function' ? modul[name] : null;
}

function flussKnopf(text, name, danach) {
  return el(
    'button',
    {
      type: 'button',
      class: 'knopf',
      onclick: async () => {
        try {
          const fluss = await flussLaden(name);
          if (!fluss) {
            meldung(NICHT_VERFUEGBAR, 'warn');
            return;
          }
          await fluss({});
          danach?.();
        } catch (e) {
          meldung(e?.message ?? String(e), 'warn');
        }
      },
    },
    text,
  );
}

function sicherungKarten() {
  const stand = el('p', { class: 'leise', 'aria-live': 'polite' }, 'Letzte Sicherung wird ermittelt …');
  const standLaden = () =>
    rufe('SicherungStand')
      .then((s) => {
        stand.textContent = sicherungText(s);
      })
      .catch(() => {
        stand.textContent = '';
      });
  standLaden();
  const erstellen = dialogKnopf(el(
    'button',
    {
      type: 'button',
      class: 'knopf knopf--primaer',
      onclick: async () => {
        try {
          await sicherungErstellen({});
        } catch (e) {
          meldung(e?.message ?? String(e), 'warn');
        }
        standLaden();
      },
    },
    'Sicherung erstellen …',
  ), OHNE_DIALOG_SPEICHERN);
  return [
    el(
      'section',
      { class: 'karte' },
      el('h2', {}, 'Datensicherung'),
      el(
        'p',
        {},
        'Sichert Datenbank und Archiv in eine verschlüsselte Datei (AES-256, Schlüssel per Argon2id aus dem Passwort). Zelto erzeugt dafür ein 12-stelliges Passwort, das Sie notieren müssen.',
      ),
      stand,
      el('div', { class: 'knopfzeile' }, erstellen, dialogKnopf(flussKnopf('Sicherung wiederherstellen …', 'sicherungWiederherstellen', standLaden))),
      el(
        'p',
        { class: 'leise' },
        'Tipp: Sicherung regelmäßig auf einem anderen Laufwerk oder NAS ablegen. Für Updates ist nichts zu tun – Zelto fragt selbst nach einer Sicherung, bevor es die Datenbank umstellt.',
      ),
    ),
    exportKarte(),
    el(
      'section',
      { class: 'karte' },
      el('h2', {}, 'Daten zurücksetzen'),
      el(
        'p',
        {},
        'Wechsel von der Test- in die Liveumgebung: Stammdaten, Grundeinstellungen und/oder den kompletten Verlauf samt Protokoll und Archiv löschen. Geschützt durch das Passwort des Herstellers; das Zurücksetzen selbst wird protokolliert.',
      ),
      el('div', { class: 'knopfzeile' }, flussKnopf([symbol('warn'), ' Daten zurücksetzen …'], 'datenZuruecksetzen')),
    ),
  ];
}

// ------------------------------------------------------------ cards of other features

/** A card that a later feature fills; until then a short note. */
function fremdeKarte(titel, modul, name) {
  const platz = el(
    'section',
    { class: 'karte' },
    el('h2', {}, titel),
    el('p', { class: 'leise' }, 'Wird geladen …'),
  );
  import(modul)
    .then((m) => {
      if (typeof m[name] !== 'function') throw new Error('fehlt');
      platz.replaceWith(m[name]());
    })
    .catch(() => {
      ersetzen(platz, el('h2', {}, titel), el('p', { class: 'leise' }, 'Diese Einstellungen sind in dieser Version von Zelto noch nicht enthalten.'));
    });
  return platz;
}

function karten(key, daten) {
  switch (key) {
    case 'unternehmen':
      return [firmaKarte(daten.firma)];
    case 'dokumente':
      return [importKarte(daten.import), ausgabeKarte(daten.ausgabe)];
    case 'vorlagen':
      return [vorlagenKarte()];
    case 'email':
      return [fremdeKarte('E-Mail-Versand', './versand.js', 'versandKarte')];
    case 'pruefdienst':
      return [fremdeKarte('Prüfdienst', './validierung.js', 'validatorKarte')];
    case 'sicherung':
      return sicherungKarten();
    case 'mandanten':
      return [mandantenKarte()];
    case 'online':
      return [fremdeKarte('Updates & Datenschutz', './online.js', 'onlineKarte')];
    default:
      return [];
  }
}

// ------------------------------------------------------------ the page

let seitenLauf = 0;

export async function zeigeEinstellungen(ziel, parameter) {
  seitenLauf += 1;
  const meiner = seitenLauf;
  const b = bereichWaehlen(parameter?.get?.('bereich'));
  ersetzen(ziel, el('p', { class: 'leise' }, 'Einstellungen werden geladen …'));
  let daten;
  try {
    daten = await rufe('EinstellungenLaden');
  } catch (e) {
    if (meiner === seitenLauf) ersetzen(ziel, banner('warn', e.message));
    return;
  }
  if (meiner !== seitenLauf) return;
  const nav = el(
    'nav',
    { class: 'einst-nav', 'aria-label': 'Bereiche der Einstellungen' },
    EINSTELLUNGSBEREICHE.map((x) =>
      el(
        'a',
        { href: `#/einstellungen?bereich=${x.key}`, 'aria-current': x.key === b.key ? 'page' : null },
        bereichSymbol(x.symbol),
        el('span', {}, el('strong', {}, x.titel), el('small', {}, x.text)),
      ),
    ),
  );
  ersetzen(
    ziel,
    el(
      'div',
      { class: 'seitenkopf' },
      el('h1', {}, bereichSymbol(b.symbol), `Einstellungen · ${b.titel}`, ' ', hilfeKnopf(`einstellungen:${b.key}`, b.titel)),
      el('p', { class: 'unterzeile' }, 'Gespeichert in Ihrer lokalen Datenbank; Änderungen stehen im Protokoll.'),
    ),
    el('div', { class: 'einst' }, nav, el('div', { class: 'einst-inhalt' }, karten(b.key, daten ?? {}))),
  );
}
