// "Was ist neu": the news of the versions a user has not seen yet, shown once
// after an update, and the newest entries on the legal page.
import { rufe } from './api.js';
import { dialogOeffnen, dialogOffen, el, symbol } from './dom.js';
import { videoLaeuft } from './video.js';

const ARTEN = {
  neu: { label: 'Neu', symbol: 'info' },
  besser: { label: 'Verbessert', symbol: 'ok' },
  behoben: { label: 'Behoben', symbol: 'ok' },
  sicherheit: { label: 'Sicherheit', symbol: 'warn' },
};

/** The news list, newest version first. */
export const NEUIGKEITEN = [
  {
    version: '0.9.32',
    datum: '14.12.2026',
    punkte: [
      {
        art: 'neu',
        titel: 'Grundkurs in fünf Lektionen',
        text: 'Der Grundkurs führt Schritt für Schritt vom PDF zur fertigen E-Rechnung – mit Beispielen zum Ausprobieren.',
        aktion: 'grundkurs',
      },
      {
        art: 'neu',
        titel: 'Was ist neu?',
        text: 'Nach einem Update zeigt Zelto einmal kurz, was sich geändert hat. Sie finden die Hinweise jederzeit unter „Rechtliches und Über diese App“.',
      },
      {
        art: 'besser',
        titel: 'Korrekturrechnungen aus Ihrem Rechnungsprogramm',
        text: 'Korrekturen und Stornos, die Ihr Rechnungsprogramm übergibt, werden jetzt der ursprünglichen Rechnung zugeordnet.',
      },
      {
        art: 'sicherheit',
        titel: 'Aktualisierte Programmbausteine',
        text: 'Eine Sicherheitsaktualisierung der Laufzeitumgebung ist enthalten. Sie müssen nichts weiter tun.',
      },
    ],
  },
  {
    version: '0.9.31',
    datum: '30.11.2026',
    punkte: [
      {
        art: 'besser',
        titel: 'Start nach der Installation',
        text: 'Nach der Installation startet Zelto wieder mit Ihren normalen Benutzerrechten.',
      },
      {
        art: 'behoben',
        titel: 'Dateien ins Fenster ziehen',
        text: 'PDF-Dateien lassen sich wieder zuverlässig ins Zelto-Fenster ziehen.',
      },
    ],
  },
];

function teile(v) {
  return String(v ?? '')
    .split(/[.-]/)
    .slice(0, 3)
    .map((t) => (/^\d+$/.test(t) ? Number(t) : 0));
}

/** Whether version a is newer than b (major, minor, patch only). */
export function versionNeuer(a, b) {
  const x = teile(a);
  const y = teile(b);
  for (let i = 0; i < 3; i += 1) {
    const p = x[i] ?? 0;
    const q = y[i] ?? 0;
    if (p !== q) return p > q;
  }
  return false;
}

/** The entries up to the running version and after `seit`; without `seit` only the running version's. */
export function neuigkeitenFuer(laufend, seit, liste = NEUIGKEITEN) {
  if (!seit) return liste.filter((e) => !versionNeuer(e.version, laufend) && !versionNeuer(laufend, e.version));
  return liste.filter((e) => !versionNeuer(e.version, laufend) && versionNeuer(e.version, seit));
}

function gesehenMelden() {
  rufe('NeuigkeitenGesehen').catch(() => {});
}

/** Shows the news dialog; with `gesehen` closing it records the version as seen. */
export function neuigkeitenZeigen(eintraege, gesehen = false, version = '') {
  const liste = Array.isArray(eintraege) ? eintraege : [];
  if (!liste.length) {
    if (gesehen) gesehenMelden();
    return null;
  }
  const mehrere = liste.length > 1;
  let d;
  const abschnitte = liste.map((e) =>
    el(
      'section',
      { class: 'neuigkeit' },
      el('h3', {}, mehrere ? `Version ${e.version} · ${e.datum}` : `Version ${e.version} vom ${e.datum}`),
      el(
        'ul',
        { class: 'neuigkeit-punkte' },
        (e.punkte ?? []).map((p) => {
          const art = ARTEN[p.art] ?? ARTEN.neu;
          return el(
            'li',
            { class: `neuigkeit-punkt neuigkeit--${ARTEN[p.art] ? p.art : 'neu'}` },
            el('span', { class: 'chip chip--info' }, symbol(art.symbol), el('span', {}, art.label)),
            ' ',
            el('strong', {}, p.titel),
            ' ',
            el('span', {}, p.text),
            p.aktion === 'grundkurs'
              ? el(
                  'button',
                  {
                    type: 'button',
                    class: 'knopf knopf--klein',
                    onclick: async () => {
                      d.schliessen();
                      const { grundkursOeffnen } = await import('./grundkurs.js');
                      grundkursOeffnen(1);
                    },
                  },
                  'Grundkurs ansehen',
                )
              : null,
          );
        }),
      ),
    ),
  );
  d = dialogOeffnen({
    titel: `Was ist neu in Zelto ${version || liste[0].version}?`,
    klasse: 'dialog--breit neuigkeiten',
    inhalt: [el('p', { class: 'marke' }, gesehen ? 'Update installiert' : 'Versionshinweise'), ...abschnitte],
    fuss: [el('button', { type: 'button', class: 'knopf knopf--primaer', onclick: () => d.schliessen() }, 'Verstanden')],
  });
  if (gesehen) d.ergebnis.then(gesehenMelden);
  return d;
}

/** At start: the news since the last seen version, once no video or dialog is in the way. */
export function neuigkeitenBeimStart(stand) {
  if (!stand?.neuigkeitenOffen) return;
  const eintraege = neuigkeitenFuer(stand.version, stand.neuigkeitenSeit ?? '');
  const zeigen = () => {
    if (videoLaeuft() || dialogOffen()) setTimeout(zeigen, 700);
    else neuigkeitenZeigen(eintraege, true, stand.version);
  };
  setTimeout(zeigen, 1200);
}
