// Online services in the front end: the first-start dialog with the notice and
// the consent question, the update banner, the update dialog with download
// progress and the settings card "Updates & Datenschutz".
import { api, ereignis, rufe } from './api.js';
import { banner, dialogOeffnen, el, ersetzen } from './dom.js';
import { meldung } from './meldung.js';
import { HINWEIS_ABSAETZE, HINWEIS_TITEL } from './rechtstexte.js';
import { hilfeKnopf } from './seite-hilfe.js';
import { videoLaeuft } from './video.js';
import { seiteOeffnen } from './browsermodus.js';

const STANDARD_HINWEIS = 'Die neue Version enthält Verbesserungen und Korrekturen.';

// The version the user answered with "Später" or "Diesmal überspringen"; the
// banner stays hidden for it until the program starts again.
let zurueckgestellt = '';
let ersterStartOffen = false;
let updateDialogOffen = false;

/** Bytes as MB in German number format, at most one decimal. */
export function mb(bytes) {
  const wert = Math.round((Number(bytes) / 1048576) * 10) / 10;
  return `${wert.toLocaleString('de-DE', { maximumFractionDigits: 1 })} MB`;
}

/** A link that opens the privacy statement. */
export function datenschutzLink() {
  return el(
    'a',
    {
      href: '#',
      onclick: (e) => {
        e.preventDefault();
        seiteOeffnen('datenschutz').catch((f) => meldung(f.message, 'warn'));
      },
    },
    'Datenschutzerklärung',
  );
}

/**
 * The first-start dialog: the notice to acknowledge and/or the consent
 * question. Escape closes it without an answer; it comes again at the next start.
 */
export function ersterStart(hinweis = true, einwilligung = true) {
  if (ersterStartOffen || (!hinweis && !einwilligung)) return null;
  ersterStartOffen = true;
  let d;
  const fehlerZeile = el('p', { class: 'fehlerzeile', role: 'alert' });
  const weiter = el('button', { type: 'button', class: 'knopf knopf--primaer' }, 'Weiter');
  const gelesen = el('input', { type: 'checkbox' });
  const erlaubt = el('input', { type: 'checkbox' });
  const inhalt = [];
  if (hinweis) {
    weiter.disabled = true;
    gelesen.addEventListener('change', () => {
      weiter.disabled = !gelesen.checked;
    });
    inhalt.push(
      el(
        'section',
        { class: 'hinweis-grenzen' },
        el('h3', {}, HINWEIS_TITEL),
        HINWEIS_ABSAETZE.map((a) => el('p', {}, a)),
        el('label', { class: 'haken' }, gelesen, ' Ich habe den Hinweis zur Kenntnis genommen.'),
      ),
    );
  }
  if (einwilligung) {
    inhalt.push(
      el('p', {}, 'Zelto arbeitet lokal: Ihre Rechnungen bleiben auf diesem PC.'),
      banner(
        'info',
        el('strong', {}, 'Hinweis auf neue Versionen: '),
        'Zelto sieht bei jedem Start beim Dienst des Herstellers nach, ob es eine neue Version gibt. Installiert wird nur nach Ihrer Bestätigung.',
      ),
      el(
        'fieldset',
        { class: 'gruppe' },
        el('legend', {}, 'Anonyme Installationsmeldung (freiwillig)'),
        el(
          'p',
          {},
          'Damit wir wissen, wie viele Installationen und welche Versionen im Einsatz sind, darf Zelto eine zufällige Installationsnummer sowie Programm- und Systemversion an den Dienst des Herstellers melden – beim ersten Start, nach Updates und höchstens alle 30 Tage. Keine Namen, keine Firmen- oder Rechnungsdaten. Jederzeit widerrufbar.',
        ),
        el('label', { class: 'haken' }, erlaubt, ' Ja, anonyme Installationsmeldung erlauben'),
      ),
    );
  }
  inhalt.push(
    el(
      'p',
      { class: 'leise' },
      'Einzelheiten: ',
      datenschutzLink(),
      ' · ',
      el(
        'a',
        {
          href: '#/rechtliches',
          onclick: () => d.schliessen(),
        },
        'Rechtliches und Über diese App',
      ),
    ),
    fehlerZeile,
  );
  weiter.addEventListener('click', async () => {
    weiter.disabled = true;
    fehlerZeile.textContent = '';
    try {
      if (hinweis) await rufe('HinweisBestaetigen');
      if (einwilligung) await rufe('EinwilligungSetzen', erlaubt.checked);
      // Closed first, so that the message shows on the page, not in the dialog.
      d.schliessen(true);
      if (einwilligung) {
        meldung(
          erlaubt.checked ? 'Danke! Die anonyme Installationsmeldung ist erlaubt.' : 'In Ordnung – Zelto meldet nichts.',
          'ok',
        );
      }
    } catch (e) {
      fehlerZeile.textContent = e.message;
      meldung(e.message, 'warn');
      weiter.disabled = hinweis && !gelesen.checked;
    }
  });
  d = dialogOeffnen({
    titel: einwilligung ? 'Willkommen bei Zelto' : 'Bitte zur Kenntnis nehmen',
    klasse: 'dialog--breit erster-start',
    schliessKnopf: false,
    inhalt,
    fuss: [weiter],
  });
  d.ergebnis.then(() => {
    ersterStartOffen = false;
  });
  return d;
}

