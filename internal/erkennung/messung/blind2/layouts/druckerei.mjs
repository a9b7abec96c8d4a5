// A print shop's invoice: the shop's name large at the top with its claim,
// the address window without a label; under the title the order and the
// date of delivery; every job as a block of its own: a bold title line with
// the job number in front ("Auftrag 25-0412:"), the print details under it in
// small type (format, paper, pages, colours, finishing), then the run
// ("Auflage 2.500 Stück") with the price per thousand and the amount at the
// right; extras (data check, proof, packing and delivery) as plain lines
// with quantity and price. Books and brochures carry 7 %, flyers, posters and
// services 19 %: a VAT table with a row per rate (rate, net, VAT, gross),
// and the totals as the sums of its columns. Some invoices take a
// percentage off the items for a framework contract before the net.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, dezimal, summen, tageNach, wahrheit } from './gemeinsam.mjs';

const DRUCKEREIEN = [
  { name: 'Offsetdruck Hagedorn GmbH', kopf: 'Hagedorn', claim: 'Offset · Digital · Weiterverarbeitung' },
  { name: 'Druckhaus am Fluss e.K.', kopf: 'druckhaus am fluss', claim: 'Inhaber Matthias Brede' },
  { name: 'Lindner Print & Medien GmbH', kopf: 'LINDNER PRINT', claim: 'Wir drucken, was Sie bewegt.' },
];
// Jobs: title, print details, 7 or 19 %, price per thousand (cents) and runs.
const JOBS = [
  ['Imagebroschüre A4, 16 Seiten', 'Format 210 x 297 mm, Inhalt 150 g/m² Bilderdruck matt, Umschlag 300 g/m², 4/4-farbig, Rückstichheftung', 7, 41200, [1000, 2500, 5000]],
  ['Vereinschronik 1925–2025, 96 Seiten', 'Format 170 x 240 mm, Inhalt 115 g/m² Offset, Hardcover, Fadenheftung', 7, 612000, [300, 500]],
  ['Flyer DIN lang, 6 Seiten Wickelfalz', 'Format 99 x 210 mm, 135 g/m² Bilderdruck glänzend, 4/4-farbig', 19, 4890, [2500, 5000, 10000]],
  ['Plakat A1', 'Format 594 x 841 mm, 135 g/m² Blueback, 4/0-farbig', 19, 128000, [100, 250]],
  ['Geschäftsausstattung Briefbogen', 'Format A4, 90 g/m² Offset weiß, 2/0-farbig (HKS 43, Schwarz)', 19, 3480, [2000, 5000]],
  ['Katalog Frühjahr, 48 Seiten', 'Format A4, 115 g/m² Bilderdruck, Umschlag 250 g/m², 4/4-farbig, Klebebindung', 7, 189000, [500, 1000, 2000]],
  ['Visitenkarten, 4 Namen à 250 Stück', 'Format 85 x 55 mm, 400 g/m² Chromokarton, 4/4-farbig, matt laminiert', 19, 21000, [1000]],
];
const EXTRAS = [['Datencheck und Druckvorstufe', 'Psch.', 3500], ['Digitalproof farbverbindlich', 'Stk', 2400], ['Verpackung und Palettierung', 'Psch.', 1850],
  ['Lieferung frei Haus', 'Psch.', 4500], ['Satz und Gestaltung', 'Std.', 6800], ['Korrekturlauf', 'Std.', 6800]];

