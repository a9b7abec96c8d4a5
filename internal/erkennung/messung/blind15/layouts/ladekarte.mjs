// A charging-card provider's monthly statement to a firm for its fleet's
// electric cars: one row per charging session (date, charge point, card,
// kWh at three decimals, price per kWh, amount) with the cards' basic fees;
// a municipal utility's sessions with idle fees by the minute; a roaming
// platform's fixed-pitch export with start and end times and a start fee
// per session; a credit for sessions billed twice; and an operator's
// summary as label–value lines with the sessions only counted.
import { datum, esc, iban, KUNDEN, ustId } from '../../layouts/grund.mjs';
import { betrag, blatt, datumsform, dezimal, fussZellen, netto, ORTE_KUNDE, strasse, summen, summenTabelle, tageNach, wahrheit, zwei } from './gemeinsam.mjs';

const GEBER = [
  { name: 'Voltweg Mobility GmbH', marke: 'voltweg', zusatz: 'Laden für Flotten', strasse: 'Werksviertel 6', plz: '81671', ort: 'München', tel: '089 2154 6600', farbe: '#2a9d8f', schrift: "'DejaVu Sans', sans-serif", datum: 'de', gericht: 'München', bank: 'Commerzbank' },
  { name: 'Stadtwerke Gerolstein-Eifel GmbH', marke: 'Stadtwerke Gerolstein-Eifel', zusatz: 'eMobil', strasse: 'Brunnenstraße 11', plz: '54568', ort: 'Gerolstein', tel: '06591 9433 0', farbe: '#005f73', schrift: "'DejaVu Sans Condensed', 'DejaVu Sans', sans-serif", datum: 'jj', gericht: 'Wittlich', bank: 'Kreissparkasse Vulkaneifel' },
  { name: 'ChargeNet Roaming Services GmbH', marke: 'ChargeNet Roaming', strasse: 'Am Sandtorkai 50', plz: '20457', ort: 'Hamburg', tel: '040 8090 3310', farbe: '#222', schrift: "'DejaVu Sans Mono', monospace", datum: 'iso', gericht: 'Hamburg', bank: 'Deutsche Bank', groesse: 7.8 },
  { name: 'Voltweg Mobility GmbH', marke: 'voltweg', zusatz: 'Laden für Flotten', strasse: 'Werksviertel 6', plz: '81671', ort: 'München', tel: '089 2154 6600', farbe: '#2a9d8f', schrift: "'DejaVu Sans', sans-serif", datum: 'lang', gericht: 'München', bank: 'Commerzbank' },
  { name: 'Autobahn-Schnellladen Süd GmbH & Co. KG', marke: 'HYPERLADEN SÜD', zusatz: 'Schnellladeparks an der A8 und A9', strasse: 'Rasthofstraße 2', plz: '85356', ort: 'Freising', tel: '08161 4877 0', farbe: '#e63946', schrift: "'DejaVu Serif', serif", datum: 'kurz', gericht: 'Landshut', bank: 'Sparkasse Freising Moosburg' },
];
const ORTE = ['München, Leopoldstr. 40', 'Parkhaus Hauptbahnhof Ebene 2', 'Rasthof Holledau West', 'Kaufland Erding', 'Firmensitz Tor 3', 'Hotel am Stadtpark, Tiefgarage', 'Autohof Ingolstadt-Süd', 'Marktplatz Gerolstein', 'Bahnhof Daun P+R'];

