// A surveying office's fee invoice: a letterhead in a thin serif with the
// publicly appointed surveyor's name and title, centred, and a thin double
// rule; written as a letter with the reference ("Unser Az.") and the date
// in a line at the right, the subject naming the parcel, and the invoice
// number only in the subject line ("Rechnung Nr. …"); the fee by the office's
// fee table with its item number, zone and value band in a column of its
// own, the field crew by the hour, boundary marks by the piece, travel by the
// kilometre; the fee sum, VAT, the total with VAT; then the land registry's
// and land office's fees passed on without VAT, and the amount to pay.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, dezimal, netto, summen, tageNach, wahrheit } from './gemeinsam.mjs';

const BUEROS = [
  { name: 'Vermessungsbüro Dipl.-Ing. Kathrin Albers', kopf: 'Dipl.-Ing. Kathrin Albers', titel: 'Öffentlich bestellte Vermessungsingenieurin' },
  { name: 'Ingenieurbüro für Vermessung Reuter & Saglam PartG mbB', kopf: 'Reuter & Saglam', titel: 'Öffentlich bestellte Vermessungsingenieure · Partnerschaft' },
  { name: 'Geodienst Hollmann GmbH', kopf: 'GEODIENST HOLLMANN', titel: 'Ingenieurvermessung · Liegenschaftsvermessung · Bauvermessung' },
];
const ARBEITEN = [['Grenzfeststellung und Abmarkung', '4.1'], ['Teilungsvermessung', '4.3'], ['Gebäudeeinmessung', '5.2'], ['Lageplan zum Bauantrag', '7.1'], ['Absteckung Gebäude', '8.4']];

