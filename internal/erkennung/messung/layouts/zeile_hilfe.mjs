import { runden } from './grund.mjs';

// The VAT worked out on every row and rounded there: the record's VAT is the
// sum of the rows' VAT, per rate and in all.
export function zeilensteuer(re) {
  re.positionen.forEach((p) => { p.steuerZeile = runden((p.netto * p.satz) / 100); });
  for (const s of re.steuern) {
    s.steuer = re.positionen.filter((p) => p.satz === s.satz).reduce((a, p) => a + p.steuerZeile, 0);
  }
  re.steuer = re.steuern.reduce((a, s) => a + s.steuer, 0);
  re.brutto = re.netto + re.steuer;
}
