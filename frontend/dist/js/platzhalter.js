// Areas whose features come with later versions show a short note in place.
import { el, ersetzen, symbol } from './dom.js';

export const NICHT_VERFUEGBAR = 'Diese Funktion ist in dieser Version noch nicht verfügbar.';

/** Draws the note for an area that is not part of this version yet. */
export function platzhalter(ziel, titel, ...zusatz) {
  ersetzen(
    ziel,
    el('h1', {}, titel),
    el(
      'section',
      { class: 'karte platzhalter' },
      symbol('info'),
      el('div', {}, el('p', {}, 'Dieser Bereich ist in dieser Version von Zelto noch nicht enthalten.'), zusatz),
    ),
  );
}
