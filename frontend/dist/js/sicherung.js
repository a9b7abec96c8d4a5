// Backup, restore and reset dialogs. The backup dialog also serves as the
// mandatory backup before a schema change, which cannot be dismissed.
import { rufe } from './api.js';
import { OHNE_DIALOG_SPEICHERN, dialogKnopf, ohneDateidialoge } from './dateidialoge.js';
import { banner, dialogOeffnen, el, ersetzen, mitDetails } from './dom.js';
import { dateigroesse, zeitpunkt } from './logik.js';
import { meldung } from './meldung.js';

const STRICH = '–';

/** Each character of a password marked as digit, letter or other character. */
export function passwortZeichen(pw) {
  return [...String(pw ?? '')].map((z) => ({
    z,
    art: /[0-9]/.test(z) ? 'ziffer' : /[A-Za-z]/.test(z) ? 'buchstabe' : 'sonder',
  }));
}

/** Megabytes with one decimal and a decimal comma ("12,3"). */
export function megabyte(bytes) {
  const n = Number(bytes);
  return (Number.isFinite(n) ? n / (1024 * 1024) : 0).toFixed(1).replace('.', ',');
}

/** The content line of an inspected backup. */
export function inhaltText(s) {
  return `Datenbank und ${s?.archivdateien ?? 0} Archivdateien (${megabyte(s?.groesse)} MB)`;
}

function fehlerZeile() {
  return el('p', { class: 'fehlertext', role: 'alert', 'aria-live': 'assertive' });
}

function statusZeile() {
  return el('p', { class: 'leise', 'aria-live': 'polite' });
}

function feld(name, eingabe) {
  return el('label', { class: 'feld' }, el('span', { class: 'feld-name' }, name), eingabe);
}

/**
 * Enter in a password field presses the dialog's first visible, enabled
 * button of `knoepfe` (the form's main action), as in every other form.
 */
function enterDrueckt(eingabe, ...knoepfe) {
  eingabe.addEventListener('keydown', (e) => {
    if (e.key !== 'Enter' || e.isComposing || e.shiftKey || e.altKey || e.ctrlKey || e.metaKey) return;
    const knopf = knoepfe.find((k) => k && !k.hidden && !k.disabled);
    if (!knopf) return;
    e.preventDefault();
    knopf.click();
  });
}

function kontrollkaestchen(text, haken = false) {
  const box = el('input', { type: 'checkbox' });
  box.checked = haken;
  return { box, zeile: el('label', { class: 'auswahl' }, box, el('span', {}, text)) };
}

/**
 * The backup flow; resolves with the backup's result, or null when the
 * dialog closed without a backup. `pflicht`: the mandatory mode before a
 * schema change (no way to close it but the backup).
 */
