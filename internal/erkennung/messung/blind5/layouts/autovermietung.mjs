// A van and car rental's invoice at the return of the vehicle, as the
// counter's system prints it: the firm's name in a coloured bar with the
// branch, the invoice and rental-agreement numbers side by side; a framed
// vehicle block in two columns (model, plate, pick-up and return with time
// and odometer, kilometres driven and included, fuel level); rental days at
// the day rate or the weekend rate, kilometres above the allowance at a
// price per km, the damage waiver per day, an extra driver, fuel refilled by
// the litre with one decimal, cleaning; the damage excess after an accident
// as damages without VAT beside the taxed rows, a VAT column per row; the
// deposit taken by card at pick-up taken off the gross.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, dezimal, summen, tageNach, wahrheit } from '../../blind2/layouts/gemeinsam.mjs';

const FIRMEN = [
  { name: 'Kalkbrenner Auto- und Transportervermietung GmbH', kopf: 'KALKBRENNER', unter: 'Auto- & Transportervermietung', farbe: '#f57c00' },
  { name: 'Mietpark Elbe GmbH', kopf: 'MIETPARK ELBE', unter: 'Transporter · LKW · PKW', farbe: '#1976d2' },
  { name: 'Hertel Mobil e.K.', kopf: 'HERTEL MOBIL', unter: 'Ihre Autovermietung vor Ort', farbe: '#388e3c' },
];
const FAHRZEUGE = [['VW Crafter 35 Kasten L3H3', 'Transporter 3,5 t', [7900, 9900], [25, 35]], ['Ford Transit Pritsche', 'Pritschenwagen 3,5 t', [7500, 8900], [25, 29]],
  ['Mercedes Sprinter Koffer mit Ladebordwand', 'Koffer-LKW 3,5 t', [10900, 12900], [30, 39]], ['VW Caddy Maxi Kasten', 'Kastenwagen', [5900, 6900], [19, 25]],
  ['Skoda Octavia Combi', 'PKW Kombi', [4900, 6900], [19, 22]]];

