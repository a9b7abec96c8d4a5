// A towing and recovery service's invoice after a call-out, written from the
// driver's job sheet: the brand with "24 h" and the emergency number large,
// the legal name in the sender line and footer; the call-out in a grid of
// small fields (call-out number, day, alerted at, on site at, place, the
// vehicle and its registration, who ordered it, the insurer's claim number);
// "Rechnung Nr." and the date in a line of their own, one firm with
// two-digit years, one without leading zeros; a basic fee for towing by
// weight class, the kilometres there and back, working time in quarter
// hours ("0,75 Std."), a night or weekend surcharge in per cent as an
// amount only, the recovery crane by the hour, oil binder by the sack and
// its disposal by the kilogram, storage by the day, the transfer to a
// workshop; cash taken at the vehicle's release in part or in whole
// ("Offener Betrag 0,00"); amounts with "€" after them.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, datumsform, dezimal, netto, summen, tageNach, wahrheit, zwei } from './gemeinsam.mjs';

const FIRMEN = [
  { name: 'Abschleppdienst Karaca GmbH', marke: 'KARACA', zeile: 'Abschleppdienst · Pannenhilfe · Bergung', farbe: '#ef6c00', datum: 'de' },
  { name: 'Bergungs- und Abschleppdienst Jansen e.K.', marke: 'JANSEN', zeile: 'Abschleppen · Bergen · Verwahren · Überführen', farbe: '#c62828', datum: 'jj' },
  { name: 'Autohilfe Südring GmbH & Co. KG', marke: 'Autohilfe Südring', zeile: 'Straßendienst und Fahrzeugbergung', farbe: '#f9a825', datum: 'knapp' },
];
const FAHRZEUGE = [['Pkw Kombi', 'bis 3,5 t', 16500], ['Transporter Kastenwagen', 'bis 3,5 t', 18500], ['Lkw 7,5 t Koffer', '3,5 bis 7,5 t', 34500], ['Sattelzugmaschine mit Auflieger', 'über 7,5 t', 69000]];