export async function sicherungErstellen({ pflicht = false } = {}) {
  let passwort = '';
  const anzeige = el('div', { class: 'passwort-anzeige', 'aria-live': 'polite' });
  const zeigen = () =>
    ersetzen(
      anzeige,
      passwortZeichen(passwort).map(({ z, art }) => el('span', { class: `pw-${art}` }, z)),
    );
  const bestaetigung = el('input', { type: 'password', class: 'eingabe', autocomplete: 'off' });
  const notiert = kontrollkaestchen('Ich habe das Passwort sicher notiert.');
  const fehler = fehlerZeile();
  const stand = statusZeile();
  const laden = async () => {
    passwort = await rufe('SicherungPasswortErzeugen');
    bestaetigung.value = '';
    zeigen();
  };
  const neu = el(
    'button',
    {
      type: 'button',
      class: 'knopf',
      onclick: () => laden().catch((e) => fehler.replaceChildren(...mitDetails(e?.message ?? String(e)))),
    },
    'Neues Passwort',
  );
  const kopieren = el(
    'button',
    {
      type: 'button',
      class: 'knopf',
      onclick: async () => {
        try {
          await navigator.clipboard.writeText(passwort);
          meldung('Passwort kopiert.', 'ok');
        } catch {
          meldung('Kopieren nicht möglich – bitte abschreiben.', 'warn');
        }
      },
    },
    'Kopieren',
  );
  let d;
  const speichern = el(
    'button',
    {
      type: 'button',
      class: 'knopf knopf--primaer',
      onclick: async () => {
        fehler.textContent = '';
        if (!notiert.box.checked) {
          fehler.textContent = 'Bitte bestätigen Sie, dass Sie das Passwort notiert haben.';
          return;
        }
        if (bestaetigung.value !== passwort) {
          fehler.textContent = 'Das eingegebene Passwort stimmt nicht überein.';
          bestaetigung.focus();
          return;
        }
        speichern.disabled = true;
        stand.textContent = 'Sicherung wird erstellt und geprüft … (bei großem Archiv kann das dauern)';
        try {
          const r = await rufe('SicherungErstellen', passwort);
          stand.textContent = '';
          if (r?.abgebrochen) return;
          meldung(`Sicherung gespeichert: ${r.pfad} (${dateigroesse(r.groesse)}, ${r.dateien} Dateien)`, 'ok');
          d.schliessen(r);
        } catch (e) {
          stand.textContent = '';
          fehler.replaceChildren(...mitDetails(e?.message ?? String(e)));
        } finally {
          speichern.disabled = false;
        }
      },
    },
    pflicht ? 'Sicherung speichern und Daten umstellen …' : 'Sicherung speichern …',
  );
  enterDrueckt(bestaetigung, speichern);
  const fuss = pflicht
    ? [dialogKnopf(speichern, OHNE_DIALOG_SPEICHERN)]
    : [el('button', { type: 'button', class: 'knopf', onclick: () => d.schliessen(null) }, 'Abbrechen'), dialogKnopf(speichern, OHNE_DIALOG_SPEICHERN)];
  d = dialogOeffnen({
    titel: pflicht ? 'Datensicherung vor der Umstellung' : 'Datensicherung erstellen',
    schliessKnopf: !pflicht,
    klasse: 'sicherung-dialog',
    inhalt: [
      pflicht &&
        banner(
          'info',
          'Diese Zelto-Version stellt Ihre Datenbank um. Vorher wird eine vollständige, verschlüsselte Sicherung von Datenbank und Archiv erstellt.',
        ),
      el(
        'p',
        {},
        'Die Sicherung enthält alle Rechnungen, Partner, Einstellungen und das Archiv – verschlüsselt mit diesem Passwort:',
      ),
      anzeige,
      el('div', { class: 'knopfzeile' }, neu, kopieren),
      banner(
        'warn',
        el('strong', {}, 'Notieren Sie das Passwort jetzt '),
        '(z. B. im Passwortmanager). Zelto speichert es nirgends – ohne Passwort lässt sich die Sicherung nicht wiederherstellen, auch nicht durch den Hersteller.',
      ),
      notiert.zeile,
      feld('Passwort zur Bestätigung eingeben', bestaetigung),
      fehler,
      stand,
    ],
    fuss,
  });
  if (pflicht) {
    // Neither Escape nor the browser's cancel request closes the mandatory dialog.
    d.dialog.addEventListener('cancel', (e) => e.preventDefault());
    d.dialog.addEventListener(
      'keydown',
      (e) => {
        if (e.key === 'Escape') e.preventDefault();
      },
      true,
    );
  }
  try {
    await laden();
  } catch (e) {
    fehler.replaceChildren(...mitDetails(e?.message ?? String(e)));
  }
  return (await d.ergebnis) ?? null;
}

