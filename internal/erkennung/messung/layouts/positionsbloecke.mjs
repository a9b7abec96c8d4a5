import { betrag, esc, ibanGruppen, seite } from './grund.mjs';

// Label–value document as e-invoice viewers and some accounting exports print
// it: sections "Rechnungssteller" / "Rechnungsempfänger" whose lines are
// "Label: Wert" pairs, then every item as a block of its own ("Position 1"
// with labelled lines for description, article number, GTIN, quantity with
// its unit, price and net), the VAT breakdown per rate and the payment terms
// with a due date.
const mengeEinheit = (p) => `${p.menge.toFixed(2).replace('.', ',')} ${p.einheit}`;

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const [vt, kt] = r.wahl([
    ['Rechnungssteller', 'Rechnungsempfänger'],
    ['Verkäufer', 'Käufer'],
    ['Lieferant', 'Leistungsempfänger'],
  ]);
  const nameLabel = r.wahl(['Firma', 'Name', 'Firmenname']);
  const zeile = (l, w) => `<tr><td class="l">${l}:</td><td>${w}</td></tr>`;
  const partei = (titel, p, extra) => `<div class="abschnitt"><div class="titel">${titel}</div><table class="kv">
${zeile(nameLabel, esc(p.name))}
${zeile('Straße', esc(p.strasse))}
${zeile('PLZ / Ort', `${p.plz} ${esc(p.ort)}`)}
${zeile('Land', 'DE')}
${extra}</table></div>`;
  const bloecke = re.positionen
    .map((p) => `<div class="pos"><div class="titel">Position ${p.nr}</div><table class="kv">
${zeile('Bezeichnung', esc(p.text))}
${zeile('Art-Nr', p.artikel)}
${r.ja(0.5) ? zeile('GTIN', `40${String(r.zahl(10000000, 99999999))}${r.zahl(100, 999)}`) : ''}
${zeile('Menge', esc(mengeEinheit(p)))}
${zeile('Einzelpreis (netto)', `${betrag(p.preis)} EUR`)}
${zeile('Steuersatz', `${p.satz} %`)}
${zeile('Nettobetrag', `${betrag(p.netto)} EUR`)}
</table></div>`)
    .join('');
  const steuern = re.steuern
    .map((s) => `<tr><td>${s.satz} %</td><td class="r">${betrag(s.basis)} EUR</td><td class="r">${betrag(s.steuer)} EUR</td></tr>`)
    .join('');
  const tage = r.wahl([10, 14, 30]);
  const faellig = new Date(`${re.datum.iso}T12:00:00Z`);
  faellig.setUTCDate(faellig.getUTCDate() + tage);
  const f = faellig.toISOString().slice(0, 10).split('-').reverse().join('.');
  return seite(
    `.abschnitt, .pos { margin-bottom: 4mm; } .titel { font-weight: bold; border-bottom: 1px solid #999; margin-bottom: 1mm; }
     .kv td { padding: 0.3mm 1mm; } .kv td.l { width: 45mm; color: #333; } .pos { page-break-inside: avoid; }`,
    `<div class="blatt">
<h1>Rechnung</h1>
<table class="kv">
${zeile('Rechnungsnummer', re.nummer)}
${zeile('Rechnungsdatum', re.datum.de)}
${zeile('Kundennummer', re.kundennummer)}
${zeile('Währung', 'EUR')}
</table><br>
${partei(vt, v, `${v.ustIdNr ? zeile('USt-IdNr.', v.ustIdNr) : ''}${zeile('Steuernummer', v.steuernummer)}`)}
${partei(kt, k, re.abteilung ? zeile('Abteilung', esc(re.abteilung)) : '')}
<div class="titel">Positionen</div>
${bloecke}
<div class="abschnitt"><div class="titel">Umsatzsteuer</div>
<table style="width:120mm"><tr><th>Steuersatz</th><th class="r">Bemessungsgrundlage</th><th class="r">Steuerbetrag</th></tr>${steuern}</table></div>
<div class="abschnitt"><div class="titel">Gesamtbeträge</div><table class="kv">
${zeile('Summe der Nettobeträge', `${betrag(re.netto)} EUR`)}
${zeile('Summe Umsatzsteuer', `${betrag(re.steuer)} EUR`)}
${zeile('Gesamtbetrag brutto', `${betrag(re.brutto)} EUR`)}
${zeile('Zahlbetrag', `${betrag(re.brutto)} EUR`)}
</table></div>
<div class="abschnitt"><div class="titel">Zahlungsinformationen</div><table class="kv">
${zeile('Zahlungsziel', `${tage} Tage`)}
${zeile('Fälligkeitsdatum', f)}
${zeile('Kontoinhaber', esc(v.name))}
${zeile('IBAN', ibanGruppen(re.iban))}
${zeile('BIC', `${re.bank.slice(0, 4).toUpperCase()}DEXX`)}
</table></div>
</div>`,
  );
}

export default { name: 'positionsbloecke', html, nummer: (r) => `R${r.zahl(2022, 2025)}-${r.zahl(1000, 9999)}`, satz: { anzahl: [2, 5], saetze: [19, 7] } };
