// A winter service's invoice to a firm for clearing and gritting its
// premises: a month's standby fee and one row per call-out with the day and
// the time in columns of their own and the grit by the kilogramme; call-outs
// grouped by property with a subtotal under each; a farmer's fixed-pitch
// invoice with the date before each row and hours of his tractor with a
// plough; a credit for call-outs the vehicle's log does not show; and a
// season's flat rate billed in instalments as label, dotted leader and
// amount lines.
import { datum, esc, iban, ustId } from '../../layouts/grund.mjs';
import { abschluss, betrag, datumsform, dezimal, fussZellen, gruppenZeile, kundeAus, ORTE_KUNDE, postenListe, PUNKTSTIL, punktzeile, strasse, summen, summenTabelle, tageNach, zwei } from './gemeinsam.mjs';

const GEBER = [
  { name: 'Weißdienst Objektservice GmbH', marke: 'WEISSDIENST', zusatz: 'Winterdienst · Außenanlagen · Kehrservice', strasse: 'Frostweg 8', plz: '34123', ort: 'Kassel', tel: '0561 5801 44', farbe: '#4895ef', schrift: "'DejaVu Sans', sans-serif", datum: 'de', gericht: 'Kassel', bank: 'Kasseler Sparkasse' },
  { name: 'Grünwerk Garten- und Landschaftsbau GmbH & Co. KG', marke: 'Grünwerk', zusatz: 'Garten- und Landschaftsbau · Winterdienst', strasse: 'Auf der Heide 27', plz: '59494', ort: 'Soest', tel: '02921 3440 9', farbe: '#40916c', schrift: "'DejaVu Sans Condensed', 'DejaVu Sans', sans-serif", datum: 'jj', gericht: 'Arnsberg', bank: 'Sparkasse SoestWerl' },
  { name: 'Lohnbetrieb Heinrich Meyerhoff', marke: 'Heinrich Meyerhoff', strasse: 'Dorfstraße 12', plz: '27339', ort: 'Riede', tel: '04294 1270', farbe: '#222', schrift: "'DejaVu Sans Mono', monospace", datum: 'knapp', gericht: 'Walsrode', bank: 'Kreissparkasse Syke', groesse: 8 },
  { name: 'Weißdienst Objektservice GmbH', marke: 'WEISSDIENST', zusatz: 'Winterdienst · Außenanlagen · Kehrservice', strasse: 'Frostweg 8', plz: '34123', ort: 'Kassel', tel: '0561 5801 44', farbe: '#4895ef', schrift: "'DejaVu Sans', sans-serif", datum: 'iso', gericht: 'Kassel', bank: 'Kasseler Sparkasse' },
  { name: 'Alpin Hausmeister- und Winterdienste GmbH', marke: 'Alpin Dienste', zusatz: 'Räum- und Streudienst im Oberland', strasse: 'Bahnhofplatz 3', plz: '82467', ort: 'Garmisch-Partenkirchen', tel: '08821 7305 0', farbe: '#003566', schrift: "'DejaVu Serif', serif", datum: 'lang', gericht: 'München', bank: 'Sparkasse Oberland' },
];
const FLAECHEN = ['Parkplatz Besucher', 'Zufahrt und Ladehof', 'Gehweg Straßenseite', 'Eingangsbereich und Rampe', 'Mitarbeiterparkplatz'];
const MONAT = ['Januar', 'Februar', 'März', 'April', 'Mai', 'Juni', 'Juli', 'August', 'September', 'Oktober', 'November', 'Dezember'];

