// Short messages: shown for seven seconds in the message region at the bottom,
// or, while a modal dialog is open, inside the topmost dialog so that they
// are not hidden behind it. A region never hides the control that has the
// focus (it moves to the top while it would), and it fades while the mouse
// is over it, so that the controls beneath stay readable.
import { el, mitDetails, obersterDialog, symbol } from './dom.js';

export const MELDUNG_DAUER_MS = 7000;
/** A long message (a path, a cause) stays longer: this much per character over 60. */
export const MELDUNG_JE_ZEICHEN_MS = 60;
/** What a message shows at first; the rest on demand ("Ganzen Text zeigen"). */
export const MELDUNG_KURZ_ZEICHEN = 240;
/** The longest a message stays, however long its text. */
export const MELDUNG_HOECHSTENS_MS = 30000;

/** How long `text` stays: at least MELDUNG_DAUER_MS, longer texts longer, at most MELDUNG_HOECHSTENS_MS. */
export function meldungDauer(text) {
  const n = Math.min(String(text ?? '').length, MELDUNG_KURZ_ZEICHEN);
  return Math.min(MELDUNG_HOECHSTENS_MS, MELDUNG_DAUER_MS + Math.max(0, n - 60) * MELDUNG_JE_ZEICHEN_MS);
}

const DETAILS_MARKE = '\n\nDetails: ';

/**
 * The sentence of a message cut at a word near MELDUNG_KURZ_ZEICHEN (with
 * "…"), or null when it is short enough; what follows the details mark is
 * not counted (it is folded away anyway).
 */
export function meldungKurz(text) {
  const t = String(text ?? '');
  const i = t.indexOf(DETAILS_MARKE);
  const satz = i < 0 ? t : t.slice(0, i);
  const zeichen = [...satz];
  if (zeichen.length <= MELDUNG_KURZ_ZEICHEN) return null;
  let kurz = zeichen.slice(0, MELDUNG_KURZ_ZEICHEN).join('');
  const luecke = kurz.lastIndexOf(' ');
  if (luecke > MELDUNG_KURZ_ZEICHEN * 0.7) kurz = kurz.slice(0, luecke);
  return `${kurz.trimEnd()} …`;
}

const ARTEN = new Set(['info', 'ok', 'warn']);

function bereich() {
  const dialog = obersterDialog();
  if (dialog) {
    let ziel = dialog.querySelector(':scope > .meldungen');
    if (!ziel) {
      ziel = el('div', { class: 'meldungen meldungen--dialog', role: 'status', 'aria-live': 'polite' });
      dialog.append(ziel);
    }
    return ziel;
  }
  let ziel = document.getElementById('meldungen');
  if (!ziel) {
    ziel = el('div', { id: 'meldungen', class: 'meldungen', role: 'status', 'aria-live': 'polite' });
    document.body.append(ziel);
  }
  return ziel;
}

