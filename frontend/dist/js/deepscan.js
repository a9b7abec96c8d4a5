// Deep Scan on the case page: the button with its coin of free scans left,
// the consent dialog that shows exactly what would be sent, the progress
// dialog of the run and the dialog for a used-up monthly allowance. The case
// page places the button and takes over the draft a run returns.
import { ereignis, rufe } from './api.js';
import { dialogOeffnen, el } from './dom.js';
import { seiteZeichnen } from './lesen.js';
import { meldung } from './meldung.js';
import { datenschutzLink } from './online.js';

const CACHE_MS = 60000;
const BILD_BREITE = 1200;

let gespeichert = null; // { stand, zeit }
let laufend = null; // the request under way, shared by every caller
const muenzen = new Set();

function datumDE(iso) {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(iso ?? '');
  return m ? `${m[3]}.${m[2]}.${m[1]}` : '';
}

/** The relay's state, cached for a minute; `frisch` bypasses the cache. */
export function deepScanStand(frisch = false) {
  if (!frisch && gespeichert && Date.now() - gespeichert.zeit < CACHE_MS) return Promise.resolve(gespeichert.stand);
  if (laufend) return laufend;
  laufend = rufe('DeepScanStand')
    .catch((f) => ({ verfuegbar: false, rest: 0, frei: 0, meldung: f?.message ?? String(f) }))
    .then((stand) => {
      gespeichert = { stand, zeit: Date.now() };
      laufend = null;
      muenzenZeichnen();
      return stand;
    });
  return laufend;
}

function muenzeZeichnen(m, stand) {
  m.classList.remove('deepscan-muenze--leer');
  if (!stand) {
    m.textContent = '…';
    m.title = '';
    return;
  }
  if (!stand.verfuegbar) {
    m.textContent = '–';
    m.title = stand.meldung || 'Deep Scan nicht verfügbar';
    return;
  }
  const rest = stand.rest ?? 0;
  m.textContent = String(rest);
  if (rest <= 0) m.classList.add('deepscan-muenze--leer');
  let titel = `${rest} von ${stand.frei ?? 0} kostenlosen Deep Scans in diesem Monat übrig`;
  if (stand.neuAb) titel += ` – neu ab ${datumDE(stand.neuAb)}`;
  m.title = titel;
}

// Redraws every coin still on screen; coins that left the page are forgotten.
function muenzenZeichnen() {
  for (const m of [...muenzen]) {
    if (!m.isConnected && m.dataset.gesehen) {
      muenzen.delete(m);
      continue;
    }
    if (m.isConnected) m.dataset.gesehen = '1';
    muenzeZeichnen(m, gespeichert?.stand ?? null);
  }
}

/** A round badge with the free scans left this month. */
export function deepScanMuenze() {
  const m = el('span', { class: 'deepscan-muenze', 'aria-live': 'polite' }, '…');
  muenzen.add(m);
  muenzeZeichnen(m, gespeichert && !laufend ? gespeichert.stand : null);
  deepScanStand().catch(() => {});
  return m;
}

/** The "Deep Scan" button; a click calls `starten` of the case page. */
export function deepScanKnopf(starten) {
  return el(
    'button',
    {
      type: 'button',
      class: 'knopf deepscan-knopf',
      title: 'Schwierigen Beleg mit KI auswerten (Deep Scan)',
      onclick: () => starten(),
    },
    deepScanMuenze(),
    ' Deep Scan',
  );
}

function kontingentDialog(stand) {
  const frei = stand?.frei || 5;
  const { ergebnis, schliessen } = dialogOeffnen({
    titel: 'Kostenlose Deep Scans aufgebraucht',
    klasse: 'deepscan-kontingent',
    inhalt: [
      el(
        'p',
        {},
        `Die ${frei} kostenlosen Deep Scans für diesen Monat sind verbraucht.`,
        stand?.neuAb ? ` Ab ${datumDE(stand.neuAb)} stehen wieder ${frei} zur Verfügung.` : '',
      ),
      el('p', {}, 'Bis dahin lassen sich alle Angaben wie gewohnt von Hand prüfen und ergänzen.'),
    ],
    fuss: [el('button', { type: 'button', class: 'knopf knopf--primaer', onclick: () => schliessen() }, 'Verstanden')],
  });
  return ergebnis;
}

