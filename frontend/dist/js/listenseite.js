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
 * The least height of a row (px): how many rows the window shows at most. A
 * table whose rows are taller by their make says its own least height in
 * the attribute "data-zeilenhoehe" of its body.
 */
export const ZEILE_MINDESTHOEHE_PX = 32;

/**
 * Fills the table body `koerper` with the rows of `liste` (`zeile`: record →
 * <tr>), a page of them at a time: a list of thousands draws no faster than
 * the first page, and a last row's button ("Weitere … anzeigen") adds the
 * next page below. `spalten`: the table's column count. Of the first page,
 * the rows the window shows are drawn at once and the others after that has
 * been painted (zeilenStufenweise). Resolves once the page stands.
 */
export async function zeilenSeitenweise(koerper, liste, zeile, spalten, jeSeite = ZEILEN_JE_SEITE) {
  const seite = liste.slice(0, jeSeite);
  const weiter = seitenweise(koerper, liste, zeile, spalten, jeSeite, seite.length);
  await zeilenStufenweise(koerper, seite, zeile, weiter.knopf);
}

/**
 * Fills `koerper` with the rows of `datensaetze` in two steps: as many as the
 * window shows at once, the others once that has been painted, then the rows
 * `danach()` gives. The later rows are made only then, as a row may ask the
 * program for more (a seal): the first screen waits for no row out of view.
 * Resolves to the first row once all stand, or to null when `koerper` was
 * filled anew meanwhile (the rest is dropped).
 */
export async function zeilenStufenweise(koerper, datensaetze, zeile, danach = () => []) {
  const sofort = zeilenImBild(datensaetze.length, koerper);
  const erste = datensaetze.slice(0, sofort).map(zeile);
  if (sofort >= datensaetze.length) {
    ersetzen(koerper, erste, danach());
    return erste[0] ?? null;
  }
  ersetzen(koerper, erste);
  await nachDemZeichnen();
  if (!steht(koerper, erste[0])) return null;
  koerper.append(...datensaetze.slice(sofort).map(zeile), ...danach());
  return erste[0];
}

// How many of `n` rows the window shows at most below the top of
// `koerper` (the page above the table takes its share of the window; where
// it cannot be asked, the whole window counts as rows); all without a window.
function zeilenImBild(n, koerper) {
  const hoehe = globalThis.innerHeight;
  if (!(hoehe > 0)) return n;
  const oben = koerper?.isConnected ? koerper.getBoundingClientRect?.().top : undefined;
  const frei = Number.isFinite(oben) ? hoehe - Math.max(0, oben) : hoehe;
  const zeile = Number(koerper?.getAttribute?.('data-zeilenhoehe')) || ZEILE_MINDESTHOEHE_PX;
  return Math.min(n, Math.max(1, Math.ceil(frei / zeile)));
}

// Whether `zeile` still stands in `koerper` (not replaced by a newer answer).
function steht(koerper, zeile) {
  return !!zeile && zeile.parentNode === koerper;
}

/**
 * zeilenSeitenweise for a list asked for in two steps, so that its first
 * page does not wait for the whole list: `vorab` holds the newest records,
 * a page and one more where there are more; its first page is drawn at once.
 * Only when there are more is the whole list asked for (`ganzHolen`, a
 * promise of it), once the first page is drawn; the rows drawn stay as they
 * are and the button for the next page counts the whole list. Should the
 * whole list begin with other records than those drawn (one came or went
 * between the two answers; `id` tells records apart), it is drawn anew. A
 * failure of the second answer shows its text in a row below the first page.
 * Once `koerper` has been filled anew (a newer question), nothing more is
 * drawn. Resolves once it is done: to the whole list when one was drawn.
 */
export async function zeilenVorab(koerper, vorab, ganzHolen, zeile, spalten, id = (r) => r.id, jeSeite = ZEILEN_JE_SEITE) {
  if (vorab.length <= jeSeite) {
    await zeilenSeitenweise(koerper, vorab, zeile, spalten, jeSeite);
    return vorab;
  }
  const erste = vorab.slice(0, jeSeite);
  const anker = await zeilenStufenweise(koerper, erste, zeile);
  if (!anker) return undefined;
  // Asked for once the first page is on the screen: its answer is parsed
  // on the page's thread, which would otherwise hold the first paint.
  await nachDemZeichnen();
  if (!steht(koerper, anker)) return undefined;
  let ganz;
  try {
    ganz = await ganzHolen();
  } catch (e) {
    if (steht(koerper, anker))
      koerper.append(el('tr', { class: 'tabelle-weiter' }, el('td', { colspan: spalten, class: 'fehlertext' }, e?.message ?? String(e))));
    return undefined;
  }
  if (!steht(koerper, anker)) return undefined;
  const liste = Array.isArray(ganz) ? ganz : [];
  if (!erste.every((r, i) => i < liste.length && id(liste[i]) === id(r))) {
    await zeilenSeitenweise(koerper, liste, zeile, spalten, jeSeite);
    return liste;
  }
  koerper.append(...seitenweise(koerper, liste, zeile, spalten, jeSeite, erste.length).knopf());
  return liste;
}

