import { betrag, esc, ibanGruppen, menge, seite, vermerkt } from './grund.mjs';

// A German company's invoice to a customer abroad, printed with English
// labels: "INVOICE" in large letters, the letterhead with the legal name at
// the right, a "Bill to" block, "Invoice No.", "Invoice Date" (the date
// written the English way or as digits), "Customer No.", "Your order",
// "Delivery date", "Payment terms" and "Due date", totals as "Net amount",
// "VAT 19 %" and "Total"; VAT id and bank in the footer.
const MONATE = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December'];
const KURZ = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const [j, m, t] = re.datum.iso.split('-').map(Number);
  const datum = r.wahl([`${MONATE[m - 1]} ${t}, ${j}`, `${t} ${KURZ[m - 1]} ${j}`, re.datum.de, re.datum.iso]);
  const faellig = r.wahl([14, 30]);
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.nr}</td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  const steuer = re.steuern.map((s) => `<tr><td>VAT ${s.satz} %</td><td class="r">${betrag(s.steuer)} EUR</td></tr>`).join('');
  return seite(
    `.oben { display: flex; justify-content: space-between; margin-bottom: 10mm; }
     .titel { font-size: 24pt; font-weight: bold; color: #246; }
     .kopf { text-align: right; font-size: 8.5pt; }
     .mitte { display: flex; justify-content: space-between; margin-bottom: 8mm; }
     .daten td { padding: 0.4mm 1.5mm; font-size: 8.5pt; }
     .l { font-size: 7pt; color: #666; text-transform: uppercase; }`,
    `<div class="blatt">
<div class="oben"><div class="titel">INVOICE</div>
<div class="kopf"><b>${esc(v.name)}</b><br>${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}<br>Germany<br>Phone ${vermerkt(re, 'telefon', `+49 ${r.zahl(30, 999)} ${r.zahl(10000, 999999)}`)}</div></div>
<div class="mitte">
<div><div class="l">${r.wahl(['Bill to', 'Billed to', 'Invoice to'])}</div>${esc(k.name)}<br>${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div>
<table class="daten" style="width:80mm">
<tr><td>Invoice No.</td><td>${re.nummer}</td></tr>
<tr><td>Invoice Date</td><td>${datum}</td></tr>
<tr><td>Customer No.</td><td>${re.kundennummer}</td></tr>
<tr><td>Your order</td><td>${r.zahl(100000, 999999)}</td></tr>
<tr><td>Payment terms</td><td>${faellig} days net</td></tr>
</table></div>
<table><tr><th>No.</th><th>Description</th><th class="r">Qty</th><th class="r">Unit price</th><th class="r">Amount</th></tr>${zeilen}</table>
<table class="summen"><tr><td>Net amount</td><td class="r">${betrag(re.netto)} EUR</td></tr>${steuer}
<tr><td><b>Total</b></td><td class="r"><b>${betrag(re.brutto)} EUR</b></td></tr></table>
<p>Please transfer the amount within ${faellig} days, quoting the invoice number.</p>
<div class="fuss">
<div>${esc(v.name)}<br>Managing Director: ${esc(r.wahl(['Jana Roth', 'Lukas Brenner', 'Felix Hartung']))}</div>
<div>${v.ustIdNr ? `VAT ID: ${v.ustIdNr}` : `Tax No.: ${v.steuernummer}`}<br>${esc(vermerkt(re, 'email', `invoice@${v.name.split(' ')[0].toLowerCase().replace(/[^a-zäöü]/g, '')}.de`))}</div>
<div>${esc(re.bank)}<br>IBAN: ${ibanGruppen(re.iban)}<br>BIC: ${vermerkt(re, 'bic', `${re.bank.slice(0, 4).toUpperCase()}DEFFXXX`)}</div>
</div>
</div>`,
  );
}

export default { name: 'kopf_englisch', html, nummer: (r) => `INV-${r.zahl(2022, 2025)}-${r.zahl(1000, 9999)}`, einheit: false, satz: { anzahl: [1, 5] } };
