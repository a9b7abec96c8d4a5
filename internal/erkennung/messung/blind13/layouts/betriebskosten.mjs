// A landlord's yearly statement of operating costs to a firm as tenant: for
// commercial premises with VAT (the landlord opted for it), for a flat the
// firm rents for its staff without; the period and the premises with their
// area; a table of the cost types with the house's total cost, the key it
// is shared by (area, units, persons, consumption), the total and the
// tenant's units with their unit, the cost per unit with four decimals and
// the tenant's share, rows separated by dashed rules; the heating costs taken as an
// amount from the metering service's own statement; for the flat a column
// right of the share with the part spent on household services and trades
// (§ 35a EStG); the advance payments of the year taken off, "Nachzahlung"
// or "Guthaben", the new monthly advance. One private landlord writes a
// letter without a statement number.
import { datum, esc, iban, ibanGruppen, KUNDEN, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, datumsform, dezimal, netto, summen, tageNach, wahrheit } from './gemeinsam.mjs';

const VERMIETER = [
  { name: 'Nordkai Gewerbepark GmbH & Co. KG', marke: 'NORDKAI GEWERBEPARK', farbe: '#1a237e', datum: 'de', gewerbe: true, nummer: true, ort: 'Bremen', plz: '28197' },
  { name: 'Brückner Grundbesitz GbR', marke: 'Brückner Grundbesitz', farbe: '#4e342e', datum: 'lang', gewerbe: true, nummer: false, ort: 'Hildesheim', plz: '31134' },
  { name: 'Wohnbau Ostholm eG', marke: 'Wohnbau Ostholm eG', farbe: '#2e7d32', datum: 'jj', gewerbe: false, nummer: true, ort: 'Eckernförde', plz: '24340' },
];

// Cost types: text, key, unit, whether household services or trades (§ 35a).
const GEWERBE = [
  ['Grundsteuer', 'Fläche', 'm²'], ['Gebäude- und Haftpflichtversicherung', 'Fläche', 'm²'], ['Allgemeinstrom Außen- und Treppenhausbeleuchtung', 'Fläche', 'm²'],
  ['Hausmeisterdienst', 'Fläche', 'm²'], ['Reinigung Außenanlagen und Winterdienst', 'Fläche', 'm²'], ['Wartung Brandmelde- und Sprinkleranlage', 'Fläche', 'm²'],
  ['Aufzug (Wartung, Notruf, TÜV)', 'Fläche', 'm²'], ['Abfallentsorgung', 'Behälter', 'Stk'], ['Wasser und Abwasser (Unterzähler)', 'Verbrauch', 'm³'],
  ['Schließ- und Wachdienst', 'Fläche', 'm²'], ['Verwaltungskosten', 'Fläche', 'm²'],
];
const WOHNEN = [
  ['Grundsteuer', 'Wohnfläche', 'm²', false], ['Wasserversorgung', 'Personen', 'Pers.', false], ['Entwässerung', 'Personen', 'Pers.', false],
  ['Müllbeseitigung', 'Personen', 'Pers.', false], ['Straßenreinigung', 'Wohnfläche', 'm²', false], ['Gartenpflege', 'Wohnfläche', 'm²', true],
  ['Hausreinigung', 'Wohnfläche', 'm²', true], ['Hauswart', 'Wohnfläche', 'm²', true], ['Allgemeinstrom', 'Wohnfläche', 'm²', false],
  ['Sach- und Haftpflichtversicherung', 'Wohnfläche', 'm²', false], ['Schornsteinfeger', 'Einheiten', 'Einh.', true], ['Kabel-TV-Anschluss', 'Einheiten', 'Einh.', false],
];

