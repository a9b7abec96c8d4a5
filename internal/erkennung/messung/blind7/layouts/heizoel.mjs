// A heating-oil and fuel supplier's invoice for a delivery by tanker: a red
// and black letterhead with the brand and "Brennstoffe · Schmierstoffe ·
// Tankstelle"; "Rechnung / Lieferschein" with the number, date, customer and
// delivery-note number in a grid of boxes; the metering ticket's readings in
// a grey block (the litres at the measured temperature and the volume at
// 15 °C, the tanker and the driver), the quantity billed being the volume at
// 15 °C; the price per 100 litres as printed, the CO₂ price under the
// carbon-pricing act per 100 litres in a row of its own, a surcharge for the
// quantity band and for a long hose, sometimes an additive; the energy tax
// named as contained in the price without an amount of its own in the sum;
// litres with a thousands point; sometimes a second grade for a second tank;
// payment by card at the delivery shown as paid, or a due date.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, dezimal, summen, tageNach, wahrheit } from '../../blind2/layouts/gemeinsam.mjs';

const FIRMEN = [
  { name: 'Brennstoffhandel Tjarks GmbH', marke: 'TJARKS', zusatz: 'Heizöl · Diesel · Schmierstoffe · Tankstelle' },
  { name: 'Mineralöle Hinrichs GmbH & Co. KG', marke: 'HINRICHS ENERGIE', zusatz: 'Brennstoffe seit 1952' },
  { name: 'Energiehandel Kampmann e.K.', marke: 'Kampmann', zusatz: 'Heizöl · Holzpellets · Flüssiggas' },
];
// Text, price per 100 l in cents.
const SORTEN = [['Heizöl EL schwefelarm DIN 51603-1', [8690, 11240]], ['Heizöl EL Premium, mit Additiv', [9180, 11790]],
  ['Dieselkraftstoff DIN EN 590 (B7)', [13450, 16980]]];
// Quantity bands and their surcharge in cents (flat).
const STAFFEL = [[0, 1499, 'bis 1.499 l', 4900], [1500, 2499, '1.500 – 2.499 l', 2500], [2500, 4999, '2.500 – 4.999 l', 0], [5000, 99999, 'ab 5.000 l', 0]];

