// A specialist bookseller's or publisher's invoice to a firm: books at 7 %
// beside an online database at 19 %, each title with its ISBN in a column
// of its own; loose-leaf supplements priced by the page at three decimals,
// grouped by the work they continue; a shop's invoice with the fixed
// bookshop prices including VAT and the VAT contained under the total; a
// credit for books sent back as negative rows; and a journal subscription as
// label, dotted leader and amount lines, print at 7 % and the online archive
// at 19 %.
import { datum, esc, iban, ustId } from '../../layouts/grund.mjs';
import { abschluss, betrag, datumsform, dezimal, fussZellen, gruppenZeile, kundeAus, ORTE_KUNDE, postenListe, PUNKTSTIL, punktzeile, strasse, summen, summenTabelle, tageNach } from './gemeinsam.mjs';

const GEBER = [
  { name: 'Fachbuchhandlung Gutenberg & Rieck GmbH', marke: 'Gutenberg & Rieck', zusatz: 'Fachbücher für Recht, Steuern und Technik', strasse: 'Königstraße 18', plz: '70173', ort: 'Stuttgart', tel: '0711 2292 60', farbe: '#6d597a', schrift: "'DejaVu Sans', sans-serif", datum: 'de', gericht: 'Stuttgart', bank: 'BW-Bank' },
  { name: 'Verlag Recht & Praxis GmbH', marke: 'Recht & Praxis', zusatz: 'Loseblattwerke · Datenbanken · Seminare', strasse: 'Am Bonner Bogen 3', plz: '53227', ort: 'Bonn', tel: '0228 9708 0', farbe: '#bc4749', schrift: "'DejaVu Sans Condensed', 'DejaVu Sans', sans-serif", datum: 'jj', gericht: 'Bonn', bank: 'Sparkasse KölnBonn' },
  { name: 'Buchhandlung am Rathaus Inh. Petra Vollmer', marke: 'Buchhandlung am Rathaus', zusatz: 'Bücher · Fachliteratur · Firmenservice', strasse: 'Rathausplatz 6', plz: '26122', ort: 'Oldenburg', tel: '0441 2188 44', farbe: '#264653', schrift: "'DejaVu Serif', serif", datum: 'kurz', gericht: 'Oldenburg', bank: 'Landessparkasse zu Oldenburg' },
  { name: 'Fachbuchhandlung Gutenberg & Rieck GmbH', marke: 'Gutenberg & Rieck', zusatz: 'Fachbücher für Recht, Steuern und Technik', strasse: 'Königstraße 18', plz: '70173', ort: 'Stuttgart', tel: '0711 2292 60', farbe: '#6d597a', schrift: "'DejaVu Sans', sans-serif", datum: 'iso', gericht: 'Stuttgart', bank: 'BW-Bank' },
  { name: 'Technik-Fachverlag Hellweg GmbH & Co. KG', marke: 'HELLWEG FACHVERLAG', zusatz: 'Zeitschriften für Bau, Energie und Haustechnik', strasse: 'Ostenhellweg 52', plz: '44135', ort: 'Dortmund', tel: '0231 5541 200', farbe: '#14213d', schrift: "'DejaVu Serif', serif", datum: 'lang', gericht: 'Dortmund', bank: 'Dortmunder Volksbank' },
];
const TITEL = [
  ['Handbuch Umsatzsteuer 2025, 24. Auflage', 9800], ['Arbeitsrecht für Vorgesetzte, 7. Auflage', 3900], ['Kommentar zur VOB/B, 9. Auflage', 14900],
  ['Praxis der Lohnabrechnung 2025', 5900], ['Elektrotechnik Tabellenbuch, 30. Auflage', 3600], ['GmbH-Recht in der Praxis, 5. Auflage', 6900],
  ['Bilanzierung nach HGB kompakt', 4400], ['Brandschutz im Betrieb, 3. Auflage', 4800], ['DIN-Taschenbuch Bauzeichnungen', 11600],
];
const WERKE = ['Handbuch der Arbeitssicherheit (Loseblatt)', 'Umweltrecht im Betrieb (Loseblatt)', 'Reisekostenrecht aktuell (Loseblatt)', 'Gefahrstoffverordnung Kommentar (Loseblatt)'];
const isbn = (r) => `978-3-${r.zahl(10, 99)}-${r.zahl(100000, 999999)}-${r.zahl(0, 9)}`;

