// A motor-vehicle assessor's fee invoice after a damage report, as a small
// office's program prints it: the office's short name large at the left with
// the expert's title under it, contacts at the right, no sender line; the
// title "Honorarrechnung" with the number under it in bold and no label;
// dates with two-digit years ("12.03.24"); two blocks side by side under the
// address without captions (the claim: report number, registration, damage
// and inspection dates, the insurer's claim number; the vehicle: make,
// model, identification number); the fee by the damage amount as one line
// without quantity, the extras with quantity and unit in one cell ("38 km",
// "24 Stück", "9 Seiten") and the price after "à"; flat postage; thin rules
// between the rows; some offices group thousands by a space ("1 250,00");
// an advance paid on account taken off once.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, datumsform, dezimal, netto, summen, tageNach, wahrheit } from './gemeinsam.mjs';

const FIRMEN = [
  { name: 'Sachverständigenbüro Berger e.K.', marke: 'SVB Berger', titel: 'Dipl.-Ing. (FH) Markus Berger · Kfz-Sachverständiger', fuss: 'Inhaber Dipl.-Ing. (FH) Markus Berger', raum: false },
  { name: 'Kfz-Gutachten Nordheide GmbH', marke: 'Gutachten Nordheide', titel: 'Unfallgutachten · Wertgutachten · Beweissicherung', fuss: 'Geschäftsführer Sven Ehlers', raum: true },
  { name: 'Ingenieurbüro Demir & Lorenz PartG mbB', marke: 'DEMIR & LORENZ', titel: 'Öffentlich bestellte und vereidigte Sachverständige für Kfz-Schäden und -Bewertung', fuss: 'Partner: Dipl.-Ing. Can Demir, Dipl.-Ing. Eva Lorenz', raum: false },
];
const AUTOS = [['VW', 'Passat Variant 2.0 TDI'], ['Mercedes-Benz', 'Sprinter 316 CDI'], ['Ford', 'Transit Custom'], ['BMW', '320d Touring'], ['Skoda', 'Octavia Combi']];

