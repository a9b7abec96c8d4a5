// A dental laboratory's invoice to a dental practice for one piece of work
// (or several, on a collective invoice): a master laboratory's letterhead in
// teal with a round mark, the practice in the window; the order data in a
// framed block at the right ("Rechnung", "Datum", "Auftrag", "Patient",
// "Zahn/Region", "Eingang / Ausgang"); the work steps by their four-digit
// number from the lab's price list in a column of their own, counted without
// a unit; a heading for the materials, the precious alloy by the gram with
// its gold content and batch in the text and the weight with two decimals
// and "g" in the count column; everything at 7 %, goods sold beside the
// work at 19 % with a rate column then printed; sometimes the practice's
// discount on the whole; on a collective invoice a bold row per patient;
// the medical-device declaration and place of making under the totals.
import { datum, esc, iban, ibanGruppen, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, dezimal, summen, tageNach, wahrheit } from '../../blind2/layouts/gemeinsam.mjs';

const LABORE = [
  { name: 'Dentallabor Schimanski GmbH', kopf: 'ZAHNTECHNIK SCHIMANSKI', unter: 'Meisterlabor seit 1987' },
  { name: 'Dental-Technik Oberholz GmbH & Co. KG', kopf: 'Oberholz Dental-Technik', unter: 'Keramik · Implantatprothetik · CAD/CAM' },
  { name: 'Zahntechnikermeisterin Ilka Reinholt', kopf: 'ilka reinholt', unter: 'zahntechnisches meisterlabor' },
];
const PRAXEN = ['Zahnarztpraxis Dr. med. dent. Claudia Behrens', 'Gemeinschaftspraxis Dres. Aksoy & Lindqvist', 'Zahnarztpraxis Yilmaz',
  'Praxis für Zahnheilkunde Dr. Jens Mahlke', 'MVZ Zahnmedizin am Dom GmbH'];
// Number, text, price in cents.
const SCHRITTE = [
  ['0010', 'Modell', 1020], ['0022', 'Sägemodell, je Segment', 1890], ['0052', 'Einzelstumpf', 780], ['0120', 'Mittelwertartikulator', 1240],
  ['0212', 'Metallbasis', 3560], ['1022', 'Vollkrone / Metall', 15980], ['1024', 'Krone für vestibuläre Verblendung', 13950],
  ['1102', 'Brückenglied', 10890], ['1600', 'Keramische Verblendung', 14220], ['3809', 'Wachsaufstellung, je Zahn', 790],
  ['8000', 'Aufbissschiene adjustiert', 18900], ['9330', 'Versandkosten', 690], ['0510', 'Desinfektion', 860], ['7010', 'Implantatbezogene Analogmontage', 3210],
];
const MATERIAL = [['Abformlöffel, individuell', 1150], ['Kunststoff-Zähne, Front, 6er Garnitur', 3240], ['Verbrauchsmaterial Keramik', 2680], ['Laboranalog', 5200]];
const LEGIERUNGEN = ['Aurolux Classic, hochgoldhaltig, Au 74,0 %', 'Palladent, goldreduziert, Au 51,5 %', 'Argenta PF, Au 2,0 %, palladiumfrei'];

function arbeit(r, zeilen, positionen) {
  const schritte = [...SCHRITTE.slice(0, 11)];
  const zeile = (p, nr, anzahlText) => {
    positionen.push(p);
    zeilen.push(`<tr><td>${nr}</td><td>${esc(p.text)}</td><td class="r">${anzahlText}</td><td class="r">${betrag(p.preis)}</td>${p.mitSatz ? `<td class="r">${p.satz} %</td>` : ''}<td class="r">${betrag(p.netto)}</td></tr>`);
  };
  const n = r.zahl(3, 7);
  const gewaehlt = [];
  for (let k = 0; k < n; k++) gewaehlt.push(schritte.splice(r.zahl(0, schritte.length - 1), 1)[0]);
  gewaehlt.sort((a, b) => a[0].localeCompare(b[0]));
  for (const [nr, text, preis] of gewaehlt) {
    const anzahl = r.ja(0.6) ? 1 : r.zahl(2, 4);
    zeile({ text, menge: anzahl, preis, netto: anzahl * preis, satz: 7 }, nr, String(anzahl));
  }
  return { zeile, metall: gewaehlt.some(([nr]) => nr >= '1000' && nr < '2000') };
}

