import { betrag, menge, ibanGruppen, esc, seite, anschriftZeilen, fussBank } from './grund.mjs';

// Modern accounting print: the header data as a row of labels over a row
// of values, units and a VAT table with two rates, the parties as lists.
function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.nr}</td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${p.satz} %</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  const steuer = re.steuern
    .map((s) => `<tr><td>USt ${s.satz} % auf ${betrag(s.basis)} EUR</td><td class="r">${betrag(s.steuer)} EUR</td></tr>`)
    .join('');
  return seite(
    `.leiste { display: flex; gap: 12mm; margin: 6mm 0; } .leiste div { font-size: 8pt; } .leiste b { display: block; font-size: 10pt; }
     .oben { display: flex; justify-content: space-between; }`,
    `<div class="blatt">
<div class="oben"><div><div class="klein">${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div><br>${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${anschriftZeilen(k).join('<br>')}</div>
<div style="text-align:right"><b style="font-size:13pt">${esc(v.name)}</b><br>${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}<br>${v.ustIdNr ? `USt-IdNr.: ${v.ustIdNr}` : ''}</div></div>
<h1 style="margin-top:14mm">Rechnung</h1>
<table style="width:120mm"><tr><td>Rechnungsnr.</td><td>Rechnungsdatum</td><td>Kundennr.</td></tr>
<tr><td>${re.nummer}</td><td>${re.datum.de}</td><td>${re.kundennummer}</td></tr></table>
<br>
<table><tr><th>Nr.</th><th>Artikel</th><th class="r">Anzahl</th><th>Einheit</th><th class="r">Preis</th><th class="r">USt</th><th class="r">Summe</th></tr>${zeilen}</table>
<table class="summen" style="width:95mm"><tr><td>Summe netto</td><td class="r">${betrag(re.netto)} EUR</td></tr>${steuer}
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} EUR</b></td></tr></table>
<p>Bitte überweisen Sie den Betrag auf IBAN ${ibanGruppen(re.iban)} (${esc(re.bank)}).</p>
${fussBank(re)}
</div>`,
  );
}

export default { name: 'kopfleiste', html, nummer: (r) => `${r.zahl(2022, 2025)}-${r.zahl(10000, 99999)}`, satz: { anzahl: [2, 6], saetze: [19, 7] } };
