// What the layouts of this set share: the fifteenth set's number and date
// forms, sums, truth, pages, dotted leader, page frame, business-letter heads,
// references and footer (taken from there), a buyer drawn from the pool
// without the kinds of buyer a producer does not serve, a group's head row
// inside an item table, the list of a document's items, a label–value line,
// and the page and truth made from a document's record.
import { KUNDEN } from '../../layouts/grund.mjs';
import { blatt, netto, summen, wahrheit } from '../../blind15/layouts/gemeinsam.mjs';

export * from '../../blind15/layouts/gemeinsam.mjs';

/** A buyer's name from the pool, leaving out those `ohne` matches. */
export const kundeAus = (r, ohne) => r.wahl(KUNDEN.filter(([n]) => !ohne.test(n))).filter(Boolean).join(' ');

/** A row heading a group of items across `spalten` columns. */
export const gruppenZeile = (text, spalten) => `<tr><td colspan="${spalten}" style="font-weight:bold;padding-top:2mm">${text}</td></tr>`;

/**
 * The items of a document and the function that adds one (`preis` in cents,
 * the amount quantity × price rounded to the cent); `satz` the VAT rate an
 * item takes unless it names its own.
 */
export function postenListe(satz) {
  const positionen = [];
  const posten = (text, menge, einheit, preis, eigenerSatz = satz) => {
    const p = { text, menge, einheit, preis, netto: netto(menge, preis), satz: eigenerSatz };
    positionen.push(p);
    return p;
  };
  return { positionen, posten };
}

/**
 * The printed page (`seite`: what `blatt` takes besides the producer) and the
 * truth of a document whose sums are its items'.
 */
export function abschluss({ v, nummer, datum, ust, kunde, konto, positionen }, seite) {
  const re = { nummer, datum, verkaeufer: { name: v.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...summen(positionen), iban: konto, positionen };
  return { html: blatt({ v, ...seite }), soll: wahrheit(re) };
}

/** A label–value line of a summary without a table: the label, its amount at the right. */
export const wertZeile = (a, b) => `<tr><td style="width:110mm">${a}</td><td class="r">${b}</td></tr>`;
