// Short messages: shown for seven seconds in the message region at the bottom,
// or, while a modal dialog is open, inside the topmost dialog so that they
// are not hidden behind it.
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

/** Shows `text` with the symbol of its kind ("info", "ok" or "warn"). */
export function meldung(text, art = 'info') {
  const a = ARTEN.has(art) ? art : 'info';
  const eintrag = el('div', { class: `meldung meldung--${a}` }, symbol(a), el('span', {}, mitDetails(text)));
  bereich().append(eintrag);
  setTimeout(() => eintrag.remove(), meldungDauer(text));
  return eintrag;
}
