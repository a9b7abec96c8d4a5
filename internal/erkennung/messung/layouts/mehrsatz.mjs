import { betrag, esc, ibanGruppen, seite, anschriftZeilen } from './grund.mjs';

// Food and drink wholesale: goods at 7 % and 19 %, a rate key per line ("A"
// for 19 %, "B" for 7 %), quantities in packing units, and the VAT table
// across: one column per rate with rows "Netto", "MwSt." and "Brutto", the
// total column at the right.
function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const schluessel = (satz) => (satz === 19 ? 'A' : 'B');
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.artikel}</td><td>${esc(p.text)}</td><td class="r">${p.menge}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td><td>${schluessel(p.satz)}</td></tr>`)
    .join('');
  const s = re.steuern;
  const spalten = s.map((t) => `<th class="r">${schluessel(t.satz)} = ${t.satz} %</th>`).join('');
  const reihe = (titel, f, gesamt) => `<tr><td>${titel}</td>${s.map((t) => `<td class="r">${betrag(f(t))}</td>`).join('')}<td class="r">${betrag(gesamt)}</td></tr>`;
  return seite(
    `.adr { margin: 12mm 0 8mm 0; height: 32mm; }`,
    `<div class="blatt">
<div style="text-align:center;font-size:15pt;font-weight:bold">${esc(v.name)}</div>
<div class="klein" style="text-align:center">${esc(v.strasse)} · ${v.plz} ${esc(v.ort)} · ${v.ustIdNr ? `USt-IdNr. ${v.ustIdNr}` : ''}</div>
<div class="adr">${r.ja(0.5) ? 'Kunde:<br>' : ''}${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${anschriftZeilen(k).join('<br>')}</div>
<table style="width:auto"><tr><td>Rechnung Nr.</td><td>${re.nummer}</td><td style="padding-left:10mm">Liefer-/Rechnungsdatum</td><td>${re.datum.de}</td></tr></table><br>
<table><tr><th>Art.-Nr.</th><th>Bezeichnung</th><th class="r">Menge</th><th>VE</th><th class="r">Preis/VE</th><th class="r">Betrag</th><th>St</th></tr>${zeilen}</table>
<br>
<table style="width:140mm;margin-left:auto"><tr><th></th>${spalten}<th class="r">Gesamt</th></tr>
${reihe('Netto', (t) => t.basis, re.netto)}
${reihe('MwSt.', (t) => t.steuer, re.steuer)}
${reihe('Brutto', (t) => t.basis + t.steuer, re.brutto)}
</table>
<p style="text-align:right"><b>Zu zahlen: ${betrag(re.brutto)} EUR</b></p>
<p>Zahlbar innerhalb von 8 Tagen rein netto. Bankverbindung: ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}</p>
</div>`,
  );
}

export default { name: 'mehrsatz', html, nummer: (r) => `${r.zahl(10, 99)}-${r.zahl(100000, 999999)}`, satz: { anzahl: [4, 10], art: 'waren', saetze: [19, 7] } };
