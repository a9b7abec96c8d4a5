// A trade-fair organiser's invoice to an exhibitor for stand space and the
// fair's fees, as a large company's accounting system prints it: German and
// English labels side by side ("Rechnung / Invoice", "Datum / Date"); the
// exhibitor's address and the organiser's own block side by side at the top
// without captions; dates as "2025-03-12"; the fair, hall and stand in a
// shaded line; the amounts with "EUR" before them; stand space in m² at a
// price per m², a corner or head stand surcharge in per cent as one amount,
// the association's levy, energy and waste lump sums per m², the media
// package, extra exhibitor passes; the advance invoice deducted with its
// number, date, net, VAT and gross; a credit note for stand space given
// back with every amount negative and the refund named.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, datumsform, dezimal, netto, summen, tageNach, wahrheit } from './gemeinsam.mjs';

const FIRMEN = [
  { name: 'Messe Nordwest Veranstaltungs-GmbH', marke: 'MESSE NORDWEST', farbe: '#0277bd' },
  { name: 'Ausstellungs- und Kongressgesellschaft Rheinaue mbH', marke: 'RHEINAUE EXPO', farbe: '#ad1457' },
  { name: 'Fachmessen Süd GmbH & Co. KG', marke: 'fachmessen süd', farbe: '#558b2f' },
];
const MESSEN = ['AGRARTECH 2025 – Fachmesse für Landtechnik', 'HOGA NORD – Gastgewerbe und Hotellerie', 'BAU+HANDWERK Regional', 'LOGISTIK FORUM', 'Haus & Garten Frühjahrsmesse'];

