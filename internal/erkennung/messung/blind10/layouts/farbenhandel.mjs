// A paint and decorating wholesaler's till receipt from its trade counter,
// as the till prints it on a roll 80 mm wide in a fixed-pitch type: the
// firm's name and branch centred over the address and VAT number; receipt
// number, till, date as "17.10.25" with the time, the trade customer's
// number and name; each article as its number and name on one line, the
// quantity and unit times the gross price on an indented line below with the
// amount and a tax key ("A", "B"), a single piece with its amount on the
// name's line; the sum in euros, the payment (girocard, with the terminal's
// lines, or to the customer account with a due date), the VAT table by key
// with net, VAT and gross; the legal name and the bank at the foot.
import { datum, esc, iban, ibanGruppen, ORTE, seite, ustId } from '../../layouts/grund.mjs';
import { betrag, datumsform, netto, summen, tageNach, wahrheit, zwei } from './gemeinsam.mjs';

const FIRMEN = [
  { name: 'Farben-Heinecke GmbH & Co. KG', marke: 'FARBEN-HEINECKE', zeile: 'Fachgroßhandel für Maler und Stuckateure' },
  { name: 'Malerbedarf Quast GmbH', marke: 'QUAST Malerbedarf', zeile: 'Farben · Tapeten · Bodenbeläge · Werkzeug' },
  { name: 'Wandwerk Fachhandel Sievers e.K.', marke: 'WANDWERK', zeile: 'Der Profimarkt für Handwerker' },
];
const KUNDEN = ['Malerbetrieb Jansen GmbH', 'Raumdesign Köhler e.K.', 'Stuckateur Bauer & Sohn GmbH', 'Fußbodentechnik Aydın GmbH', 'Hausmeisterservice Brandl GmbH', 'Maler- und Lackierbetrieb Wolters OHG'];
// Name, unit as the till prints it, net price in whole euros (so that the
// gross price the till shows is in whole cents), rate.
const ARTIKEL = [
  ['Innenfarbe Premium weiß 12,5 l', 'Eimer', 7500, 19], ['Tiefgrund LF lösemittelfrei 10 l', 'Eimer', 3700, 19], ['Fassadenfarbe Siliconharz 15 l', 'Eimer', 11900, 19],
  ['Malerkrepp 50 mm x 50 m', 'Rolle', 400, 19], ['Abdeckvlies 1 m x 25 m', 'Rolle', 2300, 19], ['Acryl-Dichtstoff weiß 310 ml', 'St', 300, 19],
  ['Flächenspachtel Fertigspachtel 20 kg', 'Eimer', 2900, 19], ['Farbwalze Polyamid 25 cm', 'St', 1100, 19], ['Flachpinsel 50 mm Chinaborste', 'St', 600, 19],
  ['Lackfarbe seidenmatt RAL 9010 2,5 l', 'Dose', 5200, 19], ['Raufaser mittel 0,53 x 33,5 m', 'Rolle', 800, 19], ['Tapetenkleister Spezial 500 g', 'Pck', 1000, 19],
];
const SNACK = ['Belegtes Brötchen Käse', 'St', 200, 7];

// One line of the receipt: text at the left, amount at the right.
const z = (links, rechts = '') => `<div class="z"><span>${links}</span><span>${rechts}</span></div>`;

