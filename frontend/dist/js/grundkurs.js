// The basic course: a guided dialog of nine lessons on what an invoice must
// contain, the last one a short quiz.
import { dialogOeffnen, el, ersetzen } from './dom.js';

// A drawn example sheet: lines of text, some with a numbered marker.
function blatt(zeilen) {
  return el(
    'div',
    { class: 'kurs-blatt', role: 'img', 'aria-label': 'Beispielrechnung' },
    zeilen.map(([text, marke]) =>
      el('div', { class: 'kurs-zeile' }, marke ? el('span', { class: 'kurs-marke' }, String(marke)) : null, el('span', {}, text)),
    ),
  );
}

const BEISPIEL = [
  ['Muster Büro GmbH · Hauptstr. 5 · 10115 Berlin', 1],
  ['An: Beispiel AG, Ringweg 2, 80331 München', 2],
  ['USt-IdNr. DE123456789', 3],
  ['Rechnung Nr. 2025-0042 vom 14.03.2025', 4],
  ['Leistung: März 2025', 5],
  ['10 Std. Beratung à 90,00 EUR = 900,00 EUR', 6],
  ['zzgl. 19 % USt 171,00 EUR · Gesamt 1.071,00 EUR', 7],
];

/** Lessons: title and content (texts, drawn sheets, boxes or the quiz). */
export const LEKTIONEN = [
  {
    titel: 'Wozu Pflichtangaben?',
    inhalt: [
      'Nur eine Rechnung mit allen Pflichtangaben berechtigt den Empfänger zum Vorsteuerabzug. Fehlt etwas, muss die Rechnung berichtigt werden.',
      'Dieser Kurs zeigt an einer Beispielrechnung, welche Angaben das sind.',
    ],
  },
  {
    titel: 'Die Beispielrechnung',
    inhalt: ['Die Nummern markieren die Pflichtangaben, um die es in den nächsten Lektionen geht.', blatt(BEISPIEL)],
  },
  {
    titel: 'Verkäufer und Käufer (1, 2)',
    inhalt: ['Beide Parteien stehen mit vollständigem Namen und vollständiger Anschrift auf der Rechnung.', blatt(BEISPIEL.slice(0, 2))],
  },
  {
    titel: 'Steuernummer oder USt-IdNr. (3)',
    inhalt: [
      'Der Verkäufer gibt seine Steuernummer oder seine USt-IdNr. an. Für die E-Rechnung braucht es die USt-IdNr. oder einen Registereintrag.',
      blatt(BEISPIEL.slice(2, 3)),
    ],
  },
  {
    titel: 'Nummer und Datum (4)',
    inhalt: ['Jede Rechnung trägt eine einmalige, fortlaufende Nummer und ihr Ausstellungsdatum.', blatt(BEISPIEL.slice(3, 4))],
  },
  {
    titel: 'Leistung und Zeitpunkt (5, 6)',
    inhalt: [
      'Menge und Art der Leistung sowie der Zeitpunkt oder Zeitraum der Leistung gehören auf die Rechnung – auch wenn er dem Rechnungsdatum entspricht.',
      blatt(BEISPIEL.slice(4, 6)),
    ],
  },
  {
    titel: 'Entgelt und Steuer (7)',
    inhalt: [
      'Das Nettoentgelt, der Steuersatz und der Steuerbetrag stehen je Steuersatz auf der Rechnung. Die Summen müssen auf den Cent stimmen.',
      blatt(BEISPIEL.slice(6)),
    ],
  },
  {
    titel: 'Von der PDF zur E-Rechnung',
    inhalt: [
      'Eine E-Rechnung enthält dieselben Angaben in maschinenlesbarer Form (XML). Zelto liest sie aus Ihrer PDF, Sie prüfen und ergänzen, Zelto erzeugt die Datei.',
      'Die Angaben für die E-Rechnung sind strenger: etwa Ländercodes, Ansprechpartner und bei Behörden die Leitweg-ID.',
    ],
  },
  {
    titel: 'Kurzes Quiz',
    quiz: [
      ['Genügt die Steuernummer allein für eine E-Rechnung nach EN 16931?', [['Ja', false], ['Nein, es braucht USt-IdNr. oder Registereintrag', true]]],
      ['Muss das Leistungsdatum angegeben werden, wenn es dem Rechnungsdatum entspricht?', [['Ja', true], ['Nein', false]]],
    ],
  },
];

