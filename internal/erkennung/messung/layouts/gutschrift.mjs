import { betrag, menge, esc, seite, anschriftZeilen, fussBank, summenBlock, summenWorte } from './grund.mjs';

// Credit note of the seller to its customer, with letterhead in the
// centre and the reference to the invoice it credits.
function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.nr}</td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)} ${esc(p.einheit)}</td><td class="r">${betrag(p.preis)} €</td><td class="r">${betrag(p.netto)} €</td></tr>`)
    .join('');
  return seite(
    `.mitte { text-align: center; font-size: 15pt; font-weight: bold; margin-bottom: 14mm; }`,
    `<div class="blatt">
<div class="mitte">${esc(v.name)}<div class="klein" style="font-weight:normal">${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div></div>
<div style="display:flex;justify-content:space-between;height:40mm">
<div><div class="klein">${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div><br>${r.ja(0.5) ? 'Firma<br>' : ''}${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${anschriftZeilen(k).join('<br>')}</div>
<div><table><tr><td>${r.wahl(['Gutschrift-Nr.', 'Gutschriftsnummer', 'Beleg-Nr.'])}</td><td>${re.nummer}</td></tr><tr><td>${r.wahl(['Gutschriftsdatum', 'Datum'])}</td><td>${re.datum.de}</td></tr><tr><td>Kunden-Nr.</td><td>${re.kundennummer}</td></tr></table></div>
</div>
<h1>Gutschrift</h1>
<p>Wir schreiben Ihnen folgende Beträge gut:</p>
<table><tr><th>Pos.</th><th>Bezeichnung</th><th class="r">Menge</th><th class="r">Einzelpreis</th><th class="r">Gesamtpreis</th></tr>${zeilen}</table>
${summenBlock(re, { ...summenWorte(r), brutto: r.wahl(['Gutschriftsbetrag', 'Gesamtbetrag', 'Betrag der Gutschrift']) })}
<p>Der Betrag wird auf Ihr Konto überwiesen.</p>
${fussBank(re)}
</div>`,
  );
}

export default { name: 'gutschrift', html, nummer: (r) => `GS-${r.zahl(1000, 9999)}`, satz: { anzahl: [1, 4] } };
