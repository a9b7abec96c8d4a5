// A veterinary practice's invoice to a business that keeps animals (a riding
// stable, a dairy farm, a dog school, a security firm's dogs): the practice's
// name centred with the vets' names and titles under it, the owner's address
// at the left, the invoice data at the right; the patient block (name,
// species, breed, born, transponder number); the treatments by date in the
// columns "Datum | GOT-Nr. | Leistung / Artikel | Menge | Faktor | Einzel |
// MwSt. | Betrag", the fee schedule's simple fee printed as "Einzel" and the
// line being quantity × fee × factor, medicines and feed without a number or
// factor; feed at 7 %, the rest at 19 %; a VAT table (rate, net, VAT, gross)
// and the total; sometimes a card payment at the counter deducted; the
// practice's chamber and the fee schedule named in the footer.
import { datum, esc, iban, ibanGruppen, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, dezimal, summen, tageNach, wahrheit } from '../../blind2/layouts/gemeinsam.mjs';

const PRAXEN = [
  { name: 'Tierarztpraxis Dr. Henrike Lorenz', kopf: 'Tierarztpraxis am Mühlbach', aerzte: 'Dr. med. vet. Henrike Lorenz · Fachtierärztin für Pferde', kammer: 'Niedersachsen' },
  { name: 'Tierärztliche Gemeinschaftspraxis Sahin & Voss PartG', kopf: 'Tierärztliche Gemeinschaftspraxis', aerzte: 'Dr. Deniz Sahin · Dr. Carola Voss · Tierärzte', kammer: 'Westfalen-Lippe' },
  { name: 'Tierklinik Eichenau GmbH', kopf: 'TIERKLINIK EICHENAU', aerzte: 'Klinik für Pferde und Kleintiere · 24-Stunden-Notdienst', kammer: 'Schleswig-Holstein' },
];
const HALTER = [
  ['Reitstall Gut Eichenhof GmbH', 'Pferd', [['Amira', 'Stute, Hannoveraner'], ['Don Camillo', 'Wallach, Oldenburger'], ['Fee', 'Stute, Haflinger']]],
  ['Hundeschule Pfotenglück GmbH', 'Hund', [['Balu', 'Rüde, Labrador Retriever'], ['Kira', 'Hündin, Border Collie']]],
  ['Sicherheitsdienst Nordwache GmbH', 'Hund', [['Rex', 'Rüde, Deutscher Schäferhund'], ['Ares', 'Rüde, Malinois']]],
  ['Milchhof Brandes GbR', 'Rind', [['Kuh 276 0912 4471', 'Holstein-Friesian'], ['Kuh 276 0912 3385', 'Fleckvieh']]],
];
// Fee schedule items: number, text, simple fee in cents, usual factors.
const GOT = [
  ['1', 'Allgemeine Untersuchung mit Beratung', 2309], ['2', 'Eingehende Untersuchung eines Organsystems', 3080],
  ['25', 'Injektion, intramuskulär', 770], ['27', 'Injektion, intravenös', 1155], ['43', 'Impfung, je Komponente', 1155],
  ['200', 'Lahmheitsuntersuchung', 4620], ['221', 'Röntgenaufnahme, je Aufnahme', 3465], ['257', 'Ultraschalluntersuchung Abdomen', 6160],
  ['390', 'Blutentnahme', 770], ['425', 'Zahnbehandlung, Raspeln der Backenzähne', 7700], ['5', 'Besuchsgebühr', 2695],
];
const ARZNEI = [['Meloxicam 20 mg/ml Injektionslösung', 'ml', 86], ['Amoxicillin 150 mg/ml', 'ml', 54], ['Wurmkur Paste', 'Stk', 1890],
  ['Wundsalbe 100 g', 'Tube', 1240], ['Einmalspritze 10 ml mit Kanüle', 'Stk', 45], ['Verbandsmaterial', 'Psch.', 850], ['Carprofen 50 mg', 'Tbl', 62]];
