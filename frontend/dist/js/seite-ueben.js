// The practice area "Üben & Fallbeispiele": the basic course, the head card
// that enters the practice environment or shows the progress, and one card
// per exercise with its documents, steps and sub-goals. The progress comes
// from the back end, which reads it from the practice data each time.
import { rufe } from './api.js';
import { dialogOeffnen, el, ersetzen, banner, status } from './dom.js';
import { grundkursOeffnen } from './grundkurs.js';
import { meldung } from './meldung.js';
import { berichtVormerken } from './seite-pruefen.js';
import { hilfeKnopf } from './seite-hilfe.js';
import { startVideoUnterdruecken } from './video.js';

export const NEU_LADEN_MS = 500;

function fehlerText(f) {
  return f?.message ?? String(f);
}

// The whole interface again at `adresse`, without the start video.
function neuLaden(adresse) {
  startVideoUnterdruecken();
  setTimeout(() => {
    history.replaceState(null, '', adresse);
    location.reload();
  }, NEU_LADEN_MS);
}

/** Leaves the practice environment and returns to the business data. */
export async function uebungBeenden() {
  try {
    await rufe('UebungBeenden');
  } catch (f) {
    meldung(fehlerText(f), 'warn');
    return;
  }
  meldung('Übung beendet – zurück bei Ihren Geschäftsdaten.', 'ok');
  neuLaden('#/neu');
}

async function uebungStarten() {
  try {
    await rufe('UebungStarten');
  } catch (f) {
    meldung(fehlerText(f), 'warn');
    return;
  }
  meldung('Übungsumgebung gestartet – Sie arbeiten jetzt mit fiktiven Daten.', 'ok');
  neuLaden('#/ueben');
}

async function belegeBereitlegen() {
  try {
    const ordner = await rufe('UebungsbelegeBereitlegen');
    meldung(`Übungsbelege bereitgelegt: ${ordner}`, 'ok');
  } catch (f) {
    meldung(fehlerText(f), 'warn');
  }
}

function zuruecksetzenDialog() {
  let d;
  const ja = el(
    'button',
    {
      type: 'button',
      class: 'knopf knopf--gefahr',
      onclick: async () => {
        ja.disabled = true;
        try {
          await rufe('UebungZuruecksetzen');
        } catch (f) {
          ja.disabled = false;
          meldung(fehlerText(f), 'warn');
          return;
        }
        d.schliessen(true);
        meldung('Übungsumgebung zurückgesetzt.', 'ok');
        neuLaden('#/ueben');
      },
    },
    'Zurücksetzen',
  );
  d = dialogOeffnen({
    titel: 'Übungsumgebung zurücksetzen?',
    inhalt: [
      el('p', {}, 'Alle Übungsdaten – Belege, Rechnungen, Partner, Protokoll und Einstellungen der Übungsfirma – werden gelöscht. Die Übungen beginnen von vorn.'),
      el('p', {}, 'Ihre Geschäftsdaten sind davon nicht betroffen.'),
    ],
    fuss: [el('button', { type: 'button', class: 'knopf', onclick: () => d.schliessen(false) }, 'Abbrechen'), ja],
  });
  return d;
}

function grundkursKarte() {
  return el(
    'section',
    { class: 'karte uebung-karte' },
    el('h2', {}, el('span', { class: 'uebung-nr' }, '0'), ' Grundkurs: Was gehört in eine Rechnung?'),
    el('p', {}, 'Die Pflichtangaben einer Rechnung und was eine E-Rechnung daraus macht – in kurzen Lektionen mit Quiz.'),
    el('button', { type: 'button', class: 'knopf', onclick: () => grundkursOeffnen(1) }, 'Grundkurs öffnen'),
  );
}

