import { betrag, esc, fussBank, menge, PERSONEN, seite, summenBlock, summenWorte } from './grund.mjs';

// A letter whose header data stand in a column of their own at the right of
// the address: small capital labels ("RECHNUNGSNUMMER", "DATUM",
// "KUNDEN-NR.", "JOB-NR.", "IHR KONTAKT") each over its value, set on a finer
// grid than the address beside them, so that a line of the left column (the
// sender's line, a line of the address) lies between a label and its value.
// Some print no labelled number: the title carries it ("Rechnung KR
// 2025/4933", "RECHNUNG 2025-0412").
const ARBEIT = [['Konzeption und Beratung', 'Std.'], ['Satz und Layout', 'Std.'], ['Fotoproduktion Studio', 'Tag'],
  ['Druckabwicklung', 'Psch.'], ['Webbanner Animation', 'Stk.'], ['Lektorat', 'Std.']];
const ZEILEN = ['Kommunikation, die ankommt.', 'Werbung · Design · Druck', 'Ihre Agentur für Marken und Medien',
  'Grafik | Text | Produktion'];

function anpassen(re, r) {
  for (const p of re.positionen) [p.text, p.einheit] = r.wahl(ARBEIT);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const imTitel = r.ja(0.6);
  const felder = [];
  if (!imTitel) felder.push([r.wahl(['RECHNUNGSNUMMER', 'RECHNUNGS-NR.', 'BELEGNUMMER']), re.nummer]);
  felder.push([r.wahl(['DATUM', 'RECHNUNGSDATUM']), re.datum.de]);
  felder.push([r.wahl(['KUNDEN-NR.', 'KUNDENNUMMER']), re.kundennummer]);
  if (r.ja(0.6)) felder.push([r.wahl(['JOB-NR.', 'PROJEKT-NR.']), `${r.zahl(1000, 9999)}`]);
  felder.push([r.wahl(['IHR KONTAKT', 'ANSPRECHPARTNER']), r.wahl(PERSONEN)]);
  const titel = imTitel ? `${r.wahl(['Rechnung', 'RECHNUNG'])} ${re.nummer}` : r.wahl(['Rechnung', 'RECHNUNG']);
  // The right column's grid: label and value apart by more than a line of the address.
  const abstand = r.wahl([2.5, 3.5]);
  const zeilen = re.positionen
    .map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  return seite(
    `.marke { font-size: 18pt; font-weight: bold; margin-bottom: 1mm; }
     .oben { display: flex; justify-content: space-between; margin-top: 12mm; height: 62mm; }
     .links { width: 95mm; line-height: 5.2mm; }
     .zeile { font-size: 8pt; font-style: italic; color: #555; margin-bottom: 5mm; }
     .ruecksende { font-size: 6.5pt; text-decoration: underline; }
     .rechts { width: 52mm; }
     .lab { font-size: 6.5pt; letter-spacing: 0.6pt; color: #666; }
     .wert { font-size: 9pt; margin-top: ${abstand}mm; margin-bottom: 3.2mm; }
     .titel { font-size: 16pt; font-weight: bold; margin-bottom: 6mm; }`,
    `<div class="blatt">
<div class="marke">${esc(v.name)}</div>
<div class="oben"><div class="links"><div class="zeile">${esc(r.wahl(ZEILEN))}</div>
<div class="ruecksende">${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div>
<div class="rechts">${felder.map(([l, w]) => `<div class="lab">${l}</div><div class="wert">${esc(w)}</div>`).join('')}</div></div>
<div class="titel">${titel}</div>
<table><tr><th>Leistung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Preis €</th><th class="r">Betrag €</th></tr>${zeilen}</table>
${summenBlock(re, summenWorte(r))}
${fussBank(re)}
</div>`,
  );
}

export default {
  name: 'kopf_spalte',
  html,
  anpassen,
  nummer: (r) => r.wahl([`KR ${r.zahl(2023, 2026)}/${r.zahl(1000, 9999)}`, `${r.zahl(2023, 2026)}-${String(r.zahl(1, 999)).padStart(4, '0')}`, `RE-${r.zahl(2023, 2026)}-${String(r.zahl(1, 99)).padStart(4, '0')}`]),
  satz: { anzahl: [2, 5], art: 'leistung' },
};
