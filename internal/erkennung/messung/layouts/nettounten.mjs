import { betrag, esc, ibanGruppen, seite, anschriftZeilen, fussBank } from './grund.mjs';

// An office supplier's invoice whose item rows run over two lines: position,
// article number, description, unit price with four decimals, quantity with
// its unit and the VAT rate on the first, the net amount alone at the right
// edge of the second, under a header of two lines.
const preis4 = (c) => (c / 100).toFixed(4).replace('.', ',');

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.nr}</td><td>${p.artikel}</td><td>${esc(p.text)}</td><td class="r">${preis4(p.preis)}</td><td class="r">${String(p.menge).replace('.', ',')} ${esc(p.einheit)}</td><td class="r">${p.satz} %</td></tr>
<tr><td colspan="6" class="r netto">${betrag(p.netto)}</td></tr>`)
    .join('');
  const steuern = re.steuern
    .map((s) => `<tr><td>Umsatzsteuer ${s.satz} % auf ${betrag(s.basis)}</td><td class="r">${betrag(s.steuer)}</td></tr>`)
    .join('');
  return seite(
    `.adr { margin: 25mm 0 10mm 0; } th { border-bottom: none; padding: 0.5mm 1.5mm; } tr.k2 th { border-bottom: 1px solid #444; font-weight: normal; }
     td.netto { padding-top: 0; padding-bottom: 2mm; }`,
    `<div class="blatt">
<div style="text-align:right"><b>${esc(v.name)}</b><br>${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung</h1>
<p>Belegnummer ${re.nummer} · Belegdatum ${re.datum.de} · Kunde ${re.kundennummer}</p>
<table>
<tr><th>Pos</th><th>Artikel-</th><th>Bezeichnung</th><th class="r">Preis</th><th class="r">Menge</th><th class="r">USt</th></tr>
<tr class="k2"><th></th><th>nummer</th><th></th><th class="r">je Einheit</th><th class="r"></th><th class="r">Gesamt EUR</th></tr>
${zeilen}
</table>
<table class="summen">
<tr><td>Warenwert netto</td><td class="r">${betrag(re.netto)}</td></tr>
${steuern}
<tr><td><b>Endbetrag EUR</b></td><td class="r"><b>${betrag(re.brutto)}</b></td></tr>
</table>
<p>Zahlbar ohne Abzug an ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.</p>
${fussBank(re)}
</div>`,
  );
}

export default {
  name: 'nettounten',
  html,
  nummer: (r) => `${r.zahl(100000, 999999)}`,
  satz: { anzahl: [2, 7], art: 'waren' },
};