function kopfKarte(stand) {
  if (!stand.aktiv) {
    return el(
      'section',
      { class: 'karte uebung-kopf' },
      el('h2', {}, 'Übungsumgebung'),
      el(
        'ul',
        {},
        el('li', {}, 'Sie bedienen das echte Programm – mit der fiktiven „Übungsfirma Muster GmbH“ und eigenen Übungsbelegen.'),
        el('li', {}, 'Eigene Datenbank, eigenes Archiv, eigenes Protokoll: Ihre Geschäftsdaten bleiben unberührt.'),
        el('li', {}, 'E-Mail-Versand und Prüfdienst werden nur simuliert – nichts verlässt den PC, es entstehen keine Kosten.'),
        el('li', {}, 'Jederzeit beenden und später fortsetzen; auf Wunsch komplett zurücksetzen.'),
      ),
      el('button', { type: 'button', class: 'knopf knopf--primaer', onclick: uebungStarten }, 'Übungsumgebung starten'),
    );
  }
  const gesamt = Number(stand.gesamt) || 0;
  const erledigt = Number(stand.erledigt) || 0;
  const anteil = gesamt > 0 ? Math.round((erledigt * 100) / gesamt) : 0;
  return el(
    'section',
    { class: 'karte uebung-kopf' },
    el('h2', {}, 'Ihr Fortschritt ', status(gesamt > 0 && erledigt === gesamt ? 'ok' : 'info', `${erledigt} von ${gesamt} erledigt`)),
    el('progress', { class: 'uebung-fortschritt', max: '100', value: String(anteil), 'aria-label': `Fortschritt ${anteil} %` }),
    el('p', { class: 'klein' }, 'Die Teilziele werden aus dem tatsächlichen Stand der Übungsdaten abgehakt. Versand und Prüfung sind simuliert.'),
    el(
      'div',
      { class: 'knopfzeile' },
      el('button', { type: 'button', class: 'knopf', onclick: belegeBereitlegen }, 'Übungsbelege im Ordner …'),
      el('button', { type: 'button', class: 'knopf', onclick: zuruecksetzenDialog }, 'Übungsumgebung zurücksetzen …'),
      el('button', { type: 'button', class: 'knopf knopf--primaer', onclick: () => uebungBeenden() }, 'Übung beenden'),
    ),
  );
}

function fallAdresse(id) {
  return `#/neu?vorgang=${encodeURIComponent(id)}`;
}

async function belegPruefen(knopf, schluessel) {
  const text = knopf.textContent;
  knopf.disabled = true;
  knopf.replaceChildren('Wird geprüft …');
  try {
    const bericht = await rufe('UebungBelegPruefen', schluessel);
    berichtVormerken(bericht);
    location.hash = '#/pruefen';
  } catch (f) {
    knopf.disabled = false;
    knopf.replaceChildren(text);
    meldung(fehlerText(f), 'warn');
  }
}

async function belegLaden(knopf, schluessel) {
  knopf.disabled = true;
  let r;
  try {
    r = await rufe('UebungBelegLaden', schluessel);
  } catch (f) {
    knopf.disabled = false;
    meldung(fehlerText(f), 'warn');
    return;
  }
  if (!r?.ok && !r?.vorgangId) {
    knopf.disabled = false;
    meldung(`${r?.datei ?? schluessel}: ${r?.text ?? ''}`, 'warn');
    return;
  }
  meldung(r.neu ? `Übungsbeleg geladen: ${r.datei}` : 'Dieser Übungsbeleg ist bereits geladen – er wird geöffnet.', 'ok');
  location.hash = fallAdresse(r.vorgangId);
}

