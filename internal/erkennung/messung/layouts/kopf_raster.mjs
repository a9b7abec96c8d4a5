import { betrag, esc, ibanGruppen, menge, seite, vermerkt, summenWorte, summenBlock } from './grund.mjs';

// An ERP print of the continental kind: the seller's letterhead as a plain
// address block at the top left and the buyer's address at the right, both
// without a label or a return-address line; the title line in large type
// carries the kind with its type code, the number and the date ("Rechnung
// (380) Nr. … vom …", "Teilrechnung Nr. …", "Abschlagsrechnung …"); under it
// the further header data as a grid of boxes, a small label over each value;
// VAT id, register and bank in the footer.
const tag = (iso, plus) => {
  const d = new Date(`${iso}T12:00:00Z`);
  d.setUTCDate(d.getUTCDate() + plus);
  return `${String(d.getUTCDate()).padStart(2, '0')}.${String(d.getUTCMonth() + 1).padStart(2, '0')}.${d.getUTCFullYear()}`;
};

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const titel = r.wahl([
    `Rechnung (380) Nr. ${re.nummer} vom ${re.datum.de}`,
    `Teilrechnung Nr. ${re.nummer} vom ${re.datum.de}`,
    `Abschlagsrechnung ${re.nummer} vom ${re.datum.de}`,
    `Rechnung ${re.nummer} vom ${re.datum.de}`,
  ]);
  const kasten = [
    ['Kunden-Nr.', re.kundennummer],
    [r.wahl(['Ihre Bestellung', 'Ihre Bestell-Nr.', 'Bestellreferenz']), `${r.wahl(['PO', 'B', ''])}${r.zahl(10000, 99999)}`],
    [r.wahl(['Lieferdatum', 'Leistungsdatum']), tag(re.datum.iso, -r.zahl(1, 12))],
    ['Zahlungsbedingung', r.wahl(['30 Tage netto', '14 Tage 2 % Skonto, 30 Tage netto', 'sofort ohne Abzug'])],
    ['Sachbearbeiter', esc(r.wahl(['Frau Roth', 'Herr Wendt', 'Frau Adler']))],
    ['Seite', '1 / 1'],
  ];
  const raster = [0, 3].map((a) => `<tr>${kasten.slice(a, a + 3).map(([l, w]) => `<td><div class="l">${l}</div>${w}</td>`).join('')}</tr>`).join('');
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.nr}</td><td>${p.artikel}</td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)} ${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  return seite(
    `.oben { display: flex; justify-content: space-between; height: 48mm; }
     .kopf b { font-size: 12pt; }
     .fenster { width: 80mm; padding-top: 12mm; }
     h1 { font-size: 14pt; margin: 4mm 0 3mm 0; }
     .raster td { border: 1px solid #999; width: 33%; padding: 1mm 2mm; font-size: 9pt; }
     .raster .l { font-size: 6.5pt; color: #555; }`,
    `<div class="blatt">
<div class="oben">
<div class="kopf"><b>${esc(v.name)}</b><br>${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}<br>Telefon ${vermerkt(re, 'telefon', `0${r.zahl(30, 999)} ${r.zahl(1000, 9999)}-0`)}</div>
<div class="fenster">${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div>
</div>
<h1>${titel}</h1>
<table class="raster">${raster}</table>
<br>
<table><tr><th>Pos.</th><th>Artikel</th><th>Bezeichnung</th><th class="r">Menge</th><th class="r">Preis/Einh.</th><th class="r">Betrag EUR</th></tr>${zeilen}</table>
${summenBlock(re, summenWorte(r))}
<div class="fuss">
<div>${esc(v.name)}<br>Sitz ${esc(v.ort)}, Amtsgericht ${esc(v.ort)} HRB ${r.zahl(1000, 99999)}</div>
<div>${v.ustIdNr ? `USt-IdNr. ${v.ustIdNr}` : `St.-Nr. ${v.steuernummer}`}<br>${esc(vermerkt(re, 'email', `buchhaltung@${v.name.split(' ')[0].toLowerCase().replace(/[^a-zäöü]/g, '')}.de`))}</div>
<div>${esc(re.bank)}<br>IBAN ${ibanGruppen(re.iban)}</div>
</div>
</div>`,
  );
}

export default { name: 'kopf_raster', html, nummer: (r) => `${r.zahl(400000, 499999)}`, satz: { anzahl: [2, 6] } };
