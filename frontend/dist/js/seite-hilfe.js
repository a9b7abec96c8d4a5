// The help page: topic navigation, full-text search, one topic at a time, and
// the small "?" buttons that lead to the topic of where the user is.
import { alleDialogeSchliessen, dialogOeffnen, el, ersetzen, status, symbol } from './dom.js';
import { grundkursOeffnen } from './grundkurs.js';
import { ALIASE, FELDSTATUS_LEGENDE, GRUPPEN, STATUS_LEGENDE, THEMEN, UEBUNGEN } from './hilfe-inhalt.js';
import { hilfeAdresse, hilfeZurueck } from './routen.js';

export { hilfeAdresse, hilfeKontext, hilfeZurueck } from './routen.js';
export { grundkursOeffnen } from './grundkurs.js';

const NACH_ID = new Map(THEMEN.map((t) => [t.id, t]));

/** The topic of an id, after resolving the aliases; null when none. */
export function themaFinden(id) {
  const k = String(id ?? '');
  return NACH_ID.get(Object.hasOwn(ALIASE, k) ? ALIASE[k] : k) ?? null;
}

/** The topic id for a page context ("einstellungen:email", "partner", …). */
export function kontextThema(kontext) {
  const k = String(kontext ?? '');
  if (!k) return 'ueberblick';
  const genau = THEMEN.find((t) => t.bereiche?.includes(k));
  if (genau) return genau.id;
  if (k.startsWith('einstellungen')) return 'einrichtung';
  const bereich = k.split(':')[0];
  const gleich = THEMEN.find((t) => t.bereiche?.some((b) => b.split(':')[0] === bereich));
  return gleich ? gleich.id : 'ueberblick';
}

/** Lower case, umlauts as ae/oe/ue, ß as ss, no combining accents. */
export function normalisieren(text) {
  return String(text ?? '')
    .toLowerCase()
    .replace(/ä/g, 'ae')
    .replace(/ö/g, 'oe')
    .replace(/ü/g, 'ue')
    .replace(/ß/g, 'ss')
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .normalize('NFC');
}

