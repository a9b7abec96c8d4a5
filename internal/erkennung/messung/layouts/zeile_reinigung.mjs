import { betrag, esc, fussBank, seite, anschriftZeilen } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { posten, abschliessen, ZAHLEN } from './pos_arten.mjs';
import { zeilensteuer } from './zeile_hilfe.mjs';

// A cleaning contractor's monthly service statement: "Pos. | Leistung |
// Menge | Einzelpreis | Netto | USt % | USt | Brutto", the quantity with its
// unit in one cell ("437,16 m²", "12,50 Std."), the VAT worked out on every
// row, the column titles white on a dark band, and the column sums as the
// table's own last row ("Summe Leistungen …"), with no totals below it.
const LEISTUNGEN = [
  ['Unterhaltsreinigung Büroflächen', 'm²', [150, 950], [85, 240]],
  ['Unterhaltsreinigung Sanitärbereiche', 'm²', [20, 120], [180, 390]],
  ['Glasreinigung innen/außen', 'm²', [40, 380], [120, 290]],
  ['Treppenhausreinigung', 'Std.', [4, 24], [2850, 3890]],
  ['Grundreinigung Teppichboden', 'm²', [60, 420], [190, 460]],
  ['Sonderreinigung nach Umbau', 'Std.', [3, 16], [3200, 4200]],
  ['Winterdienst Zufahrt', 'Einsätze', [2, 9], [4500, 8900]],
  ['Hygieneartikel Nachfüllung', 'Pausch.', [1, 1], [3500, 14000]],
];

function anpassen(re, r) {
  const wahl = LEISTUNGEN.filter((_, i) => i === 0 || r.ja(0.55));
  re.positionen = wahl.map(([text, einheit, [von, bis], [pv, pb]]) => {
    const flaeche = einheit === 'm²';
    const menge = flaeche ? r.zahl(von * 100, bis * 100) / 100 : einheit === 'Std.' ? r.zahl(von * 2, bis * 2) / 2 : r.zahl(von, bis);
    return posten({ text, menge, einheit, preis: r.zahl(pv, pb), satz: 19 });
  });
  abschliessen(re);
  zeilensteuer(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const monat = re.datum.de.slice(3);
  const menge = (p) => `${p.einheit === 'Std.' || p.einheit === 'm²' ? p.menge.toFixed(2).replace('.', ',') : p.menge} ${esc(p.einheit)}`;
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.nr}</td><td>${esc(p.text)}</td><td class="r">${menge(p)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td><td class="r">${p.satz}%</td><td class="r">${betrag(p.steuerZeile)}</td><td class="r">${betrag(p.netto + p.steuerZeile)}</td></tr>`)
    .join('');
  const summe = r.wahl(['Summe Leistungen', `Summe ${monat}`, 'Summe gesamt', 'Summe']);
  const waehrung = r.ja(0.5) ? ' €' : '';
  return seite(
    `${ZAHLEN} .adr { margin: 14mm 0 8mm 0; } th { background: #3a3a3a; color: #fff; font-size: 7.5pt; border: 0; }
td { font-size: 8.5pt; } .summe td { font-weight: bold; border-top: 1.5px solid #222; }`,
    `<div class="blatt">
<div style="font-size:15pt;font-weight:bold">${esc(v.name)}</div><div class="klein">Gebäudereinigung · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung / Leistungsnachweis ${monat}</h1>
<p>Rechnungs-Nr.: ${re.nummer}<br>Rechnungsdatum: ${re.datum.de}<br>Objekt-Nr.: ${re.kundennummer}</p>
<table><tr><th>Pos.</th><th>Leistung</th><th class="r">Menge</th><th class="r">Einzelpreis${waehrung}</th><th class="r">Netto${waehrung}</th><th class="r">USt %</th><th class="r">USt${waehrung}</th><th class="r">Brutto${waehrung}</th></tr>
${zeilen}
<tr class="summe"><td></td><td>${summe}</td><td></td><td></td><td class="r">${betrag(re.netto)}</td><td></td><td class="r">${betrag(re.steuer)}</td><td class="r">${betrag(re.brutto)}</td></tr></table>
<p>Leistungszeitraum: ${monat}. Zahlbar innerhalb von ${r.wahl([10, 14, 30])} Tagen ohne Abzug.</p>
${fussBank(re)}
</div>`,
  );
}

export default { name: 'zeile_reinigung', html, soll: sollFrei, anpassen, nummer: (r) => `GR-${r.zahl(2023, 2026)}-${r.zahl(1000, 9999)}`, satz: { anzahl: [2, 3], art: 'leistung' } };
