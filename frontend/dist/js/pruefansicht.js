// The case page. Until its feature is part of the program, the address of a
// case shows a short note with the way to the case's details.
import { el, ersetzen, symbol } from './dom.js';

/** Lets the case page save pending edits before another area is shown. */
export async function pruefungVerlassen() {}

/** Shows the case page of case `id` in `ziel`. */
export async function zeigePruefung(ziel, id) {
  const { vorgangAnzeigen } = await import('./seite-archiv.js');
  ersetzen(
    ziel,
    el('h1', {}, `Vorgang ${id}`),
    el(
      'section',
      { class: 'karte platzhalter' },
      symbol('info'),
      el(
        'div',
        {},
        el('p', {}, 'Das Auslesen und Bearbeiten von Vorgängen ist in dieser Version von Zelto noch nicht enthalten.'),
        el(
          'p',
          { class: 'knopfzeile' },
          el('button', { type: 'button', class: 'knopf', onclick: () => vorgangAnzeigen(id) }, 'Vorgang anzeigen'),
          el('a', { class: 'knopf', href: '#/neu' }, 'Zur Übersicht'),
        ),
      ),
    ),
  );
}