// The dialog's duration: tens of seconds, at least 20.
export function dauerText(sekunden) {
  return Math.max(20, Math.round((sekunden ?? 0) / 10) * 10);
}

function plural(n, wort) {
  return `${n} ${wort}${n === 1 ? '' : 'n'}`;
}

function einwilligungDialog(vorschau, stand) {
  const mitBild = Boolean(vorschau.bild);
  const bildHaken = el('input', { type: 'checkbox', checked: mitBild, disabled: !mitBild });
  const zustimmung = el('input', { type: 'checkbox' });
  let schliessenFn;
  const start = el(
    'button',
    { type: 'button', class: 'knopf knopf--primaer', disabled: true, onclick: () => schliessenFn({ bild: bildHaken.checked }) },
    'Deep Scan starten',
  );
  zustimmung.addEventListener('change', () => {
    start.disabled = !zustimmung.checked;
  });
  const zeichen = Number(vorschau.zeichen ?? 0).toLocaleString('de-DE');
  let dauer = `Dauer etwa ${dauerText(vorschau.sekunden)} Sekunden.`;
  if (stand?.verfuegbar) dauer += ` Danach bleiben ${Math.max(0, (stand.rest ?? 0) - 1)} von ${stand.frei ?? 0} kostenlosen Deep Scans in diesem Monat.`;
  const { schliessen, ergebnis } = dialogOeffnen({
    titel: el('span', {}, 'Deep Scan – Beleg mit KI auswerten ', el('span', { class: 'deepscan-ki' }, 'KI')),
    klasse: 'deepscan-einwilligung',
    inhalt: [
      el(
        'p',
        {},
        'Der Deep Scan liest schwierige Belege (ungewöhnliches Layout, viele Positionen, Skonto, Abschläge) mit einer KI aus. Das Ergebnis ersetzt die erkannten Daten im Entwurf; jede übernommene Angabe ist markiert und muss wie gewohnt geprüft werden.',
      ),
      el('h3', {}, 'Was gesendet wird'),
      el(
        'ul',
        {},
        el(
          'li',
          {},
          el('strong', {}, 'Der Text des Belegs'),
          ` (${plural(vorschau.seiten ?? 0, 'Seite')}, ${zeichen} Zeichen) – Namen, Anschriften, IBAN, E-Mail, Telefon und Kundendaten sind durch ${vorschau.platzhalter ?? 0} Platzhalter ersetzt. Die Zuordnung bleibt auf diesem Rechner.`,
        ),
        mitBild
          ? el(
              'li',
              {},
              el('strong', {}, 'Ein Bild von Seite 1'),
              ` für den Briefkopf des Absenders; ${plural(vorschau.geschwaerzt ?? 0, 'Zeile')} mit Personendaten sind grau überdeckt.`,
            )
          : null,
        el('li', {}, 'Nicht gesendet: die PDF-Datei selbst, der Dateiname, Ihre Firmen- und Partnerdaten.'),
      ),
      el(
        'details',
        {},
        el('summary', {}, 'Gesendeten Inhalt ansehen'),
        mitBild ? el('img', { src: `data:image/png;base64,${vorschau.bild}`, alt: 'Seite 1 mit geschwärzten Angaben', class: 'deepscan-bild' }) : null,
        el('pre', { class: 'deepscan-text' }, vorschau.text ?? ''),
      ),
      el('h3', {}, 'Wer verarbeitet die Daten'),
      el(
        'p',
        {},
        'Der Auftrag geht an den Deep-Scan-Dienst der Zelto Software GmbH (Musterstadt). Er reicht ihn an den KI-Dienst der Beispiel KI GmbH weiter, löscht Auftrag und Ergebnis, sobald sie abgeholt sind, spätestens aber nach einer Stunde, und behält nur die anonyme Installationsnummer mit der Zahl der Deep Scans im Monat. ',
        datenschutzLink(),
      ),
      el('label', { class: 'haken' }, bildHaken, ' Bild von Seite 1 mitsenden (verbessert Absenderangaben aus Grafiken)'),
      el('label', { class: 'haken' }, zustimmung, ' Ich stimme zu, dass der pseudonymisierte Beleg für diesen Deep Scan übertragen und verarbeitet wird.'),
      el('p', { class: 'leise' }, dauer),
    ],
    fuss: [el('button', { type: 'button', class: 'knopf', onclick: () => schliessenFn() }, 'Abbrechen'), start],
  });
  schliessenFn = schliessen;
  return ergebnis;
}

