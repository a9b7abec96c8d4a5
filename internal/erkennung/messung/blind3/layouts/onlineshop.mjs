// An online shop's invoice for an order by a business customer, as the shop
// system prints it: the shop's logo and a thank-you line, billing and
// delivery address side by side under their labels, the order data in a
// row of label/value pairs (order number, order date, invoice number,
// invoice date = delivery date, customer number, payment method); the items
// with article number, quantity, net unit price, VAT rate and net amount,
// books at 7 %, the rest at 19 %; under them the subtotal, a voucher code in
// per cent, shipping split over the rates, the net, VAT per rate and the
// total, then the payment already taken by the payment service and an open
// amount of nil; a footer with the shop's operator, register, VAT id, bank
// and the return address.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, summen, tageNach, wahrheit } from '../../blind2/layouts/gemeinsam.mjs';

const SHOPS = [
  { name: 'Wendler Versandhandel GmbH', logo: 'bürofix24', web: 'buerofix24.de' },
  { name: 'Kontor Fachversand GmbH & Co. KG', logo: 'KONTOR.shop', web: 'kontor-shop.de' },
  { name: 'Heimwerk Direkt GmbH', logo: 'HEIMWERK direkt', web: 'heimwerk-direkt.de' },
];
const ARTIKEL = [
  ['Akku-Bohrschrauber 18 V, 2 Akkus, Koffer', 12597, 19], ['Bitset 32-teilig', 1420, 19], ['Etikettendrucker Thermodirekt 4 Zoll', 18899, 19],
  ['Versandkarton 300x215x140 mm, 25 Stück', 2185, 19], ['Fachbuch: Handbuch Lohn und Gehalt 2025', 5981, 7], ['Ratgeber Arbeitssicherheit im Büro', 2336, 7],
  ['Kabeltrommel 25 m, 4-fach', 3268, 19], ['Schreibtischunterlage Leder schwarz', 2848, 19], ['Kalender Wandplaner 2025', 1112, 7],
  ['Klebeband braun 50 mm x 66 m, 6 Rollen', 1067, 19], ['Headset USB mono', 4193, 19], ['Erste-Hilfe-Koffer DIN 13157', 3479, 19],
];
const GUTSCHEINE = [['WILLKOMMEN10', 10], ['FRUEHLING5', 5], ['TREUE15', 15]];
const DIENSTE = ['PayNova', 'Kreditkarte', 'Sofortüberweisung'];

