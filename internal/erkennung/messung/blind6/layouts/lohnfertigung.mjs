// A metal job shop's invoice for turned and milled parts: a sober grey
// letterhead with the certification beside the name; a reference line across
// the page in the letter norm's manner ("Ihre Bestellung", "vom", "Unsere
// Auftrags-Nr.", "Rechnungs-Nr.", "Datum"); items numbered 10, 20, 30; per
// part the drawing number and revision in bold on the first line of the
// description, the part's name and material on the second and the lot-size
// price tier on a third; prices per piece with three decimals; set-up costs
// once per order, a material surcharge by the kilogram, a 3.1 inspection
// certificate, packing and freight; the delivery note under each part in
// small print (no item); large orders run onto a second page with a carried
// heading; sometimes a credit for rejected parts with a minus.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, dezimal, summen, tageNach, wahrheit } from '../../blind2/layouts/gemeinsam.mjs';
import { blaetter } from '../../blind4/layouts/blaetter.mjs';

const FIRMEN = [
  { name: 'Präzisionsdrehteile Koschnick GmbH', kurz: 'KOSCHNICK', zert: 'DIN EN ISO 9001:2015' },
  { name: 'CNC-Technik Ahlers & Lüdtke GmbH & Co. KG', kurz: 'Ahlers & Lüdtke', zert: 'Drehen · Fräsen · Schleifen · zertifiziert nach ISO 9001' },
  { name: 'Zerspanungstechnik Hebbeler GmbH', kurz: 'HEBBELER ZERSPANUNG', zert: 'Lohnfertigung nach Zeichnung' },
];
const TEILE = [['Lagerbuchse Ø 40 h7', '1.0503 vergütet'], ['Flansch DN 50 PN 16', '1.4404'], ['Welle Ø 25 x 312', '1.7225 (42CrMo4)'],
  ['Distanzhülse 18 x 12 x 45', 'AlMgSi1 eloxiert'], ['Adapterplatte 120 x 80 x 15', 'S355J2+N, brüniert'], ['Gewindebolzen M16 x 140', '1.4305'],
  ['Zahnradrohling Ø 96', '16MnCr5'], ['Gehäusedeckel Frästeil', 'EN AW-7075 T651']];

