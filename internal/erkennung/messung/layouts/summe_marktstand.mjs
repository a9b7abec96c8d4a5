import { betrag, esc, fussBank, seite, menge } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { posten, abschliessen, ZAHLEN } from './pos_arten.mjs';

// A market operator's invoice for a stall: the quantity and its unit in one
// cell ("12,5 m²", "3 Tage", "12 Mon."), the price per unit and the amount;
// the totals below the table.
const POSTEN = [['Standfläche Wochenmarkt', 'm²', [8, 40], 2], ['Standgebühr Markttage', 'Tage', [4, 26], 0],
  ['Stromanschluss', 'kWh', [20, 400], 1], ['Lagerfläche Markthalle', 'Mon.', [1, 12], 0], ['Reinigungspauschale', 'Stk', [1, 4], 0],
  ['Marktbeschicker-Ausweis', 'Stk', [1, 3], 0]];

function anpassen(re, r) {
  const wahl = POSTEN.filter((_, i) => i < 2 || r.ja(0.5));
  re.positionen = wahl.map(([text, einheit, [von, bis], stellen]) => {
    const m = stellen ? r.zahl(von * 10 ** stellen, bis * 10 ** stellen) / 10 ** stellen : r.zahl(von, bis);
    return posten({ text, menge: m, einheit, preis: r.zahl(40, 2500), satz: 19 });
  });
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const mitEuro = r.ja(0.5);
  const zeilen = re.positionen
    .map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${menge(p.menge)} ${p.einheit}</td><td class="r">${betrag(p.preis)}${mitEuro ? ' €' : ''}</td><td class="r">${betrag(p.netto)}${mitEuro ? ' €' : ''}</td></tr>`)
    .join('');
  return seite(
    `${ZAHLEN} .adr { margin: 12mm 0 8mm 0; }`,
    `<div class="blatt">
<div style="font-size:15pt;font-weight:bold">${esc(v.name)}</div><div class="klein">Märkte und Veranstaltungen · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div>
<h1>Rechnung Standmiete</h1>
<p>Rechnungsnummer: ${re.nummer}<br>Rechnungsdatum: ${re.datum.de}<br>Beschicker-Nr.: ${re.kundennummer}</p>
<table><tr><th>Leistung</th><th class="r">Menge</th><th class="r">Preis je Einheit</th><th class="r">Betrag</th></tr>
${zeilen}</table>
<table class="summen"><tr><td>Summe netto</td><td class="r">${betrag(re.netto)} €</td></tr>
<tr><td>zzgl. 19 % USt</td><td class="r">${betrag(re.steuer)} €</td></tr>
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
${fussBank(re)}
</div>`,
  );
}

export default { name: 'summe_marktstand', html, soll: sollFrei, anpassen, nummer: (r) => `MS-${r.zahl(1000, 9999)}`, satz: { anzahl: [2, 3], art: 'leistung' } };