function beleg(r, i) {
  const v = GEBER[i];
  const kunde = kundeAus(r, /Praxis|Zahnarzt|Sportverein/);
  const w = datum(r);
  // Winter invoices are written in winter: the invoice date moved into one.
  const [wj] = w.iso.split('-').map(Number);
  const wm = r.wahl([1, 2, 3, 12]);
  const d = { iso: `${wj}-${zwei(wm)}-${w.iso.slice(8)}`, de: `${w.iso.slice(8)}.${zwei(wm)}.${wj}` };
  const lm = wm === 1 ? 12 : wm - 1;
  const lj = wm === 1 ? wj - 1 : wj;
  const tag = () => ({ iso: `${lj}-${zwei(lm)}-${zwei(r.zahl(1, 28))}`, de: '' });
  const tagDe = (t) => ({ iso: t.iso, de: `${t.iso.slice(8)}.${t.iso.slice(5, 7)}.${t.iso.slice(0, 4)}` });
  const { positionen, posten } = postenListe(19);
  const ust = ustId(r);
  const konto = iban(r);
  const fuss = fussZellen(v, { register: i === 2 ? 'Einzelunternehmen' : `Amtsgericht ${v.gericht} HR${i === 1 ? 'A' : 'B'} ${r.zahl(1000, 99999)}`, leitung: i === 2 ? 'Inhaber: Heinrich Meyerhoff' : `Geschäftsführung: ${r.wahl(['Andreas Vogt', 'Sandra Kühn', 'Erik Brauer'])}`, ust, bank: v.bank, konto });
  const adresse = [kunde, r.wahl(['Objektverwaltung', 'Haustechnik', 'Rechnungseingang']), strasse(r), r.wahl(ORTE_KUNDE)];
  const vertrag = `WD-${r.zahl(1000, 9999)}`;
  const einsaetze = (n) => Array.from({ length: n }, () => tagDe(tag())).sort((a, b) => a.iso.localeCompare(b.iso));
  const uhr = () => `${zwei(r.zahl(3, 6))}:${r.wahl(['00', '15', '30', '45'])}`;
  let nummer;
  let refs;
  let mitte;
  let nach;
  let titel = 'Rechnung';
  let refsArt = 'tabelle';
  if (i === 0) {
    nummer = `WD${lj}${zwei(lm)}-${r.zahl(100, 999)}`;
    const zeilen = [];
    const b = posten(`Bereitschaftspauschale ${MONAT[lm - 1]} ${lj}`, 1, 'Monat', r.wahl([24000, 32000, 45000]));
    zeilen.push(`<tr><td></td><td></td><td>${b.text}</td><td class="r">1</td><td>Monat</td><td class="r">${betrag(b.preis)}</td><td class="r">${betrag(b.netto)}</td></tr>`);
    for (const t of einsaetze(r.zahl(3, 7))) {
      const p = posten(r.ja(0.5) ? 'Räumen und Streuen' : 'Streuen', 1, 'Einsatz', r.wahl([8500, 11000]));
      zeilen.push(`<tr><td>${datumsform(t, v.datum)}</td><td>${uhr()}</td><td>${p.text}</td><td class="r">1</td><td>Einsatz</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`);
    }
    const kg = r.zahl(12, 80) * 10;
    const sg = posten('Streusalz inkl. Ausbringung', kg, 'kg', r.wahl([38, 42, 45]));
    zeilen.push(`<tr><td></td><td></td><td>${sg.text}</td><td class="r">${dezimal(kg, 0)}</td><td>kg</td><td class="r">${betrag(sg.preis)}</td><td class="r">${betrag(sg.netto)}</td></tr>`);
    const s = summen(positionen);
    refs = [['Rechnungsnummer', nummer], ['Rechnungsdatum', datumsform(d, v.datum)], ['Vertrag', vertrag], ['Leistungsmonat', `${MONAT[lm - 1]} ${lj}`]];
    mitte = `<div style="border:1.2pt solid ${v.farbe};padding:2mm 3mm;width:95mm;margin:0 0 5mm auto"><b>Ihre Rechnung auf einen Blick</b>${summenTabelle([['Summe netto', betrag(s.netto)], ['zzgl. 19 % USt', betrag(s.steuer)], ['Rechnungsbetrag', betrag(s.brutto), 'e']])}</div>
<p><b>Einzelnachweis ${MONAT[lm - 1]} ${lj}</b></p><table class="pos"><tr><th>Datum</th><th>Beginn</th><th>Leistung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Preis €</th><th class="r">Betrag €</th></tr>${zeilen.join('')}</table>`;
    nach = '<p>Die Einsatzprotokolle mit GPS-Daten können Sie im Kundenportal einsehen. Zahlbar innerhalb von 14 Tagen.</p>';
  } else if (i === 1) {
    nummer = `${r.zahl(24, 25)}${r.zahl(10000, 99999)}`;
    const zeilen = [];
    const objekte = [`Objekt ${r.zahl(1, 9)}: Verwaltung, ${strasse(r)}`, `Objekt ${r.zahl(10, 19)}: Lagerhalle, ${strasse(r)}`];
    for (const o of objekte) {
      zeilen.push(gruppenZeile(esc(o), 5));
      let teil = 0;
      const n = r.zahl(2, 6);
      const fl = r.wahl(FLAECHEN);
      for (const p of [
        posten(`Maschinelle Räumung ${fl}, ${n} Einsätze`, n * r.zahl(4, 12) * 100, 'm²', r.wahl([4, 6])),
        posten(`Handräumung Gehwege und Treppen, ${n} Einsätze`, n * r.zahl(3, 8) / 2, 'Std.', r.wahl([4200, 4800])),
        posten('Streugut abstumpfend (Splitt)', r.zahl(5, 30) * 100, 'kg', r.wahl([22, 26])),
      ]) {
        teil += p.netto;
        zeilen.push(`<tr><td>${esc(p.text)}</td><td class="r">${dezimal(p.menge, p.einheit === 'Std.' ? 1 : 0)}</td><td>${p.einheit}</td><td class="r">${dezimal(p.preis / 100, 2)}</td><td class="r">${betrag(p.netto)}</td></tr>`);
      }
      zeilen.push(`<tr><td colspan="4" class="r">Summe Objekt</td><td class="r">${betrag(teil)}</td></tr>`);
    }
    const s = summen(positionen);
    refs = [['Rechnung', nummer], ['Datum', datumsform(d, v.datum)], ['Kunden-Nr.', `${r.zahl(10000, 99999)}`], ['Zeitraum', `${MONAT[lm - 1]} ${lj}`]];
    refsArt = 'raster';
    mitte = `<table class="pos"><tr><th>Leistung</th><th class="r">Menge</th><th>ME</th><th class="r">EP €</th><th class="r">Gesamt €</th></tr>${zeilen.join('')}</table>`;
    nach = summenTabelle([['Gesamt netto', betrag(s.netto)], ['MwSt. 19 %', betrag(s.steuer)], ['Gesamt brutto', betrag(s.brutto), 'e']]);
  } else if (i === 2) {
    nummer = `${lj}-${r.zahl(10, 99)}`;
    const zeilen = [];
    for (const t of einsaetze(r.zahl(3, 6))) {
      const std = r.zahl(2, 8) / 2;
      const p = posten('SCHLEPPER MIT RAEUMSCHILD', std, 'STD', r.wahl([6500, 7200]));
      zeilen.push([datumsform(t, v.datum), p]);
      if (r.ja(0.5)) zeilen.push(['', posten('STREUEN MIT ANBAUSTREUER', std / 2, 'STD', 5500)]);
    }
    const s = summen(positionen);
    refs = [['RECHNUNG', nummer], ['DATUM', datumsform(d, v.datum)]];
    refsArt = 'zeile';
    const z = (a, b, c, e, f, g) => `${a.padEnd(9)}${b.padEnd(29)}${c.padStart(6)} ${e.padEnd(4)}${f.padStart(9)}${g.padStart(12)}`;
    mitte = `<pre>WINTERDIENST HOFZUFAHRT UND PARKPLATZ ${MONAT[lm - 1].toUpperCase()} ${lj}
${z('TAG', 'ARBEIT', 'MENGE', 'ME', 'PREIS', 'BETRAG')}
${'-'.repeat(69)}
${zeilen.map(([t, p]) => z(t, p.text, dezimal(p.menge, 2), p.einheit, betrag(p.preis), betrag(p.netto))).join('\n')}
${'-'.repeat(69)}
${z('', 'NETTO', '', '', '', betrag(s.netto))}
${z('', '19 % MWST', '', '', '', betrag(s.steuer))}
${z('', 'RECHNUNGSBETRAG', '', '', '', betrag(s.brutto))}
${'='.repeat(69)}
BITTE UEBERWEISEN SIE DEN BETRAG INNERHALB 10 TAGEN.</pre>`;
    nach = '';
  } else if (i === 3) {
    nummer = `GS-${r.zahl(1000, 9999)}`;
    titel = 'Gutschrift';
    const alt = `WD${lj}${zwei(lm)}-${r.zahl(100, 999)}`;
    const zeilen = [];
    for (const t of einsaetze(r.zahl(1, 3))) {
      const p = posten('Räumen und Streuen, laut GPS-Protokoll nicht erfolgt', -1, 'Einsatz', r.wahl([8500, 11000]));
      zeilen.push(`<tr><td>${datumsform(t, v.datum)}</td><td>${esc(p.text)}</td><td class="r">-1</td><td>Einsatz</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`);
    }
    const kg = r.zahl(3, 15) * 10;
    const sg = posten('Streusalz inkl. Ausbringung', -kg, 'kg', 42);
    zeilen.push(`<tr><td></td><td>${sg.text}</td><td class="r">-${kg}</td><td>kg</td><td class="r">${betrag(sg.preis)}</td><td class="r">${betrag(sg.netto)}</td></tr>`);
    const s = summen(positionen);
    refs = [['Gutschrift-Nr.', nummer], ['Datum', datumsform(d, v.datum)], ['Bezug', `Rechnung ${alt}`], ['Vertrag', vertrag]];
    mitte = `<p>Sehr geehrte Damen und Herren,</p><p>nach Abgleich mit den Einsatzprotokollen unserer Fahrzeuge korrigieren wir unsere Rechnung ${alt} wie folgt:</p><table class="pos"><tr><th>Datum</th><th>Leistung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Preis €</th><th class="r">Betrag €</th></tr>${zeilen.join('')}</table>`;
    nach = summenTabelle([['Summe netto', betrag(s.netto)], ['USt 19 %', betrag(s.steuer)], ['Gutschrift', betrag(s.brutto), 'e']]) + '<p>Wir bitten, das Versehen zu entschuldigen. Der Betrag wird mit der nächsten Rechnung verrechnet.</p>';
  } else {
    nummer = `AD-${wj}-${r.zahl(100, 999)}`;
    const pauschale = r.wahl([480000, 720000, 960000]);
    const rate = r.zahl(2, 4);
    posten(`Winterdienstpauschale Saison ${wm === 12 ? wj : wj - 1}/${String(wm === 12 ? wj + 1 : wj).slice(2)}, ${rate}. von 5 Raten`, 1, '', pauschale / 5);
    posten(`Mehreinsätze über ${r.wahl([25, 30])} Einsätze hinaus`, r.zahl(1, 6), 'Einsätze', r.wahl([9500, 12500]));
    posten('Streugutzuschlag Salzpreiserhöhung', 1, '', r.wahl([6500, 9800]));
    const s = summen(positionen);
    refs = [['Rechnungsnummer', nummer], ['Rechnungsdatum', datumsform(d, v.datum)], ['Vertragsnummer', vertrag]];
    refsArt = 'zeile';
    mitte = `<p>Sehr geehrte Damen und Herren,</p><p>gemäß unserem Winterdienstvertrag berechnen wir Ihnen:</p><div style="width:150mm">${positionen.map((p) => punktzeile(`${esc(p.text)}${p.einheit ? ` <span class="klein">(${p.menge} ${p.einheit} × ${betrag(p.preis)} €)</span>` : ''}`, `${betrag(p.netto)} €`)).join('')}
${punktzeile('Nettobetrag', `${betrag(s.netto)} €`)}${punktzeile('zuzüglich 19 % Umsatzsteuer', `${betrag(s.steuer)} €`)}${punktzeile('<b>Zu zahlender Betrag</b>', `<b>${betrag(s.brutto)} €</b>`)}</div>
<p>Zahlbar bis ${datumsform(tageNach(d, 14), v.datum)} ohne Abzug.</p><p>Mit freundlichen Grüßen<br>Alpin Dienste</p>`;
    nach = '';
  }
  return abschluss({ v, nummer, datum: d, ust, kunde, konto, positionen }, { kopf: ['band', 'links', 'mono', 'band', 'mitte'][i], titel, refs, refsArt, adresse, mitte, nach, fuss, stil: PUNKTSTIL });
}

export default { name: 'winterdienst', beleg };
