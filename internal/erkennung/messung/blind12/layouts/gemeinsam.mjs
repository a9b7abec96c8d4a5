// What the layouts of this set share: the number and date forms they print
// (thousands by a point, a space or none; the currency sign before or after;
// dates with German or English month names, two-digit years, no leading
// zeros), the sums of an invoice from its items (VAT per rate, a discount on
// the whole, payments taken off the gross), the truth written from them, and
// the division of the item rows into pages, with or without the subtotal
// carried over.
import { runden } from '../../layouts/grund.mjs';

export const zwei = (n) => String(n).padStart(2, '0');

/**
 * A cent amount in German form ("1.234,50"); `tausend` is the thousands
 * separator ('' for none, a narrow space, an apostrophe), `komma` the decimal
 * sign.
 */
export function betrag(c, { tausend = '.', komma = ',' } = {}) {
  const neg = c < 0;
  const [ganz, rest] = (Math.abs(c) / 100).toFixed(2).split('.');
  return `${neg ? '-' : ''}${ganz.replace(/\B(?=(\d{3})+(?!\d))/g, tausend)}${komma}${rest}`;
}

/** A number with `stellen` decimals in German form, thousands with a point. */
export function dezimal(x, stellen, { tausend = '.', komma = ',' } = {}) {
  const [ganz, rest] = Math.abs(x).toFixed(stellen).split('.');
  return `${x < 0 ? '-' : ''}${ganz.replace(/\B(?=(\d{3})+(?!\d))/g, tausend)}${rest ? `${komma}${rest}` : ''}`;
}

/** The date `tage` days after the record's date, as a record ({ iso, de }). */
export function tageNach(d, tage) {
  const t = new Date(`${d.iso}T12:00:00Z`);
  t.setUTCDate(t.getUTCDate() + tage);
  const j = t.getUTCFullYear();
  const m = t.getUTCMonth() + 1;
  const tag = t.getUTCDate();
  return { iso: `${j}-${zwei(m)}-${zwei(tag)}`, de: `${zwei(tag)}.${zwei(m)}.${j}` };
}

const MONATE = ['Januar', 'Februar', 'März', 'April', 'Mai', 'Juni', 'Juli', 'August', 'September', 'Oktober', 'November', 'Dezember'];
const ENGLISCH = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December'];
const EN = ['JAN', 'FEB', 'MAR', 'APR', 'MAY', 'JUN', 'JUL', 'AUG', 'SEP', 'OCT', 'NOV', 'DEC'];
const KURZ = ['Jan.', 'Feb.', 'März', 'Apr.', 'Mai', 'Juni', 'Juli', 'Aug.', 'Sept.', 'Okt.', 'Nov.', 'Dez.'];

/** The forms of a date record these layouts print. */
export function datumsform(d, form) {
  const [j, m, t] = d.iso.split('-');
  switch (form) {
    case 'en': return `${t}-${EN[Number(m) - 1]}-${j}`; // 05-FEB-2026
    case 'kurz': return `${Number(t)}. ${KURZ[Number(m) - 1]} ${j}`; // 17. Okt. 2025
    case 'schraeg': return `${t}/${m}/${j}`; // 17/10/2025
    case 'jj': return `${t}.${m}.${j.slice(2)}`; // 17.10.25
    case 'knapp': return `${Number(t)}.${Number(m)}.${j.slice(2)}`; // 5.3.25
    case 'lang': return `${Number(t)}. ${MONATE[Number(m) - 1]} ${j}`; // 5. März 2025
    case 'englisch': return `${Number(t)} ${ENGLISCH[Number(m) - 1]} ${j}`; // 5 March 2025
    case 'iso': return d.iso; // 2025-03-05
    default: return d.de;
  }
}

// Rounds half away from zero, so that a credit's amounts are the charge's
// with the sign turned.
const rund = (x) => Math.sign(x) * runden(Math.abs(x));

/** An item's net amount: quantity times price in cents, rounded to the cent. */
export const netto = (menge, preis) => rund((Math.round(menge * 10000) * preis) / 10000);

/**
 * The sums of the items: a discount in per cent on the whole is taken off
 * each rate's base; VAT per rate on the base; payments made (`abzug`, cents)
 * lower the amount due only.
 */
