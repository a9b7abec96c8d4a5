// A recruitment consultancy's fee invoice to a firm: an executive search
// firm's letter billing the second instalment of a retainer (the whole fee
// in per cent of the target salary in a sentence, the instalment, a lump sum
// for expenses in per cent of it, advertising at cost), an IT recruiter's
// success fees with one row per placed candidate (entry date, salary, rate),
// the final instalment with the earlier ones listed only for information,
// a credit under the replacement guarantee after a candidate left in the
// probation period, and an assessment firm's invoice as label–value lines.
import { datum, esc, iban, KUNDEN, ustId } from '../../layouts/grund.mjs';
import { anteil, betrag, blatt, datumsform, dezimal, fussZellen, netto, ORTE_KUNDE, PUNKTSTIL, punktzeile, strasse, summen, summenTabelle, tageNach, wahrheit } from './gemeinsam.mjs';

const GEBER = [
  { name: 'Lindqvist Executive Search GmbH', marke: 'LINDQVIST', zusatz: 'Executive Search · Board Services', strasse: 'Königsallee 61', plz: '40215', ort: 'Düsseldorf', tel: '0211 86 32 90', farbe: '#3d405b', schrift: "'DejaVu Serif', serif", datum: 'lang', gericht: 'Düsseldorf', bank: 'Stadtsparkasse Düsseldorf' },
  { name: 'codeplace Recruiting GmbH', marke: 'codeplace.', zusatz: 'Wir finden Entwickler:innen.', strasse: 'Torstraße 140', plz: '10119', ort: 'Berlin', tel: '030 577 03 88 0', farbe: '#06d6a0', titelfarbe: '#06a77d', schrift: "'DejaVu Sans', sans-serif", datum: 'iso', gericht: 'Charlottenburg', bank: 'Berliner Volksbank', web: 'www.codeplace-recruiting.de' },
  { name: 'Personalberatung Dr. Hagemann & Partner mbB', marke: 'Dr. Hagemann & Partner', zusatz: 'Personalberatung für den Mittelstand', strasse: 'Maximilianstraße 12', plz: '86150', ort: 'Augsburg', tel: '0821 45 09 33', farbe: '#7f5539', schrift: "'DejaVu Sans', sans-serif", datum: 'de', gericht: 'Augsburg PR', bank: 'Stadtsparkasse Augsburg' },
  { name: 'Talentbrücke Personalvermittlung GmbH', marke: 'Talentbrücke', zusatz: 'Fach- und Führungskräfte', strasse: 'Ostenhellweg 42', plz: '44135', ort: 'Dortmund', tel: '0231 94 71 20', farbe: '#e76f51', schrift: "'DejaVu Sans Condensed', 'DejaVu Sans', sans-serif", datum: 'jj', gericht: 'Dortmund', bank: 'Sparkasse Dortmund' },
  { name: 'Eignung & Entwicklung Kerstin Vollmer', marke: 'EIGNUNG & ENTWICKLUNG', zusatz: 'Assessment · Potenzialanalyse · Coaching', strasse: 'Weinbergweg 4', plz: '69120', ort: 'Heidelberg', tel: '06221 43 88 12', farbe: '#264653', schrift: "'DejaVu Sans', sans-serif", datum: 'kurz', bank: 'Heidelberger Volksbank' },
];
const POSITIONEN = ['Leitung Finanzen und Controlling (m/w/d)', 'Technischer Geschäftsführer (m/w/d)', 'Vertriebsleitung DACH (m/w/d)', 'Leitung Produktion (m/w/d)', 'Head of Supply Chain (m/w/d)'];
const IT = ['Senior Backend Developer (Java)', 'DevOps Engineer', 'Frontend Developer (React)', 'Data Engineer', 'IT-Security Analyst', 'Product Owner'];
const KANDIDATEN = ['M. Özdemir', 'L. Brandt', 'S. Nowak', 'J. Fischer', 'A. Kowalski', 'T. Nguyen', 'K. Sommer'];

