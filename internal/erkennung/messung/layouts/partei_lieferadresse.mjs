import { betrag, esc, ibanGruppen, menge, seite, summenBlock, summenWorte, PERSONEN, STRASSEN, ORTE } from './grund.mjs';

// An online shop's invoice to a business: the billing and the delivery
// address side by side under headings ("RECHNUNGSADRESSE | LIEFERADRESSE"),
// both blocks usually opening with the same firm, the delivery block often
// naming a person or another street; the blocks stand close, so that a line
// of text runs across both. The shop names itself in a logo or only in the
// footer; the order data stand in a strip under the addresses.
const UEBER = [
  ['RECHNUNGSADRESSE', 'LIEFERADRESSE'], ['Rechnungsadresse', 'Lieferadresse'],
  ['Rechnungsanschrift:', 'Lieferanschrift:'], ['RECHNUNGSANSCHRIFT', 'VERSANDADRESSE'],
];

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const w = summenWorte(r);
  const [rechT, liefT] = r.wahl(UEBER);
  const gleich = r.ja(0.75);
  const person = r.ja(0.5) ? r.wahl(PERSONEN) : '';
  const [lplz, lort] = r.ja(0.4) ? r.wahl(ORTE) : [k.plz, k.ort];
  const liefer = [
    gleich ? k.name : `${k.name.split(' ')[0]} ${r.wahl(['Lager', 'Filiale', 'Außenstelle'])} ${lort}`,
    ...(person ? [`z. Hd. ${person}`] : []),
    r.ja(0.5) ? k.strasse : `${r.wahl(STRASSEN)} ${r.zahl(1, 90)}`,
    `${lplz} ${lort}`,
  ];
  const rech = [k.name, ...(re.abteilung ? [re.abteilung] : []), k.strasse, `${k.plz} ${k.ort}`];
  const logo = r.ja(0.6);
  const breite = r.wahl([58, 64, 70]);
  const block = (t, zeilen) => `<div style="width:${breite}mm"><div class="ue">${esc(t)}</div>${zeilen.map(esc).join('<br>')}</div>`;
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.artikel}</td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  return seite(
    `.kopf { display: flex; justify-content: space-between; margin-bottom: 10mm; }
     .marke { font-size: 18pt; font-weight: bold; color: #274; }
     .adressen { display: flex; gap: ${r.wahl([2, 4, 6])}mm; margin-bottom: 8mm; }
     .ue { font-size: 8pt; font-weight: bold; letter-spacing: 0.3pt; margin-bottom: 1mm; }
     .leiste td { font-size: 8.5pt; padding: 0.5mm 1.5mm; }`,
    `<div class="blatt">
<div class="kopf"><div class="marke">${logo ? esc(v.name) : esc(re.marke)}</div><div class="klein" style="text-align:right">${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}</div></div>
<div class="adressen">${block(rechT, rech)}${block(liefT, liefer)}</div>
<h1>Rechnung</h1>
<table class="leiste" style="width:110mm"><tr><td>Rechnungsnummer</td><td>${re.nummer}</td></tr><tr><td>Rechnungsdatum</td><td>${re.datum.de}</td></tr><tr><td>Bestellnummer</td><td>${r.zahl(100000000, 999999999)}</td></tr></table>
<table style="margin-top:5mm"><tr><th>Art.-Nr.</th><th>Artikel</th><th class="r">Menge</th><th>Einheit</th><th class="r">Einzelpreis</th><th class="r">Gesamt</th></tr>${zeilen}</table>
${summenBlock(re, w)}
<p>Vielen Dank für Ihren Einkauf!</p>
<div class="fuss">
<div>${esc(v.name)}<br>${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div>USt-IdNr. ${v.ustIdNr}</div>
<div>${esc(re.bank)}<br>IBAN ${ibanGruppen(re.iban)}</div>
</div>
</div>`,
  );
}

function anpassen(re, r) {
  re.marke = r.wahl(['officeshop24', 'hygieneprofi', 'praxisbedarf.de', 'kuechenwelt']);
}

export default { name: 'partei_lieferadresse', html, anpassen, nummer: (r) => `${r.zahl(2024, 2026)}${r.zahl(100000, 999999)}`, satz: { anzahl: [1, 5], art: 'waren' } };
