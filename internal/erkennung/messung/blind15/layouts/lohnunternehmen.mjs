// An agricultural contractor's invoice to a farm: the harvest by area with
// the field's name and date per row, straw in bales and a diesel surcharge
// in per cent of the work; maize chopped by the hour with the carting
// vehicles and their drivers; slurry spread by the cubic metre with the
// journeys; a credit after the area was measured smaller by GPS; and a small
// contractor's fixed-pitch invoice with the date before each row.
import { datum, esc, iban, ustId } from '../../layouts/grund.mjs';
import { anteil, betrag, blatt, datumsform, dezimal, fussZellen, netto, summen, summenTabelle, tageNach, wahrheit } from './gemeinsam.mjs';

const GEBER = [
  { name: 'Lohnunternehmen Hinrichs GmbH & Co. KG', marke: 'HINRICHS', zusatz: 'Lohnunternehmen · Erdbau · Transporte', strasse: 'Dorfstraße 14', plz: '27432', ort: 'Bremervörde', tel: '04761 92 35 0', farbe: '#2b9348', schrift: "'DejaVu Sans', sans-serif", datum: 'de', gericht: 'Tostedt', bank: 'Volksbank Stade-Cuxhaven' },
  { name: 'Agrarservice Börde GmbH', marke: 'Agrarservice Börde', zusatz: 'Häckseln · Pressen · Transport', strasse: 'Magdeburger Straße 71', plz: '39387', ort: 'Oschersleben', tel: '03949 51 20 7', farbe: '#bc6c25', schrift: "'DejaVu Sans Condensed', 'DejaVu Sans', sans-serif", datum: 'jj', gericht: 'Stendal', bank: 'Harzsparkasse' },
  { name: 'Gülleservice Terhorst e.K.', marke: 'Terhorst', zusatz: 'Gülle- und Gärrestausbringung', strasse: 'Vennweg 9', plz: '48691', ort: 'Vreden', tel: '02564 3301', farbe: '#6c584c', schrift: "'DejaVu Serif', serif", datum: 'lang', gericht: 'Coesfeld', bank: 'VR-Bank Westmünsterland' },
  { name: 'Lohnunternehmen Hinrichs GmbH & Co. KG', marke: 'HINRICHS', zusatz: 'Lohnunternehmen · Erdbau · Transporte', strasse: 'Dorfstraße 14', plz: '27432', ort: 'Bremervörde', tel: '04761 92 35 0', farbe: '#2b9348', schrift: "'DejaVu Sans', sans-serif", datum: 'de', gericht: 'Tostedt', bank: 'Volksbank Stade-Cuxhaven' },
  { name: 'Landtechnik und Lohnarbeiten Josef Huber', marke: 'Josef Huber', zusatz: 'Lohnarbeiten', strasse: 'Hofmark 3', plz: '84416', ort: 'Taufkirchen (Vils)', tel: '08084 7712', farbe: '#333', schrift: "'DejaVu Sans Mono', monospace", datum: 'knapp', bank: 'Raiffeisenbank Taufkirchen-Oberneukirchen', groesse: 8 },
];
const HOEFE = ['Agrargenossenschaft Elbaue eG', 'Hofgut Birkenfeld GbR', 'Landwirtschaft Petersen GmbH & Co. KG', 'Milchhof Wiesengrund KG', 'Agrar-Produktion Hohes Feld GmbH', 'Biohof Sonnenacker GbR'];
const SCHLAEGE = ['Große Breite', 'Am Mühlenbach', 'Hinterm Holz', 'Lange Stücke', 'Kirchacker', 'Schlag 14', 'Moorwiese'];
const FRUCHT = ['Winterweizen', 'Wintergerste', 'Winterraps', 'Sommergerste', 'Triticale'];

