// A catering-equipment web shop's correction of an earlier invoice, as its
// shop system prints it: "Rechnungskorrektur" after part of an order came
// back, "Stornorechnung" cancelling a whole invoice, "Gutschrift" for a
// price reduced after damage in transport; the earlier invoice's number and
// date and the order number beside the document's own; dates as
// "17/10/2025"; the shop's name as a web address in the head; columns article
// number, article, quantity, unit price net, VAT rate, total net; the
// quantities and amounts of the credited lines negative, a restocking fee
// positive; sometimes food at 7 %, sometimes the first-order discount of the
// cancelled invoice given back; the refund as a negative total and a
// sentence on how it is paid back.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, datumsform, netto, summen, tageNach, wahrheit } from './gemeinsam.mjs';

const FIRMEN = [
  { name: 'Gastro-Profi Handelsgesellschaft mbH', marke: 'gastroprofi24.de', farbe: '#e65100' },
  { name: 'Küchenwelt Versand GmbH', marke: 'KÜCHENWELT', farbe: '#37474f' },
  { name: 'Hotelbedarf Ostermann KG', marke: 'ostermann-hotelbedarf.de', farbe: '#6a1b9a' },
];
const ARTIKEL = [
  ['Chafing Dish GN 1/1, Edelstahl, 9 l', 'CD-1109', 'Stk', 6490, 19], ['Gastronormbehälter GN 1/2, 65 mm, Edelstahl', 'GN12-065', 'Stk', 1190, 19],
  ['Kochtopf 20 l mit Deckel, Ø 32 cm', 'KT-2032', 'Stk', 8950, 19], ['Schneidebrett HACCP rot, 60 x 40 cm', 'SB-6040R', 'Stk', 2390, 19],
  ['Kochmesser 26 cm, POM-Griff', 'KM-26P', 'Stk', 3450, 19], ['Weinglas 0,2 l geeicht, Karton à 12 Stück', 'WG-020-12', 'Karton', 2880, 19],
  ['Servietten 3-lagig 40 x 40 cm, weiß', 'SV-4040W', 'Pack', 1790, 19], ['Tellerwärmer für 60 Teller, 2 Türen', 'TW-60', 'Stk', 41900, 19],
  ['Speisekartenmappe A4, Lederoptik', 'SK-A4L', 'Stk', 1250, 19], ['Kaffeebohnen Espresso Bar, 1 kg', 'KF-ESP1', 'Pack', 1690, 7],
];