function beleg(r, i) {
  const v = GEBER[i];
  const kunde = kundeAus(r, /Sportverein|Gasthaus|Bäckerei|Getränkemarkt/);
  const d = datum(r);
  const j = Number(d.iso.slice(0, 4));
  const { positionen, posten } = postenListe(7);
  const ust = ustId(r);
  const konto = iban(r);
  const fuss = fussZellen(v, { register: i === 2 ? `Amtsgericht ${v.gericht} HRA ${r.zahl(1000, 9999)}` : `Amtsgericht ${v.gericht} HR${i === 4 ? 'A' : 'B'} ${r.zahl(1000, 99999)}`, leitung: i === 2 ? 'Inhaberin: Petra Vollmer' : `Geschäftsführung: ${r.wahl(['Dr. Frank Rieck', 'Susanne Albrecht', 'Martin Keil'])}`, ust, bank: v.bank, konto });
  const adresse = [kunde, r.wahl(['Bibliothek', 'Personalabteilung', 'Rechnungseingang', 'Rechtsabteilung']), strasse(r), r.wahl(ORTE_KUNDE)];
  const kdnr = `${r.zahl(100000, 999999)}`;
  const titelWahl = () => {
    const [t, p] = r.wahl(TITEL);
    return [t, p];
  };
  let nummer;
  let refs;
  let mitte;
  let nach;
  let titel = 'Rechnung';
  let refsArt = 'tabelle';
  if (i === 0) {
    nummer = `${r.zahl(1, 9)}${r.zahl(100000, 999999)}`;
    const zeilen = [];
    const gesehen = new Set();
    for (let k = r.zahl(3, 5); k > 0; k--) {
      const [t, pr] = titelWahl();
      if (gesehen.has(t)) continue;
      gesehen.add(t);
      const n = r.zahl(1, 3);
      const p = posten(t, n, 'Expl.', Math.round((pr * 100) / 107));
      zeilen.push(`<tr><td class="r">${n} Expl.</td><td>${esc(p.text)}</td><td>${isbn(r)}</td><td class="r">${betrag(p.preis)}</td><td class="r">7 %</td><td class="r">${betrag(p.netto)}</td></tr>`);
    }
    const db = posten(`Online-Datenbank Steuern und Recht, Jahreslizenz ${r.zahl(2, 10)} Nutzer`, 1, '', r.wahl([49000, 69000, 89000]), 19);
    zeilen.push(`<tr><td class="r">1</td><td>${esc(db.text)}</td><td></td><td class="r">${betrag(db.preis)}</td><td class="r">19 %</td><td class="r">${betrag(db.netto)}</td></tr>`);
    const s = summen(positionen);
    refs = [['Rechnungsnummer', nummer], ['Rechnungsdatum', datumsform(d, v.datum)], ['Kundennummer', kdnr], ['Ihre Bestellung', `${r.wahl(['per E-Mail', 'BANF'])} ${r.zahl(1000, 9999)}`]];
    mitte = `<table class="pos"><tr><th class="r">Menge</th><th>Titel</th><th>ISBN</th><th class="r">Einzelpreis netto €</th><th class="r">USt</th><th class="r">Gesamt netto €</th></tr>${zeilen.join('')}</table>`;
    nach = summenTabelle([['Warenwert netto', betrag(s.netto)], ...s.steuern.map((t) => [`USt ${t.satz} % auf ${betrag(t.basis)}`, betrag(t.steuer)]), ['Rechnungsbetrag', betrag(s.brutto), 'e']]) + `<p>Versandkostenfrei. Zahlbar bis ${datumsform(tageNach(d, 30), v.datum)} ohne Abzug.</p>`;
  } else if (i === 1) {
    nummer = `FR ${r.zahl(1000000, 9999999)}`;
    const zeilen = [];
    const werke = [...WERKE].sort(() => 0).slice(r.zahl(0, 2), 4).slice(0, 2);
    for (const w of werke) {
      zeilen.push(gruppenZeile(`Fortsetzungswerk: ${esc(w)}, Bezugs-Nr. ${r.zahl(10000, 99999)}`, 5));
      for (let k = r.zahl(1, 2); k > 0; k--) {
        const seiten = r.zahl(80, 520);
        const p = posten(`${r.zahl(60, 210)}. Ergänzungslieferung, ${r.wahl(['Januar', 'April', 'Juli', 'Oktober'])} ${j}`, seiten, 'Seiten', r.wahl([29.9, 32.8, 35.4]));
        zeilen.push(`<tr><td>${esc(p.text)}</td><td class="r">${seiten}</td><td>Seiten</td><td class="r">${dezimal(p.preis / 100, 3)}</td><td class="r">${betrag(p.netto)}</td></tr>`);
      }
    }
    const s = summen(positionen);
    refs = [['Rechnung', nummer], ['Datum', datumsform(d, v.datum)], ['Kunden-Nr.', kdnr]];
    refsArt = 'raster';
    mitte = `<table class="pos"><tr><th>Lieferung</th><th class="r">Umfang</th><th></th><th class="r">Preis je Seite €</th><th class="r">Betrag €</th></tr>${zeilen.join('')}</table>`;
    nach = summenTabelle([['Nettobetrag', betrag(s.netto)], ['zzgl. 7 % MwSt.', betrag(s.steuer)], ['Gesamtbetrag', betrag(s.brutto), 'e']]) + '<p class="klein">Die Ergänzungslieferungen erscheinen bis auf Widerruf. Abbestellungen sind mit einer Frist von 6 Wochen zum Jahresende möglich.</p>';
  } else if (i === 2) {
    nummer = `${r.zahl(1000, 9999)}`;
    const zeilen = [];
    const gesehen = new Set();
    for (let k = r.zahl(3, 6); k > 0; k--) {
      const [t, pr] = titelWahl();
      if (gesehen.has(t)) continue;
      gesehen.add(t);
      const n = r.zahl(1, 4);
      // The fixed bookshop price includes 7 % VAT; net whole euros give whole cents.
      const nettoPreis = Math.round(pr / 107) * 100;
      const p = posten(t, n, '', nettoPreis);
      zeilen.push(`<tr><td>${esc(p.text)}</td><td class="r">${n}</td><td class="r">${betrag((nettoPreis * 107) / 100)}</td><td class="r">${betrag((p.netto * 107) / 100)}</td></tr>`);
    }
    const s = summen(positionen);
    refs = [['Rechnung Nr.', nummer], ['Datum', datumsform(d, v.datum)], ['Kunde', kdnr]];
    refsArt = 'zeile';
    mitte = `<p>Sehr geehrte Damen und Herren,</p><p>wir lieferten Ihnen zur Rechnung:</p><table class="pos"><tr><th>Titel</th><th class="r">Anzahl</th><th class="r">Ladenpreis €</th><th class="r">Betrag €</th></tr>${zeilen.join('')}</table>`;
    nach = summenTabelle([['Gesamtbetrag', betrag(s.brutto), 'e'], ['darin enthalten 7 % MwSt.', betrag(s.steuer)], ['Nettobetrag', betrag(s.netto)]]) + '<p>Die Preise sind gebundene Ladenpreise. Zahlbar innerhalb von 14 Tagen.</p><p>Mit freundlichen Grüßen<br>Petra Vollmer</p>';
  } else if (i === 3) {
    nummer = `G-${r.zahl(100000, 999999)}`;
    titel = 'Gutschrift';
    const alt = `${r.zahl(1, 9)}${r.zahl(100000, 999999)}`;
    const zeilen = [];
    const gesehen = new Set();
    for (let k = r.zahl(1, 3); k > 0; k--) {
      const [t, pr] = titelWahl();
      if (gesehen.has(t)) continue;
      gesehen.add(t);
      const n = r.zahl(1, 2);
      const p = posten(t, -n, '', Math.round((pr * 100) / 107));
      zeilen.push(`<tr><td class="r">${-n}</td><td>${esc(p.text)}</td><td>${isbn(r)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`);
    }
    const s = summen(positionen);
    refs = [['Gutschrift-Nr.', nummer], ['Datum', datumsform(d, v.datum)], ['Kundennummer', kdnr], ['zu Rechnung', alt]];
    mitte = `<p>Ihre Rücksendung vom ${datumsform(tageNach(d, -3), v.datum)} (Fehllieferung bzw. Vorauflage) haben wir erhalten und schreiben Ihnen gut:</p><table class="pos"><tr><th class="r">Menge</th><th>Titel</th><th>ISBN</th><th class="r">Einzelpreis netto €</th><th class="r">Gesamt netto €</th></tr>${zeilen.join('')}</table>`;
    nach = summenTabelle([['Warenwert netto', betrag(s.netto)], ['USt 7 %', betrag(s.steuer)], ['Gutschriftsbetrag', betrag(s.brutto), 'e']]) + '<p>Wir verrechnen den Betrag mit offenen Rechnungen.</p>';
  } else {
    nummer = `A${r.zahl(10000000, 99999999)}`;
    const ex = r.zahl(1, 5);
    posten(`Bezugsgebühr „Haustechnik heute“ Print, Jahrgang ${j + 1}, ${ex} Exemplar${ex > 1 ? 'e' : ''}`, ex, '', r.wahl([18900, 21400]));
    posten('Versandkosten Inland', ex, '', 1800);
    posten(`Zugang Online-Archiv ${j + 1}, Unternehmenslizenz`, 1, '', r.wahl([12000, 16000]), 19);
    const s = summen(positionen);
    refs = [['Rechnungsnummer', nummer], ['Rechnungsdatum', datumsform(d, v.datum)], ['Abonnement-Nr.', `${r.zahl(100000, 999999)}`]];
    refsArt = 'zeile';
    mitte = `<p>Sehr geehrte Abonnentin, sehr geehrter Abonnent,</p><p>für den Bezugszeitraum 01.01.${j + 1} bis 31.12.${j + 1} berechnen wir:</p><div style="width:150mm">${positionen.map((p) => punktzeile(`${esc(p.text)}${p.menge > 1 ? ` <span class="klein">(${p.menge} × ${betrag(p.preis)} €)</span>` : ''}`, `${betrag(p.netto)} €`)).join('')}
${punktzeile('Zwischensumme netto', `${betrag(s.netto)} €`)}${s.steuern.map((t) => punktzeile(`zzgl. ${t.satz} % MwSt. auf ${betrag(t.basis)} €`, `${betrag(t.steuer)} €`)).join('')}${punktzeile('<b>Rechnungsbetrag</b>', `<b>${betrag(s.brutto)} €</b>`)}</div>
<p>Bitte überweisen Sie den Betrag bis ${datumsform(tageNach(d, 21), v.datum)} unter Angabe der Rechnungsnummer.</p>`;
    nach = '';
  }
  return abschluss({ v, nummer, datum: d, ust, kunde, konto, positionen }, { kopf: ['links', 'band', 'mitte', 'links', 'linie'][i], titel, refs, refsArt, adresse, mitte, nach, fuss, stil: PUNKTSTIL });
}

export default { name: 'fachbuch', beleg };
