// A mail service's monthly invoice to a firm: a letter consolidator's table
// of products by weight class with counts and prices at three decimals and
// the pick-up at 19 %, the universal postal provider's business-customer
// invoice with the franking-machine top-ups and registered-mail extras free
// of VAT beside a P.O. box at 19 %, a franking service's invoice with the
// postage passed on without VAT, a digital mailroom's pages scanned and the
// originals forwarded at cost, and a consolidator's credit for returned mail
// and a price difference.
import { datum, esc, iban, KUNDEN, ustId } from '../../layouts/grund.mjs';
import { betrag, blatt, datumsform, dezimal, fussZellen, netto, ORTE_KUNDE, strasse, summen, summenTabelle, tageNach, wahrheit, zwei } from './gemeinsam.mjs';

const GEBER = [
  { name: 'Briefkonsolidierung Nordwest GmbH', marke: 'BKN Briefdienst', zusatz: 'Konsolidierung · Abholung · Zustellung', strasse: 'Hafenstraße 88', plz: '26789', ort: 'Leer', tel: '0491 96 03 0', farbe: '#1d3557', schrift: "'DejaVu Sans', sans-serif", datum: 'de', gericht: 'Aurich', bank: 'Sparkasse LeerWittmund' },
  { name: 'Bundespostdienst AG', marke: 'Bundespostdienst', zusatz: 'Geschäftskunden', strasse: 'Postplatz 1', plz: '53113', ort: 'Bonn', tel: '0228 182 0', farbe: '#ffb703', titelfarbe: '#333', schrift: "'DejaVu Sans Condensed', 'DejaVu Sans', sans-serif", datum: 'jj', gericht: 'Bonn', bank: 'Postbank' },
  { name: 'Frankierservice Saale-Elster GmbH', marke: 'FRANKIERSERVICE SAALE-ELSTER', strasse: 'Merseburger Straße 201', plz: '06112', ort: 'Halle (Saale)', tel: '0345 68 29 40', farbe: '#444', schrift: "'DejaVu Sans Mono', monospace", datum: 'de', gericht: 'Stendal', bank: 'Saalesparkasse', groesse: 8 },
  { name: 'scanpost Digitale Poststelle GmbH', marke: 'scanpost', zusatz: 'Ihre Post. Digital.', strasse: 'Speicherstraße 9', plz: '60327', ort: 'Frankfurt am Main', tel: '069 2573 8810', farbe: '#8338ec', schrift: "'DejaVu Sans', sans-serif", datum: 'iso', gericht: 'Frankfurt am Main', bank: 'Commerzbank', web: 'scanpost.de' },
  { name: 'Citybrief Mitteldeutschland GmbH & Co. KG', marke: 'Citybrief', zusatz: 'Der Briefdienst der Region', strasse: 'Am Alten Flughafen 3', plz: '99086', ort: 'Erfurt', tel: '0361 55 10 70', farbe: '#2a9d8f', schrift: "'DejaVu Serif', serif", datum: 'lang', gericht: 'Jena', bank: 'Sparkasse Mittelthüringen' },
];
const MONATE = ['Januar', 'Februar', 'März', 'April', 'Mai', 'Juni', 'Juli', 'August', 'September', 'Oktober', 'November', 'Dezember'];
const PRODUKTE = [['Standardbrief', 'bis 20 g', 612], ['Kompaktbrief', 'bis 50 g', 748], ['Großbrief', 'bis 500 g', 1298], ['Maxibrief', 'bis 1000 g', 2105]];