function quiz(fragen) {
  return fragen.map(([frage, antworten]) => {
    const ergebnis = el('p', { class: 'kurs-ergebnis', 'aria-live': 'polite' });
    return el(
      'div',
      { class: 'kurs-frage' },
      el('p', {}, el('strong', {}, frage)),
      el(
        'div',
        { class: 'knopfzeile' },
        antworten.map(([text, richtig]) =>
          el(
            'button',
            {
              type: 'button',
              class: 'knopf',
              onclick: (e) => {
                for (const k of e.currentTarget.parentElement.children) k.removeAttribute('data-wahl');
                e.currentTarget.setAttribute('data-wahl', richtig ? 'richtig' : 'falsch');
                ergebnis.textContent = richtig ? 'Richtig.' : 'Leider nicht – schauen Sie noch einmal in die Lektionen.';
              },
            },
            text,
          ),
        ),
      ),
      ergebnis,
    );
  });
}

/** Opens the course at lesson `nummer` (from 1). */
export function grundkursOeffnen(nummer = 1) {
  let aktuell = Math.min(Math.max(1, Number(nummer) || 1), LEKTIONEN.length);
  const kopf = el('div', { class: 'kurs-kopf' });
  const leiste = el('div', { class: 'kurs-leiste', role: 'group', 'aria-label': 'Lektionen' });
  const koerper = el('div', { class: 'kurs-inhalt' });
  const zurueck = el('button', { type: 'button', class: 'knopf', onclick: () => gehe(aktuell - 1) }, 'Zurück');
  const weiter = el('button', { type: 'button', class: 'knopf knopf--primaer' });
  let d;

  function gehe(n) {
    if (n < 1 || n > LEKTIONEN.length) return;
    aktuell = n;
    const l = LEKTIONEN[n - 1];
    ersetzen(kopf, el('p', { class: 'leise' }, `Lektion ${n} von ${LEKTIONEN.length}`), el('h3', {}, l.titel));
    ersetzen(
      leiste,
      LEKTIONEN.map((_, i) =>
        el(
          'button',
          {
            type: 'button',
            class: `kurs-nummer${i + 1 < n ? ' kurs-nummer--fertig' : ''}`,
            'aria-current': i + 1 === n ? 'step' : null,
            'aria-label': `Lektion ${i + 1}`,
            onclick: () => gehe(i + 1),
          },
          String(i + 1),
        ),
      ),
    );
    ersetzen(koerper, l.quiz ? quiz(l.quiz) : l.inhalt.map((t) => (typeof t === 'string' ? el('p', {}, t) : t)));
    zurueck.disabled = n === 1;
    weiter.textContent = n === LEKTIONEN.length ? 'Fertig' : 'Weiter';
  }

  weiter.addEventListener('click', () => (aktuell === LEKTIONEN.length ? d.schliessen() : gehe(aktuell + 1)));
  d = dialogOeffnen({
    titel: 'Grundkurs Rechnung',
    klasse: 'dialog--breit kurs',
    inhalt: [kopf, leiste, koerper],
    fuss: [zurueck, weiter],
  });
  d.dialog.addEventListener('keydown', (e) => {
    if (e.target?.closest?.('input, textarea, select')) return;
    if (e.key === 'ArrowLeft') gehe(aktuell - 1);
    else if (e.key === 'ArrowRight') gehe(aktuell + 1);
  });
  gehe(aktuell);
  weiter.focus();
  return d;
}
