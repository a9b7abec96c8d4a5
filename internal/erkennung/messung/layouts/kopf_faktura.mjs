import { betrag, esc, fussBank, menge, seite, summenBlock, summenWorte } from './grund.mjs';
import { datumIn, verschoben } from './datumsformen.mjs';

// A wholesaler's invoice as its merchandise system prints it: the number as
// "Beleg-Nr." or "Faktura-Nr." in a block beside the delivery note's number
// and the delivery date under their own labels, the invoice date as
// "Belegdatum", "Faktura-Datum" or "Datum".
const HAENDLER = ['Sanitär-Großhandel Hegemann GmbH', 'Elektro Großvertrieb Süd AG', 'Getränke-Großhandel Möller KG'];
const WARE = [['Kupferrohr 15 mm', 'm'], ['Installationskabel NYM-J 3x1,5', 'm'], ['Kiste Mineralwasser', 'Kiste'],
  ['Pressfitting 22 mm', 'Stk.'], ['Sicherungsautomat B16', 'Stk.'], ['Fass Pils 50 l', 'Fass']];

function anpassen(re, r) {
  re.verkaeufer.name = r.wahl(HAENDLER);
  for (const p of re.positionen) [p.text, p.einheit] = r.wahl(WARE);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const form = r.wahl(['punkt', 'kurz']);
  const faktura = r.ja(0.5);
  const lieferung = datumIn(verschoben(re.datum.iso, -r.zahl(1, 10)), form);
  const daten = [
    ['Lieferschein-Nr.', `LS ${r.zahl(400000, 499999)}`],
    ['Lieferdatum', lieferung],
    [faktura ? 'Faktura-Nr.' : 'Beleg-Nr.', re.nummer],
    [faktura ? r.wahl(['Faktura-Datum', 'Datum']) : r.wahl(['Belegdatum', 'Datum']), datumIn(re.datum.iso, form)],
    ['Kunden-Nr.', re.kundennummer],
  ];
  const zeilen = re.positionen
    .map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  return seite(
    `.marke { font-size: 14pt; font-weight: bold; margin-bottom: 10mm; }
     .oben { display: flex; justify-content: space-between; height: 50mm; }
     .ruecksende { font-size: 6.5pt; margin-bottom: 2mm; }
     .daten { width: 70mm; }
     .daten td { padding: 0.3mm 1mm; font-size: 8.5pt; }`,
    `<div class="blatt">
<div class="marke">${esc(v.name)}</div>
<div class="oben">
<div><div class="ruecksende">${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
${esc(k.name)}<br>${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div>
<table class="daten">${daten.map(([l, w]) => `<tr><td>${l}</td><td>${w}</td></tr>`).join('')}</table>
</div>
<h1>${faktura ? 'Faktura' : 'Rechnung'}</h1>
<table><tr><th>Artikel</th><th class="r">Menge</th><th>ME</th><th class="r">Preis €</th><th class="r">Wert €</th></tr>${zeilen}</table>
${summenBlock(re, summenWorte(r))}
${fussBank(re)}
</div>`,
  );
}

export default { name: 'kopf_faktura', html, anpassen, nummer: (r) => String(r.zahl(9100000, 9199999)), satz: { anzahl: [2, 5], art: 'waren', saetze: [19, 7] } };