function beleg(r, i) {
  const v = GEBER[i];
  const kunde = r.wahl(KUNDEN.filter(([n]) => !/Praxis|Zahnarzt|Sportverein/.test(n))).filter(Boolean).join(' ');
  const d = datum(r);
  const [j, m] = d.iso.split('-').map(Number);
  const vm = m === 1 ? 12 : m - 1;
  const vj = m === 1 ? j - 1 : j;
  const monat = `${MONATE[vm - 1]} ${vj}`;
  const positionen = [];
  const posten = (text, menge, einheit, preis, satz = 19) => {
    const p = { text, menge, einheit, preis, netto: netto(menge, preis), satz };
    positionen.push(p);
    return p;
  };
  const ust = ustId(r);
  const konto = iban(r);
  const fuss = fussZellen(v, { register: `Amtsgericht ${v.gericht} HR${i === 4 ? 'A' : 'B'} ${r.zahl(1000, 99999)}`, leitung: `${i === 1 ? 'Vorstand' : 'Geschäftsführung'}: ${r.wahl(['Frank Behrens', 'Sandra Kolb', 'Dr. Ingo Marx', 'Yvonne Haase'])}`, ust, bank: v.bank, konto });
  const adresse = [kunde, r.wahl(['Poststelle', 'Buchhaltung', 'Kreditorenbuchhaltung']), strasse(r), r.wahl(ORTE_KUNDE)];
  const kdnr = `${r.zahl(1000000, 9999999)}`;
  let nummer;
  let refs;
  let mitte;
  let nach;
  let titel = 'Rechnung';
  let refsArt = 'tabelle';
  if (i === 0) {
    nummer = `${vj}${zwei(vm)}-${r.zahl(1000, 9999)}`;
    const zeilen = [];
    for (const [prod, gew, preis] of PRODUKTE.filter((_, k) => k < 2 || r.ja(0.6))) {
      const p = posten(`${prod} ${gew}`, r.zahl(40, 5200), '', preis / 10);
      zeilen.push(`<tr><td>${prod}</td><td>${gew}</td><td class="r">${dezimal(p.menge, 0)}</td><td class="r">${dezimal(preis / 1000, 3)}</td><td class="r">${betrag(p.netto)}</td><td class="c">19 %</td></tr>`);
    }
    const tage = r.zahl(18, 23);
    const p = posten('Abholung werktäglich', tage, '', r.wahl([450, 500]));
    zeilen.push(`<tr><td>Abholung werktäglich</td><td></td><td class="r">${tage}</td><td class="r">${dezimal(p.preis / 100, 3)}</td><td class="r">${betrag(p.netto)}</td><td class="c">19 %</td></tr>`);
    const s = summen(positionen);
    refs = [['Rechnungs-Nr.', nummer], ['Rechnungsdatum', datumsform(d, v.datum)], ['Kunden-Nr.', kdnr], ['Leistungsmonat', monat]];
    mitte = `<table class="pos"><tr><th>Produkt</th><th>Gewichtsstufe</th><th class="r">Anzahl</th><th class="r">Stückpreis €</th><th class="r">Betrag €</th><th class="c">USt</th></tr>${zeilen.join('')}</table>`;
    nach = summenTabelle([['Nettobetrag', betrag(s.netto)], ['Umsatzsteuer 19 %', betrag(s.steuer)], ['Rechnungsbetrag', betrag(s.brutto), 'e']]) + `<p>Der Rechnungsbetrag wird am ${datumsform(tageNach(d, 7), v.datum)} per SEPA-Lastschrift eingezogen.</p>`;
  } else if (i === 1) {
    nummer = `${r.zahl(100000000, 999999999)}`;
    const auf = r.zahl(2, 5);
    posten('Portoaufladung Frankiermaschine', auf, '', r.wahl([50000, 100000, 150000]), 0);
    posten('Zusatzleistung Einschreiben', r.zahl(4, 60), 'Stk', 265, 0);
    if (r.ja(0.6)) posten('Zusatzleistung Rückschein', r.zahl(2, 20), 'Stk', 220, 0);
    posten('Postfachmiete Quartal', 1, '', r.wahl([2500, 3900]), 19);
    const s = summen(positionen);
    refs = [['Rechnungsnummer', nummer], ['Rechnungsdatum', datumsform(d, v.datum)], ['Kundennummer', kdnr], ['Abrechnungszeitraum', monat]];
    refsArt = 'raster';
    mitte = `<table class="pos"><tr><th>Menge</th><th>Leistung</th><th class="r">Preis/Einheit</th><th class="r">Netto</th><th class="r">USt-Satz</th></tr>${positionen.map((p) => `<tr><td>${p.einheit ? `${p.menge} ${p.einheit}` : p.menge}</td><td>${esc(p.text)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td><td class="r">${p.satz ? '19 %' : '0 % *'}</td></tr>`).join('')}</table>
<p class="klein">* Universaldienstleistung, umsatzsteuerfrei nach § 4 Nr. 11b UStG</p>`;
    nach = summenTabelle([['Summe umsatzsteuerfrei', betrag(s.steuern.find((t) => !t.satz).basis)], ['Summe steuerpflichtig', betrag(s.steuern.find((t) => t.satz).basis)], ['USt 19 %', betrag(s.steuer)], ['Gesamtbetrag EUR', betrag(s.brutto), 'e']], '') + '<p>Bitte zahlen Sie innerhalb von 14 Tagen nach Rechnungsdatum.</p>';
  } else if (i === 2) {
    nummer = `FS${r.zahl(10000, 99999)}`;
    const tage = r.zahl(18, 22);
    posten('ABHOLUNG WERKTAEGLICH', tage, '', 390);
    const stk = r.zahl(800, 9000);
    posten('FRANKIERENTGELT', stk, '', 2.5);
    posten('PORTO VERAUSLAGT LT. EINLIEFERUNGSLISTEN', 1, '', r.zahl(600, 7000) * 100 + r.zahl(0, 99), 0);
    const s = summen(positionen);
    refs = [['RECHNUNG', nummer], ['DATUM', datumsform(d, v.datum)], ['KD-NR', kdnr.slice(0, 5)], ['ZEITRAUM', `${zwei(vm)}/${vj}`]];
    refsArt = 'zeile';
    const z = (a, b, c, e) => `${a.padEnd(40)}${b.padStart(8)}${c.padStart(10)}${e.padStart(14)}`;
    mitte = `<pre>${z('LEISTUNG', 'MENGE', 'PREIS', 'BETRAG EUR')}
${'-'.repeat(72)}
${positionen.map((p) => z(p.text, p.satz ? dezimal(p.menge, 0) : '', p.satz ? dezimal(p.preis / 100, 3) : '', betrag(p.netto)) + (p.satz ? '' : ' 0')).join('\n')}
${'-'.repeat(72)}
${z('SUMME NETTO', '', '', betrag(s.netto))}
${z('MWST 19% AUF ' + betrag(s.steuern[0].basis), '', '', betrag(s.steuer))}
${z('ENDBETRAG', '', '', betrag(s.brutto))}
${'='.repeat(72)}
STEUERSCHLUESSEL 0 = DURCHLAUFENDER POSTEN (PORTO IM NAMEN DES KUNDEN)
ZAHLBAR BIS ${datumsform(tageNach(d, 10), v.datum)} OHNE ABZUG</pre>`;
    nach = '';
  } else if (i === 3) {
    nummer = `INV-${d.iso.slice(0, 4)}-${r.zahl(100000, 999999)}`;
    posten(`Grundgebühr Tarif Business ${monat}`, 1, '', r.wahl([4900, 7900, 12900]));
    const seiten = r.zahl(300, 4200);
    posten('Gescannte Seiten über Inklusivvolumen', seiten, 'Seiten', 9);
    const nach_ = r.zahl(1, 6);
    posten('Nachsendung Originale (Handling)', nach_, 'Sendungen', 350);
    posten('Porto Nachsendungen (weiterberechnet)', 1, '', r.zahl(6, 40) * 100 + r.zahl(0, 99), 0);
    const s = summen(positionen);
    refs = [['Rechnungsnummer', nummer], ['Rechnungsdatum', datumsform(d, v.datum)], ['Kundenkonto', `SP-${kdnr.slice(0, 6)}`]];
    mitte = `<p>Abrechnungszeitraum: 01.${zwei(vm)}.${vj} – ${new Date(Date.UTC(vj, vm, 0)).getUTCDate()}.${zwei(vm)}.${vj}</p>
<table class="pos"><tr><th>Beschreibung</th><th class="r">Menge</th><th class="r">Einzelpreis</th><th class="r">USt</th><th class="r">Betrag</th></tr>${positionen.map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${p.einheit ? `${dezimal(p.menge, 0)} ${p.einheit}` : '1'}</td><td class="r">${dezimal(p.preis / 100, 2)} €</td><td class="r">${p.satz} %</td><td class="r">${betrag(p.netto)} €</td></tr>`).join('')}</table>`;
    nach = summenTabelle([['Zwischensumme', betrag(s.netto)], ['USt 19 %', betrag(s.steuer)], ['Gesamt', betrag(s.brutto), 'e']]) + '<p>Die Zahlung erfolgt automatisch über die hinterlegte Kreditkarte bzw. per Lastschrift. Bei Fragen: hallo@scanpost.de</p>';
  } else {
    nummer = `GS ${r.zahl(1000, 9999)}/${vj}`;
    titel = 'Gutschrift';
    const rueck = r.zahl(20, 400);
    posten('Rückläufer unzustellbar (Erstattung Entgelt Standardbrief)', -rueck, '', 58);
    const stk = r.zahl(1000, 6000);
    posten(`Preisdifferenz Kompaktbrief ${monat} (0,71 statt 0,74 berechnet)`, -stk, '', 3);
    const s = summen(positionen);
    refs = [['Gutschrift', nummer], ['Datum', datumsform(d, v.datum)], ['Kunde', kdnr], ['zur Rechnung', `CB-${r.zahl(10000, 99999)}`]];
    refsArt = 'zeile';
    mitte = `<p>Sehr geehrte Damen und Herren,</p><p>für den Monat ${monat} schreiben wir Ihnen die folgenden Beträge gut:</p>
<table class="pos"><tr><th>Vorgang</th><th class="r">Anzahl</th><th class="r">je Stück</th><th class="r">Betrag</th></tr>${positionen.map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${dezimal(p.menge, 0)}</td><td class="r">${betrag(p.preis)} €</td><td class="r">${betrag(p.netto)} €</td></tr>`).join('')}</table>`;
    nach = summenTabelle([['Gutschrift netto', betrag(s.netto)], ['Umsatzsteuer 19 %', betrag(s.steuer)], ['Gutschriftsbetrag', betrag(s.brutto), 'e']]) + '<p>Wir verrechnen den Betrag mit unserer nächsten Rechnung.</p><p>Mit freundlichen Grüßen<br>Ihr Citybrief-Team</p>';
  }
  const s = summen(positionen);
  const re = { nummer, datum: d, verkaeufer: { name: v.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const html = blatt({ v, kopf: ['linie', 'band', 'mono', 'links', 'mitte'][i], titel, refs, refsArt, adresse, mitte, nach, fuss });
  return { html, soll: wahrheit(re) };
}

export default { name: 'postdienst', beleg };