// The one action of a document in an exercise card while practising.
function belegAktion(u, schluessel) {
  const fall = u.vorgaenge?.[schluessel];
  if (u.aktion === 'pruefen') {
    const knopf = el('button', { type: 'button', class: 'knopf', onclick: () => belegPruefen(knopf, schluessel) }, 'Im Bereich „Prüfen“ öffnen');
    return knopf;
  }
  if (schluessel === 'U8') {
    return fall
      ? el('a', { class: 'knopf', href: fallAdresse(fall) }, 'Korrektur öffnen')
      : el('span', { class: 'klein leise' }, 'über „Korrektur importieren …“ bei Rechnung UE-2026-001 laden');
  }
  if (fall) return el('a', { class: 'knopf', href: fallAdresse(fall) }, 'Öffnen');
  const knopf = el('button', { type: 'button', class: 'knopf knopf--primaer', onclick: () => belegLaden(knopf, schluessel) }, 'Beleg laden');
  return knopf;
}

function uebungChip(u) {
  const ziele = u.teilziele ?? [];
  const erreicht = ziele.filter((t) => t.erreicht).length;
  if (u.erledigt) return status('ok', 'Erledigt');
  if (erreicht > 0) return status('warn', `${erreicht} von ${ziele.length}`);
  return status('neutral', 'Offen');
}

function uebungKarte(u, aktiv) {
  const ziele = u.teilziele ?? [];
  const erreicht = ziele.filter((t) => t.erreicht).length;
  const belege = u.belege ?? [];
  const details = el(
    'details',
    { class: 'uebung-schritte' },
    el('summary', {}, 'Schritte und Erklärung'),
    el('ol', {}, (u.schritte ?? []).map((s) => el('li', {}, s))),
    el('div', { class: 'uebung-warum' }, el('strong', {}, 'Warum?'), el('p', {}, u.erklaerung ?? '')),
  );
  if (aktiv && !u.erledigt && erreicht > 0) details.open = true;
  return el(
    'section',
    { class: `karte uebung-karte${u.erledigt ? ' uebung-karte--erledigt' : ''}`, 'data-uebung': String(u.nr) },
    el(
      'h2',
      {},
      el('span', { class: 'uebung-nr' }, String(u.nr)),
      ` ${u.titel} `,
      aktiv ? uebungChip(u) : null,
      u.hilfe ? hilfeKnopf(u.hilfe, u.titel) : null,
    ),
    el('p', {}, el('strong', {}, 'Ziel: '), u.ziel ?? ''),
    belege.length
      ? el(
          'ul',
          { class: 'uebung-belege' },
          belege.map((k, i) =>
            el('li', {}, el('span', {}, u.belegTitel?.[i] || k), aktiv ? ' ' : null, aktiv ? belegAktion(u, k) : null),
          ),
        )
      : null,
    details,
    aktiv && ziele.length
      ? el(
          'div',
          { class: 'uebung-kontrolle' },
          el('h3', {}, 'Erfolgskontrolle'),
          el(
            'ul',
            {},
            ziele.map((t) =>
              el(
                'li',
                { class: t.erreicht ? 'erreicht' : 'offen' },
                el('span', { 'aria-hidden': 'true' }, t.erreicht ? '✓ ' : '– '),
                t.text,
                el('span', { class: 'nur-vorleser' }, t.erreicht ? ' (erreicht)' : ' (offen)'),
              ),
            ),
          ),
        )
      : null,
  );
}

/** Draws the practice page into `ziel`. */
export async function zeigeUeben(ziel) {
  const kopf = el(
    'div',
    {},
    el('h1', {}, 'Üben & Fallbeispiele ', hilfeKnopf('uebungen', 'Üben & Fallbeispiele')),
    el('p', {}, 'Geführte Übungen mit fiktiven Belegen – getrennt von Ihren Geschäftsdaten.'),
  );
  const flaeche = el('div', { class: 'uebungen' });
  ersetzen(ziel, kopf, flaeche);
  let stand;
  try {
    stand = await rufe('Uebungen');
  } catch (f) {
    ersetzen(flaeche, grundkursKarte(), banner('warn', fehlerText(f)));
    return;
  }
  const aktiv = stand?.aktiv === true;
  ersetzen(flaeche, grundkursKarte(), kopfKarte(stand ?? {}), (stand?.liste ?? []).map((u) => uebungKarte(u, aktiv)));
}