/** Resolves after the next frame has been painted (at once without frames). */
export function nachDemZeichnen() {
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
 * spalten: [text | {text, klasse}], zeilenhoehe: the rows' least height in
 * px where it is above ZEILE_MINDESTHOEHE_PX}), `holen` ((stand) → promise of the
 * records), `zeile` (record → <tr>), `leer` ((stand) → the text when there
 * are none), `fuss` (records → the footer's text). Returns `laden`, which
 * asks for the list again.
 *
 * A long list (`vorab`: {summe, ausListe}) is asked for as the start page
 * asks for its cases: `holen(stand, hoechstens)` gives the newest
 * `hoechstens` records, and the first page is drawn from a page and one
 * more; the whole list follows once it is on the screen (zeilenVorab). The
 * footer then does not wait for the whole list: `summe(stand)`, asked for
 * beside the first page, gives what it shows, and `fuss` takes that;
 * `ausListe(records)` gives the same from records at hand (a list that
 * fits on one page, and the whole list once it is there).
 */
export function listenSeite(ziel, { titel, hilfe, unterzeile, knoepfe = [], vorSuche = [], suche, tabelle, holen, zeile, leer, fuss, vorab = null }) {
  const { stand } = suche;
  const koerper = el('tbody', tabelle.zeilenhoehe ? { 'data-zeilenhoehe': tabelle.zeilenhoehe } : {});
  const fussZeile = el('p', { class: 'tabellenfuss', role: 'status' });
  const spalten = tabelle.spalten.length;
  let anfrage = 0;

  const hinweisZeile = (text, klasse = 'leise') =>
    ersetzen(koerper, el('tr', {}, el('td', { colspan: spalten, class: klasse }, text)));

  async function laden() {
    anfrage += 1;
    const meine = anfrage;
    // An older answer that arrives late must not replace a newer one.
    const gilt = () => meine === anfrage;
    // The question as it was asked: typing on does not change it.
    const frage = { ...stand };
    hinweisZeile('Wird geladen …');
    const erste = vorab ? holen(frage, ZEILEN_JE_SEITE + 1) : holen(frage);
    // The sums beside the first page, not after it.
    const summe = vorab ? vorab.summe(frage) : null;
    summe?.catch(() => {});
    let liste;
    try {
      liste = await erste;
    } catch (e) {
      if (!gilt()) return;
      hinweisZeile(e.message, 'fehlertext');
      fussZeile.textContent = '';
      return;
    }
    if (!gilt()) return;
    liste ??= [];
    if (!vorab) {
      if (liste.length) zeilenSeitenweise(koerper, liste, zeile, spalten);
      else hinweisZeile(leer(frage));
      fussZeile.textContent = fuss(liste);
      return;
    }
    if (liste.length <= ZEILEN_JE_SEITE) {
      if (liste.length) zeilenSeitenweise(koerper, liste, zeile, spalten);
      else hinweisZeile(leer(frage));
      fussZeile.textContent = fuss(vorab.ausListe(liste));
      return;
    }
    // More than a page: the footer from the sums, until the whole list is here.
    let ganz = null;
    summe.then(
      (s) => {
        if (gilt() && !ganz) fussZeile.textContent = fuss(s);
      },
      (e) => {
        if (gilt() && !ganz) fussZeile.textContent = e.message;
      },
    );
    ganz = await zeilenVorab(koerper, liste, () => holen(frage), zeile, spalten);
    if (ganz && gilt()) fussZeile.textContent = fuss(vorab.ausListe(ganz));
  }

  // The list is asked for before the page takes the place of the one shown
  // before: taking a long page down and laying out the new head is done while
  // the program answers, not before it is asked.
  laden();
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
  return laden;
}
