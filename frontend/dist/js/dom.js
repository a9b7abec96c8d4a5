// Building the page: elements, line icons, status chips, banners and modal
// dialogs. Every text becomes a text node, never markup, so that nothing from
// a document can inject HTML.

import { oeffnerMerken } from './fokus.js';

const SVG = 'http://www.w3.org/2000/svg';

function kinderAnhaengen(ziel, kinder) {
  for (const kind of kinder) {
    if (kind === null || kind === undefined || kind === false || kind === true) continue;
    if (Array.isArray(kind)) kinderAnhaengen(ziel, kind);
    else if (typeof kind === 'object' && typeof kind.nodeType === 'number') ziel.append(kind);
    // A message with the system's original text after the details mark (an
    // error shown anywhere) keeps that text folded away under "Details".
    else if (typeof kind === 'string' && kind.includes(DETAILS_MARKE) && !['PRE', 'TEXTAREA', 'OPTION', 'TITLE'].includes(ziel.tagName)) kinderAnhaengen(ziel, mitDetails(kind));
    else ziel.append(document.createTextNode(String(kind)));
  }
}

/**
 * Creates an element. Attributes that are absent or false are skipped, true
 * sets an empty attribute, "class" sets the class, keys beginning with "on"
 * with a function attach an event handler. Children may be nested lists;
 * absent children are skipped; texts become text nodes.
 */
export function el(tag, attribute = {}, ...kinder) {
  const e = document.createElement(tag);
  for (const [name, wert] of Object.entries(attribute ?? {})) {
    if (wert === null || wert === undefined || wert === false) continue;
    if (name.startsWith('on') && typeof wert === 'function') {
      e.addEventListener(name.slice(2).toLowerCase(), wert);
    } else if (name === 'class') {
      e.className = String(wert);
    } else {
      e.setAttribute(name, wert === true ? '' : String(wert));
    }
  }
  kinderAnhaengen(e, kinder);
  return e;
}

/** Replaces the children of `ziel`. */
export function ersetzen(ziel, ...kinder) {
  ziel.replaceChildren();
  kinderAnhaengen(ziel, kinder);
  return ziel;
}

