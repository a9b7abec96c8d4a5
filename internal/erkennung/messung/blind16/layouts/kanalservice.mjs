// A sewer service's invoice to a firm: cleaning drains with a combined
// flushing and suction truck by the hour, by the metre and the sludge
// disposed of by the tonne, grouped by the property's sections; a camera
// inspection with the day of work in a column of its own; an emergency
// call-out at night from a fixed-pitch system; a credit for metres billed
// twice; and a grease-trap emptying as label–value lines with the
// computation under each label.
import { datum, esc, iban, ustId } from '../../layouts/grund.mjs';
import { abschluss, anteil, betrag, datumsform, dezimal, fussZellen, gruppenZeile, kundeAus, netto, ORTE_KUNDE, postenListe, strasse, summen, summenTabelle, tageNach, wertZeile } from './gemeinsam.mjs';

const GEBER = [
  { name: 'Rohr-Blitz Kanaltechnik GmbH', marke: 'ROHR-BLITZ', zusatz: 'Kanalreinigung · TV-Inspektion · Sanierung', strasse: 'Gewerbering 14', plz: '45476', ort: 'Mülheim an der Ruhr', tel: '0208 4095 70', farbe: '#0077b6', schrift: "'DejaVu Sans', sans-serif", datum: 'de', gericht: 'Duisburg', bank: 'Sparkasse Mülheim an der Ruhr' },
  { name: 'Kanalservice Oberrhein GmbH & Co. KG', marke: 'Kanalservice Oberrhein', zusatz: 'Kamerainspektion nach DIN EN 13508-2', strasse: 'Rheinhafenstraße 31', plz: '76189', ort: 'Karlsruhe', tel: '0721 5691 23', farbe: '#386641', schrift: "'DejaVu Sans Condensed', 'DejaVu Sans', sans-serif", datum: 'jj', gericht: 'Mannheim', bank: 'Volksbank Karlsruhe' },
  { name: 'Abfluss-Notdienst Krämer e.K.', marke: 'Abfluss-Notdienst Krämer', strasse: 'Am Klärwerk 3', plz: '31137', ort: 'Hildesheim', tel: '05121 877 210', farbe: '#222', schrift: "'DejaVu Sans Mono', monospace", datum: 'knapp', gericht: 'Hildesheim', bank: 'Volksbank Hildesheim', groesse: 7.9 },
  { name: 'Rohr-Blitz Kanaltechnik GmbH', marke: 'ROHR-BLITZ', zusatz: 'Kanalreinigung · TV-Inspektion · Sanierung', strasse: 'Gewerbering 14', plz: '45476', ort: 'Mülheim an der Ruhr', tel: '0208 4095 70', farbe: '#0077b6', schrift: "'DejaVu Sans', sans-serif", datum: 'lang', gericht: 'Duisburg', bank: 'Sparkasse Mülheim an der Ruhr' },
  { name: 'Entsorgungsdienst Wiesengrund GmbH', marke: 'Wiesengrund', zusatz: 'Abscheider · Gruben · Entsorgung', strasse: 'Lohweg 9', plz: '33334', ort: 'Gütersloh', tel: '05241 9955 0', farbe: '#7f5539', schrift: "'DejaVu Serif', serif", datum: 'kurz', gericht: 'Gütersloh', bank: 'Sparkasse Gütersloh-Rietberg-Versmold' },
];
const OBJEKTE = ['Produktionshalle 2', 'Verwaltungsgebäude', 'Hof und Ladezone', 'Lager Nord', 'Tiefgarage'];