function beleg(r, i) {
  const shop = r.wahl(SHOPS);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(STRASSEN)} ${r.zahl(1, 120)}`;
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const pool = [...ARTIKEL];
  const positionen = [];
  for (let n = [2, 5, 3, 8, 1][i]; n > 0; n--) {
    const [text, preis, satz] = pool.splice(r.zahl(0, pool.length - 1), 1)[0];
    const menge = r.wahl([1, 1, 1, 2, 3, 5, 10]);
    positionen.push({ nr: `${r.zahl(100000, 999999)}`, text, menge, preis, netto: menge * preis, satz });
  }
  const [code, prozent] = i === 0 || i === 3 ? r.wahl(GUTSCHEINE) : [null, 0];
  const s = summen(positionen, { rabatt: prozent });
  // Shipping follows the goods: split over the rates by their share of the
  // discounted goods, the last rate taking what is left.
  const versand = s.positionsSumme - s.nachlass > 25000 ? 0 : r.wahl([495, 590, 690]);
  let rest = versand;
  s.steuern.forEach((t, k) => {
    const anteil = k === s.steuern.length - 1 ? rest : runden((versand * t.basis) / (s.netto || 1));
    rest -= anteil;
    t.basis += anteil;
    t.steuer = runden((t.basis * t.satz) / 100);
  });
  s.netto += versand;
  s.steuer = s.steuern.reduce((a, t) => a + t.steuer, 0);
  s.brutto = s.netto + s.steuer;
  const dienst = r.wahl(DIENSTE);
  const bezahlt = i !== 2;
  s.zahlbetrag = bezahlt ? 0 : s.brutto;
  const nummer = `${r.wahl(['R', 'RE', 'INV-DE-'])}${r.zahl(1000000, 9999999)}`;
  const bestellung = String(r.zahl(300000000, 399999999));
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: shop.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const kstr = `${r.wahl(STRASSEN)} ${r.zahl(1, 150)}`;
  const anders = r.ja(0.5);
  const zeilen = positionen.map((p, k) => `<tr><td>${k + 1}</td><td>${p.nr}</td><td>${esc(p.text)}</td><td class="r">${p.menge}</td><td class="r">${betrag(p.preis)} €</td><td class="r">${p.satz} %</td><td class="r">${betrag(p.netto)} €</td></tr>`).join('');
  const bestellt = tageNach(d, -r.zahl(1, 4));
  const html = seite(
    `body { font-family: 'DejaVu Sans', sans-serif; font-size: 8.6pt; color: #333; }
.logo { font-size: 21pt; font-weight: bold; color: #c2185b; } .danke { font-size: 8pt; color: #777; margin-bottom: 10mm; }
.adressen { display: flex; gap: 12mm; margin-bottom: 6mm; } .adressen div { width: 70mm; line-height: 1.4; } .adressen b { display: block; font-size: 7.5pt; color: #c2185b; text-transform: uppercase; margin-bottom: 1mm; }
.bestell { display: flex; flex-wrap: wrap; gap: 2mm 8mm; background: #fce4ec; padding: 2.5mm 3mm; margin-bottom: 5mm; } .bestell div span { color: #777; margin-right: 1.5mm; }
th { background: #333; color: #fff; font-size: 7.8pt; border: none; } tr:nth-child(odd) td { background: #fafafa; } .summen { width: 95mm; } .summen td.r { white-space: nowrap; }
.fuss { gap: 5mm; font-size: 7pt; }`,
    `<div class="blatt">
<div class="logo">${esc(shop.logo)}</div><div class="danke">Vielen Dank für Ihren Einkauf bei ${esc(shop.web)}!</div>
<div class="adressen"><div><b>Rechnungsadresse</b>${esc(kunde)}<br>${r.ja(0.5) ? `${esc(r.wahl(['Jana Roth', 'Tobias Wendt', 'Lukas Brenner']))}<br>` : ''}${esc(kstr)}<br>${kplz} ${esc(kort)}<br>Deutschland</div>
<div><b>Lieferadresse</b>${esc(kunde)}<br>${anders ? `${esc(r.wahl(['Lager', 'Filiale Nord', 'Wareneingang Tor 2']))}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${r.wahl(ORTE).join(' ')}` : `${esc(kstr)}<br>${kplz} ${esc(kort)}`}<br>Deutschland</div></div>
<h1>Rechnung</h1>
<div class="bestell"><div><span>Bestellnummer:</span>${bestellung}</div><div><span>Bestelldatum:</span>${bestellt}</div><div><span>Rechnungsnummer:</span>${nummer}</div>
<div><span>Rechnungsdatum:</span>${d.de}</div><div><span>Liefer-/Leistungsdatum:</span>${d.de}</div><div><span>Kundennummer:</span>${r.zahl(1000000, 9999999)}</div><div><span>Zahlungsart:</span>${esc(bezahlt ? dienst : 'Rechnung')}</div></div>
<table><tr><th>Pos.</th><th>Art.-Nr.</th><th>Artikel</th><th class="r">Anzahl</th><th class="r">Einzelpreis netto</th><th class="r">MwSt.</th><th class="r">Gesamt netto</th></tr>${zeilen}</table>
<table class="summen"><tr><td>Zwischensumme</td><td class="r">${betrag(s.positionsSumme)} €</td></tr>
${code ? `<tr><td>Gutschein ${code} (-${prozent} %)</td><td class="r">-${betrag(s.nachlass)} €</td></tr>` : ''}
<tr><td>Versandkosten${versand ? '' : ' (versandkostenfrei)'}</td><td class="r">${betrag(versand)} €</td></tr>
<tr><td>Summe netto</td><td class="r">${betrag(s.netto)} €</td></tr>
${s.steuern.map((t) => `<tr><td>zzgl. MwSt. ${t.satz} % auf ${betrag(t.basis)} €</td><td class="r">${betrag(t.steuer)} €</td></tr>`).join('')}
<tr><td><b>Gesamtsumme</b></td><td class="r"><b>${betrag(s.brutto)} €</b></td></tr>
${bezahlt ? `<tr><td>Bereits bezahlt per ${esc(dienst)} am ${bestellt}</td><td class="r">-${betrag(s.brutto)} €</td></tr><tr><td><b>Offener Betrag</b></td><td class="r"><b>0,00 €</b></td></tr>` : ''}</table>
<p>${bezahlt ? 'Der Rechnungsbetrag wurde bereits beglichen. Bitte nicht überweisen.' : `Bitte überweisen Sie den Rechnungsbetrag bis zum ${tageNach(d, 14)} unter Angabe der Rechnungsnummer auf unser unten genanntes Konto.`}
Sie haben Fragen zu Ihrer Bestellung? Unser Kundenservice ist unter service@${shop.web} für Sie da.</p>
<div class="fuss"><div>${esc(shop.logo)} ist ein Angebot der<br>${esc(shop.name)}<br>${esc(strasse)}, ${plz} ${esc(ort)}</div>
<div>Geschäftsführer: ${esc(r.wahl(['Frank Wendler', 'Meike Sommer', 'Oliver Grotjahn']))}<br>Amtsgericht ${esc(ort)} HR${shop.name.includes('KG') ? 'A' : 'B'} ${r.zahl(1000, 40000)}<br>USt-IdNr. ${ust}</div>
<div>${esc(r.wahl(['Commerzbank', 'Postbank', 'Sparkasse']))}<br>IBAN ${ibanGruppen(konto)}<br>Retouren: ${esc(shop.name.split(' ')[0])} Retourenzentrum, Postfach ${r.zahl(1000, 9999)}</div></div>
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'onlineshop', beleg };