function beleg(r, i) {
  const f = r.wahl(FIRMEN);
  const zahl = f.raum ? { tausend: ' ' } : {};
  const geld = (c) => betrag(c, zahl);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Gutachterweg', 'Marktstraße', 'Gewerbehof', 'Am Prüfzentrum'])} ${r.zahl(1, 40)}`;
  const kunde = r.wahl(KUNDEN.filter(([n]) => !n.startsWith('Praxis'))).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const schadentag = tageNach(d, -r.zahl(8, 30));
  const besichtigung = tageNach(d, -r.zahl(2, 7));
  const schaden = r.zahl(80000, 1600000);
  const positionen = [];
  const zeilen = [];
  const zeile = (text, menge, einheit, preis, zeigen = true) => {
    const p = { text, menge, einheit, preis, netto: netto(menge, preis), satz: 19 };
    positionen.push(p);
    zeilen.push(`<tr><td>${esc(text)}</td><td class="r">${zeigen ? `${dezimal(menge, 0)} ${einheit}` : ''}</td><td class="r">${zeigen ? `à ${geld(preis)} €` : ''}</td><td class="r">${geld(p.netto)} €</td></tr>`);
  };
  const honorar = Math.round((28000 + schaden * 0.055) / 500) * 500;
  zeile(`Grundhonorar lt. Honorartabelle (Schadenhöhe netto ${geld(schaden)} €)`, 1, '', honorar, false);
  zeile('Fahrtkosten', r.zahl(12, 96), 'km', r.wahl([70, 75]));
  zeile('Lichtbilder 1. Satz', r.zahl(10, 36), 'Stück', r.wahl([250, 280]));
  if (r.ja(0.7)) zeile('Lichtbilder 2. Satz', r.zahl(10, 36), 'Stück', r.wahl([120, 150]));
  zeile('Schreibkosten Gutachten', r.zahl(7, 22), 'Seiten', r.wahl([300, 350]));
  if (r.ja(0.5)) zeile('Schreibkosten Kopie', r.zahl(7, 22), 'Seiten', 100);
  if (i === 1 || i === 3) zeile('Restwertermittlung über Restwertbörse', 1, '', r.wahl([3500, 4500]), false);
  if (i !== 4) zeile('Kalkulation EDV-gestützt', 1, '', r.wahl([2400, 3200]), false);
  zeile('Porto, Telefon pauschal', 1, '', r.wahl([1500, 1800, 2500]), false);
  const vorschuss = i === 2 ? r.wahl([10000, 15000, 20000]) : 0;
  const s = summen(positionen, { abzug: vorschuss });
  const nummer = `G ${d.iso.slice(2, 4)}-${String(r.zahl(1, 1999)).padStart(4, '0')}`;
  const konto = iban(r);
  const ust = ustId(r);
  const telefon = `0${r.zahl(300, 999)} ${r.zahl(10000, 999999)}`;
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust, telefon }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const [marke, modell] = r.wahl(AUTOS);
  const kennz = `${r.wahl(['HH', 'UE', 'K', 'DD', 'WL'])}-${r.wahl(['AB', 'KM', 'RT', 'ZE'])} ${r.zahl(10, 9999)}`;
  const html = seite(
    `body { font-size: 9pt; } .kopf { display: flex; justify-content: space-between; } .marke { font-size: 19pt; font-weight: bold; color: #283593; } .titel { font-size: 7.5pt; color: #283593; max-width: 95mm; }
.kontakt { font-size: 7.5pt; text-align: right; line-height: 1.4; } .adr { margin-top: 12mm; height: 30mm; line-height: 1.45; }
h1 { font-size: 13pt; margin: 4mm 0 0; } .nr { font-size: 11pt; font-weight: bold; margin-bottom: 1mm; } .datum { margin-bottom: 4mm; }
.bloecke { display: flex; gap: 12mm; margin-bottom: 5mm; font-size: 8.3pt; } .bloecke table { width: auto; } .bloecke td { padding: 0.3mm 2mm 0.3mm 0; }
table.posten td { border-bottom: 0.5pt solid #bbb; } table.posten td.r { white-space: nowrap; } .summen .end td { font-weight: bold; border-top: 1px solid #111; }
.fuss > div:last-child { white-space: nowrap; }`,
    `<div class="blatt">
<div class="kopf"><div><div class="marke">${esc(f.marke)}</div><div class="titel">${esc(f.titel)}</div></div>
<div class="kontakt">${esc(strasse)}<br>${plz} ${esc(ort)}<br>Tel. ${telefon}<br>gutachten@${esc(f.marke.toLowerCase().replace(/[^a-z]/g, ''))}.de</div></div>
<div class="adr">${esc(kunde)}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<h1>Honorarrechnung</h1>
<div class="nr">${nummer}</div>
<div class="datum">Datum: ${datumsform(d, 'jj')}</div>
<div class="bloecke"><table><tr><td>Gutachten-Nr.</td><td>${d.iso.slice(2, 4)}/${r.zahl(1000, 4999)}</td></tr><tr><td>Amtl. Kennzeichen</td><td>${kennz}</td></tr><tr><td>Schadentag</td><td>${datumsform(schadentag, 'jj')}</td></tr><tr><td>Besichtigung</td><td>${datumsform(besichtigung, 'jj')}</td></tr><tr><td>Schaden-Nr. Versicherer</td><td>${r.zahl(10, 99)}-${r.zahl(1000000, 9999999)}</td></tr></table>
<table><tr><td>${esc(marke)} ${esc(modell)}</td></tr><tr><td>FIN ${'WVWZZZ'}${r.zahl(10000000, 99999999)}${r.zahl(100, 999)}</td></tr><tr><td>Erstzulassung ${datumsform(tageNach(d, -r.zahl(400, 2500)), 'jj')}</td></tr><tr><td>Laufleistung ${dezimal(r.zahl(8000, 240000), 0)} km</td></tr></table></div>
<p>Für die Erstellung des Schadengutachtens berechnen wir:</p>
<table class="posten">${zeilen.join('')}</table>
<table class="summen"><tr><td>Nettobetrag</td><td class="r">${geld(s.netto)} €</td></tr><tr><td>Umsatzsteuer 19 %</td><td class="r">${geld(s.steuer)} €</td></tr><tr class="end"><td>Rechnungsbetrag</td><td class="r">${geld(s.brutto)} €</td></tr>
${vorschuss ? `<tr><td>abzüglich Vorschuss vom ${datumsform(besichtigung, 'jj')}</td><td class="r">-${geld(vorschuss)} €</td></tr><tr class="end"><td>Restbetrag</td><td class="r">${geld(s.zahlbetrag)} €</td></tr>` : ''}</table>
<p>Zahlbar innerhalb von 14 Tagen ohne Abzug. ${i % 2 ? 'Der Anspruch auf Erstattung der Gutachterkosten gegenüber dem Haftpflichtversicherer wurde an uns abgetreten.' : ''}</p>
<div class="fuss"><div>${esc(f.name)}<br>${esc(f.fuss)}<br>${esc(strasse)}, ${plz} ${esc(ort)}</div><div>${f.name.includes('PartG') ? `Partnerschaftsregister Amtsgericht ${esc(ort)} PR ${r.zahl(100, 999)}` : `Amtsgericht ${esc(ort)} ${f.name.includes('e.K.') ? 'HRA' : 'HRB'} ${r.zahl(1000, 99999)}`}<br>USt-IdNr. ${ust}</div><div>${esc(r.wahl(['Sparkasse', 'Volksbank eG', 'Deutsche Bank']))}<br>IBAN ${ibanGruppen(konto)}</div></div>
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'gutachter', beleg };
