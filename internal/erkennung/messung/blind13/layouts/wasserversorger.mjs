// A water supplier's yearly consumption bill to a business: the meter and
// its readings in a box (meter number, old and new reading, consumption),
// section I the drinking water at 7 % (a standing charge by meter size by
// the day or month, the price per m³, split at a price change within the
// year), its net, VAT and gross as a sum row; then a second section of the
// town's wastewater fees the supplier collects for it, without VAT ("nicht
// umsatzsteuerbar"), its own sum; the total of both, the instalments paid
// during the year taken off ("Nachzahlung" or "Guthaben"), the new
// instalment plan as a table of dates and amounts.
import { datum, esc, iban, ibanGruppen, KUNDEN, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, datumsform, dezimal, netto, summen, tageNach, wahrheit, zwei } from './gemeinsam.mjs';

const FIRMEN = [
  { name: 'Wasserversorgung Seetal GmbH', marke: 'Wasserversorgung Seetal', farbe: '#0277bd', datum: 'de', tage: true, stadt: 'Stadt Radolfshausen', plz: '78315', ort: 'Radolfshausen' },
  { name: 'Gemeindewerke Lindhorst GmbH', marke: 'gemeindewerke lindhorst', farbe: '#00897b', datum: 'lang', tage: false, stadt: 'Gemeinde Lindhorst', plz: '31698', ort: 'Lindhorst' },
  { name: 'ENWA Energie und Wasser Rheinebene GmbH & Co. KG', marke: 'ENWA', farbe: '#283593', datum: 'jj', tage: true, stadt: 'Stadt Rheinweiler', plz: '67346', ort: 'Rheinweiler' },
];

