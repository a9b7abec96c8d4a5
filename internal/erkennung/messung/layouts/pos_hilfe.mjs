// Helpers of the layouts whose items are not priced in whole cents: the
// record's VAT per rate and totals again from its items, and prices of more
// than two decimals written out exactly.
import { runden, soll } from './grund.mjs';

// VAT per rate, net, VAT and gross from the items' net amounts, as rechnung() does.
export function neuSummieren(re) {
  re.steuern = [];
  for (const satz of [...new Set(re.positionen.map((p) => p.satz))].sort((a, b) => b - a)) {
    const basis = re.positionen.filter((p) => p.satz === satz).reduce((s, p) => s + p.netto, 0);
    re.steuern.push({ satz, basis, steuer: runden((basis * satz) / 100) });
  }
  re.netto = re.positionen.reduce((s, p) => s + p.netto, 0);
  re.steuer = re.steuern.reduce((s, t) => s + t.steuer, 0);
  re.brutto = re.netto + re.steuer;
}

// A discount of `prozent` on the items' sum, then VAT at 19 % on what is
// left: the record's discount, net, VAT and gross. Answers the items' sum.
export function nachlassAufDieSumme(re, prozent) {
  const summe = re.positionen.reduce((s, p) => s + p.netto, 0);
  re.prozent = prozent;
  re.nachlass = runden((summe * prozent) / 100);
  re.netto = summe - re.nachlass;
  re.steuern = [{ satz: 19, basis: re.netto, steuer: runden((re.netto * 19) / 100) }];
  re.steuer = re.steuern[0].steuer;
  re.brutto = re.netto + re.steuer;
  return summe;
}

// A price of `stellen` decimals given in units of 10^-stellen euro, as the
// truth writes it ("0.3396") and as the page prints it ("0,3396").
export const genau = (n, stellen) => (n / 10 ** stellen).toFixed(stellen);
export const genauDe = (n, stellen) => genau(n, stellen).replace('.', ',');
// Thousands with a point, as German programs print large quantities ("1.929").
export const tausender = (n) => String(n).replace(/\B(?=(\d{3})+(?!\d))/g, '.');

// The truth of a record whose items may carry their net unit price exactly
// (`einzelpreis`, more than two decimals) beside the price in cents, or
// none where the page prints none (`einzelpreis` empty).
export function sollGenau(re, optionen) {
  const s = soll(re, optionen);
  s.positionen.forEach((p, i) => {
    const e = re.positionen[i].einzelpreis;
    if (e === '') delete p.einzelpreis;
    else if (e !== undefined) p.einzelpreis = e;
  });
  return s;
}

// The truth of a record whose items print only what their trade prints: a
// flat rate without quantity (`menge` empty), no unit (`einheit` empty), no
// unit price (`einzelpreis` empty) or one of more decimals (`einzelpreis`
// given exactly); the amount due less payments already made (`zahlbetrag`).
export function sollFrei(re) {
  const s = soll(re, { einheit: true });
  s.positionen.forEach((p, i) => {
    const q = re.positionen[i];
    if (q.menge === '') delete p.menge;
    if (!q.einheit) delete p.einheit;
    if (q.einzelpreis === '') delete p.einzelpreis;
    else if (q.einzelpreis !== undefined) p.einzelpreis = q.einzelpreis;
  });
  return s;
}
