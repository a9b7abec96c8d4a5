// A rail operator's invoice and booking confirmation for a business trip or
// a firm's group journey, as its booking system prints the PDF with the
// ticket: the brand in a coloured band; the booking code of six letters, the
// invoice number and date, the traveller; the journeys in a box with times,
// stations and train numbers beside a printed square for the code; the
// services with their number of travellers, the price per traveller and the
// amount gross, a column with the VAT rate (7 % for the journey and seats,
// 19 % for the on-board catering voucher, the luggage service and parking);
// the total price, the card payment that settled it (once a firm's account
// with a due date), and under it the VAT contained per rate with its net.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, PERSONEN, seite, ustId } from '../../layouts/grund.mjs';
import { betrag, datumsform, netto, summen, tageNach, wahrheit, zwei } from './gemeinsam.mjs';

const FIRMEN = [
  { name: 'Nordwest-Express Fernverkehr GmbH', marke: 'NWX Nordwest-Express', farbe: '#1a237e' },
  { name: 'Rheintal-Bahn Personenverkehr AG', marke: 'rheintalbahn', farbe: '#2e7d32' },
  { name: 'Lokomotion Reisezug GmbH', marke: 'LOKOMOTION', farbe: '#ad1457' },
];
const STRECKEN = [['Hamburg Hbf', 'Köln Hbf', 4500], ['Berlin Hbf', 'Leipzig Hbf', 2500], ['Frankfurt (Main) Hbf', 'Stuttgart Hbf', 3400],
  ['Hannover Hbf', 'München Hbf', 8900], ['Dortmund Hbf', 'Hamburg Hbf', 4100], ['Köln Hbf', 'Berlin Hbf', 6300]];

