// What the layouts of this set share: the fifteenth set's number and date
// forms, sums, truth, pages, dotted leader, page frame, business-letter heads,
// references and footer (taken from there), a buyer drawn from the pool
// without the kinds of buyer a producer does not serve, and a group's head
// row inside an item table.
import { KUNDEN } from '../../layouts/grund.mjs';

export * from '../../blind15/layouts/gemeinsam.mjs';

/** A buyer's name from the pool, leaving out those `ohne` matches. */
export const kundeAus = (r, ohne) => r.wahl(KUNDEN.filter(([n]) => !ohne.test(n))).filter(Boolean).join(' ');

/** A row heading a group of items across `spalten` columns. */
export const gruppenZeile = (text, spalten) => `<tr><td colspan="${spalten}" style="font-weight:bold;padding-top:2mm">${text}</td></tr>`;
