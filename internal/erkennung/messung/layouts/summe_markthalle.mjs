import { betrag, esc, fussBank, seite, anschriftZeilen, runden } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { posten, abschliessen, ZAHLEN } from './pos_arten.mjs';

// A market hall letting stands, cold stores and storage: "Mietobjekt |
// Fläche / Anzahl | € je Einheit | Netto € | USt | USt € | Brutto €", the
// area in m² or a count of pieces times the price per unit, flat charges
// without either, the storage let free of VAT at 0 %; the titles of the
// quantity and price columns on two lines (the others centred beside them)
// or on one, and the totals as the table's own last row.
const STAENDE = [
  ['Verkaufsstand Halle A', 'm²', 2400, 6800, 1050, 2400], ['Kühlzelle', 'm²', 400, 1800, 1800, 3200],
  ['Marktstand Außenfläche', 'm²', 1200, 4000, 600, 1400], ['Schaufensterfläche', 'Stk', 1, 3, 4500, 9000],
];
const PAUSCHAL = [['Strompauschale', 3000, 12000], ['Reinigungsumlage', 2000, 6000], ['Müllentsorgung', 1500, 5000]];
const LAGER = [['Lagerraum Keller (steuerfrei)', 'm²', 800, 3500, 500, 900], ['Lagerboxen (steuerfrei)', 'Stk', 1, 6, 2500, 4500]];

function anpassen(re, r) {
  const zeile = ([text, einheit, von, bis, pVon, pBis], satz) => {
    const menge = einheit === 'Stk' ? r.zahl(von, bis) : r.zahl(von, bis * 10) / 100 + r.zahl(1, 9) / 10;
    return posten({ text, menge: Number(menge.toFixed(2)), einheit, preis: r.zahl(pVon / 5, pBis / 5) * 5, satz });
  };
  const staende = STAENDE.filter((_, i) => i === 0 || r.ja(0.6));
  const pauschal = PAUSCHAL.filter((_, i) => i === 0 || r.ja(0.5));
  const lager = LAGER.filter((_, i) => i === 0 || r.ja(0.5));
  re.positionen = [
    ...staende.map((s) => zeile(s, 19)),
    ...pauschal.map(([text, von, bis]) => posten({ text, preis: r.zahl(von / 100, bis / 100) * 100, satz: 19 })),
    ...lager.map((s) => zeile(s, 0)),
  ];
  abschliessen(re);
  re.positionen.forEach((p) => { p.steuerZeile = runden((p.netto * p.satz) / 100); });
  // The VAT per row is rounded per row; the record's VAT is their sum.
  re.steuern.forEach((s) => { s.steuer = re.positionen.filter((p) => p.satz === s.satz).reduce((t, p) => t + p.steuerZeile, 0); });
  re.steuer = re.positionen.reduce((s, p) => s + p.steuerZeile, 0);
  re.brutto = re.netto + re.steuer;
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const monat = re.datum.de.slice(3);
  const menge = (p) => (p.menge === '' ? '' : `${p.einheit === 'Stk' ? p.menge : p.menge.toFixed(2).replace('.', ',')} ${p.einheit}`);
  const zeilen = re.positionen
    .map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${menge(p)}</td><td class="r">${p.menge === '' ? '' : betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td><td class="r">${p.satz} %</td><td class="r">${betrag(p.steuerZeile)}</td><td class="r">${betrag(p.netto + p.steuerZeile)}</td></tr>`)
    .join('');
  const umbrochen = r.ja(0.6);
  const titel = (a, b) => (umbrochen ? `${a}<br>${b}` : `${a} ${b}`);
  const summe = r.wahl(['Summe monatlich', 'Summe', 'Gesamt']);
  return seite(
    `${ZAHLEN} .adr { margin: 14mm 0 8mm 0; } th { vertical-align: middle; } .summe td { font-weight: bold; border-top: 1px solid #444; }`,
    `<div class="blatt">
<div style="font-size:15pt;font-weight:bold">${esc(v.name)}</div><div class="klein">Markthallenverwaltung · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung Standmiete ${monat}</h1>
<p>Rechnungsnummer: ${re.nummer}<br>Datum: ${re.datum.de}<br>Händler-Nr.: ${re.kundennummer}</p>
<table><tr><th>Mietobjekt</th><th class="r">${titel('Fläche /', 'Anzahl')}</th><th class="r">${titel('€ je', 'Einheit')}</th><th class="r">Netto €</th><th class="r">USt</th><th class="r">USt €</th><th class="r">Brutto €</th></tr>
${zeilen}
<tr class="summe"><td>${summe}</td><td></td><td></td><td class="r">${betrag(re.netto)}</td><td></td><td class="r">${betrag(re.steuer)}</td><td class="r">${betrag(re.brutto)}</td></tr></table>
<p>Die Vermietung der Lagerflächen ist nach § 4 Nr. 12 UStG von der Umsatzsteuer befreit. Bitte überweisen Sie den Betrag bis zum dritten Werktag des Monats.</p>
${fussBank(re)}
</div>`,
  );
}

export default { name: 'summe_markthalle', html, soll: sollFrei, anpassen, nummer: (r) => `MH-${r.zahl(2023, 2026)}-${r.zahl(1000, 9999)}`, satz: { anzahl: [2, 3], art: 'leistung' } };