function beleg(r, i) {
  const dr = r.wahl(DRUCKEREIEN);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(STRASSEN)} ${r.zahl(1, 120)}`;
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const jahr = d.iso.slice(2, 4);
  const jobs = [];
  const positionen = [];
  const anzahl = [1, 2, 3, 4, 2][i];
  const pool = [...JOBS];
  for (let k = 0; k < anzahl; k++) {
    const [text, spez, satz, proTausend, auflagen] = pool.splice(r.zahl(0, pool.length - 1), 1)[0];
    const auflage = r.wahl(auflagen);
    const netto = runden((auflage * proTausend) / 1000);
    const p = { text, menge: auflage, einheit: 'Stück', preis: proTausend / 1000, preisText: String(proTausend / 100000), netto, satz };
    jobs.push({ p, spez, nr: `${jahr}-${String(r.zahl(100, 999)).padStart(4, '0')}`, proTausend });
    positionen.push(p);
  }
  const extras = [];
  for (const [text, einheit, preis] of EXTRAS) {
    if (!r.ja(0.35)) continue;
    const menge = einheit === 'Std.' ? r.zahl(1, 8) / 2 : 1;
    const p = { text, menge, einheit, preis, netto: runden(menge * preis), satz: 19 };
    extras.push(p);
    positionen.push(p);
  }
  const rabatt = i === 2 || i === 4 ? r.wahl([3, 5]) : 0;
  const s = summen(positionen, { rabatt });
  const nummer = `${r.wahl(['RE', 'R'])}${jahr}${String(r.zahl(1, 9999)).padStart(5, '0')}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: dr.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const jobHtml = jobs.map(({ p, spez, nr, proTausend }) => `<tr class="job"><td colspan="4"><b>Auftrag ${nr}: ${esc(p.text)}</b><div class="spez">${esc(spez)}</div></td></tr>
<tr><td>Auflage ${dezimal(p.menge, 0)} Stück</td><td class="r">je 1.000 Stück</td><td class="r">${betrag(proTausend)}</td><td class="r">${betrag(p.netto)}</td></tr>`).join('');
  const extraHtml = extras.map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${dezimal(p.menge, Number.isInteger(p.menge) ? 0 : 1)} ${p.einheit}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`).join('');
  const mwst = s.steuern.map((t) => `<tr><td class="r">${t.satz} %</td><td class="r">${betrag(t.basis)}</td><td class="r">${betrag(t.steuer)}</td><td class="r">${betrag(t.basis + t.steuer)}</td></tr>`).join('');
  const summe = s.steuern.length > 1
    ? `<tr class="strich"><td class="r">Summe</td><td class="r">${betrag(s.netto)}</td><td class="r">${betrag(s.steuer)}</td><td class="r"><b>${betrag(s.brutto)}</b></td></tr>` : '';
  const html = seite(
    `body { font-family: 'DejaVu Serif', serif; font-size: 9pt; }
.kopf { font-size: 24pt; color: #7a1f3d; } .claim { font-size: 8pt; letter-spacing: 1px; margin-bottom: 14mm; }
.absender { font-size: 6.5pt; color: #555; margin-bottom: 1.5mm; } .adr { height: 36mm; line-height: 1.4; width: 85mm; }
.rechts { position: absolute; right: 20mm; top: 42mm; text-align: right; line-height: 1.5; }
.spez { font-size: 7.5pt; color: #444; font-weight: normal; margin-top: 0.8mm; } .job td { padding-top: 4mm; }
.mwst { width: 110mm; margin: 5mm 0 0 auto; } .mwst th { text-align: right; } .strich td { border-top: 1px solid #000; }`,
    `<div class="blatt">
<div class="kopf">${esc(dr.kopf)}</div><div class="claim">${esc(dr.claim)}</div>
<div class="adr"><div class="absender">${esc(dr.name)}, ${esc(strasse)}, ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${r.ja(0.5) ? `z. Hd. ${esc(r.wahl(['Frau Kaya', 'Herrn Jansen', 'Marketing']))}<br>` : ''}${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<div class="rechts">${esc(ort)}, ${d.de}<br>Kunden-Nr. ${r.zahl(10000, 99999)}<br>Ihre Bestellung vom ${tageNach(d, -r.zahl(10, 30))}</div>
<h1>Rechnung ${nummer}</h1>
<p>Lieferung am ${tageNach(d, -r.zahl(0, 6))}. Wir berechnen Ihnen:</p>
<table><tr><th>Leistung</th><th class="r">Menge</th><th class="r">Preis</th><th class="r">Betrag EUR</th></tr>
${jobHtml}${extraHtml}</table>
<table class="summen">
${rabatt ? `<tr><td>Summe Positionen</td><td class="r">${betrag(s.positionsSumme)}</td></tr><tr><td>abzgl. ${rabatt} % Rahmenvertragsrabatt</td><td class="r">-${betrag(s.nachlass)}</td></tr>` : ''}
<tr><td>Nettobetrag</td><td class="r">${betrag(s.netto)}</td></tr></table>
<table class="mwst"><tr><th>MwSt.-Satz</th><th>Netto</th><th>MwSt.</th><th>Brutto</th></tr>${mwst}${summe}</table>
${s.steuern.length > 1 ? '' : `<table class="summen"><tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(s.brutto)} €</b></td></tr></table>`}
<p>Bitte überweisen Sie den Betrag ohne Abzug bis zum ${tageNach(d, 14)}. Die Ware bleibt bis zur vollständigen Bezahlung unser Eigentum.</p>
<div class="fuss"><div>${esc(dr.name)}<br>${esc(strasse)}, ${plz} ${esc(ort)}<br>Tel. 0${r.zahl(30, 999)} ${r.zahl(10000, 99999)}-0</div>
<div>Registergericht ${esc(ort)}<br>${dr.name.endsWith('e.K.') ? 'HRA' : 'HRB'} ${r.zahl(1000, 29999)}<br>USt-IdNr. ${ust}</div>
<div>${esc(r.wahl(['Volksbank', 'Sparkasse', 'Postbank']))}<br>IBAN ${ibanGruppen(konto)}</div></div>
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'druckerei', beleg };