/** The consent question alone. */
export function einwilligungFragen() {
  return ersterStart(false, true);
}

/** The green banner of an available version (nothing when postponed or without a place). */
export function updateHinweis(info) {
  const platz = document.getElementById('update-hinweis');
  if (!info?.aktuell || info.aktuell === zurueckgestellt || !platz) return;
  ersetzen(
    platz,
    banner(
      'ok',
      el('strong', {}, `Zelto ${info.aktuell} ist verfügbar. `),
      info.hinweis || STANDARD_HINWEIS,
      el(
        'small',
        {},
        ' Ihre Daten bleiben bei der Installation erhalten; vor einer Datenbank-Umstellung fordert Zelto eine Sicherung an.',
      ),
      ' ',
      el('button', { type: 'button', class: 'knopf knopf--primaer', onclick: () => updateDialog(info) }, 'Jetzt aktualisieren …'),
      ' ',
      el(
        'button',
        {
          type: 'button',
          class: 'knopf',
          onclick: () => {
            zurueckgestellt = info.aktuell;
            ersetzen(platz);
          },
        },
        'Später',
      ),
    ),
  );
}

/** At every start: ask for an offer and, when there is one, open the update dialog. */
export async function updateBeimStart() {
  let angebot;
  try {
    angebot = await rufe('UpdateBeimStart');
  } catch {
    return;
  }
  if (!angebot?.aktuell) return;
  const oeffnen = () => {
    if (videoLaeuft()) setTimeout(oeffnen, 500);
    else updateDialog(angebot);
  };
  oeffnen();
}

/**
 * The update dialog for an offer of UpdateBeimStart, or for version
 * information (banner, settings card): then the installed version is left
 * blank and the install counts as automatic when the information is signed.
 */