function beleg(r, i) {
  const f = FIRMEN[[0, 1, 2, 0, 2][i]];
  const kunde = r.wahl(KUNDEN.filter(([n]) => !/Stadtwerke|Praxis|Zahnarzt/.test(n))).filter(Boolean).join(' ');
  const d = datum(r);
  const jahr = Number(d.iso.slice(0, 4)) - 1;
  const schalt = jahr % 4 === 0;
  const tage = schalt ? 366 : 365;
  const alt = r.zahl(1000, 60000);
  const verbrauch = r.zahl(120, 3200);
  const zaehler = `${r.zahl(10, 99)}${r.wahl(['WZ', 'KW', 'AS'])}${r.zahl(100000, 999999)}`;
  const groesse = r.wahl(['Q3 4 (Qn 2,5)', 'Q3 10 (Qn 6)', 'Q3 16 (Qn 10)']);
  const positionen = [];
  const zeilen = [];
  const eur = (c) => betrag(c);
  const preisText = (c) => dezimal(c / 100, Number.isInteger(c) ? 2 : 4);
  const zeile = (text, menge, einheit, preis, satz = 7, stellen = 0) => {
    const p = { text, menge, einheit, preis, netto: netto(menge, preis), satz };
    positionen.push(p);
    zeilen.push(`<tr><td>${esc(text)}</td><td class="r">${dezimal(menge, stellen)}</td><td>${einheit}</td><td class="r">${preisText(preis)}</td>${f.marke === 'ENWA' ? `<td class="r">${satz} %</td>` : ''}<td class="r">${eur(p.netto)}</td></tr>`);
  };
  // Section I: the standing charge and the water, at a price change split by days.
  const grund = { 'Q3 4 (Qn 2,5)': 0.4110, 'Q3 10 (Qn 6)': 0.9863, 'Q3 16 (Qn 10)': 1.6438 }[groesse];
  const wechsel = i === 1 || i === 3;
  if (f.tage) zeile(`Grundpreis Wasserzähler ${groesse}, 01.01.–31.12.${jahr}`, tage, 'Tage', Math.round(grund * 10000) / 100);
  else zeile(`Grundpreis Zähler ${groesse}`, 12, 'Monate', Math.round(grund * 30.4 * 100));
  const p1 = r.wahl([185, 198.5, 212, 226.5]);
  if (wechsel) {
    const bis = Math.round((verbrauch * 181) / tage);
    zeile(`Mengenpreis Trinkwasser 01.01.–30.06.${jahr} (anteilig)`, bis, 'm³', p1);
    zeile(`Mengenpreis Trinkwasser 01.07.–31.12.${jahr} (anteilig)`, verbrauch - bis, 'm³', p1 + r.wahl([8, 12.5, 15]));
  } else zeile('Mengenpreis Trinkwasser', verbrauch, 'm³', p1);
  if (r.ja(0.4)) zeile('Zählermiete Bauwasser-/Gartenzähler', 12, 'Monate', 150);
  const teil1 = [...positionen];
  const s1 = summen(teil1);
  const trenn = zeilen.length;
  // Section II: the town's fees, collected for it, outside VAT.
  zeile(`Schmutzwassergebühr (Frischwassermaßstab)`, verbrauch, 'm³', r.wahl([245, 268, 291, 322]), 0);
  const flaeche = r.zahl(150, 4200);
  zeile(`Niederschlagswassergebühr, versiegelte Fläche`, flaeche, 'm²', r.wahl([41, 48, 57]), 0);
  if (f.marke === 'ENWA' && r.ja(0.6)) zeile('Grundgebühr Abwasser je Anschluss', 12, 'Monate', 600, 0);
  const teil2 = positionen.slice(teil1.length);
  const n2 = teil2.reduce((a, p) => a + p.netto, 0);
  const s0 = summen(positionen);
  const abschlag = Math.round(s0.brutto / 1100) * 100 + r.wahl([-1500, -800, 700, 1200]) * (i === 2 ? 2 : 1);
  const raten = 11;
  const s = summen(positionen, { abzug: abschlag * raten });
  const nummer = [`${r.zahl(3000, 3999)}${r.zahl(100000, 999999)}`, `VA-${jahr}-${r.zahl(10000, 99999)}`, `${r.zahl(100, 999)} ${r.zahl(100, 999)} ${r.zahl(100, 999)}`][FIRMEN.indexOf(f)];
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const sp = f.marke === 'ENWA' ? 6 : 5;
  const summeZeile = (t, c, fett = false) => `<tr class="${fett ? 'fett' : 'sz'}"><td colspan="${sp - 1}">${t}</td><td class="r">${eur(c)}</td></tr>`;
  const tabelle = [
    `<tr class="abschnitt"><td colspan="${sp}">I. Trinkwasser</td></tr>`,
    ...zeilen.slice(0, trenn),
    summeZeile('Summe Trinkwasser netto', s1.netto),
    summeZeile('zzgl. 7 % Umsatzsteuer', s1.steuer),
    summeZeile('Summe Trinkwasser brutto', s1.brutto, true),
    `<tr class="abschnitt"><td colspan="${sp}">II. Abwassergebühren der ${esc(f.stadt)} (nicht umsatzsteuerbar, Einzug im Auftrag)</td></tr>`,
    ...zeilen.slice(trenn),
    summeZeile('Summe Abwassergebühren', n2, true),
  ].join('');
  const erg = s.zahlbetrag >= 0 ? ['Nachzahlung', s.zahlbetrag] : [r.wahl(['Guthaben', 'Ihr Guthaben']), -s.zahlbetrag];
  const plan = [2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12].map((m) => `<td>15.${zwei(m)}.${Number(d.iso.slice(0, 4)) + (d.iso.slice(5, 7) > '01' ? 1 : 0)}</td>`);
  const neu = Math.round(s.brutto / 1100) * 100;
  const html = `<!doctype html><html lang="de"><head><meta charset="utf-8"><title>Verbrauchsabrechnung</title><style>
@page { size: A4; margin: 0; } * { box-sizing: border-box; } body { margin: 0; font-family: 'DejaVu Sans', sans-serif; font-size: 8.4pt; color: #111; }
.blatt { position: relative; width: 210mm; min-height: 297mm; padding: 0 18mm 28mm 22mm; } .band { background: ${f.farbe}; color: #fff; margin: 0 -18mm 0 -22mm; padding: 6mm 18mm 5mm 22mm; display: flex; justify-content: space-between; align-items: end; }
.band b { font-size: ${f.marke === 'ENWA' ? '22pt' : '15pt'}; font-weight: ${f.marke.includes('gemeinde') ? 300 : 800}; } .oben { display: flex; justify-content: space-between; margin-top: 9mm; } .adr { line-height: 1.45; width: 85mm; } .abs { font-size: 6.3pt; color: #555; margin-bottom: 2mm; }
.ref td { padding: 0.3mm 1.5mm; font-size: 8pt; } table { border-collapse: collapse; width: 100%; } h1 { font-size: 12pt; margin: 7mm 0 2mm; color: ${f.farbe}; }
.zaehler { border: 0.6pt solid ${f.farbe}; margin: 2mm 0 3mm; } .zaehler th, .zaehler td { padding: 1mm 1.5mm; font-size: 8pt; text-align: left; } .zaehler th { background: #eef; }
.pos th { text-align: left; border-bottom: 1pt solid ${f.farbe}; padding: 1mm 1.5mm; } .pos td { padding: 0.9mm 1.5mm; } .r { text-align: right !important; white-space: nowrap; } .abschnitt td { font-weight: bold; padding-top: 3mm !important; color: ${f.farbe}; }
.sz td { border-top: 0.4pt solid #999; } .fett td { font-weight: bold; border-top: 0.8pt solid #111; } .gesamt { width: 95mm; margin: 3mm 0 0 auto; } .gesamt td { padding: 0.8mm 1.5mm; } .gesamt .e td { font-weight: bold; font-size: 10pt; border-top: 1pt solid #111; }
.plan td { border: 0.4pt solid #bbb; padding: 0.8mm; font-size: 7.3pt; text-align: center; } .fuss { position: absolute; left: 22mm; right: 18mm; bottom: 9mm; font-size: 6.8pt; display: flex; justify-content: space-between; border-top: 0.5pt solid #999; padding-top: 1.5mm; }
</style></head><body><div class="blatt">
<div class="band"><b>${esc(f.marke)}</b><span>Kundenservice 0${r.zahl(3000, 9999)} ${r.zahl(1000, 9999)}-0 · Störung 24 h</span></div>
<div class="oben"><div class="adr"><div class="abs">${esc(f.name)} · Postfach ${r.zahl(1000, 9999)} · ${f.plz} ${esc(f.ort)}</div>${esc(kunde)}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 120)}<br>${f.plz} ${esc(f.ort)}</div>
<table class="ref" style="width:70mm"><tr><td>Rechnungsnummer</td><td>${nummer}</td></tr><tr><td>Vertragskonto</td><td>${r.zahl(200000000, 299999999)}</td></tr><tr><td>Rechnungsdatum</td><td>${datumsform(d, f.datum)}</td></tr><tr><td>Verbrauchsstelle</td><td>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 60)}</td></tr></table></div>
<h1>Jahresverbrauchsabrechnung Wasser/Abwasser ${jahr}</h1>
<table class="zaehler"><tr><th>Zählernummer</th><th>Größe</th><th>Ablesung</th><th class="r">Stand alt</th><th class="r">Stand neu</th><th class="r">Verbrauch m³</th></tr><tr><td>${zaehler}</td><td>${groesse}</td><td>31.12.${jahr} (${r.wahl(['Ablesung', 'Kundenablesung', 'Funkablesung'])})</td><td class="r">${dezimal(alt, 0)}</td><td class="r">${dezimal(alt + verbrauch, 0)}</td><td class="r">${dezimal(verbrauch, 0)}</td></tr></table>
<table class="pos"><tr><th>Leistung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Preis €</th>${sp === 6 ? '<th class="r">USt</th>' : ''}<th class="r">Betrag €</th></tr>${tabelle}</table>
<table class="gesamt"><tr><td>${r.wahl(["Gesamtbetrag (I + II)", "Rechnungsbetrag gesamt", "Summe I und II"])}</td><td class="r">${eur(s.brutto)} €</td></tr><tr><td>abzüglich geleistete Abschläge (${raten} × ${eur(abschlag)} €)</td><td class="r">-${eur(abschlag * raten)} €</td></tr><tr class="e"><td>${erg[0]}</td><td class="r">${eur(erg[1])} €</td></tr></table>
<p>${s.zahlbetrag >= 0 ? `Die Nachzahlung wird am ${datumsform(tageNach(d, 14), f.datum)} fällig.` : 'Das Guthaben erstatten wir in den nächsten Tagen auf Ihr Konto.'} In den Beträgen der Abschnitte I und II sind die Gebühren der ${esc(f.stadt)} ohne Umsatzsteuer enthalten.</p>
<p><b>Ihre neuen Abschläge</b> (je ${eur(neu)} €):</p><table class="plan"><tr>${plan.join('')}</tr></table>
<div class="fuss"><div>${esc(f.name)}<br>Sitz ${esc(f.ort)} · Amtsgericht ${esc(r.wahl(['Freiburg', 'Hannover', 'Ludwigshafen']))} HRB ${r.zahl(1000, 99999)}</div><div>Geschäftsführung: ${esc(r.wahl(['Dr. Anja Pohlmann', 'Rüdiger Haas', 'Kerstin Vogl']))}<br>USt-IdNr. ${ust}</div><div>${esc(r.wahl(['Sparkasse', 'Volksbank eG', 'Commerzbank']))}<br>IBAN ${ibanGruppen(konto)}</div></div>
</div></body></html>`;
  return { html, soll: wahrheit(re) };
}

export default { name: 'wasserversorger', beleg };