// Line icons on a 24-unit grid: each a list of [tag, attributes].
const p = (d) => ['path', { d }];
const kreis = (cx, cy, r) => ['circle', { cx, cy, r }];
const DOKUMENT = [p('M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z'), p('M14 3v5h5')];
const KREIS = kreis(12, 12, 9);
const SYMBOLE = {
  zelto: [['rect', { x: 3, y: 3, width: 18, height: 18, rx: 4 }], p('M8 8h8l-8 8h8')],
  neu: [...DOKUMENT, p('M12 11v6'), p('M9 14h6')],
  archiv: [['rect', { x: 3, y: 4, width: 18, height: 5, rx: 1 }], p('M5 9v10a1 1 0 0 0 1 1h12a1 1 0 0 0 1-1V9'), p('M10 13h4')],
  pruefen: [p('M12 3l7 3v6c0 4.5-3 7.5-7 9-4-1.5-7-4.5-7-9V6z'), p('M9 12l2 2 4-4')],
  partner: [kreis(9, 8, 3), p('M3 20c0-3.3 2.7-6 6-6s6 2.7 6 6'), p('M16 5a3 3 0 0 1 0 6'), p('M18 14c2 .7 3 3 3 6')],
  protokoll: [p('M9 6h11'), p('M9 12h11'), p('M9 18h11'), p('M4 6h.01'), p('M4 12h.01'), p('M4 18h.01')],
  ueben: [KREIS, kreis(12, 12, 5), kreis(12, 12, 1)],
  hilfe: [KREIS, p('M9.5 9a2.5 2.5 0 1 1 3.5 2.3c-.6.3-1 .9-1 1.6V14'), p('M12 17.5v.01')],
  einstellungen: [p('M4 6h9'), p('M17 6h3'), kreis(15, 6, 2), p('M4 12h3'), p('M11 12h9'), kreis(9, 12, 2), p('M4 18h11'), p('M19 18h1'), kreis(17, 18, 2)],
  rechtliches: [KREIS, p('M12 11v6'), p('M12 7.5v.01')],
  mandant: [p('M4 21V5a1 1 0 0 1 1-1h9a1 1 0 0 1 1 1v16'), p('M15 9h4a1 1 0 0 1 1 1v11'), p('M3 21h18'), p('M8 8h3'), p('M8 12h3'), p('M8 16h3')],
  ok: [KREIS, p('M8 12.5l2.5 2.5L16 9.5')],
  info: [KREIS, p('M12 11v6'), p('M12 7.5v.01')],
  warn: [p('M12 3.5L2.5 20h19z'), p('M12 10v4'), p('M12 17v.01')],
  fehler: [KREIS, p('M9 9l6 6'), p('M15 9l-6 6')],
  fehlt: [['circle', { cx: 12, cy: 12, r: 9, 'stroke-dasharray': '3 3' }]],
  neutral: [kreis(12, 12, 4)],
  leer: [KREIS, p('M8 12h8')],
  schliessen: [p('M6 6l12 12'), p('M18 6L6 18')],
  kreuz: [p('M7 7l10 10'), p('M17 7L7 17')],
  importieren: [p('M12 15V4'), p('M7 9l5-5 5 5'), p('M4 15v4a1 1 0 0 0 1 1h14a1 1 0 0 0 1-1v-4')],
  exportieren: [p('M12 4v11'), p('M7 10l5 5 5-5'), p('M4 15v4a1 1 0 0 0 1 1h14a1 1 0 0 0 1-1v-4')],
  ablegen: [p('M12 3v12'), p('M7 10l5 5 5-5'), p('M4 17v2a1 1 0 0 0 1 1h14a1 1 0 0 0 1-1v-2')],
  suchen: [kreis(11, 11, 6), p('M20 20l-4.5-4.5')],
  datei: DOKUMENT,
  oeffnen: [p('M14 4h6v6'), p('M20 4l-9 9'), p('M18 14v5a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1V7a1 1 0 0 1 1-1h5')],
  verwerfen: [p('M4 7h16'), p('M9 7V4h6v3'), p('M6 7l1 13h10l1-13')],
  ton: [p('M4 9v6h4l5 4V5L8 9z'), p('M16 9a4 4 0 0 1 0 6'), p('M18.5 6.5a7.5 7.5 0 0 1 0 11')],
  zurueck: [p('M15 6l-6 6 6 6')],
  kette: [p('M10 14a4 4 0 0 0 5.7 0l3-3a4 4 0 0 0-5.7-5.7l-1 1'), p('M14 10a4 4 0 0 0-5.7 0l-3 3a4 4 0 0 0 5.7 5.7l1-1')],
};

// Each icon built once; every use takes a copy (a list of a hundred rows
// then clones its chips instead of building each anew).
const symbolVorlagen = new Map();

/** An inline line icon; a name outside the set gives a dash in a circle. */
export function symbol(name) {
  const schluessel = Object.hasOwn(SYMBOLE, name) ? name : 'leer';
  let vorlage = symbolVorlagen.get(schluessel);
  if (!vorlage) {
    vorlage = document.createElementNS(SVG, 'svg');
    vorlage.setAttribute('class', `symbol symbol--${schluessel}`);
    vorlage.setAttribute('viewBox', '0 0 24 24');
    vorlage.setAttribute('aria-hidden', 'true');
    vorlage.setAttribute('focusable', 'false');
    for (const [tag, attribute] of SYMBOLE[schluessel]) {
      const teil = document.createElementNS(SVG, tag);
      for (const [n, w] of Object.entries(attribute)) teil.setAttribute(n, String(w));
      vorlage.append(teil);
    }
    symbolVorlagen.set(schluessel, vorlage);
  }
  return vorlage.cloneNode(true);
}

/** Whether `name` is one of the drawn icons. */
export function hatSymbol(name) {
  return Object.hasOwn(SYMBOLE, name);
}

const CHIP_ARTEN = new Set(['ok', 'info', 'warn', 'fehler', 'fehlt', 'neutral', 'leer']);

/**
 * A status chip: the kind's symbol and the text; colour only adds to the
 * symbol. Kinds "ok", "info", "warn", "fehler", "fehlt", "neutral", "leer".
 */
export function status(art, text, gross = false) {
  const a = CHIP_ARTEN.has(art) ? art : 'neutral';
  return el('span', { class: `chip chip--${a}${gross ? ' chip--gross' : ''}` }, symbol(a), el('span', {}, text));
}

