import { betrag, esc, ibanGruppen, menge, seite, anschriftZeilen, summenBlock, fussBank, ORTE } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A haulier's invoice by route: "Pos. | Datum | Leistung | Menge | Einheit |
// Einzelpreis € | Gesamt €" (or without the date column), each trip named by its route with the postal
// codes of both places ("50667 Köln – 45127 Essen, Komplettladung 24 t"), a
// long route wrapping in its cell; waiting time by the hour, pallets
// exchanged, a toll share as a flat rate.
const LADUNG = ['Komplettladung 24 t', 'Teilladung 8 Lademeter', 'Sammelgut 6 Paletten', 'Thermotransport +2 bis +8 °C, 12 Paletten'];

function anpassen(re, r) {
  const [jahr, monat] = re.datum.iso.split('-').map(Number);
  const tag = () => `${String(r.zahl(1, 28)).padStart(2, '0')}.${String(monat).padStart(2, '0')}.`;
  re.positionen = [];
  for (let i = r.zahl(1, 4); i > 0; i--) {
    const [plzA, ortA] = r.wahl(ORTE);
    let [plzB, ortB] = r.wahl(ORTE);
    while (plzB === plzA) [plzB, ortB] = r.wahl(ORTE);
    const text = `${plzA} ${ortA} – ${plzB} ${ortB}, ${r.wahl(LADUNG)}`;
    const km = r.ja(0.4);
    re.positionen.push(km
      ? posten({ text, menge: r.zahl(80, 690), einheit: 'km', preis: r.zahl(140, 260), satz: 19, tag: tag() })
      : posten({ text, menge: 1, einheit: 'Tour', preis: r.zahl(380, 1890) * 100, satz: 19, tag: tag() }));
    if (r.ja(0.3)) re.positionen.push(posten({ text: 'Wartezeit an der Entladestelle', menge: r.zahl(1, 6) / 2, einheit: 'Std.', preis: r.zahl(45, 65) * 100, satz: 19, tag: tag() }));
  }
  if (r.ja(0.5)) re.positionen.push(posten({ text: 'Europaletten getauscht, nicht zurückgegeben', menge: r.zahl(2, 30), einheit: 'Stk', preis: r.zahl(1200, 1900), satz: 19, tag: tag() }));
  if (r.ja(0.5)) re.positionen.push(posten({ text: `Mautanteil ${r.zahl(2, 4)}-achsig`, menge: 1, einheit: 'Psch.', preis: r.zahl(40, 190) * 100, satz: 19, tag: tag() }));
  abschliessen(re);
  re.jahr = jahr;
  re.mitDatum = r.ja(0.5);
}

function html(re) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.nr}</td>${re.mitDatum ? `<td>${p.tag}${re.jahr}</td>` : ''}<td class="text">${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${p.einheit}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  return seite(
    `${ZAHLEN}.adr { margin: 12mm 0 8mm 0; } td.text { width: 62mm; }`,
    `<div class="blatt">
<div style="display:flex;justify-content:space-between"><div style="font-size:16pt;font-weight:bold">${esc(v.name)}</div><div class="klein" style="text-align:right">Spedition · Nah- und Fernverkehr<br>${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}</div></div>
<div class="adr"><span class="klein">${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</span><br>${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Frachtrechnung</h1>
<p>Rechnungsnummer: ${re.nummer}<br>Rechnungsdatum: ${re.datum.de}<br>Kundennummer: ${re.kundennummer}</p>
<table><tr><th>Pos.</th>${re.mitDatum ? '<th>Datum</th>' : ''}<th>Leistung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Einzelpreis €</th><th class="r">Gesamt €</th></tr>${zeilen}</table>
${summenBlock(re)}
<p>Es gelten die Allgemeinen Deutschen Spediteurbedingungen in der neuesten Fassung.</p>
${fussBank(re)}
</div>`,
  );
}

export default { name: 'pos_spedition', html, soll: sollFrei, anpassen, nummer: (r) => `FR-${r.zahl(2024, 2026)}-${r.zahl(1000, 9999)}`, satz: { anzahl: [2, 5], art: 'leistung' } };
