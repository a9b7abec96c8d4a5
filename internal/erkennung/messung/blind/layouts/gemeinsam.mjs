// What the layouts of the blind set share beyond ../../layouts/grund.mjs: the
// VAT of a list of items per rate and the truth of a record.
import { cent, runden } from '../../layouts/grund.mjs';

// VAT per rate on the items' net amounts, the highest rate first.
export function steuernVon(positionen) {
  const steuern = [];
  for (const satz of [...new Set(positionen.map((p) => p.satz))].sort((a, b) => b - a)) {
    const basis = positionen.filter((p) => p.satz === satz).reduce((s, p) => s + p.netto, 0);
    steuern.push({ satz, basis, steuer: runden((basis * satz) / 100) });
  }
  return steuern;
}

// The sums of a record from its items: net, VAT, gross; the amount due is
// the gross amount less what `abzug` (cents) says was paid already.
export function summen(positionen, abzug = 0) {
  const steuern = steuernVon(positionen);
  const netto = positionen.reduce((s, p) => s + p.netto, 0);
  const steuer = steuern.reduce((s, t) => s + t.steuer, 0);
  return { steuern, netto, steuer, brutto: netto + steuer, zahlbetrag: netto + steuer - abzug };
}

// The truth of a record as an invoice record. An item's quantity and unit
// price are what the e-invoice carries: a line that prints no quantity is
// one of its kind at its amount; a line without `einheit` has no unit.
export function wahrheit(re) {
  return {
    nummer: re.nummer,
    datum: re.datum.iso,
    verkaeufer: { name: re.verkaeufer.name, ...(re.verkaeufer.ustIdNr ? { ustIdNr: re.verkaeufer.ustIdNr } : {}) },
    kaeufer: { name: re.kaeufer.name },
    summen: { netto: cent(re.netto), steuer: cent(re.steuer), brutto: cent(re.brutto), zahlbetrag: cent(re.zahlbetrag) },
    zahlung: { iban: re.iban },
    positionen: re.positionen.map((p) => ({
      beschreibung: p.text,
      menge: String(p.menge),
      ...(p.einheit ? { einheit: p.einheit } : {}),
      einzelpreis: p.preisText ?? cent(p.preis),
      netto: cent(p.netto),
    })),
  };
}