// The open progress dialog receives the run's events.
let fortschrittEmpfaenger = null;
ereignis('zelto:deepscan', (d) => fortschrittEmpfaenger?.(d));

function fortschrittDialog(geschaetzt) {
  const statusZeile = el('p', { class: 'deepscan-status' }, 'Beleg wird vorbereitet …');
  const balken = el('progress', { max: 100, value: 2 });
  const zeit = el('p', { class: 'leise' });
  let g = geschaetzt || 40;
  const start = Date.now();
  const { dialog, schliessen } = dialogOeffnen({
    titel: 'Deep Scan läuft',
    schliessKnopf: false,
    klasse: 'deepscan-fortschritt',
    inhalt: [
      el('div', { class: 'deepscan-animation', 'aria-hidden': 'true' }, el('div', { class: 'deepscan-blatt' }, el('div', { class: 'deepscan-strahl' })), el('span', { class: 'deepscan-ki deepscan-ki--dreht' }, 'KI')),
      statusZeile,
      balken,
      zeit,
      el('p', { class: 'leise' }, 'Bitte das Programm geöffnet lassen. Lange Belege brauchen etwa 35 Sekunden je Seite.'),
    ],
  });
  dialog.addEventListener('cancel', (e) => e.preventDefault());
  const takt = () => {
    const s = Math.floor((Date.now() - start) / 1000);
    balken.value = Math.min(95, Math.round(100 * (1 - Math.exp(-s / (0.75 * g)))));
    zeit.textContent = `${s} s von etwa ${g} s`;
  };
  takt();
  const uhr = setInterval(takt, 500);
  fortschrittEmpfaenger = (d) => {
    if (d?.geschaetzt) g = d.geschaetzt;
    const m = d?.meldung ?? {};
    let text = m.text || 'Auswertung läuft';
    if (m.stufen > 1) text += ` (Stufe ${m.stufe} von ${m.stufen})`;
    statusZeile.textContent = `${text} …`;
  };
  return () => {
    clearInterval(uhr);
    fortschrittEmpfaenger = null;
    schliessen();
  };
}

async function seiteEinsBild(dok) {
  if (!dok) return '';
  try {
    const canvas = document.createElement('canvas');
    const verhaeltnis = globalThis.devicePixelRatio || 1;
    await seiteZeichnen(dok, 1, canvas, BILD_BREITE / verhaeltnis);
    const url = canvas.toDataURL('image/png');
    return url.slice(url.indexOf(',') + 1);
  } catch {
    return '';
  }
}

/**
 * The whole flow for case `id` at draft `version` with the loaded original
 * `dok`: state, preview, consent, run. Returns the result with `entwurf`, or null.
 */
export async function deepScanAusfuehren({ id, version, dok }) {
  const stand = await deepScanStand(true);
  if (!stand.verfuegbar) {
    meldung(stand.meldung || 'Der Deep Scan ist gerade nicht verfügbar.', 'warn');
    return null;
  }
  if ((stand.rest ?? 0) <= 0) {
    await kontingentDialog(stand);
    return null;
  }
  const bild = await seiteEinsBild(dok);
  let vorschau;
  try {
    vorschau = await rufe('DeepScanVorbereiten', id, bild);
  } catch (f) {
    meldung(f.message, 'warn');
    return null;
  }
  const wahl = await einwilligungDialog(vorschau, stand);
  if (!wahl) return null;
  const schliessen = fortschrittDialog(vorschau.sekunden);
  let ergebnis;
  try {
    ergebnis = await rufe('DeepScanStarten', id, version, bild, wahl.bild);
  } catch (f) {
    ergebnis = { meldung: f?.message ?? String(f) };
  } finally {
    schliessen();
  }
  if (ergebnis && typeof ergebnis.rest === 'number' && gespeichert) {
    gespeichert = { stand: { ...gespeichert.stand, rest: ergebnis.rest }, zeit: gespeichert.zeit };
    muenzenZeichnen();
  }
  if (ergebnis?.kontingent) {
    await kontingentDialog({ ...(gespeichert?.stand ?? stand), rest: 0 });
    return null;
  }
  if (!ergebnis?.entwurf) {
    meldung(`Deep Scan nicht möglich: ${ergebnis?.meldung || 'unbekannter Fehler'}`, 'warn');
    return null;
  }
  return ergebnis;
}