/** The restore flow: choose, inspect, confirm, restore. */
export async function sicherungWiederherstellen() {
  let pfad;
  try {
    pfad = await rufe('SicherungDateiWaehlen');
  } catch (e) {
    meldung(e?.message ?? String(e), 'warn');
    return null;
  }
  if (!pfad) return null;
  const pw = el('input', { type: 'password', class: 'eingabe', autocomplete: 'off' });
  const fehler = fehlerZeile();
  const stand = statusZeile();
  const bericht = el('div', { class: 'sicherung-bericht' });
  let inhalt = null;
  let d;
  const jetzt = el(
    'button',
    {
      type: 'button',
      class: 'knopf knopf--primaer',
      hidden: true,
      disabled: true,
      onclick: async () => {
        fehler.textContent = '';
        jetzt.disabled = true;
        stand.textContent = 'Sicherung wird eingespielt …';
        try {
          const r = await rufe('SicherungWiederherstellen', pfad, pw.value, Boolean(inhalt?.andererMandant));
          stand.textContent = '';
          if (r?.andererMandant) {
            fehler.textContent = 'Die Sicherung gehört zu einem anderen Mandanten – bitte erneut prüfen.';
            jetzt.disabled = false;
            return;
          }
          d.schliessen(r);
          meldung(
            `Wiederhergestellt (${r.dateien} Dateien). Bisherige Daten: ${r.vorherOrdner}` +
              (r.hinweis ? ` ${r.hinweis}` : ''),
            r.hinweis ? 'warn' : 'ok',
          );
          setTimeout(() => location.reload(), 1500);
        } catch (e) {
          stand.textContent = '';
          fehler.replaceChildren(...mitDetails(e?.message ?? String(e)));
          jetzt.disabled = false;
        }
      },
    },
    'Jetzt wiederherstellen',
  );
  const pruefen = el(
    'button',
    {
      type: 'button',
      class: 'knopf knopf--primaer',
      onclick: async () => {
        fehler.textContent = '';
        pruefen.disabled = true;
        stand.textContent = 'Sicherung wird entschlüsselt und geprüft …';
        try {
          inhalt = await rufe('SicherungPruefen', pfad, pw.value);
        } catch (e) {
          stand.textContent = '';
          fehler.replaceChildren(...mitDetails(e?.message ?? String(e)));
          pruefen.disabled = false;
          pw.focus();
          return;
        }
        stand.textContent = '';
        pw.readOnly = true;
        const s = inhalt;
        const ziel = s.zielMandant;
        const ja = el('input', { type: 'checkbox' });
        ja.addEventListener('change', () => {
          jetzt.disabled = !ja.checked;
        });
        ersetzen(
          bericht,
          banner('ok', 'Passwort richtig, Sicherung vollständig und unversehrt.'),
          el(
            'dl',
            { class: 'werte' },
            el('dt', {}, 'Erstellt'),
            el('dd', {}, s.erstellt ? zeitpunkt(s.erstellt) : STRICH),
            el('dt', {}, 'Mandant'),
            el('dd', {}, s.mandant || `${STRICH} (ältere Sicherung)`),
            el('dt', {}, 'Programm'),
            el('dd', {}, `${s.programmversion} · Datenbankschema ${s.schemaversion}`),
            el('dt', {}, 'Inhalt'),
            el('dd', {}, inhaltText(s)),
            el('dt', {}, 'Ziel'),
            el('dd', {}, `${ziel} – ${s.zielOrdner}`),
          ),
          s.hinweis && banner('info', s.hinweis),
          s.andererMandant &&
            banner(
              'warn',
              el('strong', {}, 'Andere Firma: '),
              `Die Sicherung stammt vom Mandanten „${s.mandant}“, geöffnet ist „${ziel}“.`,
            ),
          banner(
            'warn',
            `Die aktuellen Daten von „${ziel}“ werden durch diesen Stand ersetzt. Sie werden nicht gelöscht, sondern in einen Ordner „Zelto-vor-Wiederherstellung-…“ neben dem Datenordner verschoben.`,
          ),
          el('label', { class: 'auswahl' }, ja, el('span', {}, `Ja, die Daten von „${ziel}“ durch die Sicherung ersetzen`)),
        );
        pruefen.hidden = true;
        jetzt.hidden = false;
      },
    },
    'Sicherung prüfen',
  );
  enterDrueckt(pw, pruefen, jetzt);
  d = dialogOeffnen({
    titel: 'Datensicherung wiederherstellen',
    klasse: 'sicherung-dialog',
    inhalt: [el('p', { class: 'pfad' }, pfad), feld('Passwort der Sicherung', pw), fehler, stand, bericht],
    fuss: [el('button', { type: 'button', class: 'knopf', onclick: () => d.schliessen(null) }, 'Abbrechen'), pruefen, jetzt],
  });
  pw.focus();
  return (await d.ergebnis) ?? null;
}