function beleg(r, i) {
  const f = r.wahl(FIRMEN);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Dreherweg', 'Im Gewerbegebiet Süd', 'Stahlstraße', 'Zechenring'])} ${r.zahl(1, 60)}`;
  const kunde = r.ja(0.5) ? r.wahl(['Maschinenbau Tiedemann GmbH', 'Hydraulik Nordost AG', 'Fördertechnik Brakel GmbH & Co. KG']) : r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const positionen = [];
  const reihen = [];
  const zeile = (p, html, hoehe, unter = '') => {
    positionen.push(p);
    const preis = p.preisText ? p.preisText.replace('.', ',') : betrag(p.preis);
    reihen.push({ hoehe, html: `<tr><td>${positionen.length * 10}</td><td>${html}</td><td class="r">${dezimal(p.menge, Number.isInteger(p.menge) ? 0 : 1)}</td><td>${p.einheit}</td><td class="r">${preis}</td><td class="r">${betrag(p.netto)}</td></tr>` });
    if (unter) reihen.push({ hoehe: 0.8, html: `<tr class="ls"><td></td><td colspan="5">${unter}</td></tr>` });
  };
  const teile = [...TEILE];
  const anzahl = [1, 2, 3, 6, 2][i];
  let kilo = 0;
  for (let n = 0; n < anzahl; n++) {
    const [name, werkstoff] = teile.splice(r.zahl(0, teile.length - 1), 1)[0];
    const znr = `${r.zahl(10, 99)}-${r.zahl(1000, 9999)}-${String(r.zahl(1, 40)).padStart(2, '0')}`;
    const index = r.wahl(['A', 'B', 'C', 'D']);
    const stufe = r.wahl([50, 100, 250, 500, 1000]);
    const menge = stufe + r.wahl([0, 0, 10, 40, 150]);
    const milli = r.zahl(1200, 24000) - Math.floor(stufe / 10);
    const preisText = (milli / 1000).toFixed(3);
    const text = `Zeichnung ${znr} Index ${index} ${name}, Werkstoff ${werkstoff} Staffelpreis ab ${dezimal(stufe, 0)} Stk.`;
    kilo += runden((menge * r.zahl(5, 60)) / 100) / 10;
    zeile({ text, menge, einheit: 'Stk', preisText, netto: runden((menge * milli) / 10), satz: 19 },
      `<b>Zeichnung ${znr} Index ${index}</b><br>${esc(name)}, Werkstoff ${esc(werkstoff)}<br><span class="st">Staffelpreis ab ${dezimal(stufe, 0)} Stk.</span>`, 3,
      `Lieferschein ${r.zahl(70000, 79999)} vom ${tageNach(d, -r.zahl(1, 12))}`);
    if (r.ja(0.7)) {
      const preis = r.zahl(8, 45) * 1000;
      zeile({ text: `Rüstkosten ${znr}, einmalig`, menge: 1, einheit: 'Psch', preis, netto: preis, satz: 19 }, `Rüstkosten ${znr}, einmalig`, 1);
    }
  }
  if (i !== 0) {
    const kg = Math.round(kilo * 10) / 10;
    const preis = r.wahl([85, 120, 185, 240]);
    zeile({ text: 'Materialteuerungszuschlag lt. Preisblatt', menge: kg, einheit: 'kg', preis, netto: runden(kg * preis), satz: 19 }, 'Materialteuerungszuschlag lt. Preisblatt', 1);
  }
  if (r.ja(0.5)) zeile({ text: 'Abnahmeprüfzeugnis 3.1 nach EN 10204', menge: 1, einheit: 'Stk', preis: 3500, netto: 3500, satz: 19 }, 'Abnahmeprüfzeugnis 3.1 nach EN 10204', 1);
  if (i === 4) {
    const p0 = positionen[0];
    const m = -r.zahl(3, 12);
    const milli = Math.round(Number(p0.preisText) * 1000);
    zeile({ text: 'Gutschrift Ausschuss lt. Reklamation', menge: m, einheit: 'Stk', preisText: p0.preisText, netto: runden((m * milli) / 10), satz: 19 }, 'Gutschrift Ausschuss lt. Reklamation', 1);
  }
  const verp = r.wahl([1850, 2400, 3900]);
  zeile({ text: 'Verpackung und Fracht', menge: 1, einheit: 'Psch', preis: verp, netto: verp, satz: 19 }, 'Verpackung und Fracht', 1);
  const s = summen(positionen);
  const nummer = `${d.iso.slice(2, 4)}${r.zahl(10000, 19999)}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const kopf = '<tr><th>Pos.</th><th>Bezeichnung</th><th class="r">Menge</th><th>ME</th><th class="r">Preis/ME €</th><th class="r">Gesamt €</th></tr>';
  const blatt = blaetter(reihen, { erste: 34, weitere: 50, reserve: 9 });
  const kopfzeile = `<div class="kopf"><b>${esc(f.kurz)}</b><span>${esc(f.zert)}</span></div>`;
  const bezug = `<table class="bezug"><tr><th>Ihre Bestellung</th><th>vom</th><th>Unsere Auftrags-Nr.</th><th>Rechnungs-Nr.</th><th>Datum</th></tr>
<tr><td>${r.zahl(4500000000, 4500999999)}</td><td>${tageNach(d, -r.zahl(20, 60))}</td><td>AB ${r.zahl(20000, 29999)}</td><td>${nummer}</td><td>${d.de}</td></tr></table>`;
  const fuss = `<div class="fuss"><div>${esc(f.name)}<br>${esc(strasse)}<br>${plz} ${esc(ort)}</div>
<div>Geschäftsführer: ${esc(r.wahl(['Uwe Koschnick', 'Sandra Lüdtke', 'Rainer Hebbeler']))}<br>${f.name.includes('KG') ? 'HRA' : 'HRB'} ${r.zahl(1000, 99999)} AG ${esc(ort)}<br>USt-IdNr. ${ust}</div>
<div>${esc(r.wahl(['Sparkasse', 'Volksbank eG', 'Commerzbank AG', 'Deutsche Bank AG']))}<br>IBAN ${ibanGruppen(konto)}</div></div>`;
  const html = seite(
    `body { font-family: 'DejaVu Sans', sans-serif; font-size: 8.3pt; color: #222; }
.blatt { height: 297mm; overflow: hidden; page-break-after: always; } .fuss > div:last-child { white-space: nowrap; flex-shrink: 0; }
.kopf { display: flex; justify-content: space-between; align-items: baseline; border-bottom: 3px solid #607d8b; padding-bottom: 1.5mm; }
.kopf b { font-size: 16pt; color: #455a64; } .kopf span { font-size: 7pt; color: #607d8b; }
.adr { margin-top: 12mm; line-height: 1.45; height: 34mm; width: 85mm; } .absender { font-size: 5.8pt; white-space: nowrap; margin-bottom: 2mm; }
.bezug { margin: 2mm 0 5mm 0; } .bezug th { font-size: 6.5pt; font-weight: normal; color: #607d8b; border: 0; padding: 0 1mm; } .bezug td { padding: 0.5mm 1mm; }
th { font-size: 7.5pt; border-bottom: 1px solid #455a64; } td { padding: 1mm 1mm; border-bottom: 0.3px solid #ccc; } .ls td { font-size: 6.5pt; color: #777; padding-top: 0; } .st { color: #555; }
h1 { font-size: 13pt; } .summen { width: 85mm; } .summen td { border: 0; } .folge { font-size: 7.5pt; margin: 3mm 0; }`,
    `<div class="blatt">
${kopfzeile}
<div class="adr"><div class="absender">${esc(f.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${esc(r.wahl(['Einkauf', 'Kreditorenbuchhaltung', 'Wareneingang / Rechnungsprüfung']))}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
${bezug}
<h1>Rechnung</h1>
<table>${kopf}${blatt[0]}</table>${blatt.slice(1).map((t, k) => `${fuss}</div><div class="blatt">${kopfzeile}<p class="folge">Fortsetzung Rechnung ${nummer} vom ${d.de} – Seite ${k + 2}</p><table>${kopf}${t}</table>`).join('')}
<table class="summen"><tr><td>Warenwert</td><td class="r">${betrag(s.netto)} €</td></tr><tr><td>Umsatzsteuer 19 %</td><td class="r">${betrag(s.steuer)} €</td></tr>
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(s.brutto)} €</b></td></tr></table>
<p>Lieferbedingung: FCA ${esc(ort)} (Incoterms 2020). Zahlungsbedingung: 14 Tage 2 % Skonto, 30 Tage netto.<br>Es gelten unsere Allgemeinen Liefer- und Zahlungsbedingungen.</p>
${fuss}
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'lohnfertigung', beleg };
