import { betrag, esc, fussBank, seite, anschriftZeilen, runden } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { posten, abschliessen, ZAHLEN } from './pos_arten.mjs';

// A landlord of mixed premises who splits the VAT on every row: "Leistung |
// Netto € | USt-Satz | USt € | Brutto €", the shop and office rent at 19 %,
// a flat let free of VAT at 0 %, and the totals as the table's own last row
// ("Summe" or "Gesamt", bold) under the same columns, with no totals below.
const FLAECHEN = [
  ['Gewerbemiete Ladenlokal EG', 120000, 260000], ['Gewerbemiete Büro 1. OG', 90000, 180000],
  ['Nebenkostenvorauszahlung Gewerbe', 20000, 60000], ['Stellplatzmiete Hof', 4000, 12000],
];
const WOHNEN = [['Wohnungsmiete 2. OG (steuerfrei)', 60000, 110000], ['Nebenkostenvorauszahlung Wohnung', 15000, 30000]];

function anpassen(re, r) {
  const gewerbe = FLAECHEN.filter((_, i) => i < 2 || r.ja(0.6));
  const wohnen = WOHNEN.filter((_, i) => i === 0 || r.ja(0.5));
  re.positionen = [
    ...gewerbe.map(([text, von, bis]) => posten({ text, preis: r.zahl(von / 100, bis / 100) * 100, satz: 19 })),
    ...wohnen.map(([text, von, bis]) => posten({ text, preis: r.zahl(von / 100, bis / 100) * 100, satz: 0 })),
  ];
  abschliessen(re);
  re.positionen.forEach((p) => { p.steuerZeile = runden((p.netto * p.satz) / 100); });
  // The VAT per row is rounded per row; the record's VAT is their sum.
  re.steuer = re.positionen.reduce((s, p) => s + p.steuerZeile, 0);
  re.brutto = re.netto + re.steuer;
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const monat = re.datum.de.slice(3);
  const zeilen = re.positionen
    .map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${betrag(p.netto)}</td><td class="r">${p.satz} %</td><td class="r">${betrag(p.steuerZeile)}</td><td class="r">${betrag(p.netto + p.steuerZeile)}</td></tr>`)
    .join('');
  const summe = r.wahl(['Summe', 'Gesamt', 'Gesamtsumme']);
  return seite(
    `${ZAHLEN} .adr { margin: 14mm 0 8mm 0; } .summe td { font-weight: bold; border-top: 1px solid #444; }`,
    `<div class="blatt">
<div style="font-size:15pt;font-weight:bold">${esc(v.name)}</div><div class="klein">Haus- und Grundstücksverwaltung · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung Miete ${monat}</h1>
<p>Rechnungsnummer: ${re.nummer}<br>Datum: ${re.datum.de}<br>Mieter-Nr.: ${re.kundennummer}</p>
<table><tr><th>Leistung</th><th class="r">Netto €</th><th class="r">USt-Satz</th><th class="r">USt €</th><th class="r">Brutto €</th></tr>
${zeilen}
<tr class="summe"><td>${summe}</td><td class="r">${betrag(re.netto)}</td><td></td><td class="r">${betrag(re.steuer)}</td><td class="r">${betrag(re.brutto)}</td></tr></table>
<p>Die Wohnungsmiete ist nach § 4 Nr. 12 UStG von der Umsatzsteuer befreit. Bitte überweisen Sie den Betrag bis zum dritten Werktag des Monats.</p>
${fussBank(re)}
</div>`,
  );
}

export default { name: 'summe_mietspalten', html, soll: sollFrei, anpassen, nummer: (r) => `M${r.zahl(2023, 2026)}/${r.zahl(100, 999)}`, satz: { anzahl: [2, 3], art: 'leistung' } };
