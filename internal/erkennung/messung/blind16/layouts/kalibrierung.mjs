// A calibration laboratory's invoice to a firm for its measuring
// instruments: one row per instrument with its inventory and serial number
// and the certificate issued in columns of their own; instruments grouped by
// the customer's cost centre with a subtotal under each; an older lab
// system's fixed-pitch invoice with the quantity first; a credit of the
// price difference to the framework agreement printed as positive rows under
// a credit title; and scales calibrated on site with travel by the
// kilometre and the hour.
import { datum, esc, iban, ustId } from '../../layouts/grund.mjs';
import { abschluss, betrag, datumsform, dezimal, fussZellen, gruppenZeile, kundeAus, ORTE_KUNDE, postenListe, strasse, summen, summenTabelle, tageNach } from './gemeinsam.mjs';

const GEBER = [
  { name: 'Präzisa Kalibrierdienst GmbH', marke: 'PRÄZISA', zusatz: 'DAkkS-akkreditiertes Kalibrierlabor D-K-17211-01', strasse: 'Messweg 5', plz: '07745', ort: 'Jena', tel: '03641 2870 0', farbe: '#5a189a', schrift: "'DejaVu Sans', sans-serif", datum: 'de', gericht: 'Jena', bank: 'Sparkasse Jena-Saale-Holzland' },
  { name: 'Messtechnik Lorenz & Hahn GmbH', marke: 'Lorenz & Hahn', zusatz: 'Kalibrier- und Prüfmittelservice', strasse: 'Robert-Bosch-Straße 22', plz: '73037', ort: 'Göppingen', tel: '07161 6504 10', farbe: '#1d3557', schrift: "'DejaVu Sans Condensed', 'DejaVu Sans', sans-serif", datum: 'iso', gericht: 'Ulm', bank: 'Kreissparkasse Göppingen' },
  { name: 'Eichamt-Service Nord GmbH', marke: 'EICHAMT-SERVICE NORD', strasse: 'Hafenstraße 71', plz: '24143', ort: 'Kiel', tel: '0431 7055 90', farbe: '#222', schrift: "'DejaVu Sans Mono', monospace", datum: 'de', gericht: 'Kiel', bank: 'Förde Sparkasse', groesse: 7.9 },
  { name: 'Präzisa Kalibrierdienst GmbH', marke: 'PRÄZISA', zusatz: 'DAkkS-akkreditiertes Kalibrierlabor D-K-17211-01', strasse: 'Messweg 5', plz: '07745', ort: 'Jena', tel: '03641 2870 0', farbe: '#5a189a', schrift: "'DejaVu Sans', sans-serif", datum: 'jj', gericht: 'Jena', bank: 'Sparkasse Jena-Saale-Holzland' },
  { name: 'Waagen Reinhardt GmbH', marke: 'Waagen Reinhardt', zusatz: 'Verkauf · Service · Eichung seit 1962', strasse: 'Mühlenstraße 40', plz: '49074', ort: 'Osnabrück', tel: '0541 33 12 80', farbe: '#9c6644', schrift: "'DejaVu Serif', serif", datum: 'lang', gericht: 'Osnabrück', bank: 'Sparkasse Osnabrück' },
];
// The scales dealer's program prints no thousands point.
const OHNE = { tausend: '' };
const GERAETE = [
  ['Digitalmultimeter 6½-stellig', 'DAkkS-Kalibrierung Gleich- und Wechselspannung', [14500, 21000]],
  ['Drehmomentschlüssel 20–100 Nm', 'Werkskalibrierung nach DIN EN ISO 6789', [4900, 6900]],
  ['Messschieber digital 0–150 mm', 'Werkskalibrierung mit Prüfprotokoll', [2900, 3900]],
  ['Bügelmessschraube 25–50 mm', 'Werkskalibrierung mit Prüfprotokoll', [3400, 4500]],
  ['Temperaturfühler Pt100', 'DAkkS-Kalibrierung 3 Messpunkte', [11800, 15500]],
  ['Manometer 0–16 bar Klasse 0,6', 'DAkkS-Kalibrierung steigend und fallend', [8900, 12400]],
  ['Prüfgewichtssatz F1 1 g–500 g', 'DAkkS-Kalibrierung je Gewichtsstück', [1500, 2100]],
  ['Oszilloskop 200 MHz', 'Werkskalibrierung nach Herstellervorgabe', [16500, 23000]],
];