function beleg(r, i) {
  const v = GEBER[i];
  const kunde = r.wahl(HOEFE);
  const d = datum(r);
  const positionen = [];
  const posten = (text, menge, einheit, preis, satz = 19) => {
    const p = { text, menge, einheit, preis, netto: netto(menge, preis), satz };
    positionen.push(p);
    return p;
  };
  const ust = ustId(r);
  const konto = iban(r);
  const fuss = fussZellen(v, { register: v.gericht ? `Amtsgericht ${v.gericht} HRA ${r.zahl(100, 9999)}` : 'Einzelunternehmen', leitung: i === 4 ? 'Inhaber: Josef Huber' : `Geschäftsführer: ${r.wahl(['Hauke Hinrichs', 'Jens Tiedemann', 'Bernd Terhorst'])}`, ust, bank: v.bank, konto });
  const adresse = [kunde, `${r.wahl(['Dorfstraße', 'Im Winkel', 'Hofweg', 'Am Anger', 'Feldmark'])} ${r.zahl(1, 40)}`, `${r.zahl(10000, 99999)} ${r.wahl(['Gnarrenburg', 'Wanzleben', 'Stadtlohn', 'Dorfen', 'Zeven'])}`];
  const kdnr = `${r.zahl(100, 999)}`;
  const tag = (k) => tageNach(d, -k);
  let nummer;
  let refs;
  let mitte;
  let nach;
  let titel = 'Rechnung';
  let refsArt = 'tabelle';
  if (i === 0) {
    nummer = `${d.iso.slice(0, 4)}${r.zahl(1000, 9999)}`;
    const zeilen = [];
    let arbeit = 0;
    for (let k = r.zahl(2, 4); k > 0; k--) {
      const ha = r.zahl(300, 2800) / 100;
      const fr = r.wahl(FRUCHT);
      const schlag = r.wahl(SCHLAEGE);
      const p = posten(`Mähdrusch ${fr}, Schlag „${schlag}“`, ha, 'ha', r.wahl([12500, 13800, 14500]));
      arbeit += p.netto;
      zeilen.push(`<tr><td>${datumsform(tag(r.zahl(3, 30)), v.datum)}</td><td>${esc(p.text)}</td><td class="r">${dezimal(ha, 2)}</td><td>ha</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`);
    }
    if (r.ja(0.7)) {
      const p = posten('Stroh pressen, Quaderballen 120×90', r.zahl(60, 420), 'Ballen', r.wahl([290, 340]));
      arbeit += p.netto;
      zeilen.push(`<tr><td>${datumsform(tag(2), v.datum)}</td><td>${esc(p.text)}</td><td class="r">${p.menge}</td><td>Ballen</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`);
    }
    const p = posten(`Dieselzuschlag 4 % auf ${betrag(arbeit)} €`, 1, '', anteil(arbeit, 4));
    zeilen.push(`<tr><td></td><td>${esc(p.text)}</td><td></td><td></td><td></td><td class="r">${betrag(p.netto)}</td></tr>`);
    refs = [['Rechnungs-Nr.', nummer], ['Datum', datumsform(d, v.datum)], ['Kunden-Nr.', kdnr], ['Betriebs-Nr.', `276 ${r.zahl(10, 99)} ${r.zahl(100, 999)} ${r.zahl(1000, 9999)}`]];
    mitte = `<table class="pos"><tr><th>Datum</th><th>Arbeit / Schlag</th><th class="r">Menge</th><th>Einh.</th><th class="r">Preis €</th><th class="r">Betrag €</th></tr>${zeilen.join('')}</table>`;
    const s = summen(positionen);
    nach = summenTabelle([['Nettobetrag', betrag(s.netto)], ['+ 19 % MwSt.', betrag(s.steuer)], ['Rechnungsbetrag', betrag(s.brutto), 'e']]) + `<p>Zahlbar innerhalb von 30 Tagen netto. Bei Zahlung bis ${datumsform(tageNach(d, 10), v.datum)} 2 % Skonto.</p>`;
  } else if (i === 1) {
    nummer = `${r.zahl(10, 99)}-${r.zahl(1000, 9999)}`;
    const std = r.zahl(12, 30) / 2;
    posten('Häckseln Silomais mit Feldhäcksler inkl. Fahrer', std, 'Std.', r.wahl([38500, 41000]));
    const n = r.zahl(2, 4);
    posten(`Abfahrer mit Fahrer (${n} Gespanne)`, std * n, 'Std.', r.wahl([8500, 9200]));
    posten('Walzschlepper Silo', std, 'Std.', r.wahl([7800, 8400]));
    if (r.ja(0.6)) posten('Siliermittel (Dosierung am Häcksler)', r.zahl(20, 90) * 10, 't', 85);
    const s = summen(positionen);
    refs = [['Rechnung', nummer], ['Rechnungsdatum', datumsform(d, v.datum)], ['Einsatztag', datumsform(tag(r.zahl(2, 12)), v.datum)], ['Kunde', kdnr]];
    refsArt = 'raster';
    mitte = `<p>Maishäckseln Schlag „${esc(r.wahl(SCHLAEGE))}“ (${dezimal(r.zahl(800, 4000) / 100, 2)} ha)</p>
<table class="pos"><tr><th class="r">Menge</th><th>ME</th><th>Bezeichnung</th><th class="r">Einzelpreis</th><th class="r">Gesamtpreis</th></tr>${positionen.map((p) => `<tr><td class="r">${dezimal(p.menge, Number.isInteger(p.menge) ? 0 : 1)}</td><td>${p.einheit}</td><td>${esc(p.text)}</td><td class="r">${betrag(p.preis, { tausend: '' })}</td><td class="r">${betrag(p.netto)}</td></tr>`).join('')}</table>`;
    nach = summenTabelle([['Warenwert', betrag(s.netto)], ['MwSt 19 %', betrag(s.steuer)], ['Endbetrag', betrag(s.brutto), 'e']], ' EUR') + '<p>Zahlbar sofort ohne Abzug.</p>';
  } else if (i === 2) {
    nummer = `${r.zahl(100, 999)}/${d.iso.slice(2, 4)}`;
    const m3 = r.zahl(300, 2400);
    posten('Gülleausbringung mit Schleppschuh', m3, 'm³', r.wahl([235, 260, 290]));
    posten('Zubringerfass', r.zahl(20, 90), 'Fuhren', r.wahl([1800, 2200]));
    posten('Anfahrt Technik', 1, 'pauschal', r.wahl([9500, 12000]));
    if (r.ja(0.5)) posten('Nährstoffanalyse NIRS-Sensor (Dokumentation)', m3, 'm³', 12);
    const s = summen(positionen);
    refs = [['Rechnung Nr.', nummer], ['Datum', datumsform(d, v.datum)], ['Kd.-Nr.', kdnr]];
    refsArt = 'zeile';
    mitte = `<p>Sehr geehrte Damen und Herren,</p><p>für die Ausbringung von Gülle auf Ihren Flächen vom ${datumsform(tag(r.zahl(10, 20)), v.datum)} bis ${datumsform(tag(r.zahl(2, 9)), v.datum)} erlauben wir uns zu berechnen:</p>
<table class="pos"><tr><th>Leistung</th><th class="r">Menge</th><th class="r">à €</th><th class="r">€</th></tr>${positionen.map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${dezimal(p.menge, 0)} ${p.einheit}</td><td class="r">${dezimal(p.preis / 100, 2)}</td><td class="r">${betrag(p.netto)}</td></tr>`).join('')}</table>`;
    nach = summenTabelle([['Summe netto', betrag(s.netto)], ['Umsatzsteuer 19 %', betrag(s.steuer)], ['Gesamtbetrag', betrag(s.brutto), 'e']]) + '<p>Mit freundlichen Grüßen<br>Bernd Terhorst</p>';
  } else if (i === 3) {
    nummer = `${d.iso.slice(0, 4)}${r.zahl(1000, 9999)}`;
    titel = 'Gutschrift';
    const alt = `${d.iso.slice(0, 4)}${r.zahl(1000, 9999)}`;
    const schlag = r.wahl(SCHLAEGE);
    const weniger = r.zahl(40, 260) / 100;
    const preis = r.wahl([12500, 13800]);
    posten(`Mähdrusch ${r.wahl(FRUCHT)}, Schlag „${schlag}“: Flächenkorrektur lt. GPS-Aufmaß`, -weniger, 'ha', preis);
    posten('Dieselzuschlag 4 % auf die Korrektur', 1, '', -anteil(netto(weniger, preis), 4));
    const s = summen(positionen);
    refs = [['Gutschrift-Nr.', nummer], ['Datum', datumsform(d, v.datum)], ['Kunden-Nr.', kdnr], ['zu Rechnung', alt]];
    mitte = `<p>Nach dem GPS-Aufmaß ist der Schlag „${esc(schlag)}“ um ${dezimal(weniger, 2)} ha kleiner als mit Rechnung ${alt} berechnet. Wir schreiben Ihnen gut:</p>
