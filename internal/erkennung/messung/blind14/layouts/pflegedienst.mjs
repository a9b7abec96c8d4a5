// A home-care or day-care service's monthly invoice, free of VAT: a church
// care station billing the care recipient by service complexes (count,
// points, price) with the care fund's share taken off, a private service by
// hours and visits with the relief amount taken off, a care service billing
// the care fund itself for one insured person, a day-care house by days and
// trips with the fund's share of the care costs taken off, and a care
// station's correction of a month with the visits not made as negative lines.
import { datum, esc, iban, ibanGruppen, STRASSEN } from '../../layouts/grund.mjs';
import { betrag, datumsform, dezimal, dokument, netto, summen, tageNach, wahrheit, zwei } from './gemeinsam.mjs';

const DIENSTE = [
  { name: 'Diakoniestation Am Mühlbach gGmbH', marke: 'Diakoniestation Am Mühlbach', farbe: '#5e35b1', datum: 'de', ort: 'Detmold', plz: '32756', schrift: "'DejaVu Sans', sans-serif" },
  { name: 'Pflegedienst Lebensfreude Sabine Korff', marke: 'Lebensfreude', farbe: '#c2185b', datum: 'lang', ort: 'Gießen', plz: '35390', schrift: "'DejaVu Sans', sans-serif" },
  { name: 'Vital Care Ambulante Pflege GmbH', marke: 'VITAL CARE', farbe: '#00796b', datum: 'jj', ort: 'Cottbus', plz: '03046', schrift: "'DejaVu Sans Condensed', 'DejaVu Sans', sans-serif" },
  { name: 'Tagespflege Lindenhof GmbH', marke: 'Tagespflege Lindenhof', farbe: '#795548', datum: 'kurz', ort: 'Bamberg', plz: '96047', schrift: "'DejaVu Serif', serif" },
  { name: 'Caritas-Sozialstation St. Martin e.V.', marke: 'Sozialstation St. Martin', farbe: '#b71c1c', datum: 'de', ort: 'Paderborn', plz: '33098', schrift: "'DejaVu Sans', sans-serif" },
];

const KUNDEN = [['Frau', 'Gertrud Haller'], ['Herrn', 'Walter Kuhnert'], ['Frau', 'Erna Bode'], ['Herrn', 'Heinz-Dieter Lorenz'], ['Frau', 'Irmgard Scholz'], ['Frau', 'Hildegard Pietsch']];
const MONATE = ['Januar', 'Februar', 'März', 'April', 'Mai', 'Juni', 'Juli', 'August', 'September', 'Oktober', 'November', 'Dezember'];

// Service complexes: number, text, points.
const KOMPLEXE = [[1, 'Kleine Morgen-/Abendtoilette', 250], [2, 'Große Morgen-/Abendtoilette', 400], [4, 'Lagern/Betten', 100], [7, 'Einfache Hilfe bei der Nahrungsaufnahme', 250], [12, 'Zubereitung einer warmen Mahlzeit', 300], [13, 'Einkaufen', 200], [14, 'Reinigen der Wohnung', 300], [15, 'Erstbesuch / Folgebesuch', 150]];