function beleg(r, i) {
  const f = r.wahl(FIRMEN);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Robert-Bosch-Straße', 'An der Autobahn', 'Hafenrandstraße', 'Otto-Hahn-Str.'])} ${r.zahl(1, 90)}`;
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const [modell, klasse, [tmin, tmax], [kmin, kmax]] = r.wahl(FAHRZEUGE);
  const wochenende = i === 2;
  const tage = wochenende ? 3 : r.zahl(1, 9);
  const frei = wochenende ? 500 : tage * r.wahl([100, 150, 200]);
  const gefahren = frei + r.zahl(-80, 900);
  const mehr = Math.max(0, gefahren - frei);
  const stand = r.zahl(8000, 140000);
  const abhol = tageNach(d, -tage);
  const positionen = [];
  const zeilen = [];
  const zeile = (text, menge, einheit, preis, satz = 19, mengeText = dezimal(menge, 0)) => {
    const p = { text, menge, einheit, preis, netto: runden(menge * preis), satz };
    positionen.push(p);
    zeilen.push(`<tr><td>${esc(text)}</td><td class="r">${mengeText}</td><td>${einheit}</td><td class="r">${betrag(preis)}</td><td class="r">${satz ? 'A' : 'N'}</td><td class="r">${betrag(p.netto)}</td></tr>`);
  };
  if (wochenende) zeile(`Miete ${klasse}, Wochenendtarif Fr 12:00 – Mo 09:00 inkl. 500 km`, 1, 'WE', r.zahl(16, 24) * 1000);
  else zeile(`Miete ${klasse}, Tagestarif inkl. ${frei / tage} km/Tag`, tage, tage === 1 ? 'Tag' : 'Tage', Math.round(r.zahl(tmin, tmax) / 100) * 100 - 10);
  if (mehr) zeile('Mehrkilometer', mehr, 'km', r.zahl(kmin, kmax));
  if (r.ja(0.7)) zeile('Haftungsreduzierung, Selbstbeteiligung 1.000 €', wochenende ? 3 : tage, 'Tag', r.wahl([1200, 1500, 1900]));
  if (r.ja(0.3)) zeile('Zusatzfahrer', 1, 'Stk.', r.wahl([1500, 2500]));
  let tank = '8/8 – 8/8';
  if (i === 1 || i === 3 || r.ja(0.3)) {
    const liter = r.zahl(80, 620) / 10;
    tank = `8/8 – ${r.wahl(['3/8', '4/8', '5/8', '6/8'])}`;
    zeile('Kraftstoff nachgetankt (Diesel), inkl. Betankungsservice', liter, 'l', r.wahl([219, 229, 239, 249]), 19, dezimal(liter, 1));
  }
  if (r.ja(0.3)) zeile('Sonderreinigung Laderaum', 1, 'Psch.', r.wahl([3900, 5900]));
  if (i === 3) zeile(`Selbstbeteiligung Schadenfall lt. Schadenprotokoll Nr. ${r.zahl(1000, 9999)} (Schadenersatz, nicht steuerbar)`, 1, 'Psch.', r.wahl([50000, 75000, 100000]), 0);
  const vorab = summen(positionen);
  const kaution = i === 0 || i === 4 ? Math.min(Math.round(vorab.brutto * 0.5 / 5000) * 5000, r.wahl([20000, 30000, 50000])) : 0;
  const s = summen(positionen, { abzug: kaution });
  const nummer = `${r.zahl(10, 49)}${r.zahl(100000, 999999)}`;
  const vertrag = `MV ${r.zahl(100000, 999999)}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const kennzeichen = `${r.wahl(['HH', 'HB', 'H', 'K', 'DD'])}-${r.wahl(['KB', 'ME', 'HM'])} ${r.zahl(100, 9999)}`;
  const steuerZeilen = s.steuern.map((t) => (t.satz
    ? `<tr><td>A = MwSt. ${t.satz} % aus ${betrag(t.basis)}</td><td class="r">${betrag(t.steuer)}</td></tr>`
    : `<tr><td>N = nicht steuerbar</td><td class="r">0,00</td></tr>`)).join('');
  const html = seite(
    `body { font-family: 'DejaVu Sans Condensed', 'DejaVu Sans', sans-serif; font-size: 8.5pt; }
.fuss > div:last-child { white-space: nowrap; flex-shrink: 0; }
.balken { background: ${f.farbe}; color: #fff; margin: -15mm -20mm 0 -25mm; padding: 5mm 20mm 4mm 25mm; display: flex; justify-content: space-between; align-items: flex-end; }
.balken b { font-size: 20pt; letter-spacing: 1px; } .balken span { font-size: 8pt; text-align: right; }
.adr { margin-top: 12mm; line-height: 1.45; height: 30mm; width: 85mm; } .absender { font-size: 6.3pt; margin-bottom: 2mm; }
.nummern { display: flex; gap: 8mm; font-size: 9pt; margin-bottom: 3mm; } .nummern div span { color: #666; font-size: 7.5pt; margin-right: 1.5mm; }
.fzg { border: 1px solid #999; display: grid; grid-template-columns: 1fr 1fr; gap: 0.6mm 8mm; padding: 2mm 3mm; margin-bottom: 4mm; font-size: 8pt; }
.fzg span { display: inline-block; width: 26mm; color: #555; }
th { background: #eee; font-size: 7.5pt; border-bottom: 1px solid #999; } td { padding: 0.9mm 1.2mm; border-bottom: 0.4px solid #ddd; }
.summen { width: 88mm; } .summen .end td { font-weight: bold; border-top: 1px solid #222; }`,
    `<div class="blatt">
<div class="balken"><div><b>${esc(f.kopf)}</b><br>${esc(f.unter)}</div><span>Station ${esc(ort)}<br>${esc(strasse)}, ${plz} ${esc(ort)}<br>Tel. 0${r.zahl(30, 99)}${r.zahl(1, 9)} ${r.zahl(10000, 99999)}</span></div>
<div class="adr"><div class="absender">${esc(f.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<h1>Rechnung</h1>
<div class="nummern"><div><span>Rechnungs-Nr.</span>${nummer}</div><div><span>Mietvertrag</span>${vertrag}</div><div><span>Datum</span>${d.de}</div><div><span>Kd.-Nr.</span>${r.zahl(100000, 199999)}</div></div>
<div class="fzg"><div><span>Fahrzeug</span>${esc(modell)}</div><div><span>Kennzeichen</span>${kennzeichen}</div>
<div><span>Abholung</span>${abhol}, ${r.wahl(['08:00', '09:30', '12:00'])} Uhr</div><div><span>km bei Abholung</span>${dezimal(stand, 0)}</div>
<div><span>Rückgabe</span>${d.de}, ${r.wahl(['09:00', '16:45', '17:30'])} Uhr</div><div><span>km bei Rückgabe</span>${dezimal(stand + gefahren, 0)}</div>
<div><span>Gefahren / frei</span>${dezimal(gefahren, 0)} km / ${dezimal(frei, 0)} km</div><div><span>Tank ab / an</span>${tank}</div></div>
<table><tr><th>Leistung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Preis €</th><th class="r">St</th><th class="r">Betrag €</th></tr>${zeilen.join('')}</table>
<table class="summen"><tr><td>Summe netto</td><td class="r">${betrag(s.netto)}</td></tr>${steuerZeilen}
<tr class="end"><td>Rechnungsbetrag EUR</td><td class="r">${betrag(s.brutto)}</td></tr>
${kaution ? `<tr><td>abzgl. Vorauszahlung bei Anmietung (Karte)</td><td class="r">-${betrag(kaution)}</td></tr><tr class="end"><td>Noch zu zahlen EUR</td><td class="r">${betrag(s.zahlbetrag)}</td></tr>` : ''}</table>
<p>Es gelten unsere Allgemeinen Vermietbedingungen. Bußgelder und Verwarnungsgelder während der Mietzeit werden gesondert berechnet.<br>Betrag fällig sofort nach Erhalt der Rechnung.</p>
<div class="fuss"><div>${esc(f.name)}<br>Sitz ${esc(ort)}</div>
<div>${f.name.endsWith('e.K.') ? 'Inhaber: Frank Hertel<br>HRA' : `Geschäftsführer: ${esc(r.wahl(['Bernd Kalkbrenner', 'Yvonne Stahl']))}<br>HRB`} ${r.zahl(1000, 49999)}, AG ${esc(ort)}<br>USt-IdNr. ${ust}</div>
<div>${esc(r.wahl(['Sparkasse', 'Volksbank eG', 'Commerzbank AG']))}<br>IBAN ${ibanGruppen(konto)}</div></div>
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'autovermietung', beleg };
