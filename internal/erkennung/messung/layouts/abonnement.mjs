import { betrag, esc, ibanGruppen, runden, seite } from './grund.mjs';

// A software or hosting provider's monthly invoice: the customer and
// contract numbers and the billing month in a box at the right, a table
// "Beschreibung | Zeitraum | Menge | Einzelpreis | Betrag" whose period column
// holds the dates of each line's service between description and quantity,
// the quantity with units of the trade ("Nutzer", "Lizenzen", "GB"), the
// prices with the euro sign; the amount collected by direct debit.
const ARTIKEL = [
  ['Lizenz Professional', 'Nutzer', 1200, 4900], ['Lizenz Basic', 'Nutzer', 500, 1900],
  ['Cloud-Speicher zusätzlich', 'GB', 5, 30], ['Support-Paket Premium', 'Monat', 9900, 29900],
  ['Hosting Webserver M', 'Monat', 1990, 8990], ['E-Mail-Postfach', 'Postfächer', 199, 499],
  ['Telefonie-Nebenstelle', 'Stück', 290, 990], ['Datensicherung extern', 'GB', 8, 25],
];

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const [j, m] = re.datum.iso.split('-').map(Number);
  const monat = m === 1 ? 12 : m - 1;
  const jahr = m === 1 ? j - 1 : j;
  const letzter = new Date(Date.UTC(jahr, monat, 0)).getUTCDate();
  const zz = (t) => `${String(t).padStart(2, '0')}.${String(monat).padStart(2, '0')}.${jahr}`;
  for (const p of re.positionen) {
    const [text, einheit, von, bis] = r.wahl(ARTIKEL);
    p.text = text;
    p.einheit = einheit;
    p.menge = einheit === 'GB' ? 10 * r.zahl(1, 50) : einheit === 'Monat' ? 1 : r.zahl(1, 25);
    p.preis = r.zahl(von, bis);
    p.netto = runden(p.menge * p.preis);
    p.satz = 19;
    p.von = r.ja(0.8) ? 1 : r.zahl(2, 20);
  }
  re.netto = re.positionen.reduce((s, p) => s + p.netto, 0);
  re.steuer = runden((re.netto * 19) / 100);
  re.steuern = [{ satz: 19, basis: re.netto, steuer: re.steuer }];
  re.brutto = re.netto + re.steuer;
  const vertrag = `V-${r.zahl(100000, 999999)}`;
  const zeilen = re.positionen
    .map((p) => `<tr><td>${esc(p.text)}</td><td>${zz(p.von)} – ${zz(letzter)}</td><td class="r">${p.menge} ${esc(p.einheit)}</td><td class="r">${betrag(p.preis)} €</td><td class="r">${betrag(p.netto)} €</td></tr>`)
    .join('');
  return seite(
    `.logo { font-size: 20pt; font-weight: bold; color: #0a6; margin-bottom: 10mm; }
     .oben { display: flex; justify-content: space-between; height: 45mm; }
     .fenster { width: 85mm; }
     .box { background: #eef6f2; padding: 3mm 4mm; width: 70mm; font-size: 8.5pt; align-self: flex-start; }
     .box td { padding: 0.4mm 1mm; }
     th { background: #0a6; color: #fff; border: none; }
     .summen { width: 90mm; }`,
    `<div class="blatt">
<div class="logo">${esc(v.name)}</div>
<div class="oben">
<div class="fenster"><span class="klein" style="font-size:6pt">${esc(v.name)} | ${esc(v.strasse)} | ${v.plz} ${esc(v.ort)}</span><br><br>
${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div>
<table class="box">
<tr><td>Rechnungsnummer</td><td>${re.nummer}</td></tr>
<tr><td>Rechnungsdatum</td><td>${re.datum.de}</td></tr>
<tr><td>Kundennummer</td><td>${re.kundennummer}</td></tr>
<tr><td>Vertragsnummer</td><td>${vertrag}</td></tr>
<tr><td>Abrechnungsmonat</td><td>${String(monat).padStart(2, '0')}/${jahr}</td></tr>
</table>
</div>
<h1>Ihre Rechnung</h1>
<p>Guten Tag,<br>für Ihre gebuchten Leistungen im Abrechnungsmonat stellen wir Ihnen folgende Beträge in Rechnung:</p>
<table><tr><th>Beschreibung</th><th>Zeitraum</th><th class="r">Menge</th><th class="r">Einzelpreis</th><th class="r">Betrag</th></tr>
${zeilen}</table>
<table class="summen">
<tr><td>Summe netto</td><td class="r">${betrag(re.netto)} €</td></tr>
<tr><td>Umsatzsteuer 19 %</td><td class="r">${betrag(re.steuer)} €</td></tr>
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr>
</table>
<p>Der Rechnungsbetrag wird mit der SEPA-Lastschrift zum Mandat ${vertrag}-01 frühestens am ${re.datum.de} von Ihrem Konto eingezogen.
Bitte sorgen Sie für ausreichende Deckung.</p>
<div class="fuss">
<div>${esc(v.name)}<br>${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}</div>
<div>Amtsgericht ${esc(v.ort)} HRB ${r.zahl(1000, 99999)}<br>USt-IdNr. ${v.ustIdNr}</div>
<div>${esc(re.bank)}<br>IBAN ${ibanGruppen(re.iban)}<br>Gläubiger-ID DE${r.zahl(10, 99)}ZZZ0000${r.zahl(1000000, 9999999)}</div>
</div>
</div>`,
  );
}

export default { name: 'abonnement', html, nummer: (r) => `INV-${r.zahl(2022, 2025)}${String(r.zahl(1, 12)).padStart(2, '0')}-${r.zahl(10000, 99999)}`, satz: { anzahl: [1, 6], art: 'leistung' } };