<table class="pos"><tr><th>Arbeit</th><th class="r">Menge</th><th>Einh.</th><th class="r">Preis €</th><th class="r">Betrag €</th></tr>${positionen.map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${p.einheit ? dezimal(p.menge, 2) : ''}</td><td>${p.einheit}</td><td class="r">${p.einheit ? betrag(p.preis) : ''}</td><td class="r">${betrag(p.netto)}</td></tr>`).join('')}</table>`;
    nach = summenTabelle([['Nettobetrag', betrag(s.netto)], ['+ 19 % MwSt.', betrag(s.steuer)], ['Gutschriftsbetrag', betrag(s.brutto), 'e']]) + '<p>Der Betrag wird mit der nächsten Rechnung verrechnet.</p>';
  } else {
    nummer = `${r.zahl(1000, 9999)}`;
    const zeilen = [];
    const arb = [['Grubbern', 'ha', 4800], ['Kreiselegge mit Sämaschine', 'ha', 6900], ['Mähen Grünland', 'ha', 3900], ['Schwaden', 'ha', 2400], ['Ballen pressen Rundballen', 'Stk', 650], ['Wickeln Rundballen', 'Stk', 480], ['Schlepper mit Fahrer', 'Std', 6500]];
    for (const [t, e, pr] of arb.slice(0, 6).filter(() => r.ja(0.5)).slice(0, 4).concat(r.ja(0.5) ? [] : [arb[6]])) {
      const menge = e === 'ha' ? r.zahl(150, 1500) / 100 : e === 'Std' ? r.zahl(2, 16) / 2 : r.zahl(20, 180);
      const p = posten(t, menge, e, pr);
      zeilen.push([datumsform(tag(r.zahl(2, 25)), v.datum), p]);
    }
    if (!positionen.length) zeilen.push([datumsform(tag(4), v.datum), posten('Mähen Grünland', 6.4, 'ha', 3900)]);
    const s = summen(positionen);
    refs = [['RECHNUNG', nummer], ['DATUM', datumsform(d, v.datum)], ['KUNDE', kdnr]];
    refsArt = 'zeile';
    const z = (a, b, c, e, f, g) => `${a.padEnd(9)}${b.padEnd(28)}${c.padStart(8)} ${e.padEnd(4)}${f.padStart(9)}${g.padStart(12)}`;
    mitte = `<pre>${z('DATUM', 'ARBEIT', 'MENGE', 'EH', 'PREIS', 'BETRAG')}
${'-'.repeat(72)}
${zeilen.map(([t, p]) => z(t, esc(p.text), dezimal(p.menge, p.einheit === 'ha' ? 2 : Number.isInteger(p.menge) ? 0 : 1), p.einheit, betrag(p.preis), betrag(p.netto))).join('\n')}
${'-'.repeat(72)}
${z('', 'NETTO', '', '', '', betrag(s.netto))}
${z('', '19% MWST', '', '', '', betrag(s.steuer))}
${z('', 'GESAMT EUR', '', '', '', betrag(s.brutto))}
${'='.repeat(72)}
ZAHLBAR INNERHALB 14 TAGEN OHNE ABZUG</pre>`;
    nach = '';
  }
  const s = summen(positionen);
  const re = { nummer, datum: d, verkaeufer: { name: v.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const html = blatt({ v, kopf: ['band', 'links', 'mitte', 'linie', 'mono'][i], titel, refs, refsArt, adresse, mitte, nach, fuss });
  return { html, soll: wahrheit(re) };
}

export default { name: 'lohnunternehmen', beleg };