function beleg(r, i) {
  const l = r.wahl(LABORE);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Dentalweg', 'Am Klinikum', 'Meisterstraße', 'Lange Reihe'])} ${r.zahl(1, 60)}`;
  const kunde = r.wahl(PRAXEN);
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const patienten = i === 4 ? 2 : 1;
  const mitSatz = i === 2;
  const positionen = [];
  const zeilen = [];
  const patient = () => `${r.wahl(['Krüger', 'Nowak', 'Hansen', 'Demir', 'Schulz', 'Petersen'])}, ${r.wahl(['M.', 'A.', 'J.', 'S.'])}`;
  const region = () => r.wahl(['14–16', '36', '21, 22', '45–47', 'OK', 'UK', '11']);
  let kopfPatient = '';
  for (let p = 0; p < patienten; p++) {
    const name = patient();
    if (patienten > 1) zeilen.push(`<tr class="pat"><td colspan="${mitSatz ? 6 : 5}">Patient: ${esc(name)} · Auftrag ${r.zahl(24000, 29999)} · Zahn/Region ${region()}</td></tr>`);
    else kopfPatient = name;
    const { zeile, metall } = arbeit(r, zeilen, positionen);
    const setz = (p2) => Object.assign(p2, { mitSatz });
    zeilen.push(`<tr class="mat"><td></td><td colspan="${mitSatz ? 5 : 4}">Material</td></tr>`);
    for (let n = r.zahl(0, 2); n > 0; n--) {
      const [text, preis] = r.wahl(MATERIAL);
      zeile(setz({ text, menge: 1, preis, netto: preis, satz: 7 }), '', '1');
    }
    if (metall || r.ja(0.4)) {
      const gramm = r.zahl(180, 1650) / 100;
      const preis = r.zahl(2800, 7400);
      zeile(setz({ text: `${r.wahl(LEGIERUNGEN)}, Charge ${r.zahl(1000, 9999)}`, menge: gramm, einheit: 'g', preis, netto: runden(gramm * preis), satz: 7 }), '', `${dezimal(gramm, 2)} g`);
    }
    if (mitSatz && p === 0) zeile(setz({ text: 'Prothesen-Reinigungsset (Dose, Bürste, Tabs)', menge: 1, preis: 1490, netto: 1490, satz: 19 }), '', '1');
  }
  for (const p of positionen) delete p.mitSatz;
  const rabatt = i === 3 ? r.wahl([3, 5]) : 0;
  const s = summen(positionen, { rabatt });
  const nummer = `${r.zahl(1, 9)}${String(r.zahl(0, 99999)).padStart(5, '0')}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: l.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const eingang = tageNach(d, -r.zahl(6, 20));
  const block = [['Rechnung', nummer], ['Datum', d.de], ...(patienten === 1 ? [['Auftrag', String(r.zahl(24000, 29999))], ['Patient', esc(kopfPatient)], ['Zahn/Region', region()]] : [['Sammelrechnung', `${patienten} Aufträge`]]),
    ['Eingang / Ausgang', `${eingang.slice(0, 6)} / ${tageNach(d, -1).slice(0, 6)}`]];
  const steuerZeilen = s.steuern.map((t) => `<tr><td>MwSt. ${t.satz} %</td><td class="r">${betrag(t.steuer)}</td></tr>`).join('');
  const html = seite(
    `body { font-family: 'DejaVu Sans', sans-serif; font-size: 8.5pt; color: #123; }
.fuss > div:last-child { white-space: nowrap; flex-shrink: 0; }
.kopf { display: flex; align-items: center; gap: 4mm; } .punkt { width: 13mm; height: 13mm; border-radius: 50%; background: #00838f; }
.kopf b { font-size: 17pt; color: #00838f; display: block; } .kopf span { font-size: 7.5pt; color: #555; }
.adr { margin-top: 14mm; line-height: 1.45; height: 33mm; width: 85mm; } .absender { font-size: 6.3pt; margin-bottom: 2mm; }
.block { position: absolute; right: 20mm; top: 46mm; width: 64mm; border: 0.8px solid #00838f; } .block td { padding: 0.5mm 2mm; } .block td:first-child { color: #00838f; font-size: 7.5pt; }
th { color: #00838f; font-size: 7.5pt; border-bottom: 1px solid #00838f; } td { padding: 0.9mm 1.2mm; }
.pat td { font-weight: bold; padding-top: 3mm; border-bottom: 0.5px solid #00838f; } .mat td { font-style: italic; color: #00838f; padding-top: 2mm; }
.summen { width: 78mm; } .summen .end td { border-top: 1px solid #123; font-weight: bold; } .mdr { font-size: 7pt; color: #444; margin-top: 5mm; }`,
    `<div class="blatt">
<div class="kopf"><div class="punkt"></div><div><b>${esc(l.kopf)}</b><span>${esc(l.unter)}</span></div></div>
<div class="adr"><div class="absender">${esc(l.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<table class="block">${block.map(([a, b]) => `<tr><td>${a}</td><td>${b}</td></tr>`).join('')}</table>
<h1>Rechnung</h1>
<table><tr><th>Nr.</th><th>Leistung / Material</th><th class="r">Anzahl</th><th class="r">Einzelpreis</th>${mitSatz ? '<th class="r">MwSt.</th>' : ''}<th class="r">Betrag</th></tr>${zeilen.join('')}</table>
<table class="summen">${rabatt ? `<tr><td>Summe</td><td class="r">${betrag(s.positionsSumme)}</td></tr><tr><td>Praxisrabatt ${rabatt} %</td><td class="r">-${betrag(s.nachlass)}</td></tr>` : ''}
<tr><td>Nettobetrag</td><td class="r">${betrag(s.netto)}</td></tr>${steuerZeilen}<tr class="end"><td>Rechnungsbetrag €</td><td class="r">${betrag(s.brutto)}</td></tr></table>
<div class="mdr">Sonderanfertigung nach Verordnung (EU) 2017/745 (MDR); die Erklärung nach Anhang XIII liegt der Arbeit bei. Herstellungsort: ${esc(ort)}, Deutschland.${mitSatz ? '' : ' Zahntechnische Leistungen unterliegen dem ermäßigten Steuersatz (§ 12 Abs. 2 Nr. 6 UStG).'}</div>
<p>Zahlbar innerhalb von 30 Tagen ohne Abzug. Bei Zahlung innerhalb von 10 Tagen ${r.wahl([2, 3])} % Skonto.</p>
<div class="fuss"><div>${esc(l.name)}<br>${esc(strasse)}<br>${plz} ${esc(ort)}</div>
<div>${l.name.startsWith('Zahntechnikermeisterin') ? 'Inhaberin: Ilka Reinholt<br>Handwerkskammer-Nr. ' + r.zahl(10000, 99999) : `Geschäftsführer: ${esc(r.wahl(['Piotr Schimanski', 'Karin Oberholz']))}<br>${l.name.includes('KG') ? 'HRA' : 'HRB'} ${r.zahl(1000, 39999)}, AG ${esc(ort)}`}<br>USt-IdNr. ${ust}</div>
<div>${esc(r.wahl(['Deutsche Apotheker- und Ärztebank', 'Sparkasse', 'Volksbank eG']))}<br>IBAN ${ibanGruppen(konto)}</div></div>
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'dentallabor', beleg };