function beleg(r, i) {
  const f = FIRMEN[[0, 1, 2, 0, 1][i]];
  const euro = (c) => `${betrag(c)} €`;
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Am Autohof', 'Gewerbestraße', 'Kfz-Meile', 'Industriepark'])} ${r.zahl(1, 40)}`;
  const kunde = r.wahl(KUNDEN.filter(([n]) => /Autohaus|Stadtwerke|Immobilien|Getränke|Möbel|Brauerei|Pflege/.test(n))).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const einsatz = tageNach(d, -r.zahl(1, 9));
  const [fahrzeug, klasse, grund] = i === 3 ? FAHRZEUGE[r.zahl(2, 3)] : FAHRZEUGE[r.zahl(0, 1)];
  const nacht = i === 0 || i === 3 || r.ja(0.3);
  const stunde = nacht ? r.wahl([22, 23, 0, 1, 2, 3, 4]) : r.zahl(7, 19);
  const minute = r.zahl(0, 59);
  const positionen = [];
  const zeilen = [];
  const zeile = (text, menge, einheit, preis, zeigeMenge = true) => {
    const p = { text, menge, einheit, preis, netto: netto(menge, preis), satz: 19 };
    positionen.push(p);
    zeilen.push(`<tr><td>${esc(text)}</td><td class="r">${zeigeMenge ? dezimal(menge, Number.isInteger(menge) ? 0 : 2) : ''}</td><td>${zeigeMenge ? einheit : ''}</td><td class="r">${zeigeMenge ? euro(preis) : ''}</td><td class="r">${euro(p.netto)}</td></tr>`);
  };
  zeile(`Abschleppen ${fahrzeug} (${klasse}), Grundgebühr`, 1, 'psch', grund);
  zeile('Anfahrt und Rückfahrt', r.zahl(8, 70), 'km', r.wahl([190, 220, 250]));
  const arbeit = r.zahl(2, 8) / 4;
  zeile('Arbeitszeit vor Ort (je angefangene 15 Min.)', arbeit, 'Std.', i === 3 ? 14500 : 8900);
  if (nacht) {
    const proz = r.wahl([25, 50]);
    const basis = positionen[0].netto + positionen[2].netto;
    zeile(`Nachtzuschlag ${proz} % (22–6 Uhr) auf Grundgebühr und Arbeitszeit`, 1, '', Math.round((basis * proz) / 100), false);
  }
  if (i === 3) {
    zeile('Bergekran 40 t mit Bediener', r.zahl(4, 12) / 2, 'Std.', r.wahl([29000, 34000]));
    zeile('Absicherung Einsatzstelle mit Vorwarner (Verkehrsleitanhänger)', r.zahl(2, 8) / 2, 'Std.', 6500);
  }
  if (i === 1 || i === 3 || r.ja(0.3)) {
    const saecke = r.zahl(1, 8);
    zeile('Ölbindemittel Typ III R', saecke, 'Sack', 1850);
    zeile('Entsorgung Bindemittel, ölverunreinigt', saecke * 20, 'kg', r.wahl([45, 60]));
  }
  if (r.ja(0.5)) zeile('Einsatz Rollwagen (Dolly) bei blockierter Achse', 1, 'psch', 4500);
  const stand = i === 2 || r.ja(0.4) ? r.zahl(1, 14) : 0;
  if (stand) zeile(`Standgebühr Verwahrplatz ${i === 3 ? 'Lkw' : 'Pkw'} ab ${datumsform(einsatz, 'de')}`, stand, 'Tag', i === 3 ? 4500 : r.wahl([1500, 1800]));
  if (r.ja(0.5)) zeile(`Überführung zur Werkstatt nach ${r.wahl(ORTE)[1]}`, r.zahl(10, 90), 'km', r.wahl([190, 220]));
  const s0 = summen(positionen);
  // Cash at the vehicle's release: part of the amount, or all of it.
  const bar = i === 2 ? Math.round(s0.brutto / 10000) * 5000 : i === 4 ? s0.brutto : 0;
  const s = summen(positionen, { abzug: bar });
  const nummer = [`AS-${d.iso.slice(2, 4)}-${r.zahl(1000, 9999)}`, `${r.zahl(20000, 29999)}`, `${d.iso.slice(0, 4)}.${r.zahl(100, 999)}`][FIRMEN.indexOf(f)];
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const kennzeichen = `${r.wahl(['HH', 'M', 'K', 'DO', 'B', 'HB'])}-${r.wahl(['AB', 'ZT', 'QE', 'LK'])} ${r.zahl(10, 9999)}`;
  const vor = (t) => `${zwei(t[0])}:${zwei(t[1])}`;
  const ankunft = [stunde, minute + r.zahl(15, 55)];
  if (ankunft[1] >= 60) { ankunft[0] = (ankunft[0] + 1) % 24; ankunft[1] -= 60; }
  const felder = [
    ['Einsatz-Nr.', `E ${r.zahl(100000, 999999)}`], ['Einsatztag', datumsform(einsatz, f.datum)], ['Alarmierung', `${vor([stunde, minute])} Uhr`], ['vor Ort', `${vor(ankunft)} Uhr`],
    ['Einsatzort', `${esc(r.wahl(['BAB A7, km 134,5, Ri. Süd', 'Parkplatz', 'Hofeinfahrt', 'Kreisstraße K 12']))}, ${esc(r.wahl(ORTE)[1])}`], ['Fahrzeug', esc(fahrzeug)], ['Kennzeichen', kennzeichen],
    ['Auftraggeber', esc(r.wahl(['Fahrer', 'Polizei', 'Fuhrparkleitung', 'Hausverwaltung']))], ...(r.ja(0.5) ? [['Schaden-Nr.', `${r.zahl(10, 99)}-${r.zahl(1000000, 9999999)}`]] : []),
  ];
  const summenZeilen = [
    `<tr><td>Nettobetrag</td><td class="r">${euro(s.netto)}</td></tr>`,
    `<tr><td>19 % Umsatzsteuer</td><td class="r">${euro(s.steuer)}</td></tr>`,
    `<tr class="end"><td>Rechnungsbetrag</td><td class="r">${euro(s.brutto)}</td></tr>`,
    ...(bar ? [`<tr><td>bar erhalten bei Fahrzeugherausgabe am ${tageNach(einsatz, stand).de}</td><td class="r">-${euro(bar)}</td></tr>`, `<tr class="end"><td>Offener Betrag</td><td class="r">${euro(s.zahlbetrag)}</td></tr>`] : []),
  ];
  const notruf = `0${r.zahl(100, 999)} ${r.zahl(100, 999)} ${r.zahl(100, 999)}`;
  const html = seite(
    `body { font-size: 8.5pt; } .kopf { display: flex; justify-content: space-between; align-items: center; background: #212121; color: #fff; margin: -15mm -20mm 0 -25mm; padding: 5mm 20mm 5mm 25mm; }
.marke { font-size: 24pt; font-weight: 900; color: ${f.farbe}; letter-spacing: 1pt; } .zeile { font-size: 7.5pt; } .notruf { text-align: right; } .notruf b { display: block; font-size: 15pt; color: ${f.farbe}; }
.adr { margin-top: 10mm; height: 30mm; line-height: 1.45; } .absender { font-size: 6.3pt; margin-bottom: 2mm; color: #555; } .nrzeile { display: flex; justify-content: space-between; font-size: 10pt; font-weight: bold; margin: 2mm 0 3mm; }
.einsatz { display: grid; grid-template-columns: repeat(4, 1fr); border: 0.6pt solid #999; margin-bottom: 4mm; } .einsatz div { border: 0.3pt solid #ccc; padding: 1mm 1.5mm; font-size: 8pt; } .einsatz small { display: block; font-size: 6.3pt; color: #666; }
th { border-bottom: 1.2px solid ${f.farbe}; font-size: 7.8pt; } td.r { white-space: nowrap; } tr:not(:last-child) td { border-bottom: 0.3pt dotted #aaa; } .summen { width: 100mm; } .summen td { border: none !important; } .summen .end td { font-weight: bold; border-top: 1px solid #111 !important; }
.fuss > div:last-child { white-space: nowrap; }`,
    `<div class="blatt">
<div class="kopf"><div><div class="marke">${esc(f.marke)}</div><div class="zeile">${esc(f.zeile)}</div></div><div class="notruf">24-h-Notruf<b>${notruf}</b>${esc(strasse)} · ${plz} ${esc(ort)}</div></div>
<div class="adr"><div class="absender">${esc(f.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<div class="nrzeile"><span>Rechnung Nr. ${nummer}</span><span>${esc(ort)}, ${datumsform(d, f.datum)}</span></div>
<div class="einsatz">${felder.map(([k, v]) => `<div><small>${k}</small>${v}</div>`).join('')}</div>
<table><tr><th>Leistung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Einzelpreis</th><th class="r">Gesamt</th></tr>${zeilen.join('')}</table>
<table class="summen">${summenZeilen.join('')}</table>
<p>${bar === s.brutto ? 'Der Rechnungsbetrag wurde bar bezahlt. Vielen Dank.' : `Bitte überweisen Sie ${bar ? 'den offenen Betrag' : 'den Rechnungsbetrag'} innerhalb von 8 Tagen. Das Fahrzeug wird nur gegen Zahlung der Verwahrkosten herausgegeben.`}</p>
<div class="fuss"><div>${esc(f.name)}<br>${esc(strasse)}, ${plz} ${esc(ort)}<br>${f.name.includes('e.K.') ? 'Inhaber: Hauke Jansen' : f.name.includes('KG') ? 'Komplementärin: Autohilfe Südring Verwaltungs GmbH' : 'Geschäftsführer: Cem Karaca'}</div><div>Registergericht ${esc(ort)} HR${f.name.includes('e.K.') || f.name.includes('KG') ? 'A' : 'B'} ${r.zahl(1000, 99999)}<br>USt-IdNr. ${ust}</div><div>${esc(r.wahl(['Sparkasse', 'Volksbank eG', 'Targobank']))}<br>IBAN ${ibanGruppen(konto)}</div></div>
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'abschleppdienst', beleg };