/** The reset flow: areas, password, optional backup first, reset. */
export async function datenZuruecksetzen() {
  let u;
  try {
    u = await rufe('ZuruecksetzenUmfang');
  } catch (e) {
    meldung(e?.message ?? String(e), 'warn');
    return null;
  }
  const bereich = (titel, text) => {
    const box = el('input', { type: 'checkbox' });
    return {
      box,
      zeile: el('label', { class: 'auswahl' }, box, el('span', {}, el('strong', {}, titel), el('br'), text)),
    };
  };
  const stamm = bereich(
    'Stammdaten',
    `${u.partner} Geschäftspartner mit fremden Nummern; Debitoren- und Kreditorennummern beginnen wieder bei 10000 bzw. 70000.`,
  );
  const einst = bereich(
    'Grundeinstellungen',
    'Eigenes Unternehmen, Import (überwachter Ordner), Ausgabe (Format, Profil, Ordner), Sicherungsvermerk.',
  );
  const verlauf = bereich(
    'Kompletter Verlauf inkl. aller Protokolle',
    `${u.vorgaenge} Vorgänge mit Erkennungen und Freigaben, ${u.ausgaben} erzeugte E-Rechnungen, ${u.archivdateien} Archivdateien, ${u.protokoll} Protokolleinträge.`,
  );
  const stammHinweis = el('p', { class: 'leise', hidden: true }, 'Stammdaten nur zusammen mit dem Verlauf, weil Vorgänge auf die Partner verweisen.');
  const gobd = banner(
    'fehler',
    el('strong', {}, `Es wurden bereits ${u.ausgaben} E-Rechnungen erzeugt. `),
    'Echte Rechnungen unterliegen der Aufbewahrungspflicht (GoBD) – den Verlauf nur zurücksetzen, wenn es ausschließlich Testdaten sind.',
  );
  const aktualisieren = () => {
    if (stamm.box.checked) verlauf.box.checked = true;
    verlauf.box.disabled = stamm.box.checked;
    stammHinweis.hidden = !stamm.box.checked;
    gobd.hidden = !(verlauf.box.checked && u.ausgaben > 0);
  };
  for (const b of [stamm.box, einst.box, verlauf.box]) b.addEventListener('change', aktualisieren);
  aktualisieren();
  // A backup needs a save dialog: without one the box stays off and says why.
  const vorher = kontrollkaestchen('Vorher eine Datensicherung erstellen (empfohlen)', !ohneDateidialoge());
  if (ohneDateidialoge()) {
    vorher.box.disabled = true;
    vorher.zeile.append(el('span', { class: 'ohne-dialog-grund' }, OHNE_DIALOG_SPEICHERN));
  }
  const pw = el('input', { type: 'password', class: 'eingabe', autocomplete: 'off' });
  const fehler = fehlerZeile();
  const stand = statusZeile();
  const bereiche = () => ({ stammdaten: stamm.box.checked, einstellungen: einst.box.checked, verlauf: verlauf.box.checked });
  let d;
  const los = el(
    'button',
    {
      type: 'button',
      class: 'knopf knopf--gefahr',
      onclick: async () => {
        fehler.textContent = '';
        los.disabled = true;
        const scheitern = (text) => {
          stand.textContent = '';
          fehler.textContent = text;
          los.disabled = false;
          pw.focus();
        };
        try {
          stand.textContent = 'Passwort wird geprüft …';
          await rufe('ZuruecksetzenPasswortPruefen', pw.value, bereiche());
          if (vorher.box.checked) {
            stand.textContent = 'Bitte zuerst die Datensicherung erstellen …';
            const s = await sicherungErstellen({});
            if (!s) {
              scheitern('Ohne Sicherung abgebrochen – nichts wurde verändert.');
              return;
            }
          }
          stand.textContent = 'Daten werden zurückgesetzt …';
          const r = await rufe('Zuruecksetzen', pw.value, bereiche());
          const e = r.entfernt ?? {};
          d.schliessen(r);
          meldung(
            `Zurückgesetzt: ${e.partner} Partner, ${e.einstellungen} Einstellungen, ${e.vorgaenge} Vorgänge, ${e.protokoll} Protokolleinträge entfernt.`,
            'ok',
          );
          setTimeout(() => location.reload(), 1500);
        } catch (err) {
          scheitern(err?.message ?? String(err));
        }
      },
    },
    'Unwiderruflich zurücksetzen',
  );
  enterDrueckt(pw, los);
  d = dialogOeffnen({
    titel: 'Daten zurücksetzen',
    klasse: 'sicherung-dialog',
    inhalt: [
      banner(
        'warn',
        'Für den Wechsel von der Test- in die Liveumgebung. Die gewählten Bereiche werden ',
        el('strong', {}, 'endgültig gelöscht'),
        ' – zurückholen lassen sie sich nur aus einer Datensicherung.',
      ),
      el('fieldset', { class: 'feldgruppe' }, el('legend', {}, 'Was soll zurückgesetzt werden?'), stamm.zeile, einst.zeile, verlauf.zeile),
      stammHinweis,
      gobd,
      vorher.zeile,
      feld('Passwort für das Zurücksetzen', pw),
      fehler,
      stand,
    ],
    fuss: [el('button', { type: 'button', class: 'knopf', onclick: () => d.schliessen(null) }, 'Abbrechen'), los],
  });
  return (await d.ergebnis) ?? null;
}

