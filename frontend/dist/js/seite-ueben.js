// The practice area.
import { meldung } from './meldung.js';
import { NICHT_VERFUEGBAR, platzhalter } from './platzhalter.js';

export function zeigeUeben(ziel) {
  platzhalter(ziel, 'Üben & Fallbeispiele');
}

/** Leaves the practice environment. */
export async function uebungBeenden() {
  meldung(NICHT_VERFUEGBAR, 'warn');
}