function beleg(r, i) {
  const v = DIENSTE[i];
  const [anrede, person] = r.wahl(KUNDEN);
  const d = datum(r);
  const m = Number(d.iso.slice(5, 7));
  const monat = `${MONATE[(m + 10) % 12]} ${m === 1 ? Number(d.iso.slice(0, 4)) - 1 : d.iso.slice(0, 4)}`;
  const positionen = [];
  const zeilen = [];
  const pg = r.zahl(2, 4);
  const punktwert = r.wahl([0.0641, 0.0682, 0.0718]);
  const besuche = r.zahl(26, 62);
  const komplexe = (anzahl, vorzeichen = 1) => {
    const liste = [...KOMPLEXE];
    for (let k = 0; k < anzahl; k++) {
      const [lk, text, punkte] = liste.splice(r.zahl(0, liste.length - 1), 1)[0];
      const preis = Math.round(punkte * punktwert * 100);
      const n = vorzeichen * (lk === 15 ? besuche : r.zahl(3, Math.min(besuche, 31)));
      positionen.push({ lk, text, punkte, menge: n, einheit: '', preis, netto: netto(n, preis), satz: 0 });
    }
  };
  let kaeufer = person;
  let anschrift = `${anrede} ${person}`;
  let anteil = 0;
  let tabelle;
  let abzugText = '';
  const versNr = `${String.fromCharCode(65 + r.zahl(0, 25))}${r.zahl(100000000, 999999999)}`;
  if (i === 0) {
    komplexe(r.zahl(3, 5));
    tabelle = `<table class="pos"><tr><th>LK</th><th>Leistung</th><th class="r">Anzahl</th><th class="r">Punkte</th><th class="r">Einzelpreis</th><th class="r">Gesamt</th></tr>${positionen.map((p) => `<tr><td>${p.lk}</td><td>${esc(p.text)}</td><td class="r">${p.menge}</td><td class="r">${p.punkte}</td><td class="r">${betrag(p.preis)} €</td><td class="r">${betrag(p.netto)} €</td></tr>`).join('')}</table><p class="klein">Punktwert ${dezimal(punktwert, 4)} € lt. Vergütungsvereinbarung mit den Pflegekassen.</p>`;
    const summe = positionen.reduce((s, p) => s + p.netto, 0);
    anteil = Math.max(0, Math.min(summe - r.zahl(40, 400) * 100, [0, 0, 76100, 143200, 177800][pg]));
    abzugText = `abzgl. Anteil Pflegekasse (Sachleistung Pflegegrad ${pg})`;
  } else if (i === 1) {
    for (const [text, einheit, preis, a, b] of [['Häusliche Betreuung', 'Std.', 3850, 8, 30], ['Hauswirtschaftliche Versorgung', 'Std.', 3420, 4, 20], ['Begleitung zu Arztterminen und Behörden', 'Std.', 3850, 1, 6], ['Wegepauschale je Einsatz', 'Einsätze', 450, 8, 24]]) {
      if (text.startsWith('Begleitung') && r.ja(0.4)) continue;
      const n = einheit === 'Std.' ? r.zahl(a * 2, b * 2) / 2 : r.zahl(a, b);
      positionen.push({ text, menge: n, einheit, preis, netto: netto(n, preis), satz: 0 });
    }
    tabelle = `<table class="pos"><tr><th>Leistung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Preis</th><th class="r">Betrag</th></tr>${positionen.map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${dezimal(p.menge, Number.isInteger(p.menge) ? 0 : 1)}</td><td>${p.einheit}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`).join('')}</table><p class="klein">Einsatzzeiten lt. beigefügtem Leistungsnachweis, von Ihnen oder Ihren Angehörigen abgezeichnet.</p>`;
    anteil = 12500 * r.zahl(1, 2);
    abzugText = `abzüglich Entlastungsbetrag § 45b SGB XI${anteil > 12500 ? ' (inkl. Übertrag Vormonat)' : ''}, direkt mit der Pflegekasse abgerechnet`;
  } else if (i === 2) {
    komplexe(r.zahl(4, 6));
    kaeufer = r.wahl(['Gesundheitskasse Nordland – Pflegekasse', 'Pflegekasse der Brandenburgischen Betriebskrankenkasse']);
    anschrift = `${kaeufer}<br>Leistungsabrechnung Pflege`;
    tabelle = `<p>Versicherte/r: ${esc(person)}, geb. ${zwei(r.zahl(1, 28))}.${zwei(r.zahl(1, 12))}.${r.zahl(1929, 1948)}, Vers.-Nr. ${versNr}, Pflegegrad ${pg}<br>Leistungszeitraum: ${monat}</p>