export function summen(positionen, { rabatt = 0, abzug = 0 } = {}) {
  const saetze = [...new Set(positionen.map((p) => p.satz))].sort((a, b) => b - a);
  const steuern = saetze.map((satz) => {
    const summe = positionen.filter((p) => p.satz === satz).reduce((s, p) => s + p.netto, 0);
    const nachlass = rund((summe * rabatt) / 100);
    const basis = summe - nachlass;
    return { satz, summe, nachlass, basis, steuer: rund((basis * satz) / 100) };
  });
  const positionsSumme = positionen.reduce((s, p) => s + p.netto, 0);
  const nachlass = steuern.reduce((s, t) => s + t.nachlass, 0);
  const n = positionsSumme - nachlass;
  const steuer = steuern.reduce((s, t) => s + t.steuer, 0);
  return { steuern, positionsSumme, nachlass, netto: n, steuer, brutto: n + steuer, zahlbetrag: n + steuer - abzug };
}

const euro = (c) => (c / 100).toFixed(2);

// A unit price is carried in cents; one of fractions of a cent keeps them.
const preisText = (c) => (Number.isInteger(c) ? euro(c) : String(Math.round(c * 100) / 10000));

/** The truth of a record, as a bookkeeper enters it from the page. */
export function wahrheit(re) {
  return {
    nummer: re.nummer,
    datum: re.datum.iso,
    verkaeufer: {
      name: re.verkaeufer.name,
      ...(re.verkaeufer.ustIdNr ? { ustIdNr: re.verkaeufer.ustIdNr } : {}),
      ...(re.verkaeufer.telefon ? { telefon: re.verkaeufer.telefon } : {}),
      ...(re.verkaeufer.email ? { email: re.verkaeufer.email } : {}),
    },
    kaeufer: { name: re.kaeufer.name },
    summen: { netto: euro(re.netto), steuer: euro(re.steuer), brutto: euro(re.brutto), zahlbetrag: euro(re.zahlbetrag) },
    zahlung: { iban: re.iban, ...(re.bic ? { bic: re.bic } : {}) },
    positionen: re.positionen.map((p) => ({
      beschreibung: p.text,
      menge: String(p.menge),
      ...(p.einheit ? { einheit: p.einheit } : {}),
      einzelpreis: preisText(p.preis),
      netto: euro(p.netto),
    })),
  };
}

/**
 * Divides rows ({ hoehe, html }, height in lines) into pages: `erste` lines
 * on the first, `weitere` on each further one, and `reserve` lines kept free
 * on the last for the totals. Gives the HTML of each page's rows.
 */
export function blaetter(reihen, { erste, weitere, reserve }) {
  const seiten = [[]];
  let frei = erste;
  for (const z of reihen) {
    if (z.hoehe > frei && seiten.at(-1).length) {
      seiten.push([]);
      frei = weitere;
    }
    seiten.at(-1).push(z);
    frei -= z.hoehe;
  }
  if (frei < reserve && seiten.at(-1).length > 1) {
    // The totals need room: the last rows go onto a page of their own.
    const letzte = seiten.at(-1);
    const weg = [];
    while (letzte.length > 1 && frei < reserve) {
      const z = letzte.pop();
      weg.unshift(z);
      frei += z.hoehe;
    }
    seiten.push(weg);
  }
  return seiten.map((s) => s.map((z) => z.html).join(''));
}

/**
 * Divides rows ({ hoehe, html, netto }) into pages as `blaetter` does, but
 * each page but the last closes with the amounts so far carried over
 * (`uebertrag(summe, seite)`) and the next opens with them
 * (`vortrag(summe, seite)`); a carry-over row is one line high.
 */
export function blaetterMitUebertrag(reihen, { erste, weitere, reserve, uebertrag, vortrag }) {
  const seiten = [[]];
  let frei = erste - 1;
  for (const z of reihen) {
    if (z.hoehe > frei && seiten.at(-1).length) {
      seiten.push([]);
      frei = weitere - 2;
    }
    seiten.at(-1).push(z);
    frei -= z.hoehe;
  }
  if (frei < reserve && seiten.at(-1).length > 1) {
    const letzte = seiten.at(-1);
    const weg = [];
    while (letzte.length > 1 && frei < reserve) {
      const z = letzte.pop();
      weg.unshift(z);
      frei += z.hoehe;
    }
    seiten.push(weg);
  }
  let summe = 0;
  return seiten.map((s, n) => {
    let html = n ? vortrag(summe, n + 1) : '';
    for (const z of s) {
      html += z.html;
      summe += z.netto ?? 0;
    }
    if (n < seiten.length - 1) html += uebertrag(summe, n + 1);
    return html;
  });
}