/** The result line of a finished export: counts and size in MB. */
export function exportZeile(r) {
  return `${r?.vorgaenge ?? 0} Vorgänge, ${r?.belege ?? 0} Belege, ${r?.tabellen ?? 0} Tabellen · ${megabyte(r?.groesse)} MB`;
}

/**
 * The export flow (settings card and the archive page's "Exportieren …"):
 * the save dialog and the export run behind a dialog that cannot be closed;
 * a cancel ends quietly, an error closes it and shows a warning. Resolves
 * with the result, or null.
 */
export async function exportErstellen() {
  const warten = dialogOeffnen({
    titel: 'Datenexport',
    schliessKnopf: false,
    klasse: 'sicherung-dialog',
    inhalt: [el('p', { class: 'leise', 'aria-live': 'polite' }, 'Export wird erstellt – das kann bei großen Archiven etwas dauern …')],
  });
  // The export cannot be stopped halfway; Escape must not hide that it runs.
  warten.dialog.addEventListener('cancel', (e) => e.preventDefault());
  let r;
  try {
    r = await rufe('ExportErstellen');
  } catch (e) {
    warten.schliessen(null);
    meldung(e?.message ?? String(e), 'warn');
    return null;
  }
  warten.schliessen(null);
  if (!r?.pfad) return null;
  const abweichungen = r.abweichungen ?? [];
  let d;
  d = dialogOeffnen({
    titel: 'Datenexport erstellt',
    klasse: 'sicherung-dialog',
    inhalt: [
      banner(abweichungen.length ? 'warn' : 'ok', exportZeile(r)),
      el('p', { class: 'pfad' }, r.pfad),
      el('p', { class: 'leise' }, `SHA-256 ${r.sha256}`),
      abweichungen.length > 0 && el('ul', { class: 'abweichungen' }, abweichungen.map((a) => el('li', {}, a))),
      el(
        'p',
        {},
        'Der Export ist nicht verschlüsselt – bitte geschützt aufbewahren bzw. weitergeben. Für die Wiederherstellung in Zelto dient die verschlüsselte Datensicherung.',
      ),
    ],
    fuss: [el('button', { type: 'button', class: 'knopf knopf--primaer', onclick: () => d.schliessen(r) }, 'Schließen')],
  });
  await d.ergebnis;
  return r;
}

/** The export card of the area "Sicherung & Export". */
export function exportKarte() {
  const knopf = dialogKnopf(el(
    'button',
    { type: 'button', class: 'knopf', onclick: () => exportErstellen().catch((e) => meldung(e?.message ?? String(e), 'warn')) },
    'Export erstellen …',
  ), OHNE_DIALOG_SPEICHERN);
  return el(
    'section',
    { class: 'karte' },
    el('h2', {}, 'Datenexport'),
    el(
      'p',
      {},
      'Vollständiger Export aller Daten dieses Mandanten als ZIP-Datei – lesbar ohne Zelto: Originale und erzeugte Dateien je Vorgang, Tabellen als CSV mit Beschreibung nach GDPdU-Standard (index.xml, z. B. für die Datenträgerüberlassung an die Betriebsprüfung), alle Daten zusätzlich als JSON und ein Manifest mit Prüfsummen.',
    ),
    banner(
      'info',
      el('strong', {}, 'Export oder Sicherung? '),
      'Der Export ist nicht verschlüsselt und für Steuerberater, Prüfer oder einen Softwarewechsel gedacht. Zum Wiederherstellen in Zelto dient nur die verschlüsselte Datensicherung. Passwörter und API-Schlüssel sind im Export nie enthalten.',
    ),
    el('div', { class: 'knopfzeile' }, knopf),
  );
}