function beleg(r, i) {
  const v = GEBER[i];
  const kunde = r.wahl(KUNDEN.filter(([n]) => !/Praxis|Zahnarzt|Sportverein/.test(n))).filter(Boolean).join(' ');
  const d = datum(r);
  const positionen = [];
  const posten = (text, menge, einheit, preis, satz = 19) => {
    const p = { text, menge, einheit, preis, netto: netto(menge, preis), satz };
    positionen.push(p);
    return p;
  };
  const ust = i === 4 ? '' : ustId(r);
  const steuernr = `32/${r.zahl(100, 999)}/${r.zahl(10000, 99999)}`;
  const konto = iban(r);
  const leitung = i === 4 ? 'Inhaberin: Kerstin Vollmer, Dipl.-Psych.' : `Geschäftsführung: ${r.wahl(['Henrik Lindqvist', 'Paula Brenner', 'Dr. Uwe Hagemann', 'Nadine Ostrowski'])}`;
  const fuss = fussZellen(v, { register: v.gericht ? `Amtsgericht ${v.gericht}${/PR$/.test(v.gericht) ? '' : ' HRB'} ${r.zahl(1000, 99999)}` : 'Steuernummer beim Finanzamt Heidelberg', leitung, ust, steuernr, bank: v.bank, konto });
  const ansprech = r.wahl(['Frau Dr. Anke Weller', 'Herrn Martin Kühn', 'Frau Julia Berger']);
  const adresse = [kunde, i === 1 ? 'People & Culture' : `z. Hd. ${ansprech}`, strasse(r), r.wahl(ORTE_KUNDE)];
  const stelle = r.wahl(POSITIONEN);
  const gehalt = r.zahl(85, 220) * 100000;
  const projekt = `P-${r.zahl(1000, 9999)}`;
  let nummer;
  let refs;
  let mitte;
  let nach;
  let titel = 'Rechnung';
  let refsArt = 'tabelle';
  let stil = '';
  if (i === 0) {
    nummer = `${d.iso.slice(0, 4)}-${r.zahl(100, 999)}`;
    const honorar = anteil(gehalt, 33);
    const rate = Math.round(honorar / 3);
    posten(`2. Rate Honorar (ein Drittel) nach Präsentation der Kandidaten`, 1, '', rate);
    posten('Pauschale für Nebenkosten (12 % der Rate)', 1, '', anteil(rate, 12));
    if (r.ja(0.7)) posten('Anzeigenschaltung Stellenportal (Fremdkosten)', 1, '', r.zahl(900, 2400) * 100);
    const s = summen(positionen);
    refs = [['Rechnung Nr.', nummer], ['Datum', datumsform(d, v.datum)], ['Mandat', projekt]];
    mitte = `<p>Sehr geehrte${/Frau/.test(ansprech) ? ' ' : 'r '}${esc(ansprech.replace('Herrn', 'Herr'))},</p><p>gemäß unserer Vereinbarung vom ${datumsform(tageNach(d, -r.zahl(40, 80)), v.datum)} über die Besetzung der Position „${esc(stelle)}“ beträgt unser Honorar 33 % des vereinbarten Zieljahreseinkommens von ${betrag(gehalt)} €, also ${betrag(honorar)} €, zahlbar in drei Raten. Die zweite Rate wird mit der Präsentation der Kandidaten fällig. Wir berechnen:</p>
<div style="width:130mm">${positionen.map((p) => punktzeile(esc(p.text), `${betrag(p.netto)} €`)).join('')}
${punktzeile('Nettobetrag', `${betrag(s.netto)} €`)}${punktzeile('zuzüglich 19 % Umsatzsteuer', `${betrag(s.steuer)} €`)}${punktzeile('<b>Rechnungsbetrag</b>', `<b>${betrag(s.brutto)} €</b>`)}</div>
<p>Wir bitten um Überweisung innerhalb von 14 Tagen.</p><p>Mit freundlichen Grüßen<br><br>Henrik Lindqvist</p>`;
    nach = '';
    stil = PUNKTSTIL;
  } else if (i === 1) {
    nummer = `CP-${r.zahl(1000, 9999)}`;
    const n = r.zahl(1, 4);
    const zeilen = [];
    for (let k = 0; k < n; k++) {
      const g = r.zahl(58, 105) * 100000;
      const satz = r.wahl([20, 22, 25]);
      const kand = r.wahl(KANDIDATEN);
      const job = r.wahl(IT);
      const p = posten(`Vermittlungshonorar ${job}, Kandidat:in ${kand}`, 1, '', anteil(g, satz));
      zeilen.push(`<tr><td>${esc(p.text)}</td><td>${datumsform(tageNach(d, r.zahl(-20, 40)), v.datum)}</td><td class="r">${betrag(g)}</td><td class="r">${satz} %</td><td class="r">${betrag(p.netto)}</td></tr>`);
    }
    const s = summen(positionen);
    refs = [['Invoice No.', nummer], ['Rechnungsdatum', datumsform(d, v.datum)], ['Kundennr.', `K${r.zahl(100, 999)}`], ['Fällig am', datumsform(tageNach(d, 30), v.datum)]];
    refsArt = 'raster';
    mitte = `<p>Hey ${esc(kunde)}-Team, danke für die erfolgreiche Zusammenarbeit! Für die folgenden Einstellungen berechnen wir unser Erfolgshonorar:</p>
<table class="pos"><tr><th>Leistung</th><th>Eintritt</th><th class="r">Jahresgehalt €</th><th class="r">Satz</th><th class="r">Honorar €</th></tr>${zeilen.join('')}</table>`;
    nach = summenTabelle([['Zwischensumme', betrag(s.netto)], ['USt. 19 %', betrag(s.steuer)], ['Gesamtbetrag', betrag(s.brutto), 'e']]) + '<p class="klein">Nachbesetzungsgarantie gemäß unseren AGB: 3 Monate.</p>';
  } else if (i === 2) {
    nummer = `HP ${r.zahl(100, 999)}/${d.iso.slice(0, 4)}`;
    titel = 'Schlussrechnung';
    const honorar = anteil(gehalt, 30);
    const rate = Math.round(honorar / 3);
    const letzte = honorar - 2 * rate;
    posten(`3. Rate Honorar (Vertragsunterzeichnung)`, 1, '', letzte);
    const km = r.zahl(180, 900);
    posten('Fahrtkosten Kandidatengespräche', km, 'km', 30);
    posten('Reisekosten Kandidaten lt. Belegen', 1, '', r.zahl(180, 960) * 100 + r.zahl(0, 99));
    const s = summen(positionen);
    refs = [['Rechnungsnummer', nummer], ['Datum', datumsform(d, v.datum)], ['Projekt', projekt]];
    refsArt = 'zeile';
    mitte = `<p>Besetzung der Position ${esc(stelle)} · Vertragsunterzeichnung am ${datumsform(tageNach(d, -r.zahl(3, 20)), v.datum)}</p>
<table class="pos"><tr><th>Pos.</th><th>Leistung</th><th class="r">Menge</th><th class="r">EP €</th><th class="r">Gesamt €</th></tr>${positionen.map((p, k) => `<tr><td>${k + 1}</td><td>${esc(p.text)}</td><td class="r">${p.einheit ? `${p.menge} ${p.einheit}` : ''}</td><td class="r">${p.einheit ? betrag(p.preis) : ''}</td><td class="r">${betrag(p.netto)}</td></tr>`).join('')}</table>
<p class="klein">Gesamthonorar 30 % von ${betrag(gehalt)} € = ${betrag(honorar)} € netto. Bereits berechnet: 1. Rate ${betrag(rate)} € (Rechnung HP ${r.zahl(100, 999)}/${d.iso.slice(0, 4)}), 2. Rate ${betrag(rate)} € (Rechnung HP ${r.zahl(100, 999)}/${d.iso.slice(0, 4)}) – beide beglichen.</p>`;
    nach = summenTabelle([['Summe netto', betrag(s.netto)], ['MwSt. 19 %', betrag(s.steuer)], ['Schlussrechnungsbetrag', betrag(s.brutto), 'e']]) + `<p>Zahlbar bis ${datumsform(tageNach(d, 14), v.datum)} ohne Abzug.</p>`;
  } else if (i === 3) {
    nummer = `GS-${r.zahl(10000, 99999)}`;
    titel = 'Gutschrift zur Rechnung';
    const alt = `RE-${r.zahl(10000, 99999)}`;
    const honorar = anteil(r.zahl(45, 80) * 100000, 20);
    const kand = r.wahl(KANDIDATEN);
    posten(`Honorargutschrift 50 % aus ${alt} (Austritt ${kand} in der Probezeit)`, 1, '', -anteil(honorar, 50));
    const s = summen(positionen);
    refs = [['Gutschrift-Nr.', nummer], ['Datum', datumsform(d, v.datum)], ['zu Rechnung', alt], ['Kunden-Nr.', `${r.zahl(2000, 2999)}`]];
    mitte = `<p>Die von uns vermittelte Fachkraft ${esc(kand)} hat das Arbeitsverhältnis am ${datumsform(tageNach(d, -r.zahl(5, 30)), v.datum)} innerhalb der Probezeit beendet. Gemäß § 6 unserer Vermittlungsbedingungen erstatten wir die Hälfte des berechneten Honorars von ${betrag(honorar)} €.</p>
<table class="pos"><tr><th>Text</th><th class="r">netto €</th><th class="r">MwSt. €</th><th class="r">brutto €</th></tr>${positionen.map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${betrag(p.netto)}</td><td class="r">${betrag(s.steuer)}</td><td class="r">${betrag(s.brutto)}</td></tr>`).join('')}</table>`;
    nach = summenTabelle([['Gutschrift netto', betrag(s.netto)], ['19 % MwSt.', betrag(s.steuer)], ['Gutschrift gesamt', betrag(s.brutto), 'e']]) + '<p>Der Betrag wird Ihrem Konto innerhalb von 10 Tagen gutgeschrieben.</p>';
  } else {
    nummer = `${d.iso.slice(2, 4)}${r.zahl(100, 999)}`;
    const n = r.zahl(2, 6);
    posten('Eignungsdiagnostik je Kandidat', n, 'Kandidaten', r.wahl([69000, 89000]));
    posten('Beratertag Auswertung und Feedback', r.wahl([1, 1.5, 2]), 'Tage', r.wahl([140000, 160000]));
    const km = r.zahl(60, 420);
    posten('Fahrtkosten', km, 'km', 30);
    if (r.ja(0.6)) posten('Übernachtung (netto)', 1, '', r.zahl(89, 149) * 100);
    const s = summen(positionen);
    refs = [['Rechnungsnr.', nummer], ['Rechnungsdatum', datumsform(d, v.datum)], ['Leistungszeitraum', `${datumsform(tageNach(d, -12), v.datum)} – ${datumsform(tageNach(d, -8), v.datum)}`]];
    const lv = (a, b) => `<tr><td style="width:95mm">${a}</td><td class="r">${b}</td></tr>`;
    mitte = `<p>Auswahlverfahren „${esc(stelle)}“</p><table style="width:150mm">${positionen.map((p) => lv(`${esc(p.text)}${p.einheit ? `<br><span class="klein">${dezimal(p.menge, Number.isInteger(p.menge) ? 0 : 1)} ${p.einheit} × ${betrag(p.preis)} €</span>` : ''}`, `${betrag(p.netto)} €`)).join('')}
<tr><td colspan="2"><hr></td></tr>${lv('Summe', `${betrag(s.netto)} €`)}${lv('Umsatzsteuer 19 %', `${betrag(s.steuer)} €`)}${lv('<b>Zu zahlender Betrag</b>', `<b>${betrag(s.brutto)} €</b>`)}</table>
<p>Bitte überweisen Sie den Betrag bis zum ${datumsform(tageNach(d, 21), v.datum)}.</p>`;
    nach = '';
  }
  const s = summen(positionen);
  const re = { nummer, datum: d, verkaeufer: { name: v.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const html = blatt({ v, kopf: ['mitte', 'links', 'linie', 'band', 'linie'][i], titel, refs, refsArt, adresse, mitte, nach, fuss, stil });
  return { html, soll: wahrheit(re) };
}

export default { name: 'personalberatung', beleg };
