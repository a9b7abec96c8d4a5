import { esc, seite } from './grund.mjs';
import { amount, englischesDatum } from './beleg_hilfe.mjs';

// An Irish supplier's invoice in English to a German firm under the reverse
// charge: the supplier's VAT number ("IE…") and the customer's, "INVOICE"
// with "Invoice No." and "Date", the table "Item | Description | Qty | Unit
// Price | Amount" with amounts written the English way, then "Subtotal",
// "VAT 0% (reverse charge)" and "Total due EUR", the note on the reverse
// charge and the bank with an Irish IBAN.
const LIEFERANTEN = [['Liffey Components Ltd', 'Dublin 2'], ['Shannon Precision Tools Ltd', 'Limerick'],
  ['Atlantic Packaging Solutions Ltd', 'Galway'], ['Corrib Data Systems DAC', 'Galway']];
const ARTIKEL = [['Machined aluminium bracket, type B', 1250, 8900], ['Sensor housing IP67', 2400, 6900],
  ['Corrugated shipping box 600x400', 120, 450], ['Consulting day, on site', 85000, 120000], ['Cable harness 2 m', 990, 3400],
  ['Software maintenance, annual', 48000, 150000]];
const BUCHSTABEN = 'ABCDEFGHIJKLMNOPQRSTUVW';

// An Irish VAT number: seven digits and a check letter (weights 8 … 2).
function ieUstId(r) {
  const d = Array.from({ length: 7 }, () => r.zahl(0, 9));
  const s = d.reduce((a, x, i) => a + x * (8 - i), 0);
  return `IE${d.join('')}${'WABCDEFGHIJKLMNOPQRSTUV'[s % 23]}`;
}

function ieIban(r) {
  const bank = `${r.wahl(['AIBK', 'BOFI'])}${String(r.zahl(100000, 999999))}`;
  let konto = '';
  for (let i = 0; i < 8; i++) konto += r.zahl(0, 9);
  const ziffern = `${bank}${konto}IE00`.replace(/[A-Z]/g, (c) => String(c.charCodeAt(0) - 55));
  const pruef = 98n - (BigInt(ziffern) % 97n);
  return `IE${String(pruef).padStart(2, '0')}${bank}${konto}`;
}

function anpassen(re, r) {
  const [name, ort] = r.wahl(LIEFERANTEN);
  re.verkaeufer = { ...re.verkaeufer, name, strasse: `Unit ${r.zahl(1, 40)}, ${r.wahl(['Park West', 'Eastpoint Business Park', 'Ballybrit Industrial Estate'])}`, plz: '', ort, ustIdNr: ieUstId(r) };
  re.kaeuferUstId = `DE${r.zahl(100000000, 999999999)}`;
  for (const p of re.positionen) {
    const [text, von, bis] = r.wahl(ARTIKEL);
    p.text = text;
    p.artikel = `${BUCHSTABEN[r.zahl(0, 22)]}${r.zahl(1000, 9999)}`;
    p.preis = r.zahl(von, bis);
    p.menge = text.startsWith('Consulting') || text.startsWith('Software') ? r.zahl(1, 3) : r.zahl(10, 500);
    p.netto = p.menge * p.preis;
    p.satz = 0;
  }
  re.netto = re.positionen.reduce((s, p) => s + p.netto, 0);
  re.steuer = 0;
  re.steuern = [];
  re.brutto = re.netto;
  re.iban = ieIban(r);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.artikel}</td><td>${esc(p.text)}</td><td class="r">${p.menge}</td><td class="r">${amount(p.preis)}</td><td class="r">${amount(p.netto)}</td></tr>`)
    .join('');
  return seite(
    `.oben { display: flex; justify-content: space-between; margin-bottom: 12mm; } .daten td { padding: 0.3mm 1.5mm; }`,
    `<div class="blatt">
<div class="oben"><div><b style="font-size:14pt">${esc(v.name)}</b><br>${esc(v.strasse)}<br>${esc(v.ort)}, Ireland<br>VAT No. ${v.ustIdNr}</div>
<div style="font-size:20pt;font-weight:bold">INVOICE</div></div>
<div style="display:flex;justify-content:space-between;margin-bottom:8mm">
<div><b>Invoice to</b><br>${esc(k.name)}<br>${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}<br>Germany<br>Customer VAT No. ${re.kaeuferUstId}</div>
<table class="daten" style="width:70mm"><tr><td>Invoice No.</td><td>${re.nummer}</td></tr><tr><td>Date</td><td>${englischesDatum(re.datum.iso, r)}</td></tr>
<tr><td>Your ref.</td><td>PO ${r.zahl(10000, 99999)}</td></tr><tr><td>Terms</td><td>30 days</td></tr></table></div>
<table><tr><th>Item</th><th>Description</th><th class="r">Qty</th><th class="r">Unit Price</th><th class="r">Amount</th></tr>${zeilen}</table>
<table class="summen" style="width:95mm"><tr><td>Subtotal</td><td class="r">${amount(re.netto)}</td></tr>
<tr><td>VAT 0% (reverse charge)</td><td class="r">0.00</td></tr>
<tr><td><b>Total due EUR</b></td><td class="r"><b>${amount(re.brutto)}</b></td></tr></table>
<p class="klein">Reverse charge: VAT to be accounted for by the recipient, Article 196 Council Directive 2006/112/EC.</p>
<div class="fuss"><div>${esc(v.name)} · Registered in Ireland No. ${r.zahl(100000, 699999)}</div><div>${r.wahl(['AIB', 'Bank of Ireland'])}<br>IBAN ${re.iban.replace(/(.{4})/g, '$1 ').trim()}</div></div>
</div>`,
  );
}

export default { name: 'beleg_irland', html, anpassen, einheit: false, nummer: (r) => `${r.zahl(10000, 99999)}`, satz: { anzahl: [1, 5], art: 'waren' } };
