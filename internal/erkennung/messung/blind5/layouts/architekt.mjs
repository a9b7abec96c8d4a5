// An architect's or engineering office's fee invoice by the fee scale, as a
// letter: a lower-case spaced letterhead (or the engineers' name in capitals)
// with the contacts in a narrow column at the right, the place and date above
// the subject line that holds the number ("3. Abschlagsrechnung Nr. …"); a
// project block ("Bauvorhaben", "Bauherr", "Vertrag vom") and the fee basis
// (costs that count, fee zone, the basic fee); the work phases begun, each
// with its share of the basic fee and how far it is done, in columns of their
// own, the fee at the right; special services by the hour; expenses as a per
// cent of the fee; instalments already invoiced taken off net before the VAT
// (or, on the final invoice, the instalments paid taken off the gross).
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, dezimal, tageNach, wahrheit } from '../../blind2/layouts/gemeinsam.mjs';

const BUEROS = [
  { name: 'Hellwig + Partner Architekten PartGmbB', kopf: 'hellwig + partner', unter: 'architekten bda · stadtplaner', klein: true,
    phasen: 'gebaeude', inhaber: 'Dipl.-Ing. Arne Hellwig', register: 'Partnerschaftsregister PR 1187, AG Hamburg' },
  { name: 'Ingenieurbüro Kranefeld GmbH', kopf: 'KRANEFELD', unter: 'Beratende Ingenieure · Tragwerksplanung · Bauphysik', klein: false,
    phasen: 'tragwerk', inhaber: 'Dr.-Ing. Malte Kranefeld', register: 'HRB 20417, AG Bielefeld' },
  { name: 'Architekturbüro Petra Olschewski', kopf: 'petra olschewski', unter: 'dipl.-ing. architektin', klein: true,
    phasen: 'gebaeude', inhaber: 'Petra Olschewski', register: 'Mitglied der Architektenkammer Niedersachsen, Nr. 04713' },
];
// Phase, its name and its share of the basic fee in per cent.
const PHASEN = {
  gebaeude: [[1, 'Grundlagenermittlung', 2], [2, 'Vorplanung', 7], [3, 'Entwurfsplanung', 15], [4, 'Genehmigungsplanung', 3],
    [5, 'Ausführungsplanung', 25], [6, 'Vorbereitung der Vergabe', 10], [7, 'Mitwirkung bei der Vergabe', 4],
    [8, 'Objektüberwachung – Bauüberwachung und Dokumentation', 32], [9, 'Objektbetreuung', 2]],
  tragwerk: [[1, 'Grundlagenermittlung', 3], [2, 'Vorplanung (Projekt- und Planungsvorbereitung)', 10], [3, 'Entwurfsplanung (System- und Integrationsplanung)', 15],
    [4, 'Genehmigungsplanung', 30], [5, 'Ausführungsplanung', 40], [6, 'Vorbereitung der Vergabe', 2]],
};
const BAUHERREN = ['Gemeinde Wedemark', 'Evangelische Kirchengemeinde St. Petri', 'Wohnbau Nordstadt eG', 'Stadtwerke Uelzen GmbH', 'Klinikum Nordheide gGmbH'];
const VORHABEN = ['Neubau Kindertagesstätte mit 4 Gruppen', 'Umbau und Erweiterung Gemeindehaus', 'Neubau Mehrfamilienhaus mit Tiefgarage',
  'Sanierung Verwaltungsgebäude, 2. Bauabschnitt', 'Neubau Betriebsgebäude mit Werkstatt'];
const BESONDERE = ['Bestandsaufnahme und Aufmaß des Bestandsgebäudes', 'Mitwirkung bei der Öffentlichkeitsbeteiligung',
  'Erstellen eines Raumbuchs', 'Zusätzliche Besprechungen mit dem Nutzer auf Anordnung des Bauherrn', 'Brandschutztechnische Abstimmung mit der Feuerwehr'];

