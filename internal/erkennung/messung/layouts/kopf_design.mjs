import { betrag, esc, fussBank, menge, PERSONEN, seite, summenBlock, summenWorte, ustId } from './grund.mjs';
import { datumIn, verschoben } from './datumsformen.mjs';

// A design agency's invoice: under the window address a reference line of
// small grey labels over their values (number, date, customer number,
// contact, maybe the service date and the buyer's VAT id, in an order of the
// agency's own; the values close under the labels or some way below), the
// title set large under it.
const STUDIOS = ['Studio Kontur Kommunikationsdesign GmbH', 'Formsache Designbüro UG (haftungsbeschränkt)', 'Pixelgrund Agentur für Gestaltung KG'];
const ARBEIT = [['Logoentwicklung', 'Psch.'], ['Layout Geschäftsausstattung', 'Std.'], ['Reinzeichnung', 'Std.'],
  ['Bildlizenz Web', 'Stk.'], ['Korrekturschleife', 'Std.'], ['Druckdatenaufbereitung', 'Psch.']];

function anpassen(re, r) {
  re.verkaeufer.name = r.wahl(STUDIOS);
  for (const p of re.positionen) [p.text, p.einheit] = r.wahl(ARBEIT);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const felder = [
    [r.wahl(['Rechnungsnummer', 'Rechnungs-Nr.', 'Rechnung Nr.']), re.nummer],
    [r.wahl(['Datum', 'Rechnungsdatum']), datumIn(re.datum.iso, r.wahl(['punkt', 'punkt', 'kurz']))],
    [r.wahl(['Kunden-Nr.', 'Kundennummer']), re.kundennummer],
    [r.wahl(['Ihr Kontakt', 'Ansprechpartner']), r.wahl(PERSONEN)],
  ];
  if (r.ja(0.5)) felder.push(['Projekt', `P-${r.zahl(100, 999)}`]);
  // Words that head item columns elsewhere: the service date and the buyer's VAT id.
  if (r.ja(0.6)) felder.push(['Leistungsdatum', datumIn(verschoben(re.datum.iso, -r.zahl(3, 20)), 'punkt')], ['Ihre USt-IdNr.', ustId(r)]);
  const reihe = r.ja(0.5) ? felder : [felder[2], felder[0], felder[1], ...felder.slice(3)];
  const abstand = r.wahl(['0.5mm', '3mm']);
  const zeilen = re.positionen
    .map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  return seite(
    `.marke { font-size: 11pt; letter-spacing: 3pt; text-transform: uppercase; margin-bottom: 14mm; }
     .ruecksende { font-size: 6.5pt; margin-bottom: 2mm; }
     .fenster { height: 42mm; }
     .bezug { width: auto; margin-bottom: 8mm; }
     .bezug td { padding: 0 6mm 0.5mm 0; }
     .bezug .l td { font-size: 6.5pt; color: #777; }
     .titel { font-size: 20pt; font-weight: 300; margin-bottom: 6mm; }`,
    `<div class="blatt">
<div class="marke">${esc(v.name.split(' ').slice(0, 2).join(' '))}</div>
<div class="fenster"><div class="ruecksende">${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
${esc(k.name)}<br>${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div>
<table class="bezug"><tr class="l">${reihe.map(([l]) => `<td style="padding-bottom:${abstand}">${l}</td>`).join('')}</tr>
<tr>${reihe.map(([, w]) => `<td>${esc(w)}</td>`).join('')}</tr></table>
<div class="titel">Rechnung</div>
<table><tr><th>Leistung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Satz €</th><th class="r">Betrag €</th></tr>${zeilen}</table>
${summenBlock(re, summenWorte(r))}
${fussBank(re)}
</div>`,
  );
}

export default { name: 'kopf_design', html, anpassen, nummer: (r) => `${r.zahl(24, 25)}${r.zahl(100, 999)}`, satz: { anzahl: [2, 5], art: 'leistung' } };
