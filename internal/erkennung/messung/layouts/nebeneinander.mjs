import { betrag, menge, esc, seite, anschriftZeilen, fussBank, summenWorte, summenBlock } from './grund.mjs';

// Seller and buyer boxes side by side under their labels; a table without
// position numbers but with a discount column.
function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const [vl, kl] = r.wahl([
    ['Rechnungssteller', 'Rechnungsempfänger'],
    ['Lieferant', 'Kunde'],
    ['Auftragnehmer', 'Auftraggeber'],
    ['Von:', 'An:'],
    ['Rechnung von', 'Rechnung an'],
  ]);
  const nrLabel = r.wahl(['Beleg-Nr.', 'Rechnungsnummer', 'Belegnummer']);
  const datLabel = r.wahl(['Belegdatum', 'Rechnungsdatum']);
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.artikel}</td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${p.rabatt ? `${p.rabatt} %` : ''}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  return seite(
    `.boxen { display: flex; gap: 10mm; margin: 8mm 0 6mm 0; } .box { flex: 1; border: 1px solid #888; padding: 3mm; }
     .box .l { font-size: 8pt; font-weight: bold; margin-bottom: 1mm; }`,
    `<div class="blatt">
<h1>Rechnung</h1>
<div class="boxen">
<div class="box"><div class="l">${vl}</div>${esc(v.name)}<br>${anschriftZeilen(v).join('<br>')}</div>
<div class="box"><div class="l">${kl}</div>${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
</div>
<table style="width:90mm"><tr><td>${nrLabel}:</td><td>${re.nummer}</td></tr><tr><td>${datLabel}:</td><td>${re.datum.de}</td></tr></table>
<br>
<table><tr><th>Artikel</th><th>Bezeichnung</th><th class="r">Menge</th><th class="r">Preis</th><th class="r">Rabatt</th><th class="r">Betrag</th></tr>
${zeilen}</table>
${summenBlock(re, summenWorte(r))}
${fussBank(re)}
</div>`,
  );
}

export default { name: 'nebeneinander', html, einheit: false, nummer: (r) => `${r.zahl(10, 99)}/${r.zahl(1000, 9999)}`, satz: { anzahl: [2, 6], art: 'waren', rabatt: true } };