function beleg(r, i) {
  const v = VERMIETER[[0, 1, 2, 0, 2][i]];
  const kunde = r.wahl(KUNDEN.filter(([n]) => !/Stadtwerke|Sportverein|Klinikum/.test(n))).filter(Boolean).join(' ');
  const d = datum(r);
  const jahr = Number(d.iso.slice(0, 4)) - 1;
  const objekt = `${r.wahl(STRASSEN)} ${r.zahl(2, 90)}`;
  const positionen = [];
  const zeilen = [];
  const flaeche = v.gewerbe ? r.zahl(1200, 64000) / 100 : r.zahl(4200, 9800) / 100;
  const hausFlaeche = Math.round(flaeche * r.wahl([6, 9, 14, 22]) * 100) / 100;
  const personen = r.zahl(1, 3);
  const einheiten = r.zahl(6, 32);
  const liste = v.gewerbe ? GEWERBE : WOHNEN;
  for (const [text, schluessel, einheit, haushalt] of liste) {
    if (r.ja(0.2) && text !== 'Grundsteuer') continue;
    let ges;
    let mein;
    let st = 2;
    if (einheit === 'm²') [ges, mein] = [hausFlaeche, flaeche];
    else if (einheit === 'Pers.') [ges, mein, st] = [r.zahl(einheiten, einheiten * 3), personen, 0];
    else if (einheit === 'Einh.') [ges, mein, st] = [einheiten, 1, 0];
    else if (einheit === 'Stk') [ges, mein, st] = [r.zahl(8, 30), r.zahl(1, 3), 0];
    else [ges, mein, st] = [r.zahl(800, 9000), r.zahl(40, 700), 0];
    const gesamt = Math.round(ges * r.wahl([0.9, 1.6, 2.4, 3.8, 5.5]) * r.zahl(60, 140)) * (einheit === 'm²' ? 1 : 10);
    const jeEinheit = Math.round((gesamt / ges) * 100) / 100; // cents to two places: euros to four
    const p = { text, menge: mein, einheit, preis: jeEinheit, netto: netto(mein, jeEinheit), satz: v.gewerbe ? 19 : 0 };
    positionen.push(p);
    const s35 = haushalt ? betrag(Math.round(p.netto * (text === 'Schornsteinfeger' ? 0.6 : 1))) : '';
    zeilen.push(`<tr><td>${esc(text)}</td><td class="r">${betrag(gesamt)}</td><td>${schluessel}</td><td class="r">${dezimal(ges, st)} ${einheit}</td><td class="r">${dezimal(mein, st)} ${einheit}</td><td class="r">${dezimal(jeEinheit / 100, 4)}</td><td class="r b">${betrag(p.netto)}</td>${v.gewerbe ? '' : `<td class="r">${s35}</td>`}</tr>`);
  }
  const heiz = r.zahl(400, 9000) * 100 + r.zahl(0, 99);
  const messdienst = r.wahl(['Kalotherm Messdienst GmbH', 'Wärmeerfassung Nord GmbH', 'Thermodat Abrechnungsservice GmbH']);
  positionen.push({ text: `Heiz- und Warmwasserkosten lt. Abrechnung ${messdienst}`, menge: 1, einheit: '', preis: heiz, netto: heiz, satz: v.gewerbe ? 19 : 0 });
  zeilen.push(`<tr><td>${esc(`Heiz- und Warmwasserkosten lt. Abrechnung ${messdienst}`)}</td><td></td><td colspan="4" class="grau">siehe Anlage</td><td class="r b">${betrag(heiz)}</td>${v.gewerbe ? '' : '<td></td>'}</tr>`);
  const s0 = summen(positionen);
  const monat = Math.round((s0.brutto / 12) * r.wahl([0.85, 0.95, 1.08, 1.15]) / 500) * 500;
  const s = summen(positionen, { abzug: monat * 12 });
  const nummer = v.nummer ? [`BK-${jahr}-${String(r.zahl(1, 999)).padStart(4, '0')}`, '', `${r.zahl(1000, 9999)}.${r.zahl(100, 999)}.${String(jahr).slice(2)}`][VERMIETER.indexOf(v)] : '';
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: v.name, ...(v.gewerbe && v.nummer ? { ustIdNr: ust } : {}) }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const neu = Math.round(s.brutto / 1200) * 100;
  const summenZeilen = [
    `<tr><td>Summe Betriebskosten${v.gewerbe ? ' netto' : ''}</td><td class="r">${betrag(s.netto)} €</td></tr>`,
    ...(v.gewerbe ? [`<tr><td>zzgl. 19 % Umsatzsteuer</td><td class="r">${betrag(s.steuer)} €</td></tr>`, `<tr><td>Summe brutto</td><td class="r">${betrag(s.brutto)} €</td></tr>`] : []),
    `<tr><td>abzüglich Vorauszahlungen ${jahr} (12 × ${betrag(monat)} €)</td><td class="r">-${betrag(monat * 12)} €</td></tr>`,
    `<tr class="e"><td>${s.zahlbetrag >= 0 ? r.wahl(['Nachzahlung', 'Nachzahlung zu Ihren Lasten']) : r.wahl(['Guthaben', 'Guthaben zu Ihren Gunsten'])}</td><td class="r">${betrag(Math.abs(s.zahlbetrag))} €</td></tr>`,
  ];
  const ortDatum = `${esc(v.ort)}, ${v.datum === 'lang' ? 'den ' : ''}${datumsform(d, v.datum)}`;
  const html = `<!doctype html><html lang="de"><head><meta charset="utf-8"><title>Betriebskostenabrechnung</title><style>
@page { size: A4; margin: 0; } * { box-sizing: border-box; } body { margin: 0; font-family: ${v.nummer ? "'DejaVu Sans', sans-serif" : "'DejaVu Serif', serif"}; font-size: 8.2pt; color: #111; }
.blatt { position: relative; width: 210mm; min-height: 297mm; padding: 13mm 16mm 28mm 22mm; } .kopf { display: flex; justify-content: space-between; border-bottom: 1.5pt solid ${v.farbe}; padding-bottom: 2mm; } .kopf b { font-size: 15pt; color: ${v.farbe}; }
.oben { display: flex; justify-content: space-between; margin-top: 9mm; } .adr { line-height: 1.45; } .abs { font-size: 6.3pt; color: #555; margin-bottom: 2mm; text-decoration: underline; } .ref td { padding: 0.3mm 1.5mm; }
table { border-collapse: collapse; width: 100%; } h1 { font-size: 11.5pt; margin: 7mm 0 2mm; } .kosten th { font-size: 7pt; text-align: left; border-bottom: 1pt solid ${v.farbe}; border-top: 1pt solid ${v.farbe}; padding: 1mm; vertical-align: bottom; }
.kosten td { padding: 1mm; border-bottom: 0.5pt dashed #777; } .r { text-align: right !important; white-space: nowrap; } .b { font-weight: bold; } .grau { color: #666; font-style: italic; }
.summen { width: 100mm; margin: 3mm 0 0 auto; } .summen td { padding: 0.7mm 1.5mm; } .summen .e td { font-weight: bold; font-size: 9.5pt; border-top: 1pt solid #111; border-bottom: 2.5pt double #111; }
.fuss { position: absolute; left: 22mm; right: 16mm; bottom: 9mm; font-size: 6.8pt; display: flex; justify-content: space-between; border-top: 0.5pt solid #999; padding-top: 1.5mm; }
</style></head><body><div class="blatt">
<div class="kopf"><b>${esc(v.marke)}</b><div style="text-align:right">${esc(r.wahl(STRASSEN))} ${r.zahl(1, 40)} · ${v.plz} ${esc(v.ort)}<br>Telefon 0${r.zahl(400, 5999)} ${r.zahl(10000, 99999)}</div></div>
<div class="oben"><div class="adr"><div class="abs">${esc(v.name)} · ${v.plz} ${esc(v.ort)}</div>${esc(kunde)}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 120)}<br>${r.wahl(['28195 Bremen', '31134 Hildesheim', '24340 Eckernförde', '20095 Hamburg'])}</div>
${v.nummer ? `<table class="ref" style="width:68mm"><tr><td>Abrechnungs-Nr.</td><td>${nummer}</td></tr><tr><td>Mietvertrag</td><td>${r.zahl(100, 999)}-${r.zahl(10, 99)}</td></tr><tr><td>Datum</td><td>${datumsform(d, v.datum)}</td></tr></table>` : `<div style="align-self:end">${ortDatum}</div>`}</div>
<h1>Betriebskostenabrechnung für den Zeitraum 01.01.${jahr} bis 31.12.${jahr}</h1>
<p>Mietobjekt: ${esc(objekt)}, ${v.gewerbe ? `${r.wahl(['Büro- und Lagerfläche', 'Ladenlokal', 'Hallenfläche mit Büro'])} ${r.wahl(['EG', '1. OG', 'Halle 3'])}` : `Wohnung ${r.zahl(1, 24)}, ${r.wahl(['EG links', '2. OG rechts', 'DG'])} (Mitarbeiterwohnung)`}, ${dezimal(flaeche, 2)} m² von ${dezimal(hausFlaeche, 2)} m²</p>
<table class="kosten"><tr><th>Kostenart</th><th class="r">Gesamtkosten €</th><th>Verteiler</th><th class="r">Gesamt</th><th class="r">Ihr Anteil</th><th class="r">€ je Einheit</th><th class="r">Ihre Kosten €</th>${v.gewerbe ? '' : '<th class="r">davon § 35a EStG €</th>'}</tr>${zeilen.join('')}</table>
<table class="summen">${summenZeilen.join('')}</table>
${v.gewerbe ? '' : `<p>Die Beträge der letzten Spalte sind Aufwendungen für haushaltsnahe Dienstleistungen und Handwerkerleistungen (Bescheinigung nach § 35a EStG); sie sind in Ihren Kosten enthalten.</p>`}
<p>${s.zahlbetrag >= 0 ? `Bitte überweisen Sie die Nachzahlung bis zum ${datumsform(tageNach(d, 30), v.datum)}.` : 'Das Guthaben überweisen wir Ihnen innerhalb von 14 Tagen.'} Ab dem übernächsten Monat beträgt Ihre monatliche Vorauszahlung ${betrag(neu)} €.</p>
${v.nummer ? '' : '<p>Mit freundlichen Grüßen<br>Hans-Jürgen und Marlies Brückner</p>'}
<div class="fuss"><div>${esc(v.name)}<br>${v.nummer ? `${v.gewerbe ? 'Registergericht Bremen HRA' : 'Genossenschaftsregister Kiel GnR'} ${r.zahl(100, 9999)}` : 'Gesellschafter: H.-J. und M. Brückner'}</div><div>${v.gewerbe ? (v.nummer ? `USt-IdNr. ${ust}` : `Steuernummer ${r.zahl(10, 99)}/${r.zahl(100, 999)}/${r.zahl(10000, 99999)}`) : `Vorstand: ${esc(r.wahl(['Birte Claußen', 'Ole Henningsen']))}`}</div><div>${esc(r.wahl(['Sparkasse', 'Volksbank eG', 'Förde Sparkasse']))}<br>IBAN ${ibanGruppen(konto)}</div></div>
</div></body></html>`;
  return { html, soll: wahrheit(re) };
}

export default { name: 'betriebskosten', beleg };