function beleg(r, i) {
  const v = GEBER[i];
  const kunde = r.wahl(KUNDEN.filter(([n]) => !/Praxis|Zahnarzt|Sportverein/.test(n))).filter(Boolean).join(' ');
  const d = datum(r);
  const [j, m] = d.iso.split('-').map(Number);
  const vm = m === 1 ? 12 : m - 1;
  const vj = m === 1 ? j - 1 : j;
  const positionen = [];
  const posten = (text, menge, einheit, preis, satz = 19) => {
    const p = { text, menge, einheit, preis, netto: netto(menge, preis), satz };
    positionen.push(p);
    return p;
  };
  const ust = ustId(r);
  const konto = iban(r);
  const fuss = fussZellen(v, { register: `Amtsgericht ${v.gericht} HR${i === 4 ? 'A' : 'B'} ${r.zahl(1000, 99999)}`, leitung: `Geschäftsführung: ${r.wahl(['Anna Wiesner', 'Mehmet Demir', 'Dr. Paul Reinhold'])}`, ust, bank: v.bank, konto });
  const adresse = [kunde, r.wahl(['Fuhrparkmanagement', 'Kreditorenbuchhaltung', 'z. Hd. Fuhrpark']), strasse(r), r.wahl(ORTE_KUNDE)];
  const kdnr = `${r.zahl(100000, 999999)}`;
  const tag = () => ({ iso: `${vj}-${zwei(vm)}-${zwei(r.zahl(1, 28))}` });
  const tagDe = (t) => { const [y, mm, dd] = t.iso.split('-'); return { iso: t.iso, de: `${dd}.${mm}.${y}` }; };
  const karte = () => `…${r.zahl(1000, 9999)}`;
  const kwh = (a, b) => r.zahl(a * 1000, b * 1000) / 1000;
  let nummer;
  let refs;
  let mitte;
  let nach;
  let titel = 'Rechnung';
  let refsArt = 'tabelle';
  const zeitraum = `01.${zwei(vm)}.${vj} – ${new Date(Date.UTC(vj, vm, 0)).getUTCDate()}.${zwei(vm)}.${vj}`;
  if (i === 0) {
    nummer = `VW${vj}${zwei(vm)}${r.zahl(10000, 99999)}`;
    const zeilen = [];
    const n = r.zahl(5, 11);
    const sitz = [];
    for (let k = 0; k < n; k++) sitz.push(tagDe(tag()));
    sitz.sort((a, b) => a.iso.localeCompare(b.iso));
    for (const t of sitz) {
      const dc = r.ja(0.4);
      const ort = r.wahl(ORTE);
      const p = posten(`${ort} (${dc ? 'DC' : 'AC'})`, kwh(dc ? 20 : 6, dc ? 70 : 30), 'kWh', dc ? 66 : 49);
      zeilen.push(`<tr><td>${datumsform(t, v.datum)}</td><td>${esc(p.text)}</td><td>${karte()}</td><td class="r">${dezimal(p.menge, 3)} kWh</td><td class="r">${dezimal(p.preis / 100, 2)}</td><td class="r">${betrag(p.netto)}</td></tr>`);
    }
    const karten = r.zahl(2, 9);
    const g = posten('Grundgebühr Ladekarte', karten, 'Karten', 499);
    zeilen.push(`<tr><td></td><td>${g.text}</td><td></td><td class="r">${karten} Karten</td><td class="r">${betrag(g.preis)}</td><td class="r">${betrag(g.netto)}</td></tr>`);
    const s = summen(positionen);
    refs = [['Rechnungsnummer', nummer], ['Rechnungsdatum', datumsform(d, v.datum)], ['Kundennummer', kdnr]];
    mitte = `<p>Ladevorgänge im Abrechnungszeitraum ${zeitraum}</p><table class="pos"><tr><th>Datum</th><th>Ladepunkt</th><th>Karte</th><th class="r">Menge</th><th class="r">€/kWh</th><th class="r">Betrag €</th></tr>${zeilen.join('')}</table>`;
    nach = summenTabelle([['Summe netto', betrag(s.netto)], ['USt 19 %', betrag(s.steuer)], ['Rechnungsbetrag', betrag(s.brutto), 'e']]) + `<p>Der Betrag wird am ${datumsform(tageNach(d, 7), v.datum)} von Ihrem Konto abgebucht.</p>`;
  } else if (i === 1) {
    nummer = `${r.zahl(40000000, 49999999)}`;
    const zeilen = [];
    for (let k = r.zahl(3, 7); k > 0; k--) {
      const t = tagDe(tag());
      const p = posten(`Ladevorgang ${esc(r.wahl(ORTE.slice(7)))} am ${datumsform(t, v.datum)}`, kwh(5, 40), 'kWh', r.wahl([52, 55]));
      zeilen.push(p);
      if (r.ja(0.35)) zeilen.push(posten('Blockiergebühr ab 4 Std. Standzeit', r.zahl(15, 120), 'Min.', 10));
    }
    const s = summen(positionen);
    refs = [['Rechnung Nr.', nummer], ['Datum', datumsform(d, v.datum)], ['Vertragskonto', `${r.zahl(100000000, 999999999)}`], ['Zeitraum', zeitraum]];
    refsArt = 'raster';
    mitte = `<table class="pos"><tr><th>Leistung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Preis netto</th><th class="r">Betrag netto</th></tr>${zeilen.map((p) => `<tr><td>${p.text}</td><td class="r">${dezimal(p.menge, p.einheit === 'kWh' ? 3 : 0)}</td><td>${p.einheit}</td><td class="r">${dezimal(p.preis / 100, 4)} €</td><td class="r">${betrag(p.netto)} €</td></tr>`).join('')}</table>`;
    nach = summenTabelle([['Nettobetrag', betrag(s.netto)], ['Umsatzsteuer 19 %', betrag(s.steuer)], ['Bruttobetrag', betrag(s.brutto), 'e']]) + `<p>Bitte überweisen Sie den Bruttobetrag bis ${datumsform(tageNach(d, 14), v.datum)}.</p>`;
  } else if (i === 2) {
    nummer = `CNR-${r.zahl(1000000, 9999999)}`;
    const zeilen = [];
    for (let k = r.zahl(4, 8); k > 0; k--) {
      const t = tagDe(tag());
      const h = r.zahl(6, 20);
      const dauer = r.zahl(18, 95);
      const ende = `${zwei(h + Math.floor((dauer + 10) / 60))}:${zwei((dauer + 10) % 60)}`;
      const menge = kwh(8, 60);
      const p = posten(`SESSION ${r.zahl(100000, 999999)} ${r.wahl(['DE*ION', 'DE*EWE', 'DE*SWM', 'DE*ALL'])}*E${r.zahl(1000, 9999)}`, menge, 'kWh', r.wahl([47.9, 56.3, 61.4]));
      zeilen.push([`${t.iso} ${zwei(h)}:10-${ende}`, p]);
      const sf = posten('STARTGEBUEHR', 1, '', 35);
      zeilen.push(['', sf]);
    }
    const s = summen(positionen);
    refs = [['INVOICE/RECHNUNG', nummer], ['DATUM', datumsform(d, v.datum)], ['KUNDE', kdnr], ['PERIODE', `${vj}-${zwei(vm)}`]];
    refsArt = 'zeile';
    const z = (a, b, c, e, f) => `${a.padEnd(23)}${b.padEnd(28)}${c.padStart(9)}${e.padStart(8)}${f.padStart(10)}`;
    mitte = `<pre>${z('ZEIT', 'VORGANG', 'KWH', 'EUR/KWH', 'EUR')}
${'-'.repeat(78)}
${zeilen.map(([t, p]) => z(t, p.text, p.einheit ? dezimal(p.menge, 3) : '', p.einheit ? dezimal(p.preis / 100, 4) : '', betrag(p.netto))).join('\n')}
${'-'.repeat(78)}
${z('', 'NETTO', '', '', betrag(s.netto))}
${z('', 'MWST 19%', '', '', betrag(s.steuer))}
${z('', 'GESAMT EUR', '', '', betrag(s.brutto))}
${'='.repeat(78)}
PREISE JE KWH NETTO. ZAHLUNG PER LASTSCHRIFT.</pre>`;
    nach = '';
  } else if (i === 3) {
    nummer = `GS-${vj}-${r.zahl(1000, 9999)}`;
    titel = 'Gutschrift';
    const alt = `VW-${vj}${zwei(vm)}-${r.zahl(10000, 99999)}`;
    for (let k = r.zahl(1, 3); k > 0; k--) {
      const t = tagDe(tag());
      posten(`Doppelt berechneter Ladevorgang ${datumsform(t, v.datum)}, ${r.wahl(ORTE)}`, -kwh(8, 50), 'kWh', r.wahl([49, 66]));
    }
    const s = summen(positionen);
    refs = [['Gutschrift-Nr.', nummer], ['Datum', datumsform(d, v.datum)], ['Kundennummer', kdnr], ['Bezug', `Rechnung ${alt}`]];
    mitte = `<p>Sehr geehrte Damen und Herren,</p><p>in unserer Rechnung ${alt} wurden folgende Ladevorgänge wegen einer Störung der Backend-Übertragung doppelt berechnet. Wir schreiben Ihnen die Beträge gut:</p>
<table class="pos"><tr><th>Ladevorgang</th><th class="r">kWh</th><th class="r">€/kWh</th><th class="r">Betrag €</th></tr>${positionen.map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${dezimal(p.menge, 3)}</td><td class="r">${dezimal(p.preis / 100, 2)}</td><td class="r">${betrag(p.netto)}</td></tr>`).join('')}</table>`;
    nach = summenTabelle([['Summe netto', betrag(s.netto)], ['USt 19 %', betrag(s.steuer)], ['Gutschriftsbetrag', betrag(s.brutto), 'e']]) + '<p>Wir verrechnen die Gutschrift mit Ihrer nächsten Rechnung.</p><p>Mit freundlichen Grüßen<br>Ihr voltweg-Team</p>';
  } else {
    nummer = `${r.zahl(10, 99)}/${r.zahl(10000, 99999)}`;
    const ac = r.zahl(4, 30);
    const dc = r.zahl(6, 40);
    posten(`HPC-Laden (${dc} Ladevorgänge)`, kwh(dc * 25, dc * 45), 'kWh', r.wahl([59, 64]));
    posten(`AC-Laden Ladepark (${ac} Ladevorgänge)`, kwh(ac * 8, ac * 20), 'kWh', 42);
    posten('Flottentarif Business monatlich', 1, '', r.wahl([2900, 4900]));
    const s = summen(positionen);
    refs = [['Rechnungsnummer', nummer], ['Rechnungsdatum', datumsform(d, v.datum)], ['Kunden-Nr.', kdnr]];
    refsArt = 'zeile';
    const lv = (a, b) => `<tr><td style="width:100mm">${a}</td><td class="r">${b}</td></tr>`;
    mitte = `<p>Abrechnungszeitraum ${zeitraum}. Den Einzelnachweis aller Ladevorgänge finden Sie im Kundenportal.</p><table style="width:150mm">${positionen.map((p) => lv(`${esc(p.text)}${p.einheit ? `<br><span class="klein">${dezimal(p.menge, 3)} kWh × ${dezimal(p.preis / 100, 2)} €/kWh</span>` : ''}`, `${betrag(p.netto)} €`)).join('')}
<tr><td colspan="2"><hr></td></tr>${lv('Summe netto', `${betrag(s.netto)} €`)}${lv('zuzüglich Umsatzsteuer 19 %', `${betrag(s.steuer)} €`)}${lv('<b>Rechnungsbetrag</b>', `<b>${betrag(s.brutto)} €</b>`)}</table>
<p>Zahlbar bis ${datumsform(tageNach(d, 14), v.datum)} auf das unten genannte Konto.</p>`;
    nach = '';
  }
  const s = summen(positionen);
  const re = { nummer, datum: d, verkaeufer: { name: v.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const html = blatt({ v, kopf: ['band', 'linie', 'mono', 'links', 'mitte'][i], titel, refs, refsArt, adresse, mitte, nach, fuss });
  return { html, soll: wahrheit(re) };
}

export default { name: 'ladekarte', beleg };
