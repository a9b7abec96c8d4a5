import { betrag, esc, fussBank, menge, seite, summenBlock, summenWorte } from './grund.mjs';
import { datumIn, verschoben } from './datumsformen.mjs';

// An online shop's invoice: its number of a short letter prefix, a blank and
// digits ("KR 2025/4933", "RE 2024 0815", "A 12345"), in a block of labels
// beside the order's own date, or in a heading with its date behind "vom".
const SHOPS = ['Werkzeugkiste Online GmbH', 'Bürowelt24 e.K.', 'Lichtblick Leuchten Versand GmbH'];
const ARTIKEL = [['Akku-Bohrschrauber 18 V', 'Stk.'], ['Schreibtischleuchte LED', 'Stk.'], ['Kopierpapier A4', 'Pck.'],
  ['Bit-Set 32-teilig', 'Set'], ['Versandkosten', 'Psch.'], ['Ordner breit', 'Stk.']];

function anpassen(re, r) {
  re.verkaeufer.name = r.wahl(SHOPS);
  for (const p of re.positionen) [p.text, p.einheit] = r.wahl(ARTIKEL);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const datum = datumIn(re.datum.iso, 'punkt');
  const bestellt = datumIn(verschoben(re.datum.iso, -r.zahl(1, 5)), 'punkt');
  const block = r.ja(0.6)
    ? `<table class="daten"><tr><td>Bestellnummer:</td><td>${r.zahl(300000, 399999)}</td></tr><tr><td>Bestelldatum:</td><td>${bestellt}</td></tr>
<tr><td>Rechnungsnummer:</td><td>${re.nummer}</td></tr><tr><td>Rechnungsdatum:</td><td>${datum}</td></tr><tr><td>Kundennummer:</td><td>${re.kundennummer}</td></tr></table>`
    : `<table class="daten"><tr><td>Bestellung ${r.zahl(300000, 399999)} vom ${bestellt}</td></tr><tr><td>Kundennummer ${re.kundennummer}</td></tr></table>`;
  const titel = block.includes('Rechnungsnummer') ? 'Rechnung' : `Rechnung Nr. ${re.nummer} vom ${datum}`;
  const zeilen = re.positionen
    .map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  return seite(
    `.marke { font-size: 16pt; font-weight: bold; color: #05a; margin-bottom: 10mm; }
     .oben { display: flex; justify-content: space-between; height: 48mm; }
     .ruecksende { font-size: 6.5pt; margin-bottom: 2mm; }
     .daten { width: 72mm; }
     .daten td { padding: 0.3mm 1mm; font-size: 8.5pt; }`,
    `<div class="blatt">
<div class="marke">${esc(v.name)}</div>
<div class="oben">
<div><div class="ruecksende">${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
${esc(k.name)}<br>${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div>
${block}
</div>
<h1>${titel}</h1>
<table><tr><th>Artikel</th><th class="r">Menge</th><th>Einheit</th><th class="r">Einzelpreis</th><th class="r">Summe €</th></tr>${zeilen}</table>
${summenBlock(re, summenWorte(r))}
<p>Vielen Dank für Ihre Bestellung.</p>
${fussBank(re)}
</div>`,
  );
}

const nummer = (r) => r.wahl([
  () => `KR ${r.zahl(2023, 2025)}/${r.zahl(1000, 9999)}`,
  () => `RE ${r.zahl(2023, 2025)} ${String(r.zahl(1, 9999)).padStart(4, '0')}`,
  () => `A ${r.zahl(10000, 99999)}`,
])();

export default { name: 'kopf_shop', html, anpassen, nummer, satz: { anzahl: [2, 5], art: 'waren' } };
