import { betrag, menge, esc, seite, anschriftZeilen, fussBank, summenBlock } from './grund.mjs';

// Wholesale invoice over two pages: many rows, a carried-over subtotal at
// the page break, the header repeated.
function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const teilung = Math.min(22, re.positionen.length - 3);
  const kopf = `<tr><th>Pos</th><th>Art.-Nr.</th><th>Bezeichnung</th><th class="r">Menge</th><th>ME</th><th class="r">E-Preis</th><th class="r">Betrag</th></tr>`;
  const zeile = (p) => `<tr><td>${p.nr}</td><td>${p.artikel}</td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`;
  const erste = re.positionen.slice(0, teilung);
  const uebertrag = erste.reduce((s, p) => s + p.netto, 0);
  const nrLabel = r.wahl(['Rechnungs-Nr.', 'Rechnungsnummer', 'Beleg-Nr.']);
  return seite(
    `.blatt { min-height: 297mm; height: 297mm; page-break-after: always; overflow: hidden; }
     .info td { padding: 0.3mm 1mm; } td { padding: 0.8mm 1.2mm; font-size: 8.5pt; }`,
    `<div class="blatt">
<div style="display:flex;justify-content:space-between">
<div><div class="klein">${esc(v.name)} - ${esc(v.strasse)} - ${v.plz} ${esc(v.ort)}</div><br>${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${anschriftZeilen(k).join('<br>')}</div>
<div style="text-align:right"><b style="font-size:14pt">${esc(v.name)}</b><br>${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}</div>
</div>
<h1 style="margin-top:10mm">Rechnung</h1>
<table class="info" style="width:100mm"><tr><td>${nrLabel}</td><td>${re.nummer}</td></tr><tr><td>Datum</td><td>${re.datum.de}</td></tr><tr><td>Kunden-Nr.</td><td>${re.kundennummer}</td></tr></table><br>
<table>${kopf}${erste.map(zeile).join('')}
<tr><td></td><td></td><td><b>Übertrag</b></td><td></td><td></td><td></td><td class="r"><b>${betrag(uebertrag)}</b></td></tr></table>
<div class="fuss"><div>Seite 1 von 2</div><div>${v.ustIdNr ? `USt-IdNr. ${v.ustIdNr}` : ''}</div></div>
</div>
<div class="blatt">
<p>${nrLabel} ${re.nummer} vom ${re.datum.de}</p>
<table>${kopf}
<tr><td></td><td></td><td><b>Übertrag</b></td><td></td><td></td><td></td><td class="r"><b>${betrag(uebertrag)}</b></td></tr>
${re.positionen.slice(teilung).map(zeile).join('')}</table>
${summenBlock(re, { netto: 'Warenwert netto', brutto: 'Endbetrag', ust: (s) => `+ ${s} % MwSt.` })}
<p>Zahlbar bis 30 Tage nach Rechnungsdatum.</p>
${fussBank(re).replace('<div class="fuss">', '<div class="fuss"><div>Seite 2 von 2</div>')}
</div>`,
  );
}

export default { name: 'grosshandel', html, nummer: (r) => `GH${r.zahl(100000, 999999)}`, satz: { anzahl: [26, 34], art: 'waren', saetze: [19, 7] } };