function ueberschneiden(a, b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The lower edge of the write-failure band under the header, 0 when none is shown.
function bandUnterkante() {
  const band = document.getElementById?.('statusband');
  if (!band || !band.childElementCount || typeof band.getBoundingClientRect !== 'function') return 0;
  return band.getBoundingClientRect().bottom;
}

// Whether there is something to read or use at the point (x, y) under the
// messages (which let the pointer through, so that the point's own element
// is what lies beneath): a control, a picture, or a character of text.
function belegt(x, y) {
  const e = document.elementFromPoint?.(x, y);
  if (!e || e === document.body || e === document.documentElement || e.closest('.meldungen')) return false;
  if (e.closest('input, button, select, textarea, a[href], img, svg, canvas, progress, .chip')) return true;
  const r = document.caretRangeFromPoint?.(x, y);
  if (!r || r.startContainer?.nodeType !== 3 || !r.startContainer.textContent.trim()) return false;
  const k = r.getBoundingClientRect();
  return k.height > 0 && y >= k.top && y <= k.bottom && Math.abs(x - k.left) < 16;
}

// How many of a grid of points over `ziel` lie over content.
function verdeckt(ziel) {
  if (typeof document.elementFromPoint !== 'function') return 0;
  const r = ziel.getBoundingClientRect();
  let n = 0;
  for (const fx of [0.05, 0.25, 0.5, 0.75, 0.95]) {
    for (const fy of [0.15, 0.5, 0.85]) if (belegt(r.left + r.width * fx, r.top + r.height * fy)) n++;
  }
  return n;
}

/**
 * Puts `ziel` at the bottom, or at the top where the bottom would cover the
 * focused control or more of the page's content than the top; either way
 * below the write-failure band, dropping the oldest messages where they
 * would reach up to it.
 */
function platzieren(ziel) {
  if (!ziel.isConnected) return;
  ziel.classList.remove('meldungen--oben');
  const band = ziel.id === 'meldungen' ? bandUnterkante() : 0;
  ziel.style?.setProperty('--band-unterkante', band > 0 ? `${Math.ceil(band)}px` : '');
  // The focused control; the page's content area holding the focus is none.
  const a = document.activeElement;
  const fokus = a && a !== document.body && !ziel.contains(a) && typeof a.getBoundingClientRect === 'function' && !a.matches?.('main, #inhalt') ? a : null;
  if (ziel.childElementCount && fokus) {
    if (ueberschneiden(ziel.getBoundingClientRect(), fokus.getBoundingClientRect())) ziel.classList.add('meldungen--oben');
  }
  // Over text at the bottom: the top, when it covers less there.
  if (ziel.childElementCount && !ziel.classList.contains('meldungen--oben') && typeof ziel.getBoundingClientRect === 'function') {
    const unten = verdeckt(ziel);
    if (unten > 0) {
      ziel.classList.add('meldungen--oben');
      const obenFokus = fokus && ueberschneiden(ziel.getBoundingClientRect(), fokus.getBoundingClientRect());
      if (obenFokus || verdeckt(ziel) >= unten) ziel.classList.remove('meldungen--oben');
    }
  }
  if (band > 0 && typeof ziel.getBoundingClientRect === 'function') {
    while (ziel.childElementCount > 1 && ziel.getBoundingClientRect().top < band) ziel.firstElementChild.remove();
  }
}

function offeneBereiche() {
  return [...document.querySelectorAll('.meldungen')].filter((b) => b.childElementCount > 0);
}

let beobachtet = false;
let geplant = 0;
function beobachten() {
  // Only where there is a real page (not in a bare document of the tests).
  if (beobachtet || typeof document.addEventListener !== 'function' || typeof requestAnimationFrame !== 'function') return;
  beobachtet = true;
  const neuPlatzieren = () => {
    if (geplant) return;
    geplant = requestAnimationFrame(() => {
      geplant = 0;
      offeneBereiche().forEach(platzieren);
    });
  };
  document.addEventListener('focusin', neuPlatzieren);
  document.addEventListener('scroll', neuPlatzieren, { capture: true, passive: true });
  window.addEventListener('resize', neuPlatzieren);
  // The messages let clicks through; under the mouse they also let the eye through.
  document.addEventListener('pointermove', (ev) => {
    for (const b of offeneBereiche()) {
      const r = b.getBoundingClientRect();
      b.classList.toggle('meldungen--durchsichtig', ev.clientX >= r.left && ev.clientX <= r.right && ev.clientY >= r.top && ev.clientY <= r.bottom);
    }
  }, { passive: true });
}

/**
 * Shows `text` with the symbol of its kind ("info", "ok" or "warn"). The same
 * message shown again replaces the one still there instead of stacking; a
 * long one shows its start and the whole text on demand.
 */
export function meldung(text, art = 'info') {
  const a = ARTEN.has(art) ? art : 'info';
  const ganz = String(text ?? '');
  const ziel = bereich();
  const schluessel = `${a}:${ganz}`;
  for (const alt of [...(ziel.children ?? [])]) if (alt.getAttribute?.('data-meldung') === schluessel) alt.remove();
  const kurz = meldungKurz(ganz);
  const inhalt = el('span', { class: 'meldung-text' }, mitDetails(kurz ?? ganz));
  let zeit = 0;
  const entfernen = () => {
    eintrag.remove();
    if (!ziel.childElementCount) ziel.classList?.remove('meldungen--oben', 'meldungen--durchsichtig');
  };
  const ganzZeigen = kurz
    ? el('button', {
        type: 'button',
        class: 'knopf knopf--klein meldung-ganz',
        onclick: () => {
          inhalt.replaceChildren(...[].concat(mitDetails(ganz)));
          ganzZeigen.remove();
          // Read at leisure: it stays for the longest time from now.
          clearTimeout(zeit);
          zeit = setTimeout(entfernen, MELDUNG_HOECHSTENS_MS);
        },
      }, 'Ganzen Text zeigen')
    : null;
  const eintrag = el('div', { class: `meldung meldung--${a}` }, symbol(a), el('div', { class: 'meldung-inhalt' }, inhalt, ganzZeigen));
  eintrag.setAttribute('data-meldung', schluessel);
  ziel.append(eintrag);
  beobachten();
  platzieren(ziel);
  zeit = setTimeout(entfernen, meldungDauer(kurz ?? ganz));
  return eintrag;
}
