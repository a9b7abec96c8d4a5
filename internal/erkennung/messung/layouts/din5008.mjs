import { betrag, menge, esc, seite, anschriftZeilen, fussBank, summenWorte, summenBlock } from './grund.mjs';

// DIN 5008 letter: letterhead, sender line over the address window, the
// buyer with a department line, an information block on the right.
function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const nrLabel = r.wahl(['Rechnungsnummer', 'Rechnungs-Nr.', 'Rechnung Nr.']);
  const datLabel = r.wahl(['Rechnungsdatum', 'Datum']);
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.nr}</td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  return seite(
    `.kopf { text-align: right; font-size: 16pt; font-weight: bold; height: 27mm; }
     .fenster { position: absolute; top: 45mm; left: 25mm; width: 85mm; }
     .absender { font-size: 7pt; text-decoration: underline; margin-bottom: 3mm; white-space: nowrap; }
     .info { position: absolute; top: 50mm; left: 125mm; width: 70mm; }
     .info td { padding: 0.5mm 1mm; }
     .haupt { margin-top: 85mm; }`,
    `<div class="blatt">
<div class="kopf">${esc(v.name)}<div class="klein" style="font-weight:normal">${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div></div>
<div class="fenster">
  <div class="absender">${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
  ${r.ja(0.3) ? 'Firma<br>' : ''}${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${anschriftZeilen(k).join('<br>')}
</div>
<table class="info" style="width:70mm">
<tr><td>${nrLabel}:</td><td>${re.nummer}</td></tr>
<tr><td>${datLabel}:</td><td>${re.datum.de}</td></tr>
<tr><td>Kundennummer:</td><td>${re.kundennummer}</td></tr>
</table>
<div class="haupt">
<h1>Rechnung</h1>
<p>Sehr geehrte Damen und Herren,<br>für unsere Lieferungen und Leistungen berechnen wir Ihnen:</p>
<table><tr><th>Pos.</th><th>Bezeichnung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Einzelpreis</th><th class="r">Gesamt</th></tr>
${zeilen}</table>
${summenBlock(re, summenWorte(r))}
<p>Zahlbar innerhalb von 14 Tagen ohne Abzug.</p>
</div>
${fussBank(re)}
</div>`,
  );
}

export default { name: 'din5008', html, nummer: (r) => `RE-${r.zahl(2022, 2025)}-${r.zahl(100, 9999)}`, satz: { anzahl: [2, 7] } };