function beleg(r, i) {
  const f = r.wahl(FIRMEN);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Gewerbestraße', 'Am Großmarkt', 'Hafenstraße', 'Ringstraße'])} ${r.zahl(1, 90)}`;
  const kunde = r.wahl(KUNDEN);
  const d = datum(r);
  const positionen = [];
  const zeilen = [];
  const schluessel = { 19: 'A', 7: 'B' };
  const anzahl = [4, 9, 2, 6, 14][i];
  const gewaehlt = [];
  while (gewaehlt.length < Math.min(anzahl, ARTIKEL.length)) {
    const a = r.wahl(ARTIKEL);
    if (!gewaehlt.includes(a)) gewaehlt.push(a);
  }
  if (i === 1 || i === 3) gewaehlt.splice(1, 0, SNACK);
  for (const [text, einheit, preis, satz] of gewaehlt) {
    const menge = r.ja(0.35) ? 1 : r.zahl(2, text === SNACK[0] ? 4 : 12);
    const p = { text, menge, einheit: menge === 1 ? '' : einheit, preis, netto: netto(menge, preis), satz };
    positionen.push(p);
    const brutto = (c) => betrag((c * (100 + satz)) / 100);
    const nr = text === SNACK[0] ? '900001' : String(r.zahl(200000, 299999));
    // The roll takes 44 characters; a name too long for the amount beside
    // it has the amount on a line of its own.
    const rechts = `${brutto(p.netto)} ${schluessel[satz]}`;
    if (menge === 1 && nr.length + text.length + rechts.length + 2 > 44) zeilen.push(z(`${nr} ${esc(text)}`), z('', rechts));
    else if (menge === 1) zeilen.push(z(`${nr} ${esc(text)}`, rechts));
    else zeilen.push(z(`${nr} ${esc(text)}`), z(`&nbsp;&nbsp;${menge} ${einheit} x ${brutto(preis)}`, `${brutto(p.netto)} ${schluessel[satz]}`));
  }
  const vorab = summen(positionen);
  const karte = i === 1 || i === 4 ? 0 : vorab.brutto;
  const s = summen(positionen, { abzug: karte });
  const kasse = zwei(r.zahl(1, 6));
  const nummer = `${kasse}-${r.zahl(100000, 999999)}`;
  const konto = iban(r);
  const ust = ustId(r);
  const zeit = `${zwei(r.zahl(6, 17))}:${zwei(r.zahl(0, 59))}`;
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const strich = '<div class="strich"></div>';
  const zahlung = karte
    ? `${z('girocard', betrag(karte))}${strich}${z(`Terminal-ID ${r.zahl(52000000, 52999999)}`)}${z(`Trace-Nr. ${r.zahl(1000, 9999)}`, `${datumsform(d, 'jj')} ${zeit}`)}${z('Kartenzahlung', betrag(karte))}${z('Zahlung erfolgt')}`
    : `${z('Auf Kundenkonto', betrag(s.brutto))}${z(`Zahlbar bis ${datumsform(tageNach(d, 30), 'jj')} ohne Abzug`)}`;
  const hoehe = 150 + zeilen.length * 4.2; // the roll is cut after the last line
  const html = seite(
    `@page { size: 80mm ${hoehe}mm; margin: 0; } body { font-family: 'DejaVu Sans Mono', monospace; font-size: 7.4pt; }
.bon { width: 80mm; padding: 4mm 3.5mm; } .mitte { text-align: center; } .marke { font-size: 12pt; font-weight: bold; }
.z { display: flex; justify-content: space-between; white-space: pre; } .z span:first-child { overflow: hidden; }
.strich { border-top: 1px dashed #000; margin: 1.5mm 0; } .gross { font-size: 10pt; font-weight: bold; } table.mwst td { padding: 0 0.5mm; font-size: 7.2pt; }`,
    `<div class="bon">
<div class="mitte"><div class="marke">${esc(f.marke)}</div>${esc(f.zeile)}<br>Abholmarkt ${esc(ort)}<br>${esc(strasse)}<br>${plz} ${esc(ort)}<br>Tel. 0${r.zahl(200, 999)} ${r.zahl(10000, 999999)}<br>USt-IdNr. ${ust}</div>
${strich}<div class="gross">RECHNUNG</div>
${z(`Beleg-Nr.: ${nummer}`)}${z(`Datum: ${datumsform(d, 'jj')}`, `Zeit: ${zeit}`)}${z(`Kasse: ${kasse}`, `Bed.: ${r.zahl(10, 99)}`)}
${z(`Kd.-Nr.: ${r.zahl(10000, 99999)}`)}<div>${esc(kunde)}</div>
${strich}${zeilen.join('')}${strich}
${z(`Posten: ${positionen.length}`)}<div class="z gross"><span>SUMME EUR</span><span>${betrag(s.brutto)}</span></div>
${zahlung}${strich}
<table class="mwst"><tr><td>MwSt</td><td class="r">Netto</td><td class="r">MwSt</td><td class="r">Brutto</td></tr>
${s.steuern.map((t) => `<tr><td>${schluessel[t.satz]} ${t.satz}%</td><td class="r">${betrag(t.basis)}</td><td class="r">${betrag(t.steuer)}</td><td class="r">${betrag(t.basis + t.steuer)}</td></tr>`).join('')}</table>
${strich}<div class="mitte">Preise inkl. MwSt. Beleg gilt als Rechnung<br>und Lieferschein. Umtausch nur mit Beleg.<br><br>${esc(f.name)}<br>Amtsgericht ${esc(ort)}, ${f.name.includes('KG') ? 'HRA' : 'HRB'} ${r.zahl(1000, 99999)}<br>${esc(r.wahl(['Sparkasse', 'Volksbank eG', 'Commerzbank']))}<br>IBAN ${ibanGruppen(konto)}<br><br>Vielen Dank für Ihren Einkauf!</div>
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'farbenhandel', beleg };
