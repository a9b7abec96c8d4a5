// What the layouts of the second blind set share beyond ../../layouts/grund.mjs:
// sums per VAT rate (with a discount on the whole document), the truth of a
// record, amounts with three or four decimals, and the splitting of a long
// table over pages with a carried-forward subtotal.
import { betrag, cent, runden } from '../../layouts/grund.mjs';

// VAT per rate on the items' net amounts, the highest rate first. A discount
// on the whole document (`rabatt` in per cent) lowers each rate's base.
export function steuernVon(positionen, rabatt = 0) {
  const steuern = [];
  for (const satz of [...new Set(positionen.map((p) => p.satz))].sort((a, b) => b - a)) {
    const summe = positionen.filter((p) => p.satz === satz).reduce((s, p) => s + p.netto, 0);
    const basis = summe - runden((summe * rabatt) / 100);
    steuern.push({ satz, summe, basis, steuer: runden((basis * satz) / 100) });
  }
  return steuern;
}

// The sums of a record: the items' sum, the discount, net, VAT, gross, and the
// amount due, which is the gross less `abzug` (cents paid already).
export function summen(positionen, { rabatt = 0, abzug = 0 } = {}) {
  const steuern = steuernVon(positionen, rabatt);
  const positionsSumme = positionen.reduce((s, p) => s + p.netto, 0);
  const netto = steuern.reduce((s, t) => s + t.basis, 0);
  const steuer = steuern.reduce((s, t) => s + t.steuer, 0);
  return { steuern, positionsSumme, nachlass: positionsSumme - netto, netto, steuer, brutto: netto + steuer, zahlbetrag: netto + steuer - abzug };
}

// The truth of a record as an invoice record (JSON of `Daten`). An item's
// quantity and unit price are what the e-invoice carries: `preis` in cents,
// or `preisText` where the price has more than two decimals.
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

// A number with a fixed count of decimals in German form, thousands grouped:
// dezimal(4318, 0) = "4.318", dezimal(0.135, 3) = "0,135".
export function dezimal(x, stellen) {
  const [ganz, rest] = Math.abs(x).toFixed(stellen).split('.');
  const g = ganz.replace(/\B(?=(\d{3})+(?!\d))/g, '.');
  return `${x < 0 ? '-' : ''}${g}${rest ? `,${rest}` : ''}`;
}

export const zwei = (n) => String(n).padStart(2, '0');

// A date some days after (or before) a record's date, German form.
export function tageNach(d, tage) {
  const t = new Date(`${d.iso}T12:00:00Z`);
  t.setUTCDate(t.getUTCDate() + tage);
  return `${zwei(t.getUTCDate())}.${zwei(t.getUTCMonth() + 1)}.${t.getUTCFullYear()}`;
}

// A table over pages: `reihen` are the rows in order ({ html, netto } where
// the row's amount counts towards the carried-forward subtotal); the first
// page holds `erste` rows, each further page `weitere`. Gives the HTML of the
// table parts, one per page; `uebertrag(summe, seite)` makes the closing row
// of a page and `vortrag(summe, seite)` the opening row of the next.
export function seitenweise(reihen, { erste, weitere, kopf, uebertrag, vortrag }) {
  const teile = [];
  let summe = 0;
  let i = 0;
  let nr = 1;
  while (i < reihen.length) {
    const platz = nr === 1 ? erste : weitere;
    // The last page takes what is left when it fits; otherwise the page ends
    // with the subtotal carried forward.
    const bis = reihen.length - i <= platz ? reihen.length : i + platz - 1;
    let html = `<table>${kopf}`;
    if (nr > 1) html += vortrag(summe, nr);
    for (; i < bis; i++) {
      html += reihen[i].html;
      summe += reihen[i].netto ?? 0;
    }
    if (i < reihen.length) html += uebertrag(summe, nr);
    teile.push(`${html}</table>`);
    nr++;
  }
  return teile;
}

export { betrag };
