import { betrag, esc, ibanGruppen, menge, PERSONEN, seite, summenBlock, summenWorte, vermerkt } from './grund.mjs';
import { datumIn, verschoben } from './datumsformen.mjs';

// A printing house's invoice: the house's short name as a wordmark with the
// trade under it, a return line with the legal name; beside the window a
// framed reference box of the order (the document number under a label of
// the house's own, the order number and date, the delivery date, the date of
// the invoice); a title of the trade ("Druckkostenrechnung", …); the window
// address may start with the customer number or a person above the firm.
const HAEUSER = [
  ['alpha druck', 'Offset · Digital · Weiterverarbeitung', 'Alpha Druck Offset GmbH'],
  ['DRUCKEREI KESSLER', 'Ihr Partner für Print', 'Kessler Druck & Medien GmbH & Co. KG'],
  ['Papierwerk Süd', 'Druck und Verlag', 'Papierwerk Süd Druckerei AG'],
  ['Lindner Print', 'Bücher · Broschüren · Plakate', 'Lindner Print KG'],
];
const TITEL = ['Druckkostenrechnung', 'Rechnung', 'Leistungsabrechnung', 'Endabrechnung'];
const ETIKETTEN = ['Beleg-Nr.', 'RE-Nr.', 'Vorgangs-Nr.', 'Belegnummer', 'Rg.-Nr.'];
const LEISTUNG = [['Flyer DIN lang, 4/4-farbig', 'Stück'], ['Broschüre A4, 16 Seiten', 'Stück'], ['Plakat A1', 'Stück'],
  ['Datencheck und Proof', 'Psch.'], ['Visitenkarten 85x55', 'Stück'], ['Falzen und Heften', 'Psch.']];

function anpassen(re, r) {
  const [marke, zusatz, name] = r.wahl(HAEUSER);
  re.marke = marke;
  re.zusatz = zusatz;
  re.verkaeufer.name = name;
  re.titel = r.wahl(TITEL);
  re.fenster = r.wahl(['kunde', 'person', 'schlicht']);
  for (const p of re.positionen) {
    const [text, einheit] = r.wahl(LEISTUNG);
    p.text = text;
    p.einheit = einheit;
  }
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const auftrag = verschoben(re.datum.iso, -r.zahl(7, 40));
  const lieferung = verschoben(re.datum.iso, -r.zahl(0, 5));
  const telefon = vermerkt(re, 'telefon', `0${r.zahl(30, 999)} ${r.zahl(100, 999)} ${r.zahl(10, 99)}-0`);
  const kasten = [
    [r.wahl(ETIKETTEN), re.nummer],
    ['Auftrags-Nr.', `A-${r.zahl(10000, 99999)}`],
    [r.wahl(['Auftrag vom', 'Ihre Bestellung vom']), datumIn(auftrag, 'punkt')],
    [r.wahl(['Liefertermin', 'Lieferdatum', 'Leistungsdatum']), datumIn(lieferung, 'punkt')],
    [r.wahl(['Datum', 'Rechnungsdatum']), datumIn(re.datum.iso, 'punkt')],
  ];
  if (r.ja(0.5)) kasten.unshift(kasten.pop());
  const fenster = re.fenster === 'kunde' ? `Kunden-Nr. ${re.kundennummer}<br>${esc(k.name)}`
    : re.fenster === 'person' ? `${r.wahl(['Herrn', 'Frau'])} ${esc(r.wahl(PERSONEN))}<br>${esc(k.name)}` : esc(k.name);
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.nr}</td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  return seite(
    `.marke { font-size: 18pt; font-weight: bold; letter-spacing: 0.5pt; }
     .zusatz { font-size: 8pt; color: #555; margin-bottom: 8mm; }
     .oben { display: flex; justify-content: space-between; height: 52mm; }
     .ruecksende { font-size: 6.5pt; border-bottom: 1px solid #777; margin-bottom: 3mm; }
     .kasten { border: 1px solid #333; width: 68mm; }
     .kasten td { padding: 0.5mm 2mm; font-size: 8.5pt; }`,
    `<div class="blatt">
<div class="marke">${esc(re.marke)}</div>
<div class="zusatz">${esc(re.zusatz)}</div>
<div class="oben">
<div style="width:85mm"><div class="ruecksende">${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
${fenster}<br>${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div>
<table class="kasten">${kasten.map(([l, w]) => `<tr><td>${l}</td><td class="r">${w}</td></tr>`).join('')}</table>
</div>
<h1>${re.titel}</h1>
<table><tr><th>Pos.</th><th>Bezeichnung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Preis</th><th class="r">Betrag €</th></tr>${zeilen}</table>
${summenBlock(re, summenWorte(r))}
<div class="fuss">
<div>${esc(v.name)}<br>${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}<br>Tel. ${telefon}</div>
<div>Registergericht ${esc(v.ort)}<br>${v.ustIdNr ? `USt-IdNr. ${v.ustIdNr}` : `Steuernummer ${v.steuernummer}`}</div>
<div>${esc(re.bank)}<br>IBAN ${ibanGruppen(re.iban)}</div>
</div>
</div>`,
  );
}

export default { name: 'kopf_druckerei', html, anpassen, nummer: (r) => `${r.zahl(2023, 2025)}${r.zahl(10000, 99999)}`, satz: { anzahl: [1, 5], art: 'leistung' } };
