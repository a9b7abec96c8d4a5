import { betrag, esc, ibanGruppen, menge, seite, vermerkt } from './grund.mjs';
import { datumIn, verschoben } from './datumsformen.mjs';

// A ship chandler's invoice in the words of the port: the header labels in
// English or Dutch ("Invoice No." / "Factuurnummer", "Invoice date" /
// "Factuurdatum", "Delivery date" / "Leverdatum", "Order date"), the dates with
// the month's name or with dashes, the vessel named beside the owner's
// address, the seller's letterhead at the right and the legal data with VAT
// id, IBAN and BIC in the footer.
const HAENDLER = ['Hafenbedarf Jansen GmbH', 'Nordsee Ship Supply GmbH', 'Küstenausrüster Petersen KG', 'Elbe Marine Service GmbH'];
const REEDEREIEN = ['Reederei Thomsen GmbH & Co. KG', 'Nordsee Offshore Service GmbH', 'Elbe Fähren AG', 'Baltic Bulk Shipping GmbH'];
const SCHIFFE = ['MV Nordstern', 'MS Anna Lena', 'MV Elbe Trader', 'MS Helgoland'];
const WAREN = [['Mooring rope 40 mm', 'm'], ['Engine oil 15W-40', 'l'], ['Fresh provisions', 'kg'], ['Paint antifouling red', 'pcs'],
  ['Life jacket SOLAS', 'pcs'], ['Fire extinguisher 6 kg', 'pcs'], ['Shackle galvanised', 'pcs']];
const WORTE = {
  en: { titel: 'INVOICE', nr: 'Invoice No.', datum: 'Invoice date', liefer: 'Delivery date', auftrag: 'Order date', schiff: 'Vessel', kunde: 'Customer No.',
    kopf: ['Description', 'Qty', 'Unit', 'Unit price', 'Amount EUR'], netto: 'Net amount', ust: 'VAT', brutto: 'Total amount' },
  nl: { titel: 'FACTUUR', nr: 'Factuurnummer', datum: 'Factuurdatum', liefer: 'Leverdatum', auftrag: 'Orderdatum', schiff: 'Schip', kunde: 'Klantnummer',
    kopf: ['Omschrijving', 'Aantal', 'Eenheid', 'Prijs', 'Bedrag EUR'], netto: 'Subtotaal', ust: 'BTW', brutto: 'Totaal' },
};

function anpassen(re, r) {
  re.verkaeufer.name = r.wahl(HAENDLER);
  re.kaeufer.name = r.wahl(REEDEREIEN);
  re.schiff = r.wahl(SCHIFFE);
  re.sprache = r.wahl(['en', 'nl']);
  for (const p of re.positionen) {
    const [text, einheit] = r.wahl(WAREN);
    p.text = text;
    p.einheit = einheit;
  }
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const w = WORTE[re.sprache];
  const form = r.wahl(['strich', `lang-${re.sprache}`, 'strich']);
  const d = (iso) => datumIn(iso, form);
  const bic = vermerkt(re, 'bic', `${re.bank.replace(/[^A-Za-z]/g, '').slice(0, 4).toUpperCase()}DEHH`);
  const telefon = vermerkt(re, 'telefon', `+49 40 ${r.zahl(100000, 999999)}`);
  const daten = [
    [w.nr, re.nummer],
    [w.auftrag, d(verschoben(re.datum.iso, -r.zahl(5, 30)))],
    [w.liefer, d(verschoben(re.datum.iso, -r.zahl(0, 4)))],
    [w.datum, d(re.datum.iso)],
    [w.kunde, re.kundennummer],
  ];
  if (r.ja(0.5)) daten.push(daten.splice(3, 1)[0]);
  const zeilen = re.positionen
    .map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  const steuer = re.klein ? '' : re.steuern.map((s) => `<tr><td>${w.ust} ${s.satz}%</td><td class="r">${betrag(s.steuer)}</td></tr>`).join('');
  return seite(
    `.oben { display: flex; justify-content: space-between; height: 55mm; }
     .kopf { text-align: right; font-size: 8.5pt; }
     .kopf b { font-size: 13pt; }
     .fenster { padding-top: 14mm; }
     .info td { padding: 0.4mm 1.5mm; }
     .fuss { font-size: 7pt; }`,
    `<div class="blatt">
<div class="oben">
<div class="fenster">${esc(k.name)}<br>${w.schiff}: ${esc(re.schiff)}<br>${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div>
<div class="kopf"><b>${esc(v.name)}</b><br>Ship Chandler · Marine Supplies<br>${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}<br>Tel. ${telefon}</div>
</div>
<h1>${w.titel}</h1>
<table class="info" style="width:95mm">${daten.map(([l, x]) => `<tr><td>${l}</td><td>${x}</td></tr>`).join('')}</table>
<br>
<table><tr>${w.kopf.map((t, i) => `<th${i === 1 || i > 2 ? ' class="r"' : ''}>${t}</th>`).join('')}</tr>${zeilen}</table>
<table class="summen">
<tr><td>${w.netto}</td><td class="r">${betrag(re.netto)}</td></tr>
${steuer}
<tr><td><b>${w.brutto} EUR</b></td><td class="r"><b>${betrag(re.brutto)}</b></td></tr>
</table>
<div class="fuss">
<div>${esc(v.name)}<br>${esc(v.strasse)}, ${v.plz} ${esc(v.ort)}<br>Amtsgericht ${esc(v.ort)} HRB ${r.zahl(10000, 99999)}</div>
<div>${v.ustIdNr ? `VAT No. ${v.ustIdNr}` : `Tax No. ${v.steuernummer}`}<br>Tel. ${telefon}</div>
<div>${esc(re.bank)}<br>IBAN ${ibanGruppen(re.iban)}<br>BIC ${bic}</div>
</div>
</div>`,
  );
}

export default { name: 'kopf_schiffsbedarf', html, anpassen, nummer: (r) => `INV-${r.zahl(24000, 25999)}`, satz: { anzahl: [2, 6], art: 'waren' } };
