// Parts shared by the item tables of small trades (garden, pest control,
// driving school, photo studio, beverage trade, funeral home): one item of
// the record, the VAT lines per rate and the split of a long table over two
// pages, each page with its own header row.
import { runden } from './grund.mjs';
import { neuSummieren } from './pos_hilfe.mjs';

// One item: `menge` a number or '' (a flat rate), `preis` in cents (or
// `preis4` in 10^-4 euro, printed with `stellen` decimals), `netto` given or
// quantity × price.
export function posten({ text, menge = '', einheit = '', preis = 0, netto, satz, stellen = 2, ...rest }) {
  const betragCent = netto ?? runden(menge === '' ? preis : (menge * preis) / 10 ** (stellen - 2));
  const einzelpreis = menge === '' ? '' : (preis / 10 ** stellen).toFixed(stellen);
  return { text, menge, einheit, preis, netto: betragCent, satz, einzelpreis, ...rest };
}

// Numbers the items, totals them per rate and sets the amount due.
export function abschliessen(re, bezahlt = 0) {
  re.positionen.forEach((p, i) => { p.nr = String(i + 1); });
  neuSummieren(re);
  re.bezahlt = bezahlt;
  if (bezahlt) re.zahlbetrag = re.brutto - bezahlt;
}

// Where a table of `n` rows breaks onto a second page (n when it does not).
export const umbruch = (r, n, ab) => (n > ab && r.ja(0.7) ? r.zahl(Math.max(3, n - 6), n - 2) : n);

// Titles and figures keep to one line, as billing programs set their columns.
export const ZAHLEN = 'th, td.r { white-space: nowrap; } ';