function beleg(r, i) {
  const v = GEBER[i];
  const kunde = kundeAus(r, /Praxis|Zahnarzt|Sportverein/);
  const d = datum(r);
  const { positionen, posten } = postenListe(19);
  const ust = ustId(r);
  const konto = iban(r);
  const fuss = fussZellen(v, { register: `Amtsgericht ${v.gericht} HR${i === 2 ? 'A' : 'B'} ${r.zahl(1000, 99999)}`, leitung: i === 2 ? 'Inhaber: Uwe Krämer' : `Geschäftsführer: ${r.wahl(['Heiko Brandt', 'Sabine Ostrowski', 'Jörg Lemke'])}`, ust, bank: v.bank, konto });
  const adresse = [kunde, r.wahl(['Technischer Dienst', 'Rechnungseingang', 'Facility Management']), strasse(r), r.wahl(ORTE_KUNDE)];
  const auftrag = `${r.zahl(20000, 89999)}`;
  const einsatz = tageNach(d, -r.zahl(2, 12));
  let nummer;
  let refs;
  let mitte;
  let nach;
  let titel = 'Rechnung';
  let refsArt = 'tabelle';
  if (i === 0) {
    nummer = `RE${d.iso.slice(2, 4)}-${r.zahl(10000, 99999)}`;
    const zeilen = [];
    let pos = 0;
    const objekte = [OBJEKTE[r.zahl(0, 1)], OBJEKTE[r.zahl(2, 4)]];
    for (const o of objekte) {
      zeilen.push(gruppenZeile(`${esc(o)}, Haltung S${r.zahl(1, 20)}–S${r.zahl(21, 40)}`, 6));
      const liste = [
        posten('Kombi-Spül-Saugfahrzeug mit 2 Mann Besatzung', r.zahl(2, 12) / 2, 'Std.', r.wahl([18900, 21500])),
        posten(`Hochdruckreinigung Grundleitung DN ${r.wahl([100, 150, 200])}`, r.zahl(12, 140), 'm', r.wahl([390, 450, 520])),
        posten('Entsorgung Spülgut, Abfallschlüssel 20 03 06', r.zahl(400, 3800) / 1000, 't', r.wahl([14500, 16800])),
      ];
      for (const p of liste) zeilen.push(`<tr><td>${++pos}</td><td class="r">${dezimal(p.menge, p.einheit === 't' ? 3 : p.einheit === 'Std.' ? 2 : 0)}</td><td>${p.einheit}</td><td>${esc(p.text)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`);
    }
    const a = posten('An- und Abfahrt', 1, 'pauschal', r.wahl([8500, 9900]));
    zeilen.push(`<tr><td>${++pos}</td><td class="r">1</td><td>pauschal</td><td>${a.text}</td><td class="r">${betrag(a.preis)}</td><td class="r">${betrag(a.netto)}</td></tr>`);
    const s = summen(positionen);
    refs = [['Rechnungsnummer', nummer], ['Rechnungsdatum', datumsform(d, v.datum)], ['Auftrag', auftrag], ['Ausführung', datumsform(einsatz, v.datum)]];
    mitte = `<table class="pos"><tr><th>Pos.</th><th class="r">Menge</th><th>Einheit</th><th>Leistung</th><th class="r">EP €</th><th class="r">GP €</th></tr>${zeilen.join('')}</table>`;
    nach = summenTabelle([['Nettobetrag', betrag(s.netto)], ['zzgl. 19 % MwSt.', betrag(s.steuer)], ['Rechnungsbetrag', betrag(s.brutto), 'e']]) + `<p>Zahlbar innerhalb von 14 Tagen ohne Abzug. Die Arbeitsberichte liegen dieser Rechnung bei.</p>`;
  } else if (i === 1) {
    nummer = `${r.zahl(2024, 2025)}-${r.zahl(1000, 4999)}`;
    const tage = [einsatz, tageNach(einsatz, 1)];
    const zeilen = [];
    for (const t of tage) {
      for (const p of [
        posten(`Kamerabefahrung Hauptleitung DN ${r.wahl([150, 200, 300])} mit Aufzeichnung`, r.zahl(30, 260), 'm', r.wahl([280, 320])),
        posten('Schachtinspektion mit Zustandsbewertung', r.zahl(2, 9), 'Stück', r.wahl([2400, 3100])),
      ]) zeilen.push([t, p]);
    }
    zeilen.push(['', posten('Haltungsgrafiken und Inspektionsbericht als PDF', 1, 'psch.', r.wahl([12000, 18500]))]);
    const s = summen(positionen);
    refs = [['Rechnung', nummer], ['Datum', datumsform(d, v.datum)], ['Ihre Bestellung', `BE-${r.zahl(100000, 999999)}`], ['Projekt', `TV-${r.zahl(100, 999)}`]];
    refsArt = 'raster';
    mitte = `<table class="pos"><tr><th>Leistung</th><th>Einsatztag</th><th class="r">Menge</th><th>ME</th><th class="r">Preis</th><th class="r">Betrag</th></tr>${zeilen.map(([t, p]) => `<tr><td>${esc(p.text)}</td><td>${t ? datumsform(t, v.datum) : ''}</td><td class="r">${dezimal(p.menge, 0)}</td><td>${p.einheit}</td><td class="r">${betrag(p.preis)} €</td><td class="r">${betrag(p.netto)} €</td></tr>`).join('')}</table>`;
    nach = summenTabelle([['Warenwert netto', betrag(s.netto)], ['Umsatzsteuer 19 %', betrag(s.steuer)], ['Endbetrag', betrag(s.brutto), 'e']]);
  } else if (i === 2) {
    nummer = `${r.zahl(100, 999)}/${d.iso.slice(2, 4)}`;
    const std = r.zahl(3, 11) / 4;
    posten('ARBEITSZEIT MONTEUR', std, 'STD', 7900);
    posten('NOTDIENSTZUSCHLAG NACHT 50 %', 1, '', anteil(netto(std, 7900), 50));
    posten('ELEKTRO-SPIRALE BIS DN 150', std, 'STD', 3500);
    posten('ANFAHRT STADTGEBIET', 1, '', 4900);
    const s = summen(positionen);
    refs = [['RECHNUNG NR', nummer], ['DATUM', datumsform(d, v.datum)], ['EINSATZ', `${datumsform(einsatz, v.datum)} ${r.zahl(22, 23)}:${r.wahl(['05', '20', '40'])}`]];
    refsArt = 'zeile';
    const z = (a, b, c, e, f) => `${a.padEnd(34)}${b.padStart(7)} ${c.padEnd(4)}${e.padStart(11)}${f.padStart(12)}`;
    mitte = `<pre>EINSATZORT: ${esc(r.wahl(OBJEKTE).toUpperCase())}, ROHRVERSTOPFUNG
${z('LEISTUNG', 'MENGE', 'ME', 'PREIS', 'BETRAG')}
${'-'.repeat(70)}
${positionen.map((p) => z(p.text, dezimal(p.menge, 2), p.einheit, betrag(p.preis), betrag(p.netto))).join('\n')}
${'-'.repeat(70)}
${z('NETTO', '', '', '', betrag(s.netto))}
${z('MWST 19 %', '', '', '', betrag(s.steuer))}
${z('ZU ZAHLEN EUR', '', '', '', betrag(s.brutto))}
${'='.repeat(70)}
ZAHLBAR SOFORT OHNE ABZUG. ARBEITSZEIT AB ANKUNFT IN VIERTELSTUNDEN.</pre>`;
    nach = '';
  } else if (i === 3) {
    nummer = `GS${d.iso.slice(2, 4)}-${r.zahl(100, 999)}`;
    titel = 'Gutschrift';
    const alt = `RE${d.iso.slice(2, 4)}-${r.zahl(10000, 99999)}`;
    posten(`Hochdruckreinigung Grundleitung DN ${r.wahl([100, 150])}, ${r.wahl(OBJEKTE)}, doppelt erfasst`, -r.zahl(10, 60), 'm', r.wahl([390, 450]));
    if (r.ja(0.6)) posten('Entsorgung Spülgut, zu viel berechnet', -r.zahl(200, 900) / 1000, 't', 14500);
    const s = summen(positionen);
    refs = [['Gutschrift-Nr.', nummer], ['Datum', datumsform(d, v.datum)], ['zu Rechnung', alt], ['Auftrag', auftrag]];
    mitte = `<p>Sehr geehrte Damen und Herren,</p><p>nach Prüfung Ihrer Reklamation zu unserer Rechnung ${alt} schreiben wir Ihnen die folgenden Mengen gut:</p>
<table class="pos"><tr><th class="r">Menge</th><th>Einheit</th><th>Leistung</th><th class="r">EP €</th><th class="r">GP €</th></tr>${positionen.map((p) => `<tr><td class="r">${dezimal(p.menge, p.einheit === 't' ? 3 : 0)}</td><td>${p.einheit}</td><td>${esc(p.text)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`).join('')}</table>`;
    nach = summenTabelle([['Nettobetrag', betrag(s.netto)], ['19 % MwSt.', betrag(s.steuer)], ['Gutschriftsbetrag', betrag(s.brutto), 'e']]) + '<p>Den Betrag erstatten wir auf Ihr Konto.</p><p>Mit freundlichen Grüßen<br>Ihr ROHR-BLITZ-Team</p>';
  } else {
    nummer = `W-${r.zahl(10000, 99999)}`;
    const m3 = r.zahl(20, 90) / 10;
    const leer = r.zahl(1, 3);
    posten(`Absaugen Fettabscheider NS ${r.wahl([2, 4, 7])}`, leer, 'Leerungen', r.wahl([9500, 11800]));
    posten('Entsorgung Abscheiderinhalt', Math.round(leer * m3 * 10) / 10, 'm³', r.wahl([4800, 5600]));
    posten('Hochdruckreinigung und Wiederbefüllung mit Frischwasser', leer, 'Leerungen', 4500);
    posten('Entsorgungsnachweis (eANV)', 1, '', 1850);
    const s = summen(positionen);
    refs = [['Rechnungsnummer', nummer], ['Rechnungsdatum', datumsform(d, v.datum)], ['Kundennummer', `${r.zahl(10000, 99999)}`], ['Leistungsdatum', datumsform(einsatz, v.datum)]];
    refsArt = 'zeile';
    mitte = `<p>für die Entleerung Ihres Fettabscheiders gemäß Wartungsvertrag berechnen wir:</p><table style="width:150mm">${positionen.map((p) => wertZeile(`${esc(p.text)}${p.einheit ? `<br><span class="klein">${dezimal(p.menge, p.einheit === 'm³' ? 1 : 0)} ${p.einheit} × ${betrag(p.preis)} €</span>` : ''}`, `${betrag(p.netto)} €`)).join('')}
<tr><td colspan="2"><hr></td></tr>${wertZeile('Summe netto', `${betrag(s.netto)} €`)}${wertZeile('Umsatzsteuer 19 %', `${betrag(s.steuer)} €`)}${wertZeile('<b>Gesamtbetrag</b>', `<b>${betrag(s.brutto)} €</b>`)}</table>
<p>Zahlbar bis ${datumsform(tageNach(d, 21), v.datum)}.</p>`;
    nach = '';
  }
  return abschluss({ v, nummer, datum: d, ust, kunde, konto, positionen }, { kopf: ['band', 'linie', 'mono', 'band', 'mitte'][i], titel, refs, refsArt, adresse, mitte, nach, fuss });
}

export default { name: 'kanalservice', beleg };