/** The plain text of a topic's blocks, lists and table cells. */
export function volltext(thema) {
  const teile = [];
  for (const [art, ...rest] of thema.inhalt) {
    if (art === 'status') teile.push(...STATUS_LEGENDE.map(([, n, t]) => `${n} ${t}`));
    if (art === 'feldstatus') teile.push(...FELDSTATUS_LEGENDE.map(([, n, t]) => `${n} ${t}`));
    else if (art === 'bild') teile.push(rest[1] ?? '');
    else teile.push(JSON.stringify(rest).replace(/[[\]",]+/g, ' '));
  }
  return teile.join(' ').replace(/\s+/g, ' ').trim();
}

// Every topic's texts, for display and normalised for the search.
const INDEX = THEMEN.map((t) => {
  const text = volltext(t);
  return { thema: t, text, textN: normalisieren(text), titelN: normalisieren(t.titel), kopfN: normalisieren(`${t.titel} ${t.stichworte}`) };
});

function vorkommen(heuhaufen, nadel) {
  let n = 0;
  let i = heuhaufen.indexOf(nadel);
  while (i >= 0 && n < 5) {
    n += 1;
    i = heuhaufen.indexOf(nadel, i + nadel.length);
  }
  return n;
}

// The position in `text` whose normalised prefix has length `ziel`.
function originalPosition(text, ziel) {
  let laenge = 0;
  for (let i = 0; i < text.length; i += 1) {
    if (laenge >= ziel) return i;
    laenge += normalisieren(text[i]).length;
  }
  return text.length;
}

function auszug(text, textN, woerter) {
  for (const w of woerter) {
    const iN = textN.indexOf(w);
    if (iN < 0) continue;
    const i = originalPosition(text, iN);
    const anfang = Math.max(0, i - 60);
    const ende = Math.min(text.length, anfang + 160);
    return `${anfang > 0 ? '… ' : ''}${text.slice(anfang, ende)}${ende < text.length ? ' …' : ''}`;
  }
  return text.length > 140 ? `${text.slice(0, 140)} …` : text;
}

/** Hits for a query: [{thema, punkte, auszug}], best first. */
export function suchen(anfrage) {
  const woerter = normalisieren(anfrage)
    .split(/\s+/)
    .filter((w) => w.length >= 2);
  if (!woerter.length) return [];
  const treffer = [];
  for (const e of INDEX) {
    if (!woerter.every((w) => e.kopfN.includes(w) || e.textN.includes(w))) continue;
    let punkte = 0;
    for (const w of woerter) {
      if (e.titelN.includes(w)) punkte += 10;
      if (e.kopfN.includes(w)) punkte += 5;
      punkte += vorkommen(e.textN, w);
    }
    treffer.push({ thema: e.thema, punkte, auszug: auszug(e.text, e.textN, woerter) });
  }
  return treffer.sort((a, b) => b.punkte - a.punkte);
}

/** The small "?" link that opens the help on `thema` (a topic id or a page context). */
export function hilfeKnopf(thema, titel = '', klein = true) {
  const id = themaFinden(String(thema ?? '').split('#')[0]) ? thema : kontextThema(thema);
  const t = themaFinden(String(id).split('#')[0]);
  const name = t?.titel || titel;
  return el(
    'a',
    {
      class: `hilfeknopf${klein ? ' hilfeknopf--klein' : ''}`,
      href: hilfeAdresse(id, globalThis.location?.hash),
      title: name ? `Hilfe: ${name} (F1)` : 'Hilfe (F1)',
      'aria-label': name ? `Hilfe: ${name}` : 'Hilfe',
      onclick: (e) => {
        e.preventDefault();
        alleDialogeSchliessen();
        location.hash = hilfeAdresse(id, location.hash);
      },
    },
    '?',
  );
}

/** The button that opens the basic course. */
export function grundkursKnopf(text = 'Grundkurs starten', primaer = false) {
  return el(
    'button',
    { type: 'button', class: `knopf${primaer ? ' knopf--primaer' : ''}`, onclick: () => grundkursOeffnen(1) },
    text,
  );
}

// ------------------------------------------------------------ drawing

const KASTEN = {
  technik: 'Was Zelto technisch tut',
  pflicht: 'Ihre Aufgabe als Betreiber',
  tipp: 'Tipp',
  achtung: 'Achtung',
  beispiel: 'Beispiel',
};

function bildBlock(datei, unterschrift, art) {
  const text = art === 'beleg' ? unterschrift : `${unterschrift} (Übungsumgebung, fiktive Daten)`;
  const bild = el('img', { src: `hilfe/${datei}`, alt: unterschrift, loading: 'lazy' });
  const figur = el('figure', { class: 'hilfe-bild' }, bild, el('figcaption', {}, text));
  bild.addEventListener('error', () => figur.remove());
  bild.addEventListener('click', () =>
    dialogOeffnen({ titel: unterschrift, klasse: 'dialog--breit', inhalt: [el('img', { src: `hilfe/${datei}`, alt: unterschrift, class: 'hilfe-gross' })] }),
  );
  return figur;
}

function block([art, ...rest]) {
  switch (art) {
    case 'p':
      return el('p', {}, rest[0]);
    case 'schritte':
      return el('ol', {}, rest[0].map((t) => el('li', {}, t)));
    case 'liste':
      return el('ul', {}, rest[0].map((t) => el('li', {}, t)));
    case 'tabelle': {
      const [kopf, ...zeilen] = rest[0];
      return el(
        'div',
        { class: 'tabellenrahmen' },
        el(
          'table',
          { class: 'tabelle' },
          el('thead', {}, el('tr', {}, kopf.map((z) => el('th', { scope: 'col' }, z)))),
          el('tbody', {}, zeilen.map((r) => el('tr', {}, r.map((z) => el('td', {}, z))))),
        ),
      );
    }
    case 'technik':
    case 'pflicht':
    case 'tipp':
    case 'achtung':
    case 'beispiel':
      return el('aside', { class: `hilfe-kasten hilfe-kasten--${art}` }, el('strong', {}, KASTEN[art]), el('p', {}, rest[0]));
    case 'bild':
      return bildBlock(rest[0], rest[1] ?? '', rest[2]);
    case 'fehler':
      return el(
        'dl',
        { class: 'hilfe-fehler' },
        rest[0].map(([anzeige, abhilfe]) => [el('dt', {}, anzeige), el('dd', {}, abhilfe)]),
      );
    case 'punkte':
      return el(
        'div',
        { class: 'hilfe-punkte' },
        rest[0].map(([id, titel, warum, beheben, grundlage]) =>
          el(
            'details',
            { id: `hilfe-punkt-${id}`, class: 'hilfe-punkt' },
            el('summary', {}, titel),
            el('p', {}, el('strong', {}, 'Warum: '), warum),
            el('p', {}, el('strong', {}, 'So beheben: '), beheben),
            grundlage && el('p', { class: 'leise' }, el('strong', {}, 'Grundlage: '), grundlage),
          ),
        ),
      );
    case 'grundkurs':
      return el('div', { class: 'hilfe-grundkurs' }, el('p', {}, rest[0]), grundkursKnopf('Grundkurs starten', true));
    case 'status':
      return el(
        'dl',
        { class: 'werte hilfe-status' },
        STATUS_LEGENDE.map(([a, name, text]) => [el('dt', {}, status(a, name)), el('dd', {}, text)]),
      );
    case 'feldstatus':
      return el(
        'dl',
        { class: 'werte hilfe-status' },
        FELDSTATUS_LEGENDE.map(([a, name, text]) => [el('dt', {}, status(a, name)), el('dd', {}, text)]),
      );
    default:
      return null;
  }
}

function themaLink(t, behalten, aktuell) {
  const p = new URLSearchParams({ thema: t.id, ...behalten });
  return el('a', { href: `#/hilfe?${p}`, 'aria-current': aktuell ? 'page' : null }, t.titel);
}

function themaInhalt(t, behalten) {
  if (!t) return [el('p', {}, 'Thema nicht gefunden.')];
  const uebung = UEBUNGEN[t.id];
  const siehe = (t.siehe ?? []).map(themaFinden).filter(Boolean);
  return [
    el('h2', { id: 'hilfe-titel' }, t.titel),
    t.inhalt.map(block),
    uebung &&
      el(
        'p',
        { class: 'hilfe-uebung' },
        `Zum Ausprobieren: Übung ${uebung} unter „Üben“ (fiktive Daten, nichts wird gesendet). `,
        el('a', { href: '#/ueben' }, 'Zu den Übungen'),
      ),
    siehe.length > 0 &&
      el(
        'p',
        { class: 'hilfe-siehe' },
        'Siehe auch: ',
        siehe.map((s, i) => [i > 0 ? ', ' : '', themaLink(s, behalten, false)]),
      ),
  ];
}

function trefferListe(anfrage, behalten) {
  const treffer = suchen(anfrage);
  return [
    el('h2', {}, `Suche: „${anfrage}“`),
    treffer.length
      ? el(
          'ul',
          { class: 'hilfe-treffer' },
          treffer.map((h) => el('li', {}, themaLink(h.thema, behalten, false), el('p', { class: 'leise' }, h.auszug))),
        )
      : el('p', {}, 'Kein Thema gefunden. Andere oder weniger Wörter versuchen.'),
  ];
}

export function zeigeHilfe(ziel, parameter) {
  const p = parameter ?? new URLSearchParams();
  const themaId = p.get('thema');
  const thema = themaId ? themaFinden(themaId) : themaFinden(kontextThema(p.get('kontext') || p.get('von') || ''));
  const behalten = {};
  if (p.get('zurueck')) behalten.zurueck = p.get('zurueck');
  else if (p.get('von')) behalten.von = p.get('von');

  const inhalt = el('article', { class: 'hilfe-inhalt', 'aria-live': 'polite' });
  const suchfeld = el('input', {
    type: 'search',
    class: 'eingabe',
    placeholder: 'Hilfe durchsuchen …',
    'aria-label': 'Hilfe durchsuchen',
  });
  const themaZeigen = () => ersetzen(inhalt, themaInhalt(thema, behalten));
  suchfeld.addEventListener('input', () => {
    const q = suchfeld.value.trim();
    if (q.length >= 2) ersetzen(inhalt, trefferListe(q, behalten));
    else themaZeigen();
  });
  suchfeld.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      const erster = suchen(suchfeld.value.trim())[0];
      if (erster) location.hash = `#/hilfe?${new URLSearchParams({ thema: erster.thema.id, ...behalten })}`;
    } else if (e.key === 'Escape' && suchfeld.value) {
      // Escape first clears the search; only a second one leaves the help.
      e.preventDefault();
      suchfeld.value = '';
      themaZeigen();
    }
  });

  const nav = el(
    'details',
    { class: 'hilfe-nav', open: (globalThis.innerWidth ?? 1200) > 900 },
    el('summary', {}, `Themen · ${thema ? thema.titel : 'Alle Themen'}`),
    el(
      'nav',
      { 'aria-label': 'Themen der Hilfe' },
      GRUPPEN.map(([gid, name]) =>
        el(
          'div',
          { class: 'hilfe-gruppe' },
          el('h3', {}, name),
          el('ul', {}, THEMEN.filter((t) => t.gruppe === gid).map((t) => el('li', {}, themaLink(t, behalten, t === thema)))),
        ),
      ),
    ),
  );

  ersetzen(
    ziel,
    el(
      'div',
      { class: 'seitenkopf' },
      el('h1', {}, 'Hilfe'),
      el('p', { class: 'unterzeile' }, 'Anleitung zu Zelto – ohne Internet nutzbar. F1 öffnet das Thema zum aktuellen Bereich.'),
      el('a', { class: 'knopf', href: hilfeZurueck(p) }, symbol('zurueck'), 'Zurück (Esc)'),
    ),
    el('div', { class: 'hilfe' }, el('aside', { class: 'hilfe-seite' }, el('div', { class: 'suche' }, symbol('suchen'), suchfeld), nav), inhalt),
  );
  themaZeigen();

  const punkt = p.get('punkt');
  if (punkt && thema && !suchfeld.value) {
    const stelle = inhalt.querySelector(`#hilfe-punkt-${CSS.escape(punkt)}`);
    if (stelle) {
      stelle.open = true;
      stelle.classList.add('hilfe-punkt--hervor');
      requestAnimationFrame(() => stelle.scrollIntoView({ block: 'start' }));
    }
  }
}
