import { betrag, esc, fussBank, seite, anschriftZeilen } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { posten, abschliessen, ZAHLEN } from './pos_arten.mjs';
import { zeilensteuer } from './zeile_hilfe.mjs';

// A property manager's rent statement for commercial premises: "Mietgegen-
// stand | Fläche/Anz. | €/m² | Netto | USt-Satz | USt | Brutto", the area
// with its unit ("437,16 m²") as the quantity and the rent per square metre
// as its price, parking spaces by count, the VAT per row; the sums as the
// table's last row "Summe Monatsmiete", then the amount due once more on a
// line of dot leaders ("Zahlbetrag ........ 5.106,08 EUR").
const FLAECHEN = [
  ['Büroflächen 3. OG', [120, 780], [980, 1680]],
  ['Lagerfläche UG', [60, 420], [420, 780]],
  ['Verkaufsfläche EG', [80, 360], [1450, 2650]],
  ['Nebenkostenvorauszahlung', null, [210, 380]],
];

function anpassen(re, r) {
  const wahl = FLAECHEN.filter((_, i) => i === 0 || r.ja(0.5));
  let summeFlaeche = 0;
  re.positionen = [];
  for (const [text, bereich, [pv, pb]] of wahl) {
    const menge = bereich ? r.zahl(bereich[0] * 100, bereich[1] * 100) / 100 : Math.round(summeFlaeche * 100) / 100;
    summeFlaeche += bereich ? menge : 0;
    re.positionen.push(posten({ text, menge, einheit: 'm²', preis: r.zahl(pv, pb), satz: 19 }));
  }
  if (r.ja(0.6)) re.positionen.push(posten({ text: 'Tiefgaragenstellplätze', menge: r.zahl(2, 12), einheit: 'Stk', preis: r.zahl(45, 110) * 100, satz: 19 }));
  abschliessen(re);
  zeilensteuer(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const monat = re.datum.de.slice(3);
  const menge = (p) => (p.einheit === 'm²' ? `${p.menge.toFixed(2).replace('.', ',')} m²` : `${p.menge} Stk`);
  const zeilen = re.positionen
    .map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${menge(p)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td><td class="r">${p.satz} %</td><td class="r">${betrag(p.steuerZeile)}</td><td class="r">${betrag(p.netto + p.steuerZeile)}</td></tr>`)
    .join('');
  const punkte = '.'.repeat(r.zahl(40, 70));
  return seite(
    `${ZAHLEN} .adr { margin: 14mm 0 8mm 0; } th { font-size: 7pt; font-style: italic; font-weight: normal; color: #555; vertical-align: bottom; }
.summe td { font-weight: bold; border-top: 1px solid #444; } .zahl { margin-top: 6mm; font-weight: bold; white-space: nowrap; overflow: hidden; width: 120mm; }`,
    `<div class="blatt">
<div style="font-size:15pt;font-weight:bold">${esc(v.name)}</div><div class="klein">Immobilienverwaltung · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Mietrechnung ${monat}</h1>
<p>Rechnungsnummer ${re.nummer} vom ${re.datum.de}<br>Mietvertrag Nr. ${re.kundennummer}</p>
<table><tr><th>Mietgegen-<br>stand</th><th class="r">Fläche/<br>Anz.</th><th class="r">€/m²<br>bzw. Stk</th><th class="r">Netto</th><th class="r">USt-<br>Satz</th><th class="r">USt</th><th class="r">Brutto</th></tr>
${zeilen}
<tr class="summe"><td>Summe Monatsmiete</td><td></td><td></td><td class="r">${betrag(re.netto)}</td><td></td><td class="r">${betrag(re.steuer)}</td><td class="r">${betrag(re.brutto)}</td></tr></table>
<div class="zahl">${r.wahl(['Zahlbetrag', 'Zu zahlen', 'Überweisungsbetrag'])} ${punkte} ${betrag(re.brutto)} EUR</div>
<p>Bitte überweisen Sie die Miete bis zum dritten Werktag des Monats unter Angabe der Rechnungsnummer.</p>
${fussBank(re)}
</div>`,
  );
}

export default { name: 'zeile_mietflaechen', html, soll: sollFrei, anpassen, nummer: (r) => `MR-${r.zahl(10000, 99999)}`, satz: { anzahl: [2, 3], art: 'leistung' } };