<table class="pos"><tr><th>Leistungskomplex</th><th class="r">Anz.</th><th class="r">Preis €</th><th class="r">Summe €</th></tr>${positionen.map((p) => `<tr><td>LK ${zwei(p.lk)} – ${esc(p.text)}</td><td class="r">${p.menge}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`).join('')}</table>`;
    for (const p of positionen) p.text = `LK ${zwei(p.lk)} – ${p.text}`;
  } else if (i === 3) {
    const tage = r.zahl(6, 17);
    const pflegesatz = [0, 0, 5218, 6842, 7911][pg];
    for (const [text, n, einheit, preis] of [[`Pflegebedingte Aufwendungen Pflegegrad ${pg}`, tage, 'Tage', pflegesatz], ['Unterkunft und Verpflegung', tage, 'Tage', r.wahl([1890, 1980, 2145])], ['Investitionskosten', tage, 'Tage', r.wahl([1150, 1290])], ['Ausbildungsumlage', tage, 'Tage', r.wahl([214, 238])], ['Fahrdienst (Hin- und Rückfahrt)', tage * 2, 'Fahrten', r.wahl([650, 780])]]) {
      positionen.push({ text, menge: n, einheit, preis, netto: netto(n, preis), satz: 0 });
    }
    tabelle = `<p>Besuchstage im ${monat}: ${tage} (siehe Anwesenheitsliste)</p><table class="tage">${positionen.map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${p.menge} ${p.einheit} à ${betrag(p.preis)} €</td><td class="r">${betrag(p.netto)} €</td></tr>`).join('')}</table>`;
    anteil = positionen[0].netto + positionen[3].netto + positionen[4].netto;
    abzugText = 'abzüglich Leistungen der Pflegekasse (Tagespflege § 41 SGB XI)';
  } else {
    komplexe(r.zahl(2, 3), -1);
    tabelle = `<p>zu unserer Rechnung Nr. ${r.zahl(24000, 24999)}/${zwei(m)} vom ${datumsform(tageNach(d, -r.zahl(10, 25)), v.datum)} über die Leistungen im ${monat}. Die folgenden Einsätze wurden berechnet, aber wegen Ihres Krankenhausaufenthalts nicht erbracht:</p>
<table class="pos"><tr><th>Leistung</th><th class="r">Anzahl</th><th class="r">Einzelpreis</th><th class="r">Betrag</th></tr>${positionen.map((p) => `<tr><td>LK ${p.lk} ${esc(p.text)}</td><td class="r">${p.menge}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`).join('')}</table>`;
    for (const p of positionen) p.text = `LK ${p.lk} ${p.text}`;
  }
  const s = summen(positionen, { abzug: anteil });
  const nummer = [`${r.zahl(2022, 2025)}-${r.zahl(1000, 9999)}`, `LF ${r.zahl(100, 999)}/${zwei(m)}`, `${r.zahl(100000, 999999)}`, `TP-${d.iso.slice(0, 4)}-${zwei(m)}-${r.zahl(10, 99)}`, `K-${r.zahl(24000, 24999)}`][i];
  const konto = iban(r);
  const re = { nummer, datum: d, verkaeufer: { name: v.name }, kaeufer: { name: kaeufer }, ...s, iban: konto, positionen };
  const summenZeilen = [`<tr class="${anteil ? '' : 'e'}"><td>${i === 4 ? 'Gutschrift gesamt' : i === 3 ? 'Gesamtkosten' : 'Gesamtbetrag'}</td><td class="r">${betrag(s.brutto)} €</td></tr>`];
  if (anteil) summenZeilen.push(`<tr><td>${abzugText}</td><td class="r">-${betrag(anteil)} €</td></tr>`, `<tr class="e"><td>${i === 0 ? 'Ihr Eigenanteil' : i === 1 ? 'Verbleibender Rechnungsbetrag' : 'Von Ihnen zu zahlen'}</td><td class="r">${betrag(s.zahlbetrag)} €</td></tr>`);
  const refs = [[i === 4 ? 'Korrektur-Nr.' : 'Rechnungs-Nr.', nummer], ['Rechnungsdatum', datumsform(d, v.datum)], ['Abrechnungsmonat', monat], ...(i === 2 ? [['IK', `${r.zahl(460000000, 469999999)}`]] : [['Kunden-Nr.', `${r.zahl(1000, 9999)}`]])];
  const titel = ['Rechnung über ambulante Pflegeleistungen', 'Rechnung', 'Rechnung Pflegesachleistung § 36 SGB XI', 'Monatsrechnung Tagespflege', 'Rechnungskorrektur'][i];
  const html = dokument(titel, `body { font-family: ${v.schrift}; font-size: 8.8pt; } .blatt { padding: 14mm 18mm 30mm 24mm; }
.kopf { display: flex; justify-content: space-between; align-items: center; ${i === 3 ? `border-bottom: 0.6pt solid ${v.farbe}; border-top: 3pt solid ${v.farbe}; padding: 2mm 0;` : ''} } .kopf b { font-size: ${i === 2 ? 16 : 17}pt; color: ${v.farbe}; ${i === 1 ? 'font-style: italic;' : ''} } .kopf div { font-size: 7.2pt; text-align: right; }
.oben { display: flex; justify-content: space-between; margin-top: 11mm; } .adr { line-height: 1.5; } .abs { font-size: 6.3pt; color: #666; margin-bottom: 2mm; } .ref td { padding: 0.4mm 1.5mm; }
h1 { font-size: 12pt; margin: 8mm 0 3mm; } .pos th { text-align: left; font-size: 7.8pt; padding: 1mm; border-bottom: 1pt solid ${v.farbe}; ${i === 0 ? `background: ${v.farbe}; color: #fff;` : ''} } .pos td { padding: 1mm; border-bottom: 0.4pt solid #ddd; }
.tage td { padding: 1.3mm 1mm; border-bottom: 0.4pt dotted #999; } .summen { width: 110mm; margin: 3mm 0 0 auto; } .summen td { padding: 0.8mm 1.5mm; } .summen .e td { font-weight: bold; border-top: 1pt solid #111; }
.klein { font-size: 7pt; color: #444; } .fuss { position: absolute; left: 24mm; right: 18mm; bottom: 9mm; font-size: 6.6pt; display: flex; justify-content: space-between; border-top: 0.5pt solid #999; padding-top: 1.5mm; }`,
  `<div class="blatt">
<div class="kopf"><b>${esc(v.marke)}</b><div>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 60)}<br>${v.plz} ${esc(v.ort)}<br>Tel. 0${r.zahl(200, 999)} ${r.zahl(10000, 99999)}${i === 1 ? '<br>Inhaberin: Sabine Korff, Pflegefachkraft' : ''}</div></div>
<div class="oben"><div class="adr"><div class="abs">${esc(v.name)} · ${v.plz} ${esc(v.ort)}</div>${anschrift}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 120)}<br>${r.wahl(['32756 Detmold', '35392 Gießen', '03044 Cottbus', '96050 Bamberg', '33102 Paderborn'])}</div>
<table class="ref" style="width:70mm">${refs.map(([a, b]) => `<tr><td>${a}</td><td>${b}</td></tr>`).join('')}</table></div>
<h1>${titel}</h1>
${i === 0 || i === 1 || i === 4 ? `<p>${i === 4 ? 'Sehr geehrte Damen und Herren,' : `Sehr geehrte${anrede === 'Frau' ? ' Frau' : 'r Herr'} ${esc(person.split(' ').at(-1))},`}<br>${i === 4 ? 'wir korrigieren' : `für ${i === 0 ? `die Versorgung im ${monat}` : `unsere Leistungen im ${monat}`} berechnen wir`}${i === 4 ? ' wie folgt:' : ':'}</p>` : ''}
${tabelle}
<table class="summen">${summenZeilen.join('')}</table>
<p>${s.zahlbetrag < 0 ? `Den Betrag von ${betrag(-s.zahlbetrag)} € überweisen wir auf Ihr Konto.` : i === 2 ? `Bitte überweisen Sie den Betrag bis zum ${datumsform(tageNach(d, 28), v.datum)} unter Angabe der Rechnungsnummer.` : `Der Betrag wird am ${datumsform(tageNach(d, 10), v.datum)} per Lastschrift eingezogen.`}</p>
<p class="klein">Die Leistungen sind nach § 4 Nr. 16 UStG von der Umsatzsteuer befreit.</p>
<div class="fuss"><div>${esc(v.name)}<br>${i === 1 ? 'Steuernummer' : 'St.-Nr.'} ${r.zahl(10, 99)}/${r.zahl(100, 999)}/${r.zahl(10000, 99999)}</div><div>${i === 4 ? `Vereinsregister ${esc(v.ort)} VR ${r.zahl(100, 999)}` : `IK ${r.zahl(460000000, 469999999)}`}<br>Pflegedienstleitung: ${esc(r.wahl(['Petra Janssen', 'Martin Oltmanns', 'Katrin Wehmeyer']))}</div><div>${esc(r.wahl(['Sparkasse', 'Bank für Sozialwirtschaft', 'Volksbank eG']))}<br>IBAN ${ibanGruppen(konto)}</div></div>
</div>`);
  return { html, soll: wahrheit(re) };
}

export default { name: 'pflegedienst', beleg };
