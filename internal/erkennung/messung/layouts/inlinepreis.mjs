import { betrag, esc, ibanGruppen, menge, seite } from './grund.mjs';

// A small service business's invoice from a simple office template: a table
// of two columns only, "Leistung" and "Betrag", each line naming its
// quantity, unit and unit price in the text ("12 Std. à 28,50 €",
// "3 x Anfahrtspauschale je 25,00 €"); the totals below it; a
// footer line with the bank account.
function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const wie = r.wahl(['a', 'b']);
  const text = (p) => {
    const m = menge(p.menge);
    if (wie === 'a') return `${esc(p.text)}, ${m} ${esc(p.einheit)} à ${betrag(p.preis)} €`;
    return `${m} ${esc(p.einheit)} ${esc(p.text)} je ${betrag(p.preis)} €`;
  };
  const zeilen = re.positionen.map((p) => `<tr><td>${text(p)}</td><td class="r">${betrag(p.netto)} €</td></tr>`).join('');
  const steuer = re.steuern.map((s) => `<tr><td>zzgl. ${s.satz} % Umsatzsteuer</td><td class="r">${betrag(s.steuer)} €</td></tr>`).join('');
  return seite(
    `.an { height: 40mm; margin-top: 20mm; }
     .rechts { text-align: right; margin-bottom: 8mm; }
     .summen { width: 90mm; }`,
    `<div class="blatt">
<div style="font-size:15pt">${esc(v.name)}</div><div class="klein">${esc(v.strasse)} · ${v.plz} ${esc(v.ort)} · Tel. 0${r.zahl(30, 999)} ${r.zahl(10000, 99999)}</div>
<div class="an">${esc(k.name)}<br>${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div>
<div class="rechts">Rechnungsnummer: ${re.nummer}<br>Datum: ${re.datum.de}</div>
<h1>Rechnung</h1>
<p>Ich erlaube mir, Ihnen folgende Leistungen in Rechnung zu stellen:</p>
<table><tr><th>Leistung</th><th class="r">Betrag</th></tr>${zeilen}</table>
<table class="summen"><tr><td>Summe netto</td><td class="r">${betrag(re.netto)} €</td></tr>${steuer}
<tr><td><b>Gesamtbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Bitte überweisen Sie den Betrag innerhalb von 14 Tagen.</p>
<div class="fuss"><div>${esc(v.name)} · USt-IdNr. ${v.ustIdNr} · ${esc(re.bank)} · IBAN ${ibanGruppen(re.iban)}</div></div>
</div>`,
  );
}

export default { name: 'inlinepreis', html, nummer: (r) => `${r.zahl(2022, 2025)}/${r.zahl(10, 999)}`, satz: { anzahl: [1, 5], art: 'leistung' } };