function beleg(r, i) {
  const f = r.wahl(FIRMEN);
  const [plz, ort] = r.wahl(ORTE);
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const reisender = r.wahl(PERSONEN);
  const d = datum(r);
  const reise = tageNach(d, r.zahl(3, 40));
  const [von, nach, preis] = r.wahl(STRECKEN);
  const personen = [12, 1, 24, 2, 8][i];
  const rueck = i !== 1;
  const gruppe = personen >= 6;
  const positionen = [];
  const zeilen = [];
  // Prices are the net ones in whole euros; the page prints them gross.
  const zeile = (text, menge, netPreis, satz) => {
    const p = { text, menge, einheit: '', preis: netPreis, netto: netto(menge, netPreis), satz };
    positionen.push(p);
    zeilen.push(`<tr><td>${esc(text)}</td><td class="r">${menge}</td><td class="r">${betrag((netPreis * (100 + satz)) / 100)} €</td><td class="r">${satz} %</td><td class="r">${betrag((p.netto * (100 + satz)) / 100)} €</td></tr>`);
  };
  const fahrpreis = gruppe ? Math.round((preis * 0.7) / 100) * 100 : preis;
  zeile(`${gruppe ? 'Gruppenfahrkarte' : 'Fahrkarte Flexpreis'} ${von} – ${nach}${rueck ? ' und zurück' : ''}, 2. Klasse${gruppe ? ', Gruppenrabatt 30 %' : ''}`, personen, rueck ? fahrpreis * 2 : fahrpreis, 7);
  if (i !== 1) zeile(`Sitzplatzreservierung${rueck ? ' Hin- und Rückfahrt' : ''}`, personen, rueck ? 800 : 400, 7);
  if (i !== 3) zeile('Bordbistro-Gutschein', personen, r.wahl([800, 1000]), 19);
  if (i === 2 || i === 4) zeile('Gepäckservice Haus zu Haus, je Koffer', r.zahl(2, 10), 3000, 19);
  if (i === 3) zeile(`Parkplatz P+R ${von}, ${rueck ? 3 : 1} Tage`, 1, rueck ? 2700 : 900, 19);
  const vorab = summen(positionen);
  const karte = i === 2 ? 0 : vorab.brutto;
  const s = summen(positionen, { abzug: karte });
  const buchung = Array.from({ length: 6 }, () => r.wahl('ABCDEFGHJKLMNPQRSTUVWXYZ23456789'.split(''))).join('');
  const nummer = `${d.iso.slice(0, 4)}${String(r.zahl(1, 99999999)).padStart(8, '0')}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const zeit = (h) => `${zwei(h)}:${zwei(r.zahl(0, 11) * 5 + 1)}`;
  const ab = r.zahl(6, 10);
  const fahrt = (tag, a, b, h) => `<tr><td>${datumsform(tag, 'de')}</td><td>ab ${zeit(h)}<br>an ${zeit(h + r.zahl(1, 4))}</td><td>${esc(a)}<br>${esc(b)}</td><td>${f.marke.slice(0, 3).toUpperCase()} ${r.zahl(100, 999)}</td><td>${gruppe ? `Wagen ${r.zahl(4, 12)}, Plätze ${r.zahl(11, 40)}–${r.zahl(41, 80)}` : `Wagen ${r.zahl(4, 12)}, Platz ${r.zahl(11, 98)}`}</td></tr>`;
  const code = Array.from({ length: 121 }, () => (r.ja(0.5) ? '<i class="x"></i>' : '<i></i>')).join('');
  const html = seite(
    `.fuss > div:last-child { white-space: nowrap; } body { font-size: 8.5pt; font-family: 'Liberation Sans', sans-serif; }
.band { background: ${f.farbe}; color: #fff; padding: 4mm 5mm; display: flex; justify-content: space-between; align-items: center; } .marke { font-size: 18pt; font-weight: bold; }
.adr { margin-top: 8mm; height: 28mm; line-height: 1.45; } .absender { font-size: 6pt; margin-bottom: 2mm; }
.daten { position: absolute; right: 20mm; top: 40mm; } .daten td { padding: 0.4mm 1.5mm; font-size: 8pt; } .daten td:first-child { color: #555; }
h1 { font-size: 13pt; } .ticket { display: flex; gap: 5mm; border: 1px solid ${f.farbe}; padding: 3mm; margin-bottom: 5mm; } .ticket table td { font-size: 8pt; padding: 0.8mm 1.5mm; }
.code { display: grid; grid-template-columns: repeat(11, 2.4mm); width: 26.4mm; height: 26.4mm; flex: none; } .code i { display: block; width: 2.4mm; height: 2.4mm; } .code i.x { background: #000; }
th { border-bottom: 1.5px solid ${f.farbe}; } td.r { white-space: nowrap; } .summen .end td { font-weight: bold; border-top: 1.5px solid #111; } .mwst td { font-size: 7.5pt; color: #333; }`,
    `<div class="blatt">
<div class="band"><div class="marke">${esc(f.marke)}</div><div>Rechnung und Buchungsbestätigung</div></div>
<div class="adr"><div class="absender">${esc(f.name)} · Postfach ${r.zahl(10, 99)} ${r.zahl(10, 99)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${esc(reisender)}<br>${r.wahl(['Lindenweg', 'Am Markt', 'Hafenstraße'])} ${r.zahl(1, 99)}<br>${kplz} ${esc(kort)}</div>
<table class="daten" style="width:auto"><tr><td>Buchungscode</td><td><b>${buchung}</b></td></tr><tr><td>Rechnungsnummer</td><td>${nummer}</td></tr><tr><td>Rechnungsdatum</td><td>${d.de}</td></tr>
<tr><td>Reisende</td><td>${personen} ${personen === 1 ? 'Erwachsener' : 'Erwachsene'}</td></tr><tr><td>Zahlungsart</td><td>${karte ? `Kreditkarte ${r.wahl(['Visa', 'Mastercard'])} **** ${r.zahl(1000, 9999)}` : 'Rechnung (Firmenkunde)'}</td></tr></table>
<h1>Ihre Reise am ${datumsform(reise, 'de')}</h1>
<div class="ticket"><div class="code">${code}</div><table><tr><td><b>Datum</b></td><td><b>Zeit</b></td><td><b>Bahnhof</b></td><td><b>Zug</b></td><td><b>Reservierung</b></td></tr>
${fahrt(reise, von, nach, ab)}${rueck ? fahrt(tageNach(reise, r.zahl(0, 3)), nach, von, ab + 8) : ''}</table></div>
<table><tr><th>Leistung</th><th class="r">Anzahl</th><th class="r">Preis je Reisenden</th><th class="r">MwSt.</th><th class="r">Betrag</th></tr>${zeilen.join('')}</table>
<table class="summen"><tr class="end"><td>Gesamtpreis</td><td class="r">${betrag(s.brutto)} €</td></tr>
${karte ? `<tr><td>bezahlt per Kreditkarte am ${d.de}</td><td class="r">-${betrag(karte)} €</td></tr><tr><td>offener Betrag</td><td class="r">${betrag(s.zahlbetrag)} €</td></tr>` : ''}</table>
<table class="summen mwst">${s.steuern.map((t) => `<tr><td>enthaltene MwSt. ${t.satz} % auf ${betrag(t.basis)} € netto</td><td class="r">${betrag(t.steuer)} €</td></tr>`).join('')}</table>
<p>${karte ? 'Der Betrag wurde Ihrer Kreditkarte belastet.' : `Bitte überweisen Sie den Gesamtpreis bis ${datumsform(tageNach(d, 14), 'de')} unter Angabe der Rechnungsnummer.`} Die Fahrkarte gilt nur mit einem amtlichen Lichtbildausweis des Reisenden. Es gelten die Beförderungsbedingungen von ${esc(f.marke)}.</p>
<div class="fuss"><div>${esc(f.name)}<br>Postfach ${r.zahl(10, 99)} ${r.zahl(10, 99)}<br>${plz} ${esc(ort)}</div>
<div>Sitz ${esc(ort)}, Amtsgericht ${esc(ort)} HRB ${r.zahl(10000, 99999)}<br>USt-IdNr. ${ust}</div>
<div>${esc(r.wahl(['Commerzbank', 'Deutsche Bank', 'HypoVereinsbank']))}<br>IBAN ${ibanGruppen(konto)}</div></div>
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'bahnreise', beleg };
