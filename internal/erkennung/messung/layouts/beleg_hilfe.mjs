// Helpers of the receipts, folios and fee notes: items priced with VAT, their
// nets from the VAT each amount contains (the rounding rest of a rate on its
// largest line, as the breakdown by rate prints it), the net unit price to
// four decimals (a single unit's price is its line's net), and amounts
// written the English way ("1,234.56").
import { genau } from './pos_hilfe.mjs';

const halb = (p, d) => (p * 2n + d) / (2n * d); // p ≥ 0: p / d rounded half up
export const enthalten = (brutto, satz) => Number(halb(BigInt(brutto) * BigInt(satz * 100), BigInt(10000 + satz * 100)));

// Items `{ menge, bruttoPreis, brutto, satz }` → `netto`, `einzelpreis`; the
// record's VAT rows `{ satz, basis, steuer, brutto }` and totals. Items of
// rate `null` stand outside VAT: their amount is their net.
export function bruttoPositionen(re) {
  for (const p of re.positionen) {
    const s = p.satz ?? 0;
    p.netto = p.brutto - enthalten(p.brutto, s);
    p.einzelpreis = genau(Number(halb(BigInt(p.bruttoPreis) * 1000000n, BigInt(10000 + s * 100))), 4);
  }
  re.steuern = [];
  for (const satz of [...new Set(re.positionen.map((p) => p.satz ?? 0))].sort((a, b) => b - a)) {
    const zeilen = re.positionen.filter((p) => (p.satz ?? 0) === satz);
    const bruttoSumme = zeilen.reduce((s, p) => s + p.brutto, 0);
    const steuer = enthalten(bruttoSumme, satz);
    const basis = bruttoSumme - steuer;
    let groesste = zeilen[0];
    for (const p of zeilen) if (Math.abs(p.netto) > Math.abs(groesste.netto)) groesste = p;
    groesste.netto += basis - zeilen.reduce((s, p) => s + p.netto, 0);
    re.steuern.push({ satz, basis, steuer, brutto: bruttoSumme });
  }
  for (const p of re.positionen) if (p.menge === 1) p.einzelpreis = genau(p.netto, 2);
  re.netto = re.steuern.reduce((s, t) => s + t.basis, 0);
  re.steuer = re.steuern.reduce((s, t) => s + t.steuer, 0);
  re.brutto = re.netto + re.steuer;
}

// Cents as an English amount: "1,234.56".
export function amount(c) {
  const neg = c < 0;
  const [ganz, rest] = (Math.abs(c) / 100).toFixed(2).split('.');
  return `${neg ? '-' : ''}${ganz.replace(/\B(?=(\d{3})+(?!\d))/g, ',')}.${rest}`;
}

export const MONATE = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December'];
// The date the English way, one of the forms offices print.
export function englischesDatum(iso, r) {
  const [j, m, t] = iso.split('-').map(Number);
  return r.wahl([`${MONATE[m - 1]} ${t}, ${j}`, `${t} ${MONATE[m - 1].slice(0, 3)} ${j}`, iso]);
}
