// A German exporter's bilingual invoice to a customer in another EU country:
// every label in German and English ("Rechnung / Invoice", "Menge / Qty"),
// the descriptions too, German format of numbers and dates; the buyer's VAT
// identifier under its address beside the seller's own; no VAT charged, with
// the reason in both languages (an intra-Community supply of goods, or the
// reverse charge for services); the totals net, VAT 0 % and total; the
// delivery terms and the bank with IBAN and BIC.
import { betrag, datum, esc, iban, ibanGruppen, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { summen, wahrheit } from './gemeinsam.mjs';

const VERKAEUFER = ['Hydrotec Antriebstechnik GmbH', 'Lautenbach Präzisionsteile GmbH', 'Nordsee Marine Supply GmbH', 'Kellermann Messtechnik KG'];
const KUNDEN = [
  { name: 'Alpenblick Hotelbetriebs GmbH', ort: ['6020', 'Innsbruck', 'Österreich / Austria'], ust: (r) => `ATU${r.zahl(10000000, 99999999)}` },
  { name: 'Van Dijk Installatietechniek B.V.', ort: ['3011 AB', 'Rotterdam', 'Niederlande / Netherlands'], ust: (r) => `NL${r.zahl(100000000, 999999999)}B01` },
  { name: 'Ateliers Durand SARL', ort: ['67000', 'Strasbourg', 'Frankreich / France'], ust: (r) => `FR${r.zahl(10, 99)}${r.zahl(100000000, 999999999)}` },
  { name: 'Nørgaard Maskiner ApS', ort: ['8000', 'Aarhus C', 'Dänemark / Denmark'], ust: (r) => `DK${r.zahl(10000000, 99999999)}` },
];
const WAREN = [
  ['Hydraulikschlauch DN 12 / Hydraulic hose DN 12', 'm', 850, 4200], ['Kugellager 6204-2RS / Ball bearing 6204-2RS', 'Stk.', 320, 1900],
  ['Drucksensor 0–250 bar / Pressure sensor 0–250 bar', 'Stk.', 8900, 24500], ['Dichtungssatz Zylinder / Cylinder seal kit', 'Satz', 2400, 9800],
  ['Edelstahlwelle Ø 20 mm / Stainless steel shaft Ø 20 mm', 'Stk.', 3100, 11800], ['Schmierfett Hochtemperatur / High-temperature grease', 'kg', 1450, 3900],
];
const DIENSTE = [
  ['Inbetriebnahme vor Ort / On-site commissioning', 'Std.', 8500, 11500], ['Fernwartung / Remote maintenance', 'Std.', 7500, 9800],
  ['Schulung Bedienpersonal / Operator training', 'Tag', 88000, 120000], ['Reisekosten pauschal / Travel expenses, flat rate', 'Pausch.', 25000, 60000],
];

function beleg(r, i) {
  const dienst = i === 2 || i === 4;
  const name = r.wahl(VERKAEUFER);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(STRASSEN)} ${r.zahl(1, 90)}`;
  const k = r.wahl(KUNDEN);
  const kUst = k.ust(r);
  const d = datum(r);
  const pool = dienst ? DIENSTE : WAREN;
  const liste = [];
  for (const [text, einheit, von, bis] of pool) {
    if (liste.length >= 2 && !r.ja(0.5)) continue;
    const menge = einheit === 'm' || einheit === 'kg' ? r.zahl(5, 120) : einheit === 'Std.' ? r.zahl(2, 24) / 2 : einheit === 'Tag' ? r.zahl(1, 3) : einheit === 'Pausch.' ? 1 : r.zahl(1, 40);
    const preis = r.zahl(von, bis);
    liste.push({ text, einheit, menge, preis, netto: runden(menge * preis), satz: 0 });
  }
  const s = summen(liste);
  const nummer = r.wahl([`${d.iso.slice(0, 4)}${String(r.zahl(1, 9999)).padStart(5, '0')}`, `EX-${r.zahl(10000, 99999)}`, `RE ${r.zahl(1000, 9999)}/${d.iso.slice(2, 4)}`]);
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name, ustIdNr: ust }, kaeufer: { name: k.name }, ...s, iban: konto, positionen: liste };
  const menge = (m) => String(m).replace('.', ',');
  const grund = dienst
    ? 'Steuerschuldnerschaft des Leistungsempfängers (§ 13b UStG, Art. 196 MwStSystRL) / Reverse charge: VAT to be accounted for by the recipient'
    : 'Steuerfreie innergemeinschaftliche Lieferung nach § 4 Nr. 1b UStG / VAT-exempt intra-Community supply (Art. 138 Directive 2006/112/EC)';
  const html = seite(
    `body { font-family: 'DejaVu Sans', sans-serif; font-size: 8.5pt; }
.kopf { display: flex; justify-content: space-between; border-bottom: 3px solid #234; padding-bottom: 3mm; }
.firma { font-size: 15pt; font-weight: bold; color: #234; } .adr { margin-top: 10mm; line-height: 1.4; }
.daten { position: absolute; right: 20mm; top: 42mm; width: 82mm; } .daten td { padding: 0.5mm 1.5mm; } .daten td:first-child { color: #555; }
h1 { margin-top: 14mm; font-size: 14pt; } th { font-size: 7.5pt; background: #234; color: #fff; } td { border-bottom: 1px solid #ddd; }
.summen { width: 95mm; } .summen td { border: none; } .hinweis { border: 1px solid #234; padding: 2mm; margin-top: 5mm; }`,
    `<div class="blatt">
<div class="kopf"><div class="firma">${esc(name)}</div><div class="klein">${esc(strasse)}<br>${plz} ${esc(ort)} · Deutschland / Germany<br>Tel. +49 ${r.zahl(30, 999)} ${r.zahl(10000, 999999)}</div></div>
<div class="adr"><span class="klein">${esc(name)} · ${esc(strasse)} · D-${plz} ${esc(ort)}</span><br>${esc(k.name)}<br>${esc(r.wahl(['Industrieweg', 'Havenstraat', 'Rue du Port', 'Gewerbepark']))} ${r.zahl(1, 80)}<br>${esc(k.ort[0])} ${esc(k.ort[1])}<br>${esc(k.ort[2])}<br>USt-IdNr. / VAT No.: ${kUst}</div>
<table class="daten">
<tr><td>Rechnungs-Nr. / Invoice No.</td><td>${esc(nummer)}</td></tr>
<tr><td>Datum / Date</td><td>${d.de}</td></tr>
<tr><td>Kunden-Nr. / Customer No.</td><td>${r.zahl(20000, 29999)}</td></tr>
<tr><td>Ihre Bestellung / Your order</td><td>PO-${r.zahl(1000, 99999)}</td></tr>
<tr><td>Lieferbedingung / Incoterms</td><td>${r.wahl(['DAP', 'FCA', 'EXW'])} 2020</td></tr>
</table>
<h1>Rechnung / Invoice</h1>
<table><tr><th>Pos.</th><th>Bezeichnung / Description</th><th class="r">Menge / Qty</th><th>Einheit / Unit</th><th class="r">Einzelpreis / Unit price EUR</th><th class="r">Gesamt / Total EUR</th></tr>
${liste.map((p, n) => `<tr><td>${n + 1}</td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`).join('')}
</table>
<table class="summen">
<tr><td>Nettobetrag / Net amount</td><td class="r">${betrag(s.netto)} EUR</td></tr>
<tr><td>USt. / VAT 0 %</td><td class="r">${betrag(s.steuer)} EUR</td></tr>
<tr><td><b>Rechnungsbetrag / Invoice total</b></td><td class="r"><b>${betrag(s.brutto)} EUR</b></td></tr>
</table>
<div class="hinweis">${esc(grund)}</div>
<p>Zahlungsbedingung / Terms of payment: ${r.wahl([14, 30])} Tage netto / days net.<br>
Bankverbindung / Bank details: ${esc(r.wahl(['Commerzbank AG', 'Deutsche Bank AG', 'Sparkasse']))}, IBAN ${ibanGruppen(konto)}, BIC ${r.wahl(['COBADEFFXXX', 'DEUTDEFFXXX', 'NOLADE21XXX'])}</p>
<div class="fuss"><div>${esc(name)}<br>Sitz / Registered office: ${esc(ort)}</div><div>USt-IdNr. / VAT No.: ${ust}<br>Amtsgericht ${esc(ort)} HRB ${r.zahl(1000, 99999)}</div><div>Geschäftsführer / Managing director:<br>${esc(r.wahl(['Dr. Ingo Brandl', 'Karin Lautenbach', 'Pieter Jansen']))}</div></div>
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'zweisprachig', beleg };
