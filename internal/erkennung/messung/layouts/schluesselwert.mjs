import { betrag, menge, ibanGruppen, esc, seite, fussBank } from './grund.mjs';

// Key-value lists: a title line with the type code, headed party blocks
// with "Name:", "Anschrift:" in a second column, an item table whose header
// carries the article number as a stacked sub-label and whose rows span two
// lines.
function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const kaeuferTitel = r.wahl(['Käufer/Leistungsempfänger', 'Käufer', 'Leistungsempfänger']);
  const block = (titel, p, mitId) => `
<div class="block"><div class="titel">${titel}</div>
<table class="kv">
<tr><td>Name:</td><td>${esc(p.name)}</td></tr>
<tr><td>Anschrift:</td><td>${esc(p.strasse)}<br>${p.plz} ${esc(p.ort)}<br>DE</td></tr>
${mitId && p.ustIdNr ? `<tr><td>USt.-Id.-Nr.:</td><td>${p.ustIdNr}</td></tr>` : ''}
</table></div>`;
  // Half of them stack two header rows over each other and print each item
  // over two lines: number and article first, description and amounts below.
  const gestapelt = r.ja(0.5);
  const zeilen = re.positionen
    .map((p) =>
      gestapelt
        ? `<tr class="oben"><td>${p.nr}</td><td class="klein">Art.-Nr. ${p.artikel}</td><td></td><td></td><td></td><td></td><td></td></tr>
<tr><td></td><td>${esc(p.text)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${p.satz} %</td><td class="r">${betrag(p.netto)}</td></tr>`
        : `<tr class="oben"><td></td><td class="klein">${p.artikel}</td><td></td><td></td><td></td><td></td></tr>
<tr><td>${p.nr}</td><td>${esc(p.text)}</td><td class="r">${betrag(p.preis)} €</td><td class="r">${menge(p.menge)} ${esc(p.einheit)}</td><td class="r">${p.satz} %</td><td class="r">${betrag(p.netto)} €</td></tr>`,
    )
    .join('');
  const kopf = gestapelt
    ? `<tr><th class="sub">Pos</th><th class="sub">Artikel-Nr.</th><th class="sub r">Netto-</th><th class="sub r"></th><th class="sub"></th><th class="sub r">Steuer-</th><th class="sub r">Netto-</th></tr>
<tr><th></th><th>Beschreibung</th><th class="r">preis</th><th class="r">Menge</th><th>Einheit</th><th class="r">satz</th><th class="r">betrag</th></tr>`
    : `<tr><th class="sub"></th><th class="sub">Artikel-Nr.</th><th class="sub"></th><th class="sub"></th><th class="sub"></th><th class="sub"></th></tr>
<tr><th>Pos</th><th>Beschreibung</th><th class="r">Nettopreis</th><th class="r">Menge</th><th class="r">Steuersatz</th><th class="r">Nettobetrag</th></tr>`;
  const steuer = re.steuern
    .map((s) => `<tr><td>${s.satz} %</td><td class="r">${betrag(s.basis)} €</td><td class="r">${betrag(s.steuer)} €</td></tr>`)
    .join('');
  const code = r.wahl(['Handelsrechnung (380)', 'Rechnung (380)']);
  return seite(
    `.block { margin-bottom: 5mm; } .titel { font-weight: bold; border-bottom: 1px solid #999; margin-bottom: 1mm; }
     .kv td:first-child { width: 40mm; color: #333; } .kv td { padding: 0.4mm 1mm; }
     tr.oben td { padding-bottom: 0; } th.sub { border-bottom: none; font-weight: normal; font-size: 8pt; padding-bottom: 0; }`,
    `<div class="blatt">
<h1>${code} Nr. ${re.nummer} vom ${re.datum.de}</h1>
${block('Verkäufer', v, true)}
${block(kaeuferTitel, k, false)}
<table>${kopf}
${zeilen}</table>
<table class="summen">
<tr><td>Summe Nettobeträge</td><td class="r">${betrag(re.netto)} €</td></tr>
<tr><td>Summe Umsatzsteuer</td><td class="r">${betrag(re.steuer)} €</td></tr>
<tr><td><b>Gesamtbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr>
<tr><td><b>Fälliger Betrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr>
</table>
<p><b>Umsatzsteueraufschlüsselung</b></p>
<table style="width:110mm"><tr><th>Steuersatz</th><th class="r">Nettobetrag</th><th class="r">Steuerbetrag</th></tr>${steuer}</table>
<p>Zahlungsbedingungen: zahlbar sofort ohne Abzug auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}</p>
${fussBank(re)}
</div>`,
  );
}

export default { name: 'schluesselwert', html, nummer: (r) => String(r.zahl(100000, 999999)), satz: { anzahl: [2, 6], saetze: [19, 7] } };
