// Backup, restore and export. Until they are part of the program each flow
// says so and ends.
import { meldung } from './meldung.js';
import { NICHT_VERFUEGBAR } from './platzhalter.js';

/** The backup flow; resolves with its result, or null when nothing was saved. */
export async function sicherungErstellen() {
  meldung(NICHT_VERFUEGBAR, 'warn');
  return null;
}

/** The export flow. */
export async function exportErstellen() {
  meldung(NICHT_VERFUEGBAR, 'warn');
  return null;
}
