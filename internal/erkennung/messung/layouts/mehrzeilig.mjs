import { betrag, menge, ibanGruppen, esc, seite, anschriftZeilen, fussBank } from './grund.mjs';

// Accounting print with items over several lines (article number, then
// the description, then a note), no position numbers, and tax lines "USt
// 19 % auf 1.234,56 EUR" under the sum of positions.
function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const zeilen = re.positionen
    .map((p) => `<tr class="kopfzeile"><td>${p.artikel}</td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)} ${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${p.satz} %</td><td class="r">${betrag(p.netto)}</td></tr>
<tr><td></td><td colspan="5" class="klein">${esc(r.wahl(['Lieferung frei Haus', 'Farbe: anthrazit, Ausführung Standard', 'Lieferschein ' + r.zahl(10000, 99999), 'Leistungszeitraum laut Auftrag']))}</td></tr>`)
    .join('');
  const steuer = re.steuern
    .map((s) => `<tr><td>USt ${s.satz} % auf ${betrag(s.basis)} EUR</td><td class="r">${betrag(s.steuer)}</td></tr>`)
    .join('');
  return seite(
    `tr.kopfzeile td { padding-bottom: 0; } .kunde { margin: 10mm 0 8mm 0; }`,
    `<div class="blatt">
<div style="text-align:right"><b style="font-size:14pt">${esc(v.name)}</b><br><span class="klein">${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</span></div>
<div class="kunde"><div class="klein">${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${anschriftZeilen(k).join('<br>')}</div>
<div style="display:flex;justify-content:space-between;align-items:baseline"><h1>${r.wahl(['Rechnung', 'RECHNUNG'])}</h1>
<div>${r.wahl(['Beleg-Nr.', 'Rechnungsnummer', 'Rechnung Nr.'])} ${re.nummer} &nbsp; ${r.wahl(['Datum', 'Belegdatum'])} ${re.datum.de}</div></div>
<table><tr><th>Artikel</th><th>Bezeichnung</th><th class="r">Menge</th><th class="r">Einzelpreis</th><th class="r">USt</th><th class="r">Gesamt</th></tr>${zeilen}</table>
<table class="summen" style="width:100mm"><tr><td>Summe Positionen</td><td class="r">${betrag(re.netto)}</td></tr>${steuer}
<tr><td><b>Rechnungsbetrag EUR</b></td><td class="r"><b>${betrag(re.brutto)}</b></td></tr></table>
<p>Zahlbar ohne Abzug bis zum Fälligkeitsdatum auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.</p>
${fussBank(re)}
</div>`,
  );
}

// Each layout with the records it is printed from and how numbers look.

export default { name: 'mehrzeilig', html, nummer: (r) => `${r.zahl(100000, 999999)}`, satz: { anzahl: [2, 7], saetze: [19, 7] } };
