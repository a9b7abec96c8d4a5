import { betrag, esc, ibanGruppen, seite, anschriftZeilen } from './grund.mjs';

// Shop and order software: the quantity with its unit in the first column
// ("4,00 Stk"), the description next to it, prices with two decimals; the
// buyer's address with a department and a "z. Hd." line; the terms as
// "Zahlungsziel: 14 Tage" with the bank details in a box of their own.
const KURZ = { Stück: 'Stk', Karton: 'Ktn', Kiste: 'Kiste', Pack: 'Pck', Eimer: 'Eimer', 'm²': 'm²', m: 'm',
  Beutel: 'Btl', 'Std.': 'Std', 'Psch.': 'Pausch.', Tag: 'Tag' };

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  for (const p of re.positionen) p.einheit = KURZ[p.einheit] ?? p.einheit;
  const zeilen = re.positionen
    .map((p) => `<tr><td class="r">${p.menge.toFixed(2).replace('.', ',')} ${esc(p.einheit)}</td><td>${esc(p.text)}<br><span class="klein">Art.-Nr.: ${p.artikel}</span></td><td class="r">${betrag(p.preis)} €</td><td class="r">${betrag(p.netto)} €</td></tr>`)
    .join('');
  const steuer = re.steuern.map((s) => `<tr><td>zzgl. MwSt. ${s.satz} %</td><td class="r">${betrag(s.steuer)} €</td></tr>`).join('');
  return seite(
    `.adr { margin: 25mm 0 10mm 0; } .daten td { padding: 0.3mm 2mm 0.3mm 0; } .bank { border: 1px solid #aaa; padding: 2mm; margin-top: 6mm; width: 100mm; }`,
    `<div class="blatt">
<div style="display:flex;justify-content:space-between;align-items:flex-start">
<div style="font-size:16pt;font-weight:bold">${esc(v.name)}</div>
<table class="daten klein"><tr><td>${esc(v.strasse)}</td></tr><tr><td>${v.plz} ${esc(v.ort)}</td></tr><tr><td>${v.ustIdNr ? `USt-ID: ${v.ustIdNr}` : ''}</td></tr></table>
</div>
<div class="adr">${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${r.ja(0.6) ? `z. Hd. ${r.wahl(['Herrn', 'Frau'])} ${esc(r.wahl(['Roth', 'Wendt', 'Schäfer', 'Brenner']))}<br>` : ''}${anschriftZeilen(k).join('<br>')}</div>
<table class="daten" style="width:auto"><tr><td><b>Rechnung</b></td><td>${re.nummer}</td></tr>
<tr><td>Datum:</td><td>${re.datum.de}</td></tr><tr><td>Ihre Kundennummer:</td><td>${re.kundennummer}</td></tr></table><br>
<table><tr><th class="r">Menge</th><th>Artikel</th><th class="r">Einzelpreis</th><th class="r">Gesamtpreis</th></tr>${zeilen}</table>
<table class="summen"><tr><td>Summe netto</td><td class="r">${betrag(re.netto)} €</td></tr>${steuer}
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Zahlungsziel: ${r.wahl([14, 30])} Tage netto</p>
<div class="bank">Bankverbindung<br>${esc(re.bank)}<br>IBAN: ${ibanGruppen(re.iban)}<br>BIC: ${re.bank.slice(0, 4).toUpperCase()}DEXX</div>
</div>`,
  );
}

export default { name: 'mengeneinheit', html, nummer: (r) => `${r.zahl(400000, 499999)}`, satz: { anzahl: [2, 8], art: 'waren', saetze: [19, 7] } };
