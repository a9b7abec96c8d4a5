// A page that lists records: its head (title with help, subline, buttons),
// the search row with its filter buttons, the table and its footer. The list
// is asked for anew at each search; an answer that arrives after a newer
// question is dropped. Every text of a record is set as a text node.
import { el, ersetzen, suchzeile } from './dom.js';
import { hilfeKnopf } from './seite-hilfe.js';

/** How long typing pauses before the list is asked for (ms). */
export const SUCH_VERZOEGERUNG_MS = 200;

/** Rows drawn at once: a long list shows this many and a button for the next. */
export const ZEILEN_JE_SEITE = 100;

/**
 * Fills the table body `koerper` with the rows of `liste` (`zeile`: record →
 * <tr>), a page of them at a time: a list of thousands draws no faster than
 * the first page, and a last row's button ("Weitere … anzeigen") adds the
 * next page below. `spalten`: the table's column count.
 */
export function zeilenSeitenweise(koerper, liste, zeile, spalten, jeSeite = ZEILEN_JE_SEITE) {
  ersetzen(koerper, seitenweise(koerper, liste, zeile, spalten, jeSeite, 0)());
}

/**
 * zeilenSeitenweise for a list asked for in two steps, so that its first
 * page does not wait for the whole list: `vorab` holds the newest records,
 * a page and one more where there are more; its first page is drawn at once.
 * Only when there are more is the whole list asked for (`ganzHolen`, a
 * promise of it), once the first page is drawn; the rows drawn stay as they are and the button for the
 * next page counts the whole list. Should the whole list begin with other
 * records than those drawn (one came or went between the two answers; `id`
 * tells records apart), it is drawn anew. A failure of the second answer
 * shows its text in a row below the first page. Resolves once it is done.
 */
export async function zeilenVorab(koerper, vorab, ganzHolen, zeile, spalten, id = (r) => r.id, jeSeite = ZEILEN_JE_SEITE) {
  if (vorab.length <= jeSeite) {
    zeilenSeitenweise(koerper, vorab, zeile, spalten, jeSeite);
    return;
  }
  const erste = vorab.slice(0, jeSeite);
  ersetzen(koerper, erste.map(zeile));
  // Asked for once the first page is on the screen: its answer is parsed
  // on the page's thread, which would otherwise hold the first paint.
  await nachDemZeichnen();
  let ganz;
  try {
    ganz = await ganzHolen();
  } catch (e) {
    koerper.append(el('tr', { class: 'tabelle-weiter' }, el('td', { colspan: spalten, class: 'fehlertext' }, e?.message ?? String(e))));
    return;
  }
  const liste = Array.isArray(ganz) ? ganz : [];
  if (!erste.every((r, i) => i < liste.length && id(liste[i]) === id(r))) {
    zeilenSeitenweise(koerper, liste, zeile, spalten, jeSeite);
    return;
  }
  koerper.append(...seitenweise(koerper, liste, zeile, spalten, jeSeite, erste.length).knopf());
}

// Resolves after the next frame has been drawn (at once without frames).
function nachDemZeichnen() {
  if (typeof globalThis.requestAnimationFrame !== 'function') return Promise.resolve();
  return new Promise((weiter) => globalThis.requestAnimationFrame(() => setTimeout(weiter, 0)));
}

// The next page of `liste` after the `gezeigt` rows drawn, with the button
// for the one after it; `.knopf()` gives the button's row alone (none when
// every record is shown).
function seitenweise(koerper, liste, zeile, spalten, jeSeite, gezeigt) {
  const weiterZeile = el('tr', { class: 'tabelle-weiter' });
  const knopf = () => {
    const rest = liste.length - gezeigt;
    if (rest > 0) {
      const knopf = el(
        'button',
        {
          type: 'button',
          class: 'knopf knopf--klein',
          onclick: () => {
            const erste = gezeigt;
            weiterZeile.remove();
            koerper.append(...weiter());
            // The focus stays in the list: on the first new row's first control.
            koerper.children?.[erste]?.querySelector('a, button')?.focus({ preventScroll: true });
          },
        },
        `Weitere ${Math.min(rest, jeSeite)} anzeigen (${gezeigt} von ${liste.length} gezeigt)`,
      );
      ersetzen(weiterZeile, el('td', { colspan: spalten, class: 'leise' }, knopf));
      return [weiterZeile];
    }
    return [];
  };
  const weiter = () => {
    const bis = Math.min(liste.length, gezeigt + jeSeite);
    const neu = liste.slice(gezeigt, bis).map(zeile);
    gezeigt = bis;
    return [...neu, ...knopf()];
  };
  weiter.knopf = knopf;
  return weiter;
}