/** A banner line of a kind ("ok", "info", "warn", "fehler") with any content. */
export function banner(art, ...inhalt) {
  const a = CHIP_ARTEN.has(art) ? art : 'info';
  return el('div', { class: `banner banner--${a}` }, symbol(a), el('div', { class: 'banner-text' }, inhalt));
}

// Where the program puts the original text of a failure behind its German sentence.
const DETAILS_MARKE = '\n\nDetails: ';

/**
 * A message as the program sends it: the sentence, and the original text
 * after the details mark folded away under "Details".
 */
export function mitDetails(text) {
  const t = String(text ?? '');
  const i = t.indexOf(DETAILS_MARKE);
  if (i < 0) return [t];
  return [
    t.slice(0, i),
    ' ',
    el('details', { class: 'fehlerdetails' }, el('summary', {}, 'Details'), el('pre', {}, t.slice(i + DETAILS_MARKE.length))),
  ];
}

/**
 * The status's failed write of the database (its German sentence, the
 * original text folded away) as an error banner; null when there is none.
 */
export function schreibfehlerBanner(text) {
  if (!text) return null;
  return banner('fehler', 'Speichern fehlgeschlagen: ', mitDetails(text));
}

/**
 * Damage the check of the whole database found after the start (its German
 * sentence, the original text folded away) as an error banner; null when
 * there is none.
 */
export function datenbankBanner(text) {
  if (!text) return null;
  return banner('fehler', 'Datenbankprüfung: ', mitDetails(text));
}

/** A link that opens in the default browser. */
export function externerLink(adresse, text) {
  const erlaubt = /^(https?:|mailto:)/i.test(String(adresse ?? ''));
  return el(
    'a',
    { class: 'extern', href: erlaubt ? adresse : null, target: '_blank', rel: 'noopener noreferrer' },
    text,
    el('span', { class: 'nur-vorleser' }, ' (öffnet im Browser)'),
  );
}

// ------------------------------------------------------------ dialogs

const offeneDialoge = [];

/** The topmost open modal dialog, or null. */
export function obersterDialog() {
  for (let i = offeneDialoge.length - 1; i >= 0; i -= 1) if (offeneDialoge[i].open) return offeneDialoge[i];
  const offene = [...document.querySelectorAll('dialog[open]')].filter((d) => {
    try {
      return d.matches(':modal');
    } catch {
      return true;
    }
  });
  return offene.at(-1) ?? null;
}

/** Whether a modal dialog is open. */
export function dialogOffen() {
  return obersterDialog() !== null;
}

/** Closes every open modal dialog. */
export function alleDialogeSchliessen() {
  for (const d of [...document.querySelectorAll('dialog[open]')]) d.close();
}

let dialogNummer = 0;

/**
 * Opens a modal dialog headed `titel` with `inhalt` and, in its foot, `fuss`.
 * The dialog leaves the page when it closes. `ergebnis` resolves with the
 * value given to `schliessen` (undefined when closed otherwise).
 */
export function dialogOeffnen({ titel, inhalt = [], fuss = [], schliessKnopf = true, klasse = '' }) {
  dialogNummer += 1;
  const kopfId = `dialog-titel-${dialogNummer}`;
  let wert;
  let aufloesen;
  const ergebnis = new Promise((r) => {
    aufloesen = r;
  });
  const dialog = el('dialog', { class: `dialog ${klasse}`.trim(), 'aria-labelledby': kopfId });
  const schliessen = (w) => {
    wert = w;
    if (dialog.open) dialog.close();
  };
  ersetzen(
    dialog,
    el(
      'header',
      { class: 'dialog-kopf' },
      el('h2', { id: kopfId }, titel),
      schliessKnopf &&
        el(
          'button',
          { type: 'button', class: 'knopf knopf--symbol', title: 'Schließen', 'aria-label': 'Schließen', onclick: () => schliessen() },
          symbol('schliessen'),
        ),
    ),
    el('div', { class: 'dialog-inhalt' }, inhalt),
    fuss.length ? el('footer', { class: 'dialog-fuss' }, fuss) : null,
  );
  dialog.addEventListener('close', () => {
    const i = offeneDialoge.indexOf(dialog);
    if (i >= 0) offeneDialoge.splice(i, 1);
    dialog.remove();
    aufloesen(wert);
  });
  document.body.append(dialog);
  offeneDialoge.push(dialog);
  oeffnerMerken(dialog);
  dialog.showModal();
  return { dialog, schliessen, ergebnis };
}