export function updateDialog(angebot) {
  if (updateDialogOffen || !angebot?.aktuell) return null;
  updateDialogOffen = true;
  const istAngebot = Object.hasOwn(angebot, 'automatisch');
  const automatisch = istAngebot ? angebot.automatisch === true : Boolean(angebot.signatur);
  const installiert = istAngebot ? angebot.installiert || '' : '';
  let d;
  let abmelden = () => {};
  const balken = el('progress', { max: 100, value: 0, hidden: true });
  const zeile = el('p', { class: 'leise', 'aria-live': 'polite' });
  const fehlerZeile = el('p', { class: 'fehlerzeile', role: 'alert' });
  const haupt = el('button', { type: 'button', class: 'knopf knopf--primaer' }, automatisch ? 'Jetzt aktualisieren' : 'Herunterladen …');
  const ueberspringen = el('button', { type: 'button', class: 'knopf' }, 'Diesmal überspringen');
  const text = automatisch
    ? el(
        'p',
        {},
        `Zelto lädt die neue Version${angebot.groesse ? ` (${mb(angebot.groesse)})` : ''}, prüft die Signatur des Herstellers und installiert sie. Das System fragt einmal nach der Berechtigung. Ihre Daten bleiben erhalten; danach startet Zelto neu.`,
      )
    : el(
        'p',
        {},
        `Diese Version lässt sich nicht automatisch installieren${angebot.grund ? ` (${angebot.grund})` : ''}. Bitte das Setup im Browser herunterladen und ausführen.`,
      );
  let fertig = false;
  ueberspringen.addEventListener('click', () => {
    if (fertig) {
      // "Weiter ohne Aktualisierung" after a failure.
      d.schliessen();
      return;
    }
    zurueckgestellt = angebot.aktuell;
    rufe('UpdateUeberspringen', angebot.aktuell).catch(() => {});
    d.schliessen();
  });
  haupt.addEventListener('click', async () => {
    if (!automatisch) {
      rufe('UpdateHerunterladen').catch(() => {});
      d.schliessen();
      return;
    }
    haupt.disabled = true;
    ueberspringen.disabled = true;
    fehlerZeile.textContent = '';
    balken.hidden = false;
    balken.value = 0;
    zeile.textContent = 'Neue Version wird geladen …';
    abmelden();
    abmelden = ereignis('zelto:update-fortschritt', (f) => {
      if (!f?.gesamt) return;
      balken.value = Math.round((f.geladen * 100) / f.gesamt);
      zeile.textContent = `Geladen: ${mb(f.geladen)} von ${mb(f.gesamt)}`;
    });
    try {
      await rufe('UpdateInstallieren');
      balken.value = 100;
      zeile.textContent =
        'Signatur geprüft. Zelto schließt sich jetzt, installiert die neue Version (bitte die Abfrage des Systems bestätigen) und startet danach neu – das dauert etwa eine Minute.';
    } catch (e) {
      balken.hidden = true;
      zeile.textContent = '';
      fehlerZeile.textContent = `${e.message} Sie können ohne Aktualisierung weiterarbeiten.`;
      fertig = true;
      haupt.textContent = 'Erneut versuchen';
      ueberspringen.textContent = 'Weiter ohne Aktualisierung';
      haupt.disabled = false;
      ueberspringen.disabled = false;
    }
  });
  d = dialogOeffnen({
    titel: `Zelto ${angebot.aktuell} ist verfügbar`,
    klasse: 'update-dialog',
    schliessKnopf: false,
    inhalt: [
      banner('ok', el('strong', {}, angebot.hinweis || STANDARD_HINWEIS), installiert ? ` Installiert: ${installiert}` : ''),
      text,
      balken,
      zeile,
      fehlerZeile,
    ],
    fuss: [ueberspringen, haupt],
  });
  // Escape does not close it: the user answers the offer.
  d.dialog.addEventListener('cancel', (e) => e.preventDefault());
  d.ergebnis.then(() => {
    updateDialogOffen = false;
    abmelden();
  });
  return d;
}

function datumDeutsch(text) {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(String(text ?? ''));
  return m ? `${m[3]}.${m[2]}.${m[1]}` : String(text ?? '');
}

function zeitDeutsch(text) {
  const t = new Date(text);
  if (!text || Number.isNaN(t.getTime())) return String(text ?? '');
  return t.toLocaleString('de-DE', { dateStyle: 'medium', timeStyle: 'short' });
}

function einwilligungStatus(e) {
  if (e === 'ja') return { art: 'ok', text: 'Erlaubt' };
  if (e === 'nein') return { art: 'neutral', text: 'Nicht erlaubt' };
  return { art: 'neutral', text: 'Noch nicht beantwortet' };
}

