// A consumer web shop's invoice: the brand as a coloured banner, the
// company's legal name only in the small sender line and the footer; the
// billing and the shipping address side by side under their labels, the
// order data in a grey box (invoice number and date, order number and date,
// customer number, payment method); every price in the items table is a
// gross price, the rate in a column of its own; the totals say what VAT the
// gross sum contains ("enthaltene MwSt. 19 %: 3,19 €"), per rate; the
// shipping either as a row of the table or as a line of the totals. The
// truth is what the e-invoice carries: net prices and net amounts, the
// shipping a charge (in the net total, not an item) where it stands in the
// totals. The prices are chosen so that gross and net both come out in
// whole cents.
import { betrag, datum, esc, iban, ibanGruppen, ORTE, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { summen, wahrheit } from './gemeinsam.mjs';

const SHOPS = [
  { marke: 'gartenkiste', name: 'Gartenkiste Versandhandel GmbH', farbe: '#2f6b3a' },
  { marke: 'KAFFEEWERK', name: 'Kaffeewerk Rösterei & Handel GmbH', farbe: '#5b3a29' },
  { marke: 'tierfreund24', name: 'Tierfreund24 e-Commerce UG (haftungsbeschränkt)', farbe: '#1d5fa8' },
];
// Articles with their net price in whole euros and their rate.
const ARTIKEL = [
  ['Gießkanne Zink 10 l', 25, 19], ['Rosenschere Profi', 21, 19], ['Pflanzerde torffrei 40 l', 8, 19],
  ['Vogelhaus Kiefer natur', 34, 19], ['Solarleuchte Kugel 30 cm', 17, 19], ['Hochbeet Lärche 120 x 80 cm', 126, 19],
  ['Kaffee Crema ganze Bohne 1 kg', 18, 7], ['Espresso Forte 500 g', 9, 7], ['Milchaufschäumer elektrisch', 42, 19],
  ['Hundefutter Lamm & Reis 4 kg', 23, 7], ['Katzenkratzbaum Deluxe', 79, 19], ['Buch: Der Naturgarten', 22, 7],
  ['Bio-Kräutersamen Set (6 Sorten)', 6, 7], ['Leine Nylon 2 m', 12, 19], ['Thermobecher Edelstahl 0,4 l', 15, 19],
];
const KUNDEN = ['Sabine Krause', 'Mehmet Aydın', 'Laura Hoffmann', 'Thomas Bergmann', 'Annika Vogt', 'Dr. Helmut Rieger',
  'Svenja Claußen', 'Marco Lehmann'];

const brutto = (c, satz) => (c * (100 + satz)) / 100;

function beleg(r, i) {
  const shop = SHOPS[i % SHOPS.length];
  const d = datum(r);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(STRASSEN)} ${r.zahl(1, 90)}`;
  const kunde = r.wahl(KUNDEN);
  const kAdr = [`${r.wahl(STRASSEN)} ${r.zahl(1, 150)}`, r.wahl(ORTE).join(' ')];
  const lAdr = r.ja(0.5) ? kAdr : [`Packstation ${r.zahl(100, 299)}`, r.wahl(ORTE).join(' ')];
  const liste = [];
  const genommen = new Set();
  for (let n = r.zahl(1, 5); liste.length < n; ) {
    const [text, euro, satz] = r.wahl(ARTIKEL);
    if (genommen.has(text)) continue;
    genommen.add(text);
    const menge = r.ja(0.6) ? 1 : r.zahl(2, 6);
    liste.push({ text, menge, preis: euro * 100, netto: menge * euro * 100, satz, nr: `${r.zahl(100000, 999999)}` });
  }
  // Shipping 5,95 € gross at 19 %, free above a sum; as a row for even numbers.
  const frei = liste.reduce((s, p) => s + p.netto, 0) > 10000;
  const versandZeile = i % 2 === 0;
  const versand = frei ? null : { text: 'Versandkosten DHL Paket', menge: 1, preis: 500, netto: 500, satz: 19, nr: 'VERSAND' };
  const positionen = versand && versandZeile ? [...liste, versand] : liste;
  const s = summen(versand ? [...liste, versand] : liste);
  const mit7 = s.steuern.length > 1 || s.steuern[0].satz !== 19;
  const nummer = r.wahl([`RE-${d.iso.slice(0, 4)}-${String(r.zahl(1, 99999)).padStart(6, '0')}`, `${r.zahl(200000000, 299999999)}`, `DE${d.iso.slice(2, 4)}-${r.zahl(100000, 999999)}`]);
  const tag = new Date(`${d.iso}T12:00:00Z`);
  tag.setUTCDate(tag.getUTCDate() - r.zahl(1, 4));
  const bestellt = tag.toISOString().slice(0, 10).split('-').reverse().join('.');
  const konto = iban(r);
  const ust = ustId(r);
  const bank = r.wahl(['Sparkasse', 'Volksbank', 'Postbank', 'Commerzbank']);
  const re = {
    nummer,
    datum: d,
    verkaeufer: { name: shop.name, ustIdNr: ust },
    kaeufer: { name: kunde },
    ...s,
    iban: konto,
    positionen,
  };
  const zeilen = positionen
    .map((p) => `<tr><td>${esc(p.text)}<div class="nr">Art.-Nr. ${p.nr}</div></td><td class="r">${p.menge}</td>${mit7 ? `<td class="r">${p.satz} %</td>` : ''}<td class="r">${betrag(brutto(p.preis, p.satz))} €</td><td class="r">${betrag(brutto(p.netto, p.satz))} €</td></tr>`)
    .join('');
  const warenwert = positionen.reduce((sum, p) => sum + brutto(p.netto, p.satz), 0);
  const versandText = versand ? `${betrag(brutto(versand.netto, 19))} €` : '0,00 €';
  const html = seite(
    `body { font-family: 'Lato', sans-serif; font-size: 9.5pt; }
.band { background: ${shop.farbe}; color: #fff; padding: 7mm 20mm 7mm 25mm; font-size: 22pt; font-weight: bold; margin: -15mm -20mm 8mm -25mm; }
.band span { font-size: 9pt; font-weight: normal; float: right; margin-top: 4mm; }
.absender { font-size: 7pt; color: #555; margin-bottom: 2mm; }
.adressen { display: flex; gap: 10mm; } .adressen div { width: 52mm; } .adressen b { font-size: 8pt; color: #555; }
.box { position: absolute; right: 20mm; top: 38mm; width: 68mm; background: #eee; border-radius: 2mm; padding: 3mm; font-size: 8.5pt; }
.box td { padding: 0.4mm 1mm; }
h1 { margin-top: 16mm; font-weight: normal; color: ${shop.farbe}; }
.waren th { background: #eee; border: none; } .waren td { border-bottom: 1px solid #ddd; } .nr { font-size: 7pt; color: #777; }
.summen td { padding: 0.8mm 1.5mm; } .gross td { border-top: 2px solid #333; font-size: 11pt; font-weight: bold; }
.enth td { color: #444; font-size: 8.5pt; }`,
    `<div class="blatt">
<div class="band">${esc(shop.marke)}<span>Ihr Online-Shop seit ${r.zahl(2004, 2016)}</span></div>
<div class="absender">${esc(shop.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>
<div class="adressen">
<div><b>Rechnungsadresse</b><br>${esc(kunde)}<br>${esc(kAdr[0])}<br>${esc(kAdr[1])}</div>
<div><b>Lieferadresse</b><br>${esc(kunde)}<br>${esc(lAdr[0])}<br>${esc(lAdr[1])}</div>
</div>
<div class="box"><table>
<tr><td>Rechnungsnummer</td><td>${esc(nummer)}</td></tr>
<tr><td>Rechnungsdatum</td><td>${d.de}</td></tr>
<tr><td>Bestellnummer</td><td>${r.zahl(300, 399)}-${r.zahl(1000000, 9999999)}</td></tr>
<tr><td>Bestelldatum</td><td>${bestellt}</td></tr>
<tr><td>Kundennummer</td><td>K${r.zahl(100000, 999999)}</td></tr>
<tr><td>Zahlungsart</td><td>Kauf auf Rechnung</td></tr>
</table></div>
<h1>Rechnung</h1>
<p>Vielen Dank für Ihren Einkauf, ${esc(kunde)}! Wir haben Ihnen folgende Artikel geliefert (Lieferdatum entspricht Rechnungsdatum):</p>
<table class="waren"><tr><th>Artikel</th><th class="r">Anzahl</th>${mit7 ? '<th class="r">MwSt.</th>' : ''}<th class="r">Einzelpreis</th><th class="r">Gesamtpreis</th></tr>${zeilen}</table>
<table class="summen">
<tr><td>${versandZeile ? 'Summe' : 'Warenwert'}</td><td class="r">${betrag(warenwert)} €</td></tr>
${versandZeile ? '' : `<tr><td>Versandkosten</td><td class="r">${versandText}</td></tr>`}
<tr class="gross"><td>Gesamtbetrag</td><td class="r">${betrag(s.brutto)} €</td></tr>
${s.steuern.map((t) => `<tr class="enth"><td>enthaltene MwSt. ${t.satz} %</td><td class="r">${betrag(t.steuer)} €</td></tr>`).join('')}
</table>
<p>Alle Preise inkl. gesetzlicher MwSt. Bitte überweisen Sie den Gesamtbetrag innerhalb von 14 Tagen auf unser Konto bei der ${esc(bank)}:<br>IBAN ${ibanGruppen(konto)} · Verwendungszweck: ${esc(nummer)}</p>
<div class="fuss">
<div>${esc(shop.name)}<br>${esc(strasse)}<br>${plz} ${esc(ort)}</div>
<div>Geschäftsführung: ${esc(r.wahl(['Lena Marx', 'Oliver Degen', 'Yusuf Kaya']))}<br>Amtsgericht ${esc(ort)} HRB ${r.zahl(10000, 99999)}<br>USt-IdNr.: ${ust}</div>
<div>kundenservice@${esc(shop.marke.toLowerCase())}.de<br>Widerrufsrecht: siehe AGB</div>
</div>
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'shop', beleg };