/**
 * Fills `ziel` with a list page and loads the list once. Options:
 * `titel`, `hilfe` (the help topic), `unterzeile`, `knoepfe` (nodes of the
 * head's button row), `vorSuche` (nodes between head and search row),
 * `suche` ({stand, id, platzhalter, optionen, gruppe}: `stand` holds the
 * search text `suche` and the chosen filter `auswahl` and keeps them while
 * the program runs; `optionen` are the filter buttons under the name
 * `gruppe`), `tabelle` ({klasse, titel: the caption for screen readers,
 * spalten: [text | {text, klasse}]}), `holen` ((stand) → promise of the
 * records), `zeile` (record → <tr>), `leer` ((stand) → the text when there
 * are none), `fuss` (records → the footer's text). Returns `laden`, which
 * asks for the list again.
 */
export function listenSeite(ziel, { titel, hilfe, unterzeile, knoepfe = [], vorSuche = [], suche, tabelle, holen, zeile, leer, fuss }) {
  const { stand } = suche;
  const koerper = el('tbody');
  const fussZeile = el('p', { class: 'tabellenfuss', role: 'status' });
  let anfrage = 0;

  const hinweisZeile = (text, klasse = 'leise') =>
    ersetzen(koerper, el('tr', {}, el('td', { colspan: tabelle.spalten.length, class: klasse }, text)));

  async function laden() {
    anfrage += 1;
    const meine = anfrage;
    hinweisZeile('Wird geladen …');
    let liste;
    try {
      liste = await holen(stand);
    } catch (e) {
      if (meine !== anfrage) return;
      hinweisZeile(e.message, 'fehlertext');
      fussZeile.textContent = '';
      return;
    }
    // An older answer that arrives late must not replace a newer one.
    if (meine !== anfrage) return;
    liste ??= [];
    if (liste.length) zeilenSeitenweise(koerper, liste, zeile, tabelle.spalten.length);
    else hinweisZeile(leer(stand));
    fussZeile.textContent = fuss(liste);
  }

  ersetzen(
    ziel,
    el(
      'div',
      { class: 'seitenkopf' },
      el('h1', {}, `${titel} `, hilfeKnopf(hilfe, titel)),
      el('p', { class: 'unterzeile' }, unterzeile),
      el('div', { class: 'knopfzeile' }, knoepfe),
    ),
    vorSuche,
    suchzeile({
      wert: stand.suche,
      id: suche.id ?? null,
      platzhalter: suche.platzhalter,
      verzoegerung: SUCH_VERZOEGERUNG_MS,
      eingabe: (text) => {
        stand.suche = text;
      },
      optionen: suche.optionen,
      aktiv: stand.auswahl,
      gruppe: suche.gruppe,
      waehlen: (wert) => {
        stand.auswahl = wert;
      },
      laden,
    }),
    el(
      'div',
      { class: 'tabellenrahmen' },
      el(
        'table',
        { class: tabelle.klasse },
        el('caption', { class: 'nur-vorleser' }, tabelle.titel),
        el(
          'thead',
          {},
          el(
            'tr',
            {},
            tabelle.spalten.map((s) =>
              typeof s === 'string' ? el('th', { scope: 'col' }, s) : el('th', { scope: 'col', class: s.klasse ?? null }, s.text),
            ),
          ),
        ),
        koerper,
      ),
    ),
    fussZeile,
  );
  laden();
  return laden;
}