function beleg(r, i) {
  const b = r.wahl(BUEROS);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Katasterweg', 'Am Landratsamt', 'Theodoliten-Straße', 'Marktplatz'])} ${r.zahl(1, 30)}`;
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const positionen = [];
  const zeilen = [];
  const zeile = (ansatz, text, menge, einheit, preis, satz = 19) => {
    const p = { text, menge, einheit, preis, netto: netto(menge, preis), satz };
    positionen.push(p);
    zeilen.push(`<tr><td class="tarif">${ansatz}</td><td>${esc(text)}</td><td class="r">${dezimal(menge, Number.isInteger(menge) ? 0 : 2)} ${einheit}</td><td class="r">${betrag(preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`);
  };
  const nArbeiten = [1, 2, 1, 3, 2][i];
  const arbeiten = [...ARBEITEN].sort(() => r.zahl(-1, 1));
  for (let n = 0; n < nArbeiten; n++) {
    const [text, tarif] = arbeiten[n];
    const zone = r.wahl(['II', 'III', 'IV']);
    const wert = r.wahl([80000, 150000, 250000, 400000, 750000]);
    const gebuehr = Math.round((wert / 1000) * r.wahl([180, 240, 310]) + 45000);
    zeile(`Tarifst. ${tarif}<br>Zone ${zone}<br>Wertstufe ${dezimal(wert, 0)} €`, `${text}, Flurstück ${r.zahl(10, 480)}/${r.zahl(1, 9)}`, 1, '', gebuehr);
  }
  zeile('Tarifst. 10.1', 'Messtrupp im Außendienst (2 Personen)', r.zahl(3, 20) / 2, 'Std.', r.wahl([11800, 12600, 13400]));
  if (i !== 2) zeile('Tarifst. 10.2', 'Innendienst, Auswertung und Berechnung', r.zahl(2, 12) / 2, 'Std.', r.wahl([7600, 8200]));
  if (i === 0 || i === 3 || i === 4) zeile('Tarifst. 6.2', 'Grenzmarken Granit 12/12/60 cm, gesetzt', r.zahl(2, 9), 'Stk.', r.wahl([3800, 4250]));
  zeile('Auslagen', 'Fahrtkosten Messfahrzeug', r.zahl(12, 140), 'km', r.wahl([42, 48, 55]));
  // Fees of the land offices the office paid for the client: passed on at cost.
  const amt = [['Gebühr Katasteramt für Übernahme in das Liegenschaftskataster', r.zahl(80, 450) * 100], ['Auszug Liegenschaftskarte und -buch', r.wahl([1500, 2000, 2400])],
    ['Gebühr Grundbuchamt, Grundbuchauszug', 1000]].slice(0, [1, 2, 2, 3, 1][i]);
  const honorar = summen(positionen);
  const auslagen = [];
  for (const [text, preis] of amt) {
    const p = { text, menge: 1, einheit: '', preis, netto: preis, satz: 0 };
    positionen.push(p);
    auslagen.push(p);
  }
  const s = summen(positionen);
  const nummer = `${d.iso.slice(0, 4)}/${String(r.zahl(1, 620)).padStart(4, '0')}`;
  const az = `${d.iso.slice(2, 4)}-${r.zahl(100, 999)}`;
  const konto = iban(r);
  const ust = ustId(r);
  const gemarkung = r.wahl(['Gemarkung Hohenfelde, Flur 3', 'Gemarkung Altstadt, Flur 12', 'Gemarkung Nordheide, Flur 7']);
  const re = { nummer, datum: d, verkaeufer: { name: b.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const html = seite(
    `.fuss > div:last-child { white-space: nowrap; } body { font-family: 'DejaVu Serif', serif; font-size: 8.9pt; } .kopf { text-align: center; border-bottom: 3px double #333; padding-bottom: 3mm; }
.kopf .n { font-size: 17pt; letter-spacing: 1px; } .kopf .t { font-size: 8pt; font-style: italic; } .kopf .a { font-size: 7.5pt; margin-top: 1mm; }
.adr { margin-top: 10mm; height: 32mm; line-height: 1.45; } .absender { font-size: 6pt; margin-bottom: 2mm; }
.zeichen { text-align: right; font-size: 8pt; margin-bottom: 6mm; } .betreff { font-weight: bold; margin-bottom: 4mm; }
th { font-family: 'DejaVu Sans', sans-serif; font-size: 7.5pt; border-bottom: 1px solid #333; } td.tarif { font-size: 7pt; width: 33mm; } td.r { white-space: nowrap; }
.summen { width: 110mm; } .summen td.end { font-weight: bold; } .summen tr.strich td { border-top: 1px solid #333; }`,
    `<div class="blatt">
<div class="kopf"><div class="n">${esc(b.kopf)}</div><div class="t">${esc(b.titel)}</div><div class="a">${esc(strasse)} · ${plz} ${esc(ort)} · Telefon 0${r.zahl(30, 99)} ${r.zahl(10000, 99999)}</div></div>
<div class="adr"><div class="absender">${esc(b.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<div class="zeichen">Unser Az.: ${az} · Ihr Auftrag vom ${tageNach(d, -r.zahl(30, 90))} · ${esc(ort)}, ${d.de}</div>
<div class="betreff">Rechnung Nr. ${nummer}<br>${esc(gemarkung)}, ${esc(r.wahl(STRASSEN))} ${r.zahl(1, 90)}</div>
<p>Sehr geehrte Damen und Herren,<br>für die in Ihrem Auftrag ausgeführten Vermessungsarbeiten berechne ich nach der Gebührenordnung des Landes:</p>
<table><tr><th>Ansatz</th><th>Leistung</th><th class="r">Menge</th><th class="r">Satz €</th><th class="r">Betrag €</th></tr>${zeilen.join('')}</table>
<table class="summen"><tr><td>Gebühren und Auslagen netto</td><td class="r">${betrag(honorar.netto)}</td></tr><tr><td>Umsatzsteuer 19 %</td><td class="r">${betrag(honorar.steuer)}</td></tr>
<tr class="strich"><td>Zwischensumme brutto</td><td class="r">${betrag(honorar.brutto)}</td></tr>
${auslagen.map((p) => `<tr><td>${esc(p.text)} (durchlaufender Posten, ohne USt)</td><td class="r">${betrag(p.netto)}</td></tr>`).join('')}
<tr class="strich"><td class="end">Rechnungsbetrag</td><td class="r end">${betrag(s.brutto)}</td></tr></table>
<p>Bitte überweisen Sie den Rechnungsbetrag bis zum ${tageNach(d, 30)} unter Angabe des Aktenzeichens.<br>Mit freundlichen Grüßen</p>
<div class="fuss"><div>${esc(b.name)}<br>${esc(strasse)}<br>${plz} ${esc(ort)}</div><div>USt-IdNr. ${ust}<br>Steuernummer ${r.zahl(10, 99)}/${r.zahl(100, 999)}/${r.zahl(10000, 99999)}</div>
<div>${esc(r.wahl(['Sparkasse', 'Volksbank eG', 'Deutsche Bank']))}<br>IBAN ${ibanGruppen(konto)}</div></div>
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'vermessung', beleg };