function beleg(r, i) {
  const b = r.wahl(BUEROS);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Große Elbstraße', 'Lister Meile', 'Alter Markt', 'Sielwall', 'Hohe Straße'])} ${r.zahl(2, 120)}`;
  const kunde = r.ja(0.6) ? r.wahl(BAUHERREN) : r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const schluss = i === 4;
  const lfd = schluss ? 0 : [1, 3, 2, 4][i];
  const kosten = r.zahl(45000, 480000) * 1000 + r.zahl(0, 99) * 100;
  const grund = runden(kosten * r.zahl(70, 120) / 1000);
  const liste = PHASEN[b.phasen];
  const bis = schluss ? liste.length : Math.min(liste.length, 2 + lfd + r.zahl(0, 1));
  const positionen = [];
  const reihen = [];
  for (const [nr, name, anteil] of liste.slice(0, bis)) {
    const stand = schluss || nr < bis ? 100 : r.wahl([20, 35, 50, 60, 75]);
    const honorar = runden((grund * anteil * stand) / 10000);
    positionen.push({ text: name, menge: 1, preis: honorar, netto: honorar, satz: 19 });
    reihen.push(`<tr><td>${nr}</td><td>${esc(name)}</td><td class="r">${dezimal(anteil, 2)} %</td><td class="r">${stand} %</td><td class="r">${betrag(honorar)}</td></tr>`);
  }
  const honorarSumme = positionen.reduce((s, p) => s + p.netto, 0);
  let besondere = '';
  if (i === 1 || i === 3 || (schluss && r.ja(0.5))) {
    const text = r.wahl(BESONDERE);
    const std = r.zahl(8, 60) / 2;
    const preis = r.wahl([8500, 9200, 9800, 11000]);
    const p = { text, menge: std, einheit: 'Std.', preis, netto: runden(std * preis), satz: 19 };
    positionen.push(p);
    besondere = `<tr class="zwk"><td></td><td colspan="4">Besondere Leistungen nach Zeitaufwand (Vereinbarung vom ${tageNach(d, -r.zahl(90, 400))})</td></tr>
<tr><td></td><td>${esc(text)}</td><td class="r">${dezimal(std, 1)} Std.</td><td class="r">${betrag(preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`;
  }
  const prozent = r.wahl([3, 4, 5, 6]);
  const nk = runden((honorarSumme * prozent) / 100);
  const nkText = `Nebenkosten pauschal ${prozent} % des Honorars (§ 14 HOAI)`;
  positionen.push({ text: nkText, menge: 1, preis: nk, netto: nk, satz: 19 });
  const summe = positionen.reduce((s, p) => s + p.netto, 0);
  // Instalments invoiced before: net, taken off before the VAT; on the final
  // invoice the gross paid is taken off after it.
  const vorher = [];
  for (let k = 1; k < (schluss ? r.zahl(3, 4) : lfd); k++) vorher.push({ nr: k, datum: tageNach(d, -(lfd || 5) * 60 + k * 55 - r.zahl(0, 20)) });
  let netto = summe;
  let abzugNetto = 0;
  if (!schluss && vorher.length) {
    let rest = runden(summe * r.zahl(45, 75) / 100);
    for (const v of vorher) {
      v.netto = v === vorher[vorher.length - 1] ? rest : Math.round(rest * r.zahl(30, 60) / 100 / 100) * 100;
      rest -= v.netto;
    }
    vorher[vorher.length - 1].netto += rest;
    abzugNetto = vorher.reduce((s, v) => s + v.netto, 0);
    netto = summe - abzugNetto;
  }
  const steuer = runden(netto * 0.19);
  const brutto = netto + steuer;
  let abzugBrutto = 0;
  if (schluss) {
    let rest = runden(brutto * r.zahl(70, 90) / 100);
    for (const v of vorher) {
      v.brutto = Math.round(rest / (vorher.length - v.nr + 1) / 100) * 100;
      rest -= v.brutto;
    }
    abzugBrutto = vorher.reduce((s, v) => s + v.brutto, 0);
  }
  const jahr = d.iso.slice(0, 4);
  const nummer = r.ja(0.5) ? `${jahr}-${String(r.zahl(1, 240)).padStart(3, '0')}` : `${jahr.slice(2)}/${r.zahl(100, 899)}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: b.name, ustIdNr: ust }, kaeufer: { name: kunde }, netto, steuer, brutto, zahlbetrag: brutto - abzugBrutto, iban: konto, positionen };
  const titel = schluss ? 'Schlussrechnung' : `${lfd}. Abschlagsrechnung`;
  const projektNr = `${jahr.slice(2)}${r.zahl(10, 60)}`;
  const summenZeilen = [`<tr class="strich"><td></td><td colspan="3">Summe der erbrachten Leistungen, netto</td><td class="r">${betrag(summe)}</td></tr>`];
  for (const v of schluss ? [] : vorher) summenZeilen.push(`<tr><td></td><td colspan="3">abzüglich ${v.nr}. Abschlagsrechnung vom ${v.datum}, netto</td><td class="r">-${betrag(v.netto)}</td></tr>`);
  if (abzugNetto) summenZeilen.push(`<tr class="strich"><td></td><td colspan="3">Rechnungsbetrag netto</td><td class="r">${betrag(netto)}</td></tr>`);
  summenZeilen.push(`<tr><td></td><td colspan="3">zuzüglich 19 % Umsatzsteuer</td><td class="r">${betrag(steuer)}</td></tr>`);
  summenZeilen.push(`<tr class="strich"><td></td><td colspan="3"><b>${schluss ? 'Gesamthonorar brutto' : 'Rechnungsbetrag brutto'}</b></td><td class="r"><b>${betrag(brutto)}</b></td></tr>`);
  if (schluss) {
    for (const v of vorher) summenZeilen.push(`<tr><td></td><td colspan="3">abzüglich Zahlung auf ${v.nr}. Abschlagsrechnung, brutto</td><td class="r">-${betrag(v.brutto)}</td></tr>`);
    summenZeilen.push(`<tr class="strich"><td></td><td colspan="3"><b>Restforderung</b></td><td class="r"><b>${betrag(brutto - abzugBrutto)}</b></td></tr>`);
  }
  const tel = `0${r.zahl(30, 99)}${r.zahl(1, 9)} ${r.zahl(100000, 999999)}`;
  const kurz = b.kopf.split(' ')[0].toLowerCase().replace(/[^a-z]/g, '');
  const html = seite(
    `body { font-family: 'DejaVu Sans', sans-serif; font-size: 8.6pt; color: #1a1a1a; }
.fuss { font-size: 6.8pt; } .fuss > div:last-child { white-space: nowrap; flex-shrink: 0; }
.kopf { font-size: ${b.klein ? '17pt' : '20pt'}; letter-spacing: ${b.klein ? '4px' : '1px'}; font-weight: ${b.klein ? 300 : 'bold'}; } .unter { font-size: 7.5pt; letter-spacing: 1.5px; color: #666; margin-bottom: 8mm; }
.spalte { position: absolute; right: 14mm; top: 40mm; width: 40mm; font-size: 7pt; line-height: 1.55; color: #444; }
.adr { line-height: 1.45; height: 36mm; width: 85mm; } .absender { font-size: 6.3pt; text-decoration: underline; margin-bottom: 2mm; }
.ort { width: 120mm; text-align: right; margin-bottom: 5mm; } .betreff { font-weight: bold; font-size: 10pt; margin-bottom: 4mm; }
.projekt td { padding: 0.3mm 1mm; } .projekt td:first-child { width: 38mm; color: #555; }
.inhalt { width: 140mm; } th { font-weight: normal; font-size: 7.5pt; color: #555; border-bottom: 0.5pt solid #222; } td { padding: 1mm 1mm; }
.strich td { border-top: 0.5pt solid #222; } .zwk td { font-style: italic; padding-top: 2.5mm; }`,
    `<div class="blatt">
<div class="kopf">${esc(b.kopf)}</div><div class="unter">${esc(b.unter)}</div>
<div class="spalte">${esc(b.name)}<br>${esc(strasse)}<br>${plz} ${esc(ort)}<br><br>T ${tel}<br>info@${kurz}.de<br>www.${kurz}.de<br><br>Projekt-Nr. ${projektNr}</div>
<div class="inhalt">
<div class="adr"><div class="absender">${esc(b.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${r.ja(0.5) ? `${esc(r.wahl(['Bauamt', 'z. Hd. Herrn Brenner', 'Bauabteilung', 'Frau Adler']))}<br>` : ''}${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<div class="ort">${esc(ort)}, ${d.de}</div>
<div class="betreff">${titel} Nr. ${nummer}</div>
<table class="projekt"><tr><td>Bauvorhaben</td><td>${esc(r.wahl(VORHABEN))}, ${esc(r.wahl(STRASSEN))} ${r.zahl(1, 80)}, ${esc(kort)}</td></tr>
<tr><td>Vertrag vom</td><td>${tageNach(d, -r.zahl(200, 700))}</td></tr>
<tr><td>Anrechenbare Kosten</td><td>${betrag(kosten)} € (KG 300 und 400, Kostenberechnung)</td></tr>
<tr><td>Honorarzone / Satz</td><td>${r.wahl(['III', 'III', 'IV'])} / ${r.wahl(['Basishonorarsatz', 'Mittelsatz'])}</td></tr>
<tr><td>Grundhonorar</td><td>${betrag(grund)} € netto</td></tr></table>
<p>Sehr geehrte Damen und Herren,<br>entsprechend dem Stand unserer Leistungen berechnen wir ${schluss ? 'abschließend' : 'eine Abschlagszahlung'} wie folgt:</p>
<table><tr><th>LPH</th><th>Leistung</th><th class="r">Bewertung</th><th class="r">erbracht</th><th class="r">Honorar €</th></tr>
${reihen.join('')}
<tr class="strich"><td></td><td colspan="3">Honorar Grundleistungen</td><td class="r">${betrag(honorarSumme)}</td></tr>
${besondere}
<tr><td></td><td colspan="3">${esc(nkText)}</td><td class="r">${betrag(nk)}</td></tr>
${summenZeilen.join('\n')}</table>
<p>Wir bitten um Überweisung des Betrages innerhalb von ${r.wahl([14, 21, 30])} Tagen nach Zugang der Rechnung.</p>
<p>Mit freundlichen Grüßen<br><br>${esc(b.inhaber)}</p>
</div>
<div class="fuss"><div>${esc(b.name)}<br>${esc(b.register)}</div>
<div>St.-Nr. ${r.zahl(10, 99)}/${r.zahl(100, 999)}/${r.zahl(10000, 99999)}<br>USt-IdNr. ${ust}</div>
<div>${esc(r.wahl(['Sparkasse', 'Deutsche Apotheker- und Ärztebank', 'GLS Bank', 'Volksbank eG']))}<br>IBAN ${ibanGruppen(konto)}</div></div>
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'architekt', beleg };