const FUTTER = [['Diätfutter gastrointestinal 2 kg', 'Sack', 2390], ['Mineralfutter Pferd 5 kg', 'Eimer', 3150], ['Elektrolyt-Pulver 1 kg', 'Dose', 1790]];

function beleg(r, i) {
  const p = r.wahl(PRAXEN);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(STRASSEN)} ${r.zahl(1, 120)}`;
  const [halter, art, tiere] = r.wahl(HALTER);
  const [tier, rasse] = r.wahl(tiere);
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const termine = [1, 2, 1, 3, 2][i];
  const positionen = [];
  const reihen = [];
  for (let t = termine - 1; t >= 0; t--) {
    const am = tageNach(d, -t * r.zahl(2, 9) - r.zahl(0, 3));
    const pool = [...GOT];
    for (let n = r.zahl(2, 4); n > 0; n--) {
      const [nr, text, gebuehr] = pool.splice(r.zahl(0, pool.length - 1), 1)[0];
      const faktor = r.wahl([1, 1, 1.5, 2, 2, 2.5, 3]);
      const menge = nr === '221' || nr === '43' ? r.zahl(1, 4) : 1;
      const netto = runden(menge * gebuehr * faktor);
      const einzel = gebuehr * faktor;
      const pos = { text, menge, einheit: '', preis: einzel, netto, satz: 19 };
      if (!Number.isInteger(einzel)) pos.preisText = String(einzel / 100);
      positionen.push(pos);
      reihen.push({ am, nr, text, menge: String(menge), faktor: dezimal(faktor, 1), einzel: betrag(gebuehr), satz: 19, netto });
    }
    for (let n = r.zahl(0, 2); n > 0; n--) {
      const [text, einheit, preis] = r.wahl(ARZNEI);
      const menge = einheit === 'ml' ? r.zahl(2, 40) / 2 : einheit === 'Tbl' ? r.wahl([10, 20, 30]) : r.zahl(1, 3);
      const netto = runden(menge * preis);
      positionen.push({ text, menge, einheit, preis, netto, satz: 19 });
      reihen.push({ am, nr: '', text, menge: `${dezimal(menge, Number.isInteger(menge) ? 0 : 1)} ${einheit}`, faktor: '', einzel: betrag(preis), satz: 19, netto });
    }
  }
  if (r.ja(0.6)) {
    const [text, einheit, preis] = r.wahl(FUTTER);
    const menge = r.zahl(1, 4);
    positionen.push({ text, menge, einheit, preis, netto: menge * preis, satz: 7 });
    reihen.push({ am: d.de, nr: '', text, menge: `${menge} ${einheit}`, faktor: '', einzel: betrag(preis), satz: 7, netto: menge * preis });
  }
  for (const q of positionen) if (!q.einheit) delete q.einheit;
  const vorab = summen(positionen);
  const ec = i === 1 || i === 4 ? Math.floor(vorab.brutto / 2 / 1000) * 1000 : 0;
  const s = summen(positionen, { abzug: ec });
  const nummer = `${d.iso.slice(0, 4)}/${String(r.zahl(100, 9999)).padStart(5, '0')}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: p.name, ustIdNr: ust }, kaeufer: { name: halter }, ...s, iban: konto, positionen };
  const zeilen = reihen.map((z, k) => `<tr${k > 0 && reihen[k - 1].am !== z.am ? ' class="neu"' : ''}><td>${k > 0 && reihen[k - 1].am === z.am ? '' : z.am}</td><td>${z.nr}</td><td>${esc(z.text)}</td><td class="r">${z.menge}</td><td class="r">${z.faktor}</td><td class="r">${z.einzel}</td><td class="r">${z.satz} %</td><td class="r">${betrag(z.netto)}</td></tr>`).join('');
  const chip = `276${r.zahl(100000, 999999)}${r.zahl(100000, 999999)}`;
  const html = seite(
    `body { font-family: 'DejaVu Serif', serif; font-size: 8.8pt; }
.kopf { text-align: center; border-bottom: 2px double #2a6041; padding-bottom: 3mm; } .kopf b { font-size: 17pt; color: #2a6041; display: block; } .kopf span { font-size: 8pt; }
.adr { margin-top: 10mm; line-height: 1.4; height: 32mm; width: 85mm; } .absender { font-size: 6.5pt; margin-bottom: 2mm; }
.daten { position: absolute; right: 20mm; top: 50mm; width: 65mm; } .daten td { padding: 0.4mm 1mm; }
.patient { border: 1px solid #2a6041; padding: 2mm 3mm; margin: 4mm 0; } .neu td { border-top: 1px dotted #999; }
th { font-size: 8pt; white-space: nowrap; } td { padding: 0.8mm 1.2mm; } .mw { width: 110mm; margin-left: auto; margin-top: 4mm; } .mw td, .mw th { padding: 0.6mm 1.5mm; text-align: right; }`,
    `<div class="blatt">
<div class="kopf"><b>${esc(p.kopf)}</b><span>${esc(p.aerzte)}</span><br><span>${esc(strasse)} · ${plz} ${esc(ort)} · Tel. 0${r.zahl(30, 99)}${r.zahl(1, 9)} ${r.zahl(1000, 99999)}</span></div>
<div class="adr"><div class="absender">${esc(p.name)}, ${esc(strasse)}, ${plz} ${esc(ort)}</div>${esc(halter)}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<table class="daten"><tr><td>Rechnung Nr.:</td><td class="r">${nummer}</td></tr><tr><td>Rechnungsdatum:</td><td class="r">${d.de}</td></tr><tr><td>Besitzer-Nr.:</td><td class="r">${r.zahl(1000, 9999)}</td></tr></table>
<h1>Rechnung</h1>
<div class="patient">Patient: <b>${esc(tier)}</b> · ${art} · ${esc(rasse)} · geb. ${r.zahl(2008, 2021)} · Transponder ${chip}</div>
<table><tr><th>Datum</th><th>GOT-Nr.</th><th>Leistung / Artikel</th><th class="r">Menge</th><th class="r">Faktor</th><th class="r">Einzel</th><th class="r">MwSt.</th><th class="r">Betrag €</th></tr>${zeilen}</table>
<table class="mw"><tr><th>MwSt.-Satz</th><th>Netto</th><th>MwSt.</th><th>Brutto</th></tr>
${s.steuern.map((t) => `<tr><td>${t.satz},0 %</td><td>${betrag(t.basis)}</td><td>${betrag(t.steuer)}</td><td>${betrag(t.basis + t.steuer)}</td></tr>`).join('')}
<tr><td><b>Summe</b></td><td><b>${betrag(s.netto)}</b></td><td><b>${betrag(s.steuer)}</b></td><td><b>${betrag(s.brutto)}</b></td></tr></table>
${ec ? `<table class="summen"><tr><td>Rechnungsbetrag</td><td class="r">${betrag(s.brutto)} €</td></tr><tr><td>bezahlt per EC-Karte am ${tageNach(d, 0)}</td><td class="r">-${betrag(ec)} €</td></tr><tr><td><b>Restbetrag</b></td><td class="r"><b>${betrag(s.zahlbetrag)} €</b></td></tr></table>`
    : `<p><b>Rechnungsbetrag: ${betrag(s.brutto)} €</b></p>`}
<p>Die Abrechnung erfolgt nach der Gebührenordnung für Tierärzte (GOT) in der geltenden Fassung. Bitte überweisen Sie den Betrag innerhalb von 14 Tagen unter Angabe der Rechnungsnummer.</p>
<div class="fuss"><div>${esc(p.name)}<br>Zuständige Kammer: Tierärztekammer ${esc(p.kammer)}</div>
<div>USt-IdNr. ${ust}<br>St.-Nr. ${r.zahl(10, 99)}/${r.zahl(100, 999)}/${r.zahl(10000, 99999)}</div>
<div>${esc(r.wahl(['Sparkasse', 'Volksbank', 'Deutsche Apotheker- und Ärztebank']))}<br>IBAN ${ibanGruppen(konto)}</div></div>
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'tierarzt', beleg };
