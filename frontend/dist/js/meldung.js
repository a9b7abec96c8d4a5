// Short messages: shown for seven seconds in the message region at the bottom,
// or, while a modal dialog is open, inside the topmost dialog so that they
// are not hidden behind it. A region never hides the control that has the
// focus (it moves to the top while it would), and it fades while the mouse
// is over it, so that the controls beneath stay readable.
import { el, mitDetails, obersterDialog, symbol } from './dom.js';

export const MELDUNG_DAUER_MS = 7000;
/** A long message (a path, a cause) stays longer: this much per character over 60. */
export const MELDUNG_JE_ZEICHEN_MS = 60;

/** How long `text` stays: at least MELDUNG_DAUER_MS, longer texts longer. */
export function meldungDauer(text) {
  return MELDUNG_DAUER_MS + Math.max(0, String(text ?? '').length - 60) * MELDUNG_JE_ZEICHEN_MS;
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

/** Puts `ziel` at the bottom, or at the top where the bottom would cover the focused control. */
function platzieren(ziel) {
  if (!ziel.isConnected) return;
  ziel.classList.remove('meldungen--oben');
  const fokus = document.activeElement;
  if (!ziel.childElementCount || !fokus || fokus === document.body || ziel.contains(fokus)) return;
  if (typeof fokus.getBoundingClientRect !== 'function') return;
  if (ueberschneiden(ziel.getBoundingClientRect(), fokus.getBoundingClientRect())) ziel.classList.add('meldungen--oben');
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

/** Shows `text` with the symbol of its kind ("info", "ok" or "warn"). */
export function meldung(text, art = 'info') {
  const a = ARTEN.has(art) ? art : 'info';
  const eintrag = el('div', { class: `meldung meldung--${a}` }, symbol(a), el('span', {}, mitDetails(text)));
  const ziel = bereich();
  ziel.append(eintrag);
  beobachten();
  platzieren(ziel);
  setTimeout(() => {
    eintrag.remove();
    if (!ziel.childElementCount) ziel.classList?.remove('meldungen--oben', 'meldungen--durchsichtig');
  }, meldungDauer(text));
  return eintrag;
}