/** Asks a yes/no question; resolves true for yes. */
export function frageDialog(text, { titel = 'Bitte bestätigen', ja = 'Ja', nein = 'Nein' } = {}) {
  let d;
  const jaKnopf = el('button', { type: 'button', class: 'knopf knopf--primaer', onclick: () => d.schliessen(true) }, ja);
  d = dialogOeffnen({
    titel,
    inhalt: [el('p', {}, text)],
    fuss: [el('button', { type: 'button', class: 'knopf', onclick: () => d.schliessen(false) }, nein), jaKnopf],
  });
  jaKnopf.focus();
  return d.ergebnis.then((w) => w === true);
}

/** Asks for a text; resolves with the text, or null when cancelled. */
export function eingabeDialog(frage, vorgabe = '', { titel = 'Eingabe', maxLaenge = 0, knopf = 'OK' } = {}) {
  let d;
  const feld = el('input', { type: 'text', class: 'eingabe', value: vorgabe, maxlength: maxLaenge > 0 ? maxLaenge : null });
  const form = el(
    'form',
    {
      class: 'formular',
      onsubmit: (e) => {
        e.preventDefault();
        d.schliessen(feld.value);
      },
    },
    el('label', { class: 'feld' }, el('span', { class: 'feld-name' }, frage), feld),
  );
  d = dialogOeffnen({
    titel,
    inhalt: [form],
    fuss: [
      el('button', { type: 'button', class: 'knopf', onclick: () => d.schliessen(null) }, 'Abbrechen'),
      el('button', { type: 'button', class: 'knopf knopf--primaer', onclick: () => d.schliessen(feld.value) }, knopf),
    ],
  });
  feld.focus();
  feld.select();
  return d.ergebnis.then((w) => (typeof w === 'string' ? w : null));
}

// ------------------------------------------------------------ list pages

/**
 * Toggle buttons of a filter: one per {wert, text}; the one whose value is
 * `aktiv` is pressed. Pressing one marks it alone and calls `waehlen(wert)`.
 */
export function filterKnoepfe(optionen, aktiv, waehlen) {
  const knoepfe = optionen.map((f) =>
    el(
      'button',
      {
        type: 'button',
        class: 'filter',
        'aria-pressed': String(f.wert === aktiv),
        onclick: (ev) => {
          for (const k of knoepfe) k.setAttribute('aria-pressed', String(k === ev.currentTarget));
          waehlen(f.wert);
        },
      },
      f.text,
    ),
  );
  return knoepfe;
}

/**
 * A search field that calls `eingabe(text)` at once on every keystroke (to
 * store the text) and `suchen()` `verzoegerung` ms after the last one. The
 * returned `abbrechen` drops a pending search (a filter change reloads at once).
 */
export function suchfeld({ wert = '', platzhalter = '', label = 'Suchen', id = null, verzoegerung = 200, eingabe, suchen }) {
  let wartet = null;
  const feld = el('input', {
    type: 'search',
    class: 'eingabe suchfeld',
    id,
    value: wert,
    placeholder: platzhalter,
    'aria-label': label,
    oninput: (e) => {
      eingabe?.(e.currentTarget.value);
      clearTimeout(wartet);
      wartet = setTimeout(suchen, verzoegerung);
    },
  });
  return { feld, abbrechen: () => clearTimeout(wartet) };
}

/**
 * The search row of a list page: the search field (text kept through
 * `eingabe`, `laden` after the delay) and the filter group `gruppe` (the
 * value kept through `waehlen`, `laden` at once, a pending search dropped).
 */
export function suchzeile({ wert, platzhalter, id = null, verzoegerung, eingabe, optionen, aktiv, gruppe, waehlen, laden }) {
  const s = suchfeld({ wert, platzhalter, id, verzoegerung, eingabe, suchen: laden });
  const knoepfe = filterKnoepfe(optionen, aktiv, (w) => {
    waehlen(w);
    s.abbrechen();
    laden();
  });
  return el(
    'div',
    { class: 'suchzeile' },
    el('label', { class: 'suche' }, symbol('suchen'), s.feld),
    el('div', { class: 'filterzeile', role: 'group', 'aria-label': gruppe }, knoepfe),
  );
}