function beleg(r, i) {
  const f = r.wahl(FIRMEN);
  const eur = (c) => `EUR ${betrag(c)}`;
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Messeplatz', 'Ausstellungsallee', 'Am Messesee', 'Europaplatz'])} ${r.zahl(1, 12)}`;
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const gutschrift = i === 4;
  const flaeche = r.wahl([12, 18, 24, 30, 36, 48, 60, 96]);
  const qmPreis = r.wahl([14900, 16500, 18900, 21500]);
  const positionen = [];
  const zeilen = [];
  const zeile = (text, menge, einheit, preis, zeigeMenge = true) => {
    const p = { text, menge, einheit, preis, netto: netto(menge, preis), satz: 19 };
    positionen.push(p);
    zeilen.push(`<tr><td>${positionen.length * 10}</td><td>${esc(text)}</td><td class="r">${zeigeMenge ? `${dezimal(menge, 0)}` : ''}</td><td>${zeigeMenge ? einheit : ''}</td><td class="r">${zeigeMenge ? eur(preis) : ''}</td><td class="r">${eur(p.netto)}</td></tr>`);
  };
  const halle = `Halle ${r.zahl(1, 9)}, Stand ${r.wahl(['A', 'B', 'C', 'D'])}${r.zahl(10, 99)}`;
  const messe = r.wahl(MESSEN);
  if (gutschrift) {
    const weg = r.wahl([6, 9, 12]);
    zeile(`Flächenreduzierung Standfläche ${halle} / stand space reduced`, -weg, 'm²', qmPreis);
    zeile('Ausstellerbeitrag Verband / association levy', -weg, 'm²', 60);
    zeile('Energiepauschale / energy flat rate', -weg, 'm²', 850);
  } else {
    const art = r.wahl(['Reihenstand / row stand', 'Eckstand / corner stand', 'Kopfstand / end stand']);
    zeile(`Standfläche ${art}, ${halle}`, flaeche, 'm²', qmPreis);
    if (!art.startsWith('Reihen')) {
      const proz = art.startsWith('Eck') ? 10 : 15;
      const zuschlag = Math.round((flaeche * qmPreis * proz) / 100);
      zeile(`Zuschlag ${art.split(' /')[0]} ${proz} % / surcharge`, 1, '', zuschlag, false);
    }
    zeile('Ausstellerbeitrag Verband / association levy', flaeche, 'm²', 60);
    zeile('Medien- und Kommunikationspaket / media package', 1, 'Stk', r.wahl([69000, 89000]));
    zeile('Energiepauschale / energy flat rate', flaeche, 'm²', 850);
    zeile('Abfallentsorgung / waste disposal', flaeche, 'm²', 320);
    if (r.ja(0.6)) zeile('Zusätzliche Ausstellerausweise / extra exhibitor passes', r.zahl(2, 8), 'Stk', 4500);
    if (r.ja(0.4)) zeile('Parkausweis Lkw Aufbau / truck parking permit', r.zahl(1, 3), 'Stk', 7500);
  }
  const vorauszahlung = !gutschrift && (i === 0 || i === 2);
  let vz1 = null;
  if (vorauszahlung) {
    const netto1 = Math.round((flaeche * qmPreis) / 2);
    vz1 = { nr: `${r.zahl(91000000, 91999999)}`, datum: tageNach(d, -r.zahl(60, 150)), netto: netto1, steuer: Math.round(netto1 * 0.19) };
  }
  const s = summen(positionen, { abzug: vz1 ? vz1.netto + vz1.steuer : 0 });
  const nummer = String(r.zahl(92000000, 92999999));
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const telefon = `+49 ${r.zahl(30, 999)} ${r.zahl(1000, 9999)}-0`;
  const html = seite(
    `body { font-size: 8.4pt; font-family: 'Liberation Sans', sans-serif; } .band { height: 5mm; background: ${f.farbe}; margin: -15mm -20mm 6mm -25mm; } .marke { font-size: 17pt; font-weight: bold; color: ${f.farbe}; margin-bottom: 6mm; }
.oben { display: flex; justify-content: space-between; margin-top: 6mm; line-height: 1.45; } .oben > div:last-child { font-size: 7.8pt; text-align: right; }
.daten { display: flex; gap: 10mm; margin: 8mm 0 3mm; } .daten div { font-size: 7.8pt; } .daten b { display: block; font-size: 8.6pt; }
h1 { font-size: 13pt; margin: 4mm 0 2mm; } .messe { background: #eceff1; padding: 1.5mm 2mm; margin-bottom: 3mm; } th { border-bottom: 1px solid ${f.farbe}; font-size: 7.6pt; color: ${f.farbe}; } td.r { white-space: nowrap; }
.summen { width: 105mm; } .summen .end td { font-weight: bold; border-top: 1.5px solid #111; } table.vz { width: 150mm; margin: 4mm 0 0 auto; font-size: 7.8pt; } table.vz td { padding: 0.6mm 1.5mm; } table.vz th { color: #111; border-bottom: 0.5pt solid #999; }
.fuss > div:last-child { white-space: nowrap; }`,
    `<div class="blatt"><div class="band"></div>
<div class="marke">${esc(f.marke)}</div>
<div class="oben"><div>${esc(kunde)}<br>${esc(r.wahl(['Messeteam', 'Marketing', 'Buchhaltung']))}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}<br>Deutschland</div>
<div>${esc(f.name)}<br>${esc(strasse)}<br>${plz} ${esc(ort)}<br>${telefon}<br>aussteller@${esc(f.marke.toLowerCase().replace(/[^a-z]/g, ''))}.de</div></div>
<h1>${gutschrift ? 'Gutschrift / Credit note' : 'Rechnung / Invoice'}</h1>
<div class="daten"><div>Nummer / Number<b>${nummer}</b></div><div>Datum / Date<b>${datumsform(d, 'iso')}</b></div><div>Debitor / Customer no.<b>${r.zahl(300000, 399999)}</b></div><div>Ihre USt-IdNr. / Your VAT ID<b>${ustId(r)}</b></div>${gutschrift ? `<div>zu Rechnung / to invoice<b>${r.zahl(92000000, 92999999)}</b></div>` : ''}</div>
<div class="messe">${esc(messe)} · ${datumsform(tageNach(d, r.zahl(20, 120)), 'iso')} bis ${datumsform(tageNach(d, r.zahl(123, 125)), 'iso')} · ${esc(halle)}</div>
<table><tr><th>Pos.</th><th>Leistung / Description</th><th class="r">Menge / Qty</th><th>ME / Unit</th><th class="r">Preis / Price</th><th class="r">Betrag / Amount</th></tr>${zeilen.join('')}</table>
<table class="summen"><tr><td>Summe netto / Total net</td><td class="r">${eur(s.netto)}</td></tr><tr><td>USt. / VAT 19 %</td><td class="r">${eur(s.steuer)}</td></tr><tr class="end"><td>${gutschrift ? 'Gutschriftsbetrag / Credit amount' : 'Rechnungsbetrag / Invoice total'}</td><td class="r">${eur(s.brutto)}</td></tr></table>
${vz1 ? `<table class="vz"><tr><th>abzüglich Vorauszahlungsrechnung / less advance invoice</th><th>Datum / Date</th><th class="r">netto</th><th class="r">USt. 19 %</th><th class="r">brutto</th></tr><tr><td>${vz1.nr}</td><td>${datumsform(vz1.datum, 'iso')}</td><td class="r">${eur(vz1.netto)}</td><td class="r">${eur(vz1.steuer)}</td><td class="r">${eur(vz1.netto + vz1.steuer)}</td></tr></table>
<table class="summen"><tr class="end"><td>Restbetrag / Balance due</td><td class="r">${eur(s.zahlbetrag)}</td></tr></table>` : ''}
<p>${gutschrift ? `Den Betrag von ${eur(-s.brutto)} erstatten wir auf Ihr bei uns hinterlegtes Konto. / We will refund the amount to your account.` : `Zahlbar ohne Abzug bis ${datumsform(tageNach(d, 30), 'iso')}. / Payable without deduction by ${datumsform(tageNach(d, 30), 'englisch')}. Es gelten die Teilnahmebedingungen der Veranstaltung.`}</p>
<div class="fuss"><div>${esc(f.name)}<br>${esc(strasse)}, ${plz} ${esc(ort)}<br>Registergericht ${esc(ort)} HR${f.name.includes('KG') ? 'A' : 'B'} ${r.zahl(1000, 99999)}</div><div>Geschäftsführung / Management:<br>${esc(r.wahl(['Dr. Karsten Vollmer', 'Ines Fabricius', 'Henning Paulsen']))}<br>USt-IdNr. / VAT ID ${ust}</div><div>${esc(r.wahl(['Landesbank', 'Commerzbank AG', 'Deutsche Bank AG']))}<br>IBAN ${ibanGruppen(konto)}</div></div>
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'messe', beleg };