function beleg(r, i) {
  const f = r.wahl(FIRMEN);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Logistikring', 'Gewerbepark Süd', 'Speicherstraße', 'Am Frachtzentrum'])} ${r.zahl(1, 30)}`;
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const original = tageNach(d, -r.zahl(8, 40));
  const art = ['Rechnungskorrektur', 'Stornorechnung', 'Gutschrift', 'Rechnungskorrektur', 'Stornorechnung'][i];
  const positionen = [];
  const zeilen = [];
  const zeile = (text, nr, menge, einheit, preis, satz) => {
    const p = { text, menge, einheit, preis, netto: netto(menge, preis), satz };
    positionen.push(p);
    zeilen.push(`<tr><td>${nr}</td><td>${esc(text)}</td><td class="r">${menge} ${einheit}</td><td class="r">${betrag(preis)} €</td><td class="r">${satz} %</td><td class="r">${betrag(p.netto)} €</td></tr>`);
  };
  const gewaehlt = [];
  const anzahl = [2, 5, 1, 3, 4][i];
  while (gewaehlt.length < anzahl) {
    const a = r.wahl(ARTIKEL);
    if (!gewaehlt.includes(a) && (i === 3 || a[4] === 19 || gewaehlt.length)) gewaehlt.push(a);
  }
  if (i === 3 && !gewaehlt.some((a) => a[4] === 7)) gewaehlt.push(ARTIKEL[9]);
  let grund = '';
  if (i === 2) {
    const [t, nr, , preis] = gewaehlt[0];
    const nachlass = Math.round((preis * r.wahl([15, 20, 30])) / 100);
    zeile(`Preisnachlass wegen Transportschaden: ${t}`, nr, -1, 'Stk', nachlass, 19);
    grund = 'Wie vereinbart schreiben wir Ihnen für die beim Transport beschädigte Ware einen Nachlass gut; die Ware verbleibt bei Ihnen.';
  } else {
    for (const [t, nr, einheit, preis, satz] of gewaehlt) zeile(t, nr, -r.zahl(1, i === 1 || i === 4 ? 6 : 3), einheit, preis, satz);
    if (i === 1 || i === 4) zeile('Versandkosten Spedition', 'VERSAND', -1, 'Stk', r.wahl([1990, 2990, 4900]), 19);
    if (i === 0) zeile('Wiedereinlagerungspauschale Rücksendung', 'RETOURE', 1, 'Stk', r.wahl([990, 1500]), 19);
    grund = i === 1 || i === 4 ? `Die Rechnung wird auf Ihren Wunsch vollständig storniert.` : 'Für die zurückgesandten Artikel schreiben wir Ihnen den Betrag gut.';
  }
  const rabatt = i === 4 ? 5 : 0;
  const s = summen(positionen, { rabatt });
  const kurz = { Rechnungskorrektur: 'RK', Stornorechnung: 'ST', Gutschrift: 'GS' }[art];
  const nummer = `${kurz}-${d.iso.slice(0, 4)}-${String(r.zahl(100, 99999)).padStart(6, '0')}`;
  const urNummer = `RE-${original.iso.slice(0, 4)}-${String(r.zahl(100000, 299999)).padStart(6, '0')}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const steuerZeilen = s.steuern.map((t) => `<tr><td>${rabatt ? `zzgl. ${t.satz} % MwSt. auf ${betrag(t.basis)} €` : `zzgl. ${t.satz} % MwSt.`}</td><td class="r">${betrag(t.steuer)} €</td></tr>`).join('');
  const weg = r.wahl(['auf das Konto, von dem Ihre Zahlung kam', 'über die bei der Bestellung gewählte Zahlungsart (PayPal)', 'mit Ihrer nächsten Rechnung']);
  const html = seite(
    `.fuss > div:last-child { white-space: nowrap; } body { font-size: 8.6pt; } .kopf { display: flex; justify-content: space-between; align-items: center; border-bottom: 3px solid ${f.farbe}; padding-bottom: 3mm; }
.marke { font-size: 19pt; font-weight: bold; color: ${f.farbe}; } .service { font-size: 7.5pt; text-align: right; }
.adr { margin-top: 10mm; height: 30mm; line-height: 1.45; } .absender { font-size: 6pt; text-decoration: underline; margin-bottom: 2mm; }
.zweispaltig { display: flex; justify-content: space-between; } .daten td { padding: 0.4mm 1.5mm; font-size: 8pt; }
h1 { font-size: 14pt; color: ${f.farbe}; margin-top: 6mm; } .bezug { background: #f5f5f5; padding: 2mm; margin-bottom: 4mm; }
th { background: ${f.farbe}; color: #fff; border: none; } td.r { white-space: nowrap; } tr:nth-child(odd) td { background: #fafafa; }
.summen .end td { font-weight: bold; border-top: 1.5px solid #111; }`,
    `<div class="blatt">
<div class="kopf"><div class="marke">${esc(f.marke)}</div><div class="service">Kundenservice Mo–Fr 8–18 Uhr<br>Tel. 0${r.zahl(200, 999)} ${r.zahl(100000, 999999)}<br>service@${esc(f.marke.toLowerCase().replace(/\.de$/, '').replace('ü', 'ue'))}.de</div></div>
<div class="zweispaltig"><div class="adr"><div class="absender">${esc(f.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${r.ja(0.5) ? 'Küche / Einkauf<br>' : ''}${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<table class="daten" style="width:auto; margin-top:10mm"><tr><td>Belegnummer:</td><td>${nummer}</td></tr><tr><td>Belegdatum:</td><td>${datumsform(d, 'schraeg')}</td></tr>
<tr><td>Kundennummer:</td><td>${r.zahl(100000, 999999)}</td></tr><tr><td>Bestellnummer:</td><td>${r.zahl(30000000, 39999999)}</td></tr></table></div>
<h1>${art}</h1>
<div class="bezug">${art === 'Gutschrift' ? 'Gutschrift' : art} zu Rechnung Nr. ${urNummer} vom ${datumsform(original, 'schraeg')}${i === 0 ? `, Rücksendung erhalten am ${datumsform(tageNach(d, -r.zahl(1, 5)), 'schraeg')}` : ''}</div>
<p>${grund}</p>
<table><tr><th>Art.-Nr.</th><th>Artikel</th><th class="r">Menge</th><th class="r">Einzelpreis netto</th><th class="r">MwSt.</th><th class="r">Gesamt netto</th></tr>${zeilen.join('')}</table>
<table class="summen"><tr><td>Warenwert netto</td><td class="r">${betrag(s.positionsSumme)} €</td></tr>${rabatt ? `<tr><td>Neukundenrabatt ${rabatt} % (storniert)</td><td class="r">${s.nachlass < 0 ? '+' : ''}${betrag(-s.nachlass)} €</td></tr><tr><td>Summe netto</td><td class="r">${betrag(s.netto)} €</td></tr>` : ''}
${steuerZeilen}<tr class="end"><td>${art === 'Stornorechnung' ? 'Stornobetrag' : 'Erstattungsbetrag'}</td><td class="r">${betrag(s.brutto)} €</td></tr></table>
<p>Den Betrag von ${betrag(-s.brutto)} € erstatten wir Ihnen ${weg}. Bitte bewahren Sie diesen Beleg zusammen mit der Rechnung ${urNummer} auf.</p>
<div class="fuss"><div>${esc(f.name)}<br>${esc(strasse)}<br>${plz} ${esc(ort)}</div>
<div>Geschäftsführung: ${esc(r.wahl(['Sabine Ostermann', 'Jörg Brenner', 'Aylin Demir']))}<br>Amtsgericht ${esc(ort)}, ${f.name.includes('KG') ? 'HRA' : 'HRB'} ${r.zahl(1000, 99999)}<br>USt-IdNr. ${ust}</div>
<div>${esc(r.wahl(['Commerzbank', 'Sparkasse', 'Volksbank eG']))}<br>IBAN ${ibanGruppen(konto)}</div></div>
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'gastroshop', beleg };