function beleg(r, i) {
  const v = GEBER[i];
  const kunde = kundeAus(r, /Praxis|Zahnarzt|Sportverein|Gasthaus|Bäckerei|Hotel/);
  const d = datum(r);
  const { positionen, posten } = postenListe(19);
  const ust = ustId(r);
  const konto = iban(r);
  const fuss = fussZellen(v, { register: `Amtsgericht ${v.gericht} HRB ${r.zahl(1000, 99999)}`, leitung: `Geschäftsführung: ${r.wahl(['Dr. Katrin Seifert', 'Ralf Hahn', 'Thomas Nowak'])}`, ust, bank: v.bank, konto });
  const adresse = [kunde, r.wahl(['Qualitätssicherung', 'Prüfmittelverwaltung', 'Einkauf']), strasse(r), r.wahl(ORTE_KUNDE)];
  const kdnr = `${r.zahl(10000, 69999)}`;
  const auftrag = `KA-${r.zahl(100000, 999999)}`;
  const geraet = () => {
    const [name, leistung, [a, b]] = r.wahl(GERAETE);
    return { name, leistung, preis: Math.round(r.zahl(a, b) / 100) * 100 };
  };
  const zert = () => `${r.zahl(10000, 99999)}-${d.iso.slice(2, 4)}`;
  const inv = () => `PM-${r.zahl(1000, 9999)}`;
  const sn = () => `${r.wahl(['SN', 'S/N ', ''])}${r.zahl(1000000, 9999999)}`;
  let nummer;
  let refs;
  let mitte;
  let nach;
  let titel = 'Rechnung';
  let refsArt = 'tabelle';
  if (i === 0) {
    nummer = `${r.zahl(240000, 259999)}`;
    const zeilen = [];
    for (let k = r.zahl(4, 7); k > 0; k--) {
      const g = geraet();
      const p = posten(`${g.name}, ${g.leistung}`, 1, '', g.preis);
      zeilen.push(`<tr><td>${positionen.length}</td><td>${inv()}</td><td>${esc(p.text)}</td><td>${sn()}</td><td>${zert()}</td><td class="r">${betrag(p.netto)}</td></tr>`);
      if (r.ja(0.3)) {
        const j = posten('Justage vor Kalibrierung', 1, '', r.wahl([3500, 4800]));
        zeilen.push(`<tr><td>${positionen.length}</td><td></td><td>${j.text}</td><td></td><td></td><td class="r">${betrag(j.netto)}</td></tr>`);
      }
    }
    const vp = posten('Verpackung und Rückversand versichert', 1, '', 2450);
    zeilen.push(`<tr><td>${positionen.length}</td><td></td><td>${vp.text}</td><td></td><td></td><td class="r">${betrag(vp.netto)}</td></tr>`);
    const s = summen(positionen);
    refs = [['Rechnungs-Nr.', nummer], ['Rechnungsdatum', datumsform(d, v.datum)], ['Kunden-Nr.', kdnr], ['Auftrags-Nr.', auftrag]];
    mitte = `<table class="pos"><tr><th>Pos</th><th>Inventar-Nr.</th><th>Gerät / Leistung</th><th>Serien-Nr.</th><th>Zertifikat</th><th class="r">Betrag EUR</th></tr>${zeilen.join('')}</table>`;
    nach = summenTabelle([['Summe netto', betrag(s.netto)], ['USt 19 %', betrag(s.steuer)], ['Rechnungsbetrag', betrag(s.brutto), 'e']]) + `<p>Zahlungsziel: ${datumsform(tageNach(d, 30), v.datum)}. Die Kalibrierscheine liegen den Geräten bei.</p>`;
  } else if (i === 1) {
    nummer = `RE-${d.iso.slice(0, 4)}-${r.zahl(10000, 99999)}`;
    const zeilen = [];
    for (const ks of [`Kostenstelle ${r.zahl(4100, 4199)} Wareneingangsprüfung`, `Kostenstelle ${r.zahl(5200, 5299)} Montage`]) {
      zeilen.push(gruppenZeile(ks, 5));
      let teil = 0;
      for (let k = r.zahl(2, 4); k > 0; k--) {
        const g = geraet();
        const n = r.zahl(1, 4);
        const p = posten(`${g.name} – ${g.leistung}`, n, 'Stk', g.preis);
        teil += p.netto;
        zeilen.push(`<tr><td>${esc(p.text)}</td><td>${inv()}${n > 1 ? ` ff.` : ''}</td><td class="r">${n}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`);
      }
      zeilen.push(`<tr><td colspan="4" class="r"><i>Zwischensumme Kostenstelle</i></td><td class="r"><i>${betrag(teil)}</i></td></tr>`);
    }
    const s = summen(positionen);
    refs = [['Rechnungsnummer', nummer], ['Datum', datumsform(d, v.datum)], ['Kundennummer', kdnr], ['Lieferschein', `LS ${r.zahl(100000, 999999)}`]];
    refsArt = 'raster';
    mitte = `<table class="pos"><tr><th>Bezeichnung</th><th>Prüfmittel-Nr.</th><th class="r">Stk</th><th class="r">Einzelpreis €</th><th class="r">Gesamt €</th></tr>${zeilen.join('')}</table>`;
    nach = summenTabelle([['Nettosumme', betrag(s.netto)], ['MwSt. 19 %', betrag(s.steuer)], ['Bruttosumme', betrag(s.brutto), 'e']]) + '<p>Zahlbar innerhalb 30 Tagen netto.</p>';
  } else if (i === 2) {
    nummer = `${r.zahl(10, 99)}${r.zahl(10000, 99999)}`;
    for (let k = r.zahl(3, 5); k > 0; k--) {
      const g = geraet();
      posten(`${g.name} ${g.leistung}`.toUpperCase().slice(0, 44).trim(), r.zahl(1, 3), 'STK', g.preis);
    }
    posten('KALIBRIERSCHEIN ZWEITSCHRIFT', r.zahl(1, 2), 'STK', 1500);
    const s = summen(positionen);
    refs = [['RECHNUNG', nummer], ['DATUM', datumsform(d, v.datum)], ['KUNDE', kdnr], ['AUFTRAG', auftrag]];
    refsArt = 'zeile';
    const z = (a, b, c, e, f) => `${a.padStart(3)} ${b.padEnd(4)}${c.padEnd(45)}${e.padStart(9)}${f.padStart(11)}`;
    mitte = `<pre>${z('ANZ', 'ME', 'BEZEICHNUNG', 'E-PREIS', 'BETRAG')}
${'-'.repeat(73)}
${positionen.map((p) => z(String(p.menge), p.einheit, p.text, betrag(p.preis), betrag(p.netto))).join('\n')}
${'-'.repeat(73)}
${z('', '', 'WARENWERT', '', betrag(s.netto))}
${z('', '', '+ 19,00 % MWST', '', betrag(s.steuer))}
${z('', '', 'RECHNUNGSBETRAG EUR', '', betrag(s.brutto))}
${'='.repeat(73)}
ZAHLBAR BIS ${datumsform(tageNach(d, 14), v.datum)} OHNE ABZUG</pre>`;
    nach = '';
  } else if (i === 3) {
    nummer = `G${r.zahl(240000, 259999)}`;
    titel = 'Gutschrift';
    const alt = `${r.zahl(240000, 259999)}`;
    const zeilen = [];
    for (let k = r.zahl(2, 4); k > 0; k--) {
      const g = geraet();
      const n = r.zahl(1, 6);
      const diff = r.wahl([500, 800, 1200, 1550]);
      const p = posten(`Preisdifferenz Rahmenvertrag: ${g.name}`, -n, 'Stk', diff);
      zeilen.push(`<tr><td>${esc(p.text)}</td><td class="r">${n} Stk</td><td class="r">${betrag(diff)}</td><td class="r">${betrag(-p.netto)}</td></tr>`);
    }
    const s = summen(positionen);
    refs = [['Gutschrift-Nr.', nummer], ['Datum', datumsform(d, v.datum)], ['Kunden-Nr.', kdnr], ['Bezug', `Rechnung ${alt}`]];
    mitte = `<p>Sehr geehrte Damen und Herren,</p><p>in unserer Rechnung ${alt} haben wir die folgenden Kalibrierungen zum Listenpreis statt zum Preis Ihres Rahmenvertrags berechnet. Die Differenz schreiben wir Ihnen gut:</p>
<table class="pos"><tr><th>Leistung</th><th class="r">Anzahl</th><th class="r">Differenz je Stück €</th><th class="r">Gutschrift €</th></tr>${zeilen.join('')}</table>`;
    nach = summenTabelle([['Gutschrift netto', betrag(-s.netto)], ['zzgl. 19 % USt', betrag(-s.steuer)], ['Gutschrift gesamt', betrag(-s.brutto), 'e']]) + '<p>Der Betrag wird mit Ihrer nächsten Zahlung verrechnet.</p>';
  } else {
    nummer = `${d.iso.slice(0, 4)}/${r.zahl(1000, 9999)}`;
    const zeilen = [];
    posten(`Kalibrierung Plattformwaage bis ${r.wahl([60, 150, 300])} kg vor Ort`, r.zahl(2, 8), 'Stück', r.wahl([6900, 8500]));
    posten(`Kalibrierung Feinwaage ${r.wahl(['220 g / 0,1 mg', '620 g / 1 mg'])} vor Ort`, r.zahl(1, 4), 'Stück', r.wahl([9800, 12500]));
    if (r.ja(0.5)) posten('Eichgebühr Landeseichamt, verauslagt', 1, '', r.zahl(40, 120) * 100, 0);
    posten('Fahrtkosten', r.zahl(40, 180) * 2, 'km', 95);
    posten('Reisezeit Techniker', r.zahl(2, 8) / 2, 'Std.', 6800);
    for (const p of positionen) zeilen.push(`<tr><td class="r">${dezimal(p.menge, p.einheit === 'Std.' ? 1 : 0)}</td><td>${p.einheit}</td><td>${esc(p.text)}</td><td class="r">${betrag(p.preis, OHNE)}</td><td class="r">${p.satz} %</td><td class="r">${betrag(p.netto, OHNE)}</td></tr>`);
    const s = summen(positionen);
    refs = [['Rechnung Nr.', nummer], ['Datum', datumsform(d, v.datum)], ['Kunden-Nr.', kdnr], ['Einsatz am', datumsform(tageNach(d, -r.zahl(1, 9)), v.datum)]];
    refsArt = 'zeile';
    mitte = `<p>Sehr geehrte Damen und Herren,</p><p>für die Kalibrierung Ihrer Waagen vor Ort erlauben wir uns zu berechnen:</p><table class="pos"><tr><th class="r">Menge</th><th>Einheit</th><th>Bezeichnung</th><th class="r">Einzelpreis</th><th class="r">USt</th><th class="r">Gesamtpreis</th></tr>${zeilen.join('')}</table>`;
    nach = summenTabelle([['Netto', betrag(s.netto, OHNE)], ...s.steuern.filter((t) => t.satz).map((t) => [`Umsatzsteuer ${t.satz} % auf ${betrag(t.basis, OHNE)} €`, betrag(t.steuer, OHNE)]), ['Gesamtbetrag', betrag(s.brutto, OHNE), 'e']]) + '<p class="klein">Die Eichgebühr haben wir in Ihrem Namen verauslagt; sie ist nicht steuerbar.</p><p>Mit freundlichen Grüßen<br>Waagen Reinhardt</p>';
  }
  return abschluss({ v, nummer, datum: d, ust, kunde, konto, positionen }, { kopf: ['band', 'linie', 'mono', 'band', 'mitte'][i], titel, refs, refsArt, adresse, mitte, nach, fuss });
}

export default { name: 'kalibrierung', beleg };
