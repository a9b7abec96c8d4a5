// What the layouts of this set share: German number formats, the totals of
// an invoice with its VAT per rate, a discount on the whole and payments
// taken off, the splitting of item rows onto pages, and the truth of an
// invoice as the measurement reads it.
import { cent, runden } from '../../layouts/grund.mjs';

export { betrag, esc, iban, ibanGruppen, runden, seite, ustId, zufall } from '../../layouts/grund.mjs';

/** A number with `stellen` decimals, a comma and thousands points. */
export function dezimal(x, stellen = 2, tausender = '.') {
  const [ganz, rest] = Math.abs(x).toFixed(stellen).split('.');
  return `${x < 0 ? '-' : ''}${ganz.replace(/\B(?=(\d{3})+(?!\d))/g, tausender)}${stellen ? `,${rest}` : ''}`;
}

/** An amount in cents as money, with `zeichen` (such as " €") after it. */
export function geld(c, zeichen = '') {
  return `${dezimal(c / 100, 2)}${zeichen}`;
}

/** The net amount of a row: quantity times price in cents, rounded to the cent. */
export const zeilenbetrag = (menge, preis) => runden(Number((menge * preis).toFixed(6)));

/**
 * The totals of `positionen` ({netto, satz} each): the discount on the whole
 * in per cent (`rabatt`) taken off per rate, VAT per rate on what is left,
 * the payments already made (`abzug`, cents) taken off the gross.
 */
export function summen(positionen, { rabatt = 0, abzug = 0 } = {}) {
  const steuern = [];
  for (const satz of [...new Set(positionen.map((p) => p.satz))].sort((a, b) => b - a)) {
    const waren = positionen.filter((p) => p.satz === satz).reduce((s, p) => s + p.netto, 0);
    const nachlass = runden((waren * rabatt) / 100);
    const basis = waren - nachlass;
    steuern.push({ satz, waren, nachlass, basis, steuer: runden((basis * satz) / 100) });
  }
  const waren = steuern.reduce((s, t) => s + t.waren, 0);
  const nachlass = steuern.reduce((s, t) => s + t.nachlass, 0);
  const netto = waren - nachlass;
  const steuer = steuern.reduce((s, t) => s + t.steuer, 0);
  return { steuern, waren, nachlass, netto, steuer, brutto: netto + steuer, abzug, zahlbetrag: netto + steuer - abzug };
}

/** A date `tage` days after the ISO date `iso`, as DD.MM.YYYY. */
export function tageNach(iso, tage) {
  const d = new Date(`${iso}T12:00:00Z`);
  d.setUTCDate(d.getUTCDate() + tage);
  return `${String(d.getUTCDate()).padStart(2, '0')}.${String(d.getUTCMonth() + 1).padStart(2, '0')}.${d.getUTCFullYear()}`;
}

export const MONATE = ['Januar', 'Februar', 'März', 'April', 'Mai', 'Juni', 'Juli', 'August', 'September', 'Oktober', 'November', 'Dezember'];

/** A date of the invoice: `iso`, `de` (DD.MM.YYYY), `lang` ("7. März 2024"). */
export function rechnungsdatum(r, { von = 2022, bis = 2025 } = {}) {
  const j = r.zahl(von, bis);
  const m = r.zahl(1, 12);
  const t = r.zahl(1, 28);
  const iso = `${j}-${String(m).padStart(2, '0')}-${String(t).padStart(2, '0')}`;
  return { iso, j, m, t, de: `${String(t).padStart(2, '0')}.${String(m).padStart(2, '0')}.${j}`, lang: `${t}. ${MONATE[m - 1]} ${j}` };
}

/**
 * Rows ({hoehe, html}) onto pages: `erste` lines of height on the first page,
 * `weitere` on the others, and `reserve` lines kept free on the last for
 * the totals (a row that would eat into it starts a further page).
 */
export function blaetter(reihen, { erste, weitere, reserve }) {
  const seiten = [[]];
  let frei = erste;
  reihen.forEach((z, n) => {
    const letzte = n === reihen.length - 1;
    if (z.hoehe > frei || (letzte && z.hoehe + reserve > frei && seiten[seiten.length - 1].length > 0)) {
      seiten.push([]);
      frei = weitere;
    }
    seiten[seiten.length - 1].push(z);
    frei -= z.hoehe;
  });
  return seiten;
}

/** A unit price in cents as the record carries it: two decimals at least, more where it has them. */
function preisText(preis) {
  const t = (preis / 100).toFixed(4).replace(/0{1,2}$/, '');
  return t;
}

/**
 * The truth of an invoice: `re` holds nummer, datum (as rechnungsdatum
 * gives it), verkaeufer {name, ustIdNr}, kaeufer {name}, the totals of
 * `summen`, iban, and positionen {text, menge, einheit, preis, netto}; an item
 * without a unit leaves `einheit` empty.
 */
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
      einzelpreis: preisText(p.preis),
      netto: cent(p.netto),
    })),
  };
}