function beleg(r, i) {
  const f = r.wahl(FIRMEN);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Hafenstraße', 'Tanklager', 'Raiffeisenstraße', 'Am Güterbahnhof'])} ${r.zahl(1, 40)}`;
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const kstrasse = `${r.wahl(STRASSEN)} ${r.zahl(1, 150)}`;
  const d = datum(r);
  const co2 = Number(d.iso.slice(0, 4)) >= 2024 ? r.wahl([1581, 1779]) : 796;
  const positionen = [];
  const reihen = [];
  const tickets = [];
  const zeile = (text, menge, einheit, je100, mengeText) => {
    // Priced per 100 l: the e-invoice carries the price per litre.
    const p = { text, menge, einheit, preisText: (je100 / 10000).toFixed(4), netto: runden((menge * je100) / 100), satz: 19 };
    positionen.push(p);
    reihen.push(`<tr><td>${esc(text)}</td><td class="r">${mengeText ?? dezimal(menge, 0)}</td><td>${einheit}</td><td class="r">${betrag(je100)}</td><td class="r">je 100 l</td><td class="r">${betrag(p.netto)}</td></tr>`);
  };
  const pauschal = (text, c) => {
    const p = { text, menge: 1, einheit: 'Psch.', preis: c, netto: c, satz: 19 };
    positionen.push(p);
    reihen.push(`<tr><td>${esc(text)}</td><td class="r">1</td><td>Psch.</td><td class="r">${betrag(c)}</td><td></td><td class="r">${betrag(c)}</td></tr>`);
  };
  const tanks = i === 2 || i === 4 ? 2 : 1;
  let gesamt = 0;
  for (let t = 0; t < tanks; t++) {
    const [sorte, [von, bis]] = t === 1 && i === 4 ? SORTEN[2] : r.wahl(SORTEN.slice(0, 2));
    const liter15 = [r.zahl(900, 1450), r.zahl(1600, 2400), r.zahl(2600, 4800), r.zahl(5000, 12000), r.zahl(1500, 3200)][i] - (t ? r.zahl(0, 500) : 0);
    const grad = r.zahl(20, 140) / 10;
    const literT = Math.round(liter15 * (1 + 0.00084 * (grad - 15)));
    const je100 = r.zahl(von, bis);
    tickets.push(`Tank ${t + 1}: Zählwerk ${dezimal(literT, 0)} l bei ${dezimal(grad, 1)} °C = ${dezimal(liter15, 0)} l bei 15 °C · Messbeleg ${r.zahl(10000, 99999)}`);
    zeile(`${sorte}${tanks > 1 ? `, Tank ${t + 1}` : ''}`, liter15, 'l', je100);
    zeile('CO₂-Preis nach BEHG', liter15, 'l', co2);
    gesamt += liter15;
  }
  if (r.ja(0.4)) {
    const additiv = r.wahl([90, 120, 150]);
    zeile('Additiv Brennerschutz', gesamt, 'l', additiv);
  }
  const band = STAFFEL.find(([a, b]) => gesamt >= a && gesamt <= b);
  if (band[3]) pauschal(`Kleinmengenzuschlag ${band[2]}`, band[3]);
  if (r.ja(0.4)) pauschal(`Schlauchzuschlag über 40 m (${r.zahl(45, 80)} m)`, r.wahl([1500, 2000, 2500]));
  const s0 = summen(positionen);
  const bezahlt = i === 1 || i === 3 ? s0.brutto : 0;
  const s = summen(positionen, { abzug: bezahlt });
  const nummer = `${r.zahl(2, 4)}${String(r.zahl(1, 99999)).padStart(5, '0')}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const tel = `0${r.zahl(400, 599)} ${r.zahl(10000, 99999)}`;
  const html = seite(
    `body { font-family: 'DejaVu Sans', sans-serif; font-size: 8.6pt; } .fuss > div:last-child { white-space: nowrap; flex-shrink: 0; }
.kopf { display: flex; justify-content: space-between; align-items: flex-end; border-bottom: 4px solid #c62828; padding-bottom: 2mm; }
.marke { font-size: 21pt; font-weight: bold; color: #c62828; } .zusatz { font-size: 7.5pt; } .tel { font-size: 8pt; text-align: right; }
.adr { margin-top: 9mm; line-height: 1.45; height: 33mm; width: 85mm; } .absender { font-size: 6pt; white-space: nowrap; margin-bottom: 2mm; }
.lieferung { position: absolute; right: 20mm; top: 40mm; width: 68mm; font-size: 8pt; line-height: 1.4; }
h1 { font-size: 13pt; margin-bottom: 2mm; }
.gitter { display: grid; grid-template-columns: repeat(4, 1fr); border: 1px solid #000; margin-bottom: 3mm; }
.gitter div { border-right: 1px solid #000; padding: 1mm 2mm; } .gitter div:last-child { border-right: 0; } .gitter small { display: block; font-size: 6.5pt; color: #555; }
.ticket { background: #eee; padding: 2mm 3mm; font-size: 7.8pt; margin-bottom: 4mm; line-height: 1.45; }
th { border-bottom: 1.5px solid #000; font-size: 7.5pt; } td { padding: 1.2mm 1.5mm; }
.summen { width: 88mm; } .summen .end td { font-weight: bold; border-top: 1.5px solid #000; } .hinweis { font-size: 7.5pt; color: #333; }`,
    `<div class="blatt">
<div class="kopf"><div><div class="marke">${esc(f.marke)}</div><div class="zusatz">${esc(f.zusatz)}</div></div><div class="tel">Bestellannahme ${tel}<br>Notdienst ${tel.split(' ')[0]} ${r.zahl(10000, 99999)}</div></div>
<div class="adr"><div class="absender">${esc(f.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${esc(kstrasse)}<br>${kplz} ${esc(kort)}</div>
<div class="lieferung"><b>Lieferanschrift</b><br>${esc(kunde)}<br>${r.ja(0.5) ? `${esc(r.wahl(['Heizraum Kellereingang hinten', 'Tankraum Halle 3', 'Einfüllstutzen Hofseite']))}<br>` : ''}${esc(kstrasse)}, ${kplz} ${esc(kort)}</div>
<h1>Rechnung / Lieferschein</h1>
<div class="gitter"><div><small>Rechnungsnummer</small>${nummer}</div><div><small>Rechnungsdatum</small>${d.de}</div><div><small>Kundennummer</small>${r.zahl(10000, 89999)}</div><div><small>Lieferschein / Lieferdatum</small>LS ${r.zahl(100000, 999999)} / ${tageNach(d, -r.zahl(0, 2))}</div></div>
<div class="ticket">${tickets.join('<br>')}<br>Tankwagen ${r.wahl(['OL', 'WHV', 'BRA', 'CLP'])}-${r.wahl(['TJ', 'HE', 'KM'])} ${r.zahl(10, 999)} · Fahrer Nr. ${r.zahl(1, 30)}</div>
<table><tr><th>Artikel</th><th class="r">Menge</th><th>Einheit</th><th class="r">Preis €</th><th class="r">Preiseinheit</th><th class="r">Betrag €</th></tr>${reihen.join('')}</table>
<table class="summen"><tr><td>Warenwert netto</td><td class="r">${betrag(s.netto)} €</td></tr><tr><td>MwSt. 19,00 %</td><td class="r">${betrag(s.steuer)} €</td></tr>
<tr class="end"><td>Gesamtbetrag</td><td class="r">${betrag(s.brutto)} €</td></tr>
${bezahlt ? `<tr><td>bezahlt per ${r.wahl(['EC-Karte', 'Girocard'])} bei Lieferung</td><td class="r">-${betrag(bezahlt)} €</td></tr><tr class="end"><td>Offener Betrag</td><td class="r">${betrag(s.zahlbetrag)} €</td></tr>` : ''}</table>
<p class="hinweis">Im Preis enthalten: Energiesteuer ${dezimal(6.135, 3)} € je 100 l (Heizöl) bzw. ${dezimal(47.04, 2)} € je 100 l (Diesel), EBV-Beitrag. Mengen bei 15 °C nach Temperaturkompensation gemäß Eichrecht.<br>${bezahlt ? 'Betrag dankend erhalten.' : `Zahlbar bis ${tageNach(d, r.wahl([8, 14]))} netto ohne Abzug.`}</p>
<div class="fuss"><div>${esc(f.name)}<br>${esc(strasse)}<br>${plz} ${esc(ort)}</div>
<div>${f.name.includes('e.K.') ? 'Inh. Gerd Kampmann' : `GF ${esc(r.wahl(['Hauke Tjarks', 'Frauke Hinrichs']))}`} · Amtsgericht ${esc(ort)} ${f.name.includes('KG') || f.name.includes('e.K.') ? 'HRA' : 'HRB'} ${r.zahl(1000, 99999)}<br>USt-IdNr. ${ust}<br>Zolllager-Nr. DE${r.zahl(1000000, 9999999)}</div>
<div>${esc(r.wahl(['Oldenburgische Landesbank', 'Sparkasse', 'Volksbank eG']))}<br>IBAN ${ibanGruppen(konto)}</div></div>
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'heizoel', beleg };