/** The settings card "Updates & Datenschutz". */
export function onlineKarte() {
  const inhalt = el('div', {}, el('p', { class: 'leise' }, 'Wird geladen …'));
  const karte = el(
    'section',
    { class: 'karte online-karte', 'aria-labelledby': 'karte-online' },
    el('h2', { id: 'karte-online' }, 'Updates & Datenschutz', ' ', hilfeKnopf('datenschutz', 'Updates & Datenschutz')),
    inhalt,
  );
  let kontakt = '';
  const zeichnen = (o) => {
    const release = o.release === true;
    const pruefZeile = el('p', { class: 'leise', 'aria-live': 'polite' });
    const suchen = el(
      'button',
      {
        type: 'button',
        class: 'knopf',
        disabled: !release,
        onclick: async () => {
          suchen.disabled = true;
          pruefZeile.textContent = 'Wird geprüft …';
          try {
            const neu = await rufe('UpdateJetztPruefen');
            zeichnen(neu);
            if (neu?.neu?.aktuell) {
              const angebot = await rufe('UpdateBeimStart').catch(() => null);
              updateDialog(angebot?.aktuell ? angebot : neu.neu);
            } else {
              meldung(`Zelto ${neu?.version ?? o.version} ist aktuell.`, 'ok');
            }
          } catch (e) {
            pruefZeile.textContent = e.message;
            suchen.disabled = false;
          }
        },
      },
      'Jetzt nach Updates suchen',
    );
    const haken = el('input', { type: 'checkbox', checked: o.einwilligung === 'ja' });
    haken.addEventListener('change', async () => {
      try {
        const neu = await rufe('EinwilligungSetzen', haken.checked);
        zeichnen(neu);
        meldung(haken.checked ? 'Installationsmeldung erlaubt.' : 'Einwilligung widerrufen – Zelto meldet nichts mehr.', 'ok');
      } catch (e) {
        haken.checked = !haken.checked;
        meldung(e.message, 'warn');
      }
    });
    const status = einwilligungStatus(o.einwilligung);
    const werte = [
      ['Status', el('span', { class: `chip chip--${status.art}` }, status.text)],
      o.einwilligungAm ? ['Geändert am', zeitDeutsch(o.einwilligungAm)] : null,
      o.letzteMeldung ? ['Letzte Meldung', datumDeutsch(o.letzteMeldung)] : null,
      ['Installationsnummer', el('code', {}, o.installation ?? '')],
      ['System', o.windows ?? ''],
    ].filter(Boolean);
    ersetzen(
      inhalt,
      release ? null : banner('warn', 'Entwicklerversion: Update-Prüfung und Installationsmeldung sind abgeschaltet.'),
      el('h3', {}, 'Aktualisierung'),
      el(
        'p',
        {},
        'Zelto sieht bei jedem Start nach einer neuen Version. Gibt es eine, fragt Zelto vor dem Weiterarbeiten und installiert sie nach Ihrer Bestätigung automatisch – geprüft mit der Signatur des Herstellers. Ohne Internet startet Zelto normal.',
      ),
      el('p', {}, `Installiert: ${o.version ?? ''}`, o.letztePruefung ? ` · zuletzt geprüft ${zeitDeutsch(o.letztePruefung)}` : ''),
      o.neu?.aktuell
        ? banner(
            'ok',
            el('strong', {}, `Zelto ${o.neu.aktuell} ist verfügbar. `),
            o.neu.hinweis || STANDARD_HINWEIS,
            ' ',
            el('button', { type: 'button', class: 'knopf knopf--primaer', onclick: () => updateDialog(o.neu) }, 'Jetzt aktualisieren …'),
          )
        : null,
      el('div', { class: 'knopfzeile' }, suchen),
      pruefZeile,
      el('h3', {}, 'Anonyme Installationsmeldung'),
      el('label', { class: 'haken' }, haken, ' Anonyme Installationsmeldung erlauben'),
      el(
        'p',
        { class: 'leise' },
        'Gemeldet werden nur: zufällige Installationsnummer, Programm- und Systemversion, Anlass (erster Start, Update, höchstens alle 30 Tage). Keine Namen, keine Firmen- oder Rechnungsdaten.',
      ),
      el('dl', { class: 'werte' }, werte.map(([n, w]) => [el('dt', {}, n), el('dd', {}, w)])),
      el(
        'p',
        { class: 'leise klein' },
        `Einen gemeldeten Eintrag löscht der Hersteller auf Wunsch: Installationsnummer per E-Mail an ${kontakt || 'die Kontaktadresse des Herstellers'} senden.`,
      ),
      el('p', { class: 'leise' }, 'Gilt für alle Mandanten dieser Installation. ', datenschutzLink()),
    );
  };
  Promise.all([rufe('OnlineStandLaden'), api.status().catch(() => null)])
    .then(([o, s]) => {
      kontakt = s?.hersteller?.email ?? '';
      zeichnen(o);
    })
    .catch((e) => ersetzen(inhalt, banner('fehler', e.message)));
  return karte;
}

// Every "zelto:update" shows the banner, unless its version was postponed.
ereignis('zelto:update', (info) => updateHinweis(info));

