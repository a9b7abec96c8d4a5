import { esc, ibanGruppen, seite, vermerkt } from './grund.mjs';
import { amount, englischesDatum } from './beleg_hilfe.mjs';

// A software vendor's invoice in English to a German customer, amounts
// written the English way ("1,234.56"): "Invoice" with "Invoice #" or
// "Invoice No.", "Invoice Date" and "Due Date", "Bill to"; the table
// "Description | Qty | Unit Price | Amount"; then "Subtotal", "VAT 19%",
// "Total" and "Amount due", sometimes after a credit already paid.
const PRODUKTE = [['Cloud Hosting Plan Business (monthly)', 4900, 19900], ['User licence Team Edition', 1200, 4500],
  ['Support package Premium', 9900, 29900], ['Additional storage 100 GB', 500, 1500], ['Onboarding workshop (remote)', 45000, 120000],
  ['API calls (per 10,000)', 200, 900]];

function anpassen(re, r) {
  for (const p of re.positionen) {
    const [text, von, bis] = r.wahl(PRODUKTE);
    p.text = text;
    p.preis = r.zahl(von, bis);
    p.menge = r.zahl(1, text.startsWith('User') || text.startsWith('API') ? 60 : 3);
    p.netto = p.menge * p.preis;
    p.satz = 19;
  }
  re.netto = re.positionen.reduce((s, p) => s + p.netto, 0);
  re.steuer = Math.round((re.netto * 19) / 100);
  re.steuern = [{ satz: 19, basis: re.netto, steuer: re.steuer }];
  re.brutto = re.netto + re.steuer;
  re.gezahlt = r.ja(0.3) ? Math.min(r.wahl([5000, 10000, 2500]), re.brutto) : 0;
  re.zahlbetrag = re.brutto - re.gezahlt;
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const zeilen = re.positionen
    .map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${p.menge}</td><td class="r">${amount(p.preis)}</td><td class="r">${amount(p.netto)}</td></tr>`)
    .join('');
  const waehrung = r.wahl(['€', 'EUR ']);
  return seite(
    `.oben { display: flex; justify-content: space-between; margin-bottom: 12mm; } .logo { font-size: 18pt; font-weight: bold; color: #1a5; }
     .daten td { padding: 0.3mm 1.5mm; }`,
    `<div class="blatt">
<div class="oben"><div class="logo">${esc(v.name)}</div>
<div class="klein" style="text-align:right">${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}, Germany<br>${esc(vermerkt(re, 'email', `billing@${v.name.split(' ')[0].toLowerCase().replace(/[^a-z]/g, '')}.io`))}</div></div>
<h1>Invoice</h1>
<div style="display:flex;justify-content:space-between;margin-bottom:8mm">
<div><b>Bill to</b><br>${esc(k.name)}<br>${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}<br>Germany</div>
<table class="daten" style="width:75mm"><tr><td>${r.wahl(['Invoice #', 'Invoice No.', 'Invoice number'])}</td><td>${re.nummer}</td></tr>
<tr><td>Invoice Date</td><td>${englischesDatum(re.datum.iso, r)}</td></tr>
<tr><td>Customer ID</td><td>${re.kundennummer}</td></tr></table></div>
<table><tr><th>Description</th><th class="r">Qty</th><th class="r">Unit Price</th><th class="r">Amount</th></tr>${zeilen}</table>
<table class="summen" style="width:90mm"><tr><td>Subtotal</td><td class="r">${waehrung}${amount(re.netto)}</td></tr>
<tr><td>VAT 19%</td><td class="r">${waehrung}${amount(re.steuer)}</td></tr>
<tr><td>Total</td><td class="r">${waehrung}${amount(re.brutto)}</td></tr>
${re.gezahlt ? `<tr><td>Credit applied</td><td class="r">-${waehrung}${amount(re.gezahlt)}</td></tr>` : ''}
<tr><td><b>Amount due</b></td><td class="r"><b>${waehrung}${amount(re.zahlbetrag)}</b></td></tr></table>
<p>Payment is due within 14 days. Please transfer the amount due to ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.</p>
<div class="fuss"><div>${esc(v.name)}<br>Registered at Amtsgericht ${esc(v.ort)}</div><div>VAT ID ${v.ustIdNr}</div><div>Questions? Reply to this e-mail.</div></div>
</div>`,
  );
}

export default { name: 'beleg_software', html, anpassen, einheit: false, nummer: (r) => `${String.fromCharCode(65 + r.zahl(0, 25))}${String.fromCharCode(65 + r.zahl(0, 25))}${r.zahl(1000, 9999)}-${String(r.zahl(1, 999)).padStart(4, '0')}`, satz: { anzahl: [1, 4], art: 'leistung' } };
