// A corporate fitness provider's monthly invoice to a firm for its staff:
// memberships by tier with those who joined during the month charged pro
// rata and those who left taken off as negative rows; one row per enrolled
// employee with the tier and the period in columns of their own; a health
// trainer's fixed-pitch invoice for courses held in the firm; a credit for
// memberships billed after they ended, printed as positive rows under a
// credit title; and a gym's quota for a firm as label–value lines with the
// computation under each label.
import { datum, esc, iban, PERSONEN, ustId } from '../../layouts/grund.mjs';
import { abschluss, betrag, datumsform, fussZellen, kundeAus, ORTE_KUNDE, postenListe, strasse, summen, summenTabelle, tageNach, wertZeile, zwei } from './gemeinsam.mjs';

const GEBER = [
  { name: 'FitNetz Corporate GmbH', marke: 'fitnetz', zusatz: 'Firmenfitness für alle', strasse: 'Schanzenstraße 70', plz: '20357', ort: 'Hamburg', tel: '040 2286 9410', farbe: '#ef476f', schrift: "'DejaVu Sans', sans-serif", datum: 'de', gericht: 'Hamburg', bank: 'Hamburger Sparkasse' },
  { name: 'BetriebsSport Plus GmbH', marke: 'BetriebsSport Plus', zusatz: 'Gesundheit im Unternehmen', strasse: 'Karlstraße 33', plz: '80333', ort: 'München', tel: '089 5529 740', farbe: '#118ab2', schrift: "'DejaVu Sans Condensed', 'DejaVu Sans', sans-serif", datum: 'iso', gericht: 'München', bank: 'Stadtsparkasse München' },
  { name: 'Bewegt im Betrieb Sabine Hartl', marke: 'BEWEGT IM BETRIEB', strasse: 'Lerchenweg 9', plz: '93053', ort: 'Regensburg', tel: '0941 6402 18', farbe: '#222', schrift: "'DejaVu Sans Mono', monospace", datum: 'jj', bank: 'Sparkasse Regensburg', groesse: 8 },
  { name: 'FitNetz Corporate GmbH', marke: 'fitnetz', zusatz: 'Firmenfitness für alle', strasse: 'Schanzenstraße 70', plz: '20357', ort: 'Hamburg', tel: '040 2286 9410', farbe: '#ef476f', schrift: "'DejaVu Sans', sans-serif", datum: 'kurz', gericht: 'Hamburg', bank: 'Hamburger Sparkasse' },
  { name: 'Sportpark Lindenau Fitness GmbH & Co. KG', marke: 'Sportpark Lindenau', zusatz: 'Fitness · Kurse · Sauna', strasse: 'Merseburger Straße 110', plz: '04177', ort: 'Leipzig', tel: '0341 4801 300', farbe: '#073b4c', schrift: "'DejaVu Serif', serif", datum: 'lang', gericht: 'Leipzig', bank: 'Sparkasse Leipzig' },
];
const STUFEN = [['Silver', 2490], ['Gold', 3990], ['Platinum', 6490]];
const NAMEN = [...PERSONEN, 'Deniz Aydın', 'Clara Voigt', 'Ole Jansen', 'Paula Wieczorek', 'Hakan Öztürk', 'Lea Brandt'];
const MONAT = ['Januar', 'Februar', 'März', 'April', 'Mai', 'Juni', 'Juli', 'August', 'September', 'Oktober', 'November', 'Dezember'];

function beleg(r, i) {
  const v = GEBER[i];
  const kunde = kundeAus(r, /Praxis|Zahnarzt|Sportverein/);
  const d = datum(r);
  const [j, m] = d.iso.split('-').map(Number);
  const { positionen, posten } = postenListe(19);
  const ust = ustId(r);
  const konto = iban(r);
  const fuss = fussZellen(v, { register: i === 2 ? 'Einzelunternehmen' : `Amtsgericht ${v.gericht} HR${i === 4 ? 'A' : 'B'} ${r.zahl(1000, 99999)}`, leitung: i === 2 ? 'Inhaberin: Sabine Hartl' : `Geschäftsführung: ${r.wahl(['Jan Ole Petersen', 'Carina Wolf', 'Björn Richter'])}`, ust, bank: v.bank, konto });
  const adresse = [kunde, r.wahl(['Personalabteilung', 'HR / Benefits', 'Buchhaltung']), strasse(r), r.wahl(ORTE_KUNDE)];
  const kdnr = `FK-${r.zahl(10000, 99999)}`;
  const monat = `${MONAT[m - 1]} ${j}`;
  const tageImMonat = new Date(Date.UTC(j, m, 0)).getUTCDate();
  let nummer;
  let refs;
  let mitte;
  let nach;
  let titel = 'Rechnung';
  let refsArt = 'tabelle';
  if (i === 0) {
    nummer = `FN-${j}${zwei(m)}-${r.zahl(10000, 99999)}`;
    const zeilen = [];
    for (const [stufe, preis] of STUFEN) {
      const n = r.zahl(3, 40);
      zeilen.push(posten(`Mitgliedschaft ${stufe} ${monat}`, n, '', preis));
    }
    const [st, pr] = r.wahl(STUFEN);
    const ab = r.zahl(5, 25);
    zeilen.push(posten(`Zugang ${st} ab ${zwei(ab)}.${zwei(m)}. (anteilig ${tageImMonat - ab + 1}/${tageImMonat})`, r.zahl(1, 3), '', Math.round((pr * (tageImMonat - ab + 1)) / tageImMonat), 19));
    const [st2, pr2] = r.wahl(STUFEN);
    zeilen.push(posten(`Abgang ${st2} zum Vormonat, bereits berechnet`, -r.zahl(1, 2), '', pr2));
    const s = summen(positionen);
    refs = [['Rechnungsnummer', nummer], ['Rechnungsdatum', datumsform(d, v.datum)], ['Kundennummer', kdnr], ['Leistungszeitraum', monat]];
    mitte = `<table class="pos"><tr><th>Beschreibung</th><th class="r">Anzahl</th><th class="r">Preis/Monat</th><th class="r">Summe</th></tr>${zeilen.map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${p.menge}</td><td class="r">${betrag(p.preis)} €</td><td class="r">${betrag(p.netto)} €</td></tr>`).join('')}</table>`;
    nach = summenTabelle([['Zwischensumme', betrag(s.netto)], ['USt. 19 %', betrag(s.steuer)], ['Gesamt', betrag(s.brutto), 'e']]) + `<p>Der Betrag wird am ${datumsform(tageNach(d, 5), v.datum)} per SEPA-Lastschrift eingezogen.</p>`;
  } else if (i === 1) {
    nummer = `INV-${j}-${r.zahl(100000, 999999)}`;
    const zeilen = [];
    const namen = [...NAMEN];
    for (let k = r.zahl(5, 9); k > 0 && namen.length; k--) {
      const name = namen.splice(r.zahl(0, namen.length - 1), 1)[0];
      const [stufe, preis] = r.wahl(STUFEN);
      const zugang = stufe === 'Platinum' ? 'Premium' : 'Basis';
      const p = posten(`${name} (${stufe}) ${zugang}`, 1, '', preis + 500);
      zeilen.push(`<tr><td>${esc(`${name} (${stufe})`)}</td><td>${zugang}</td><td>01.${zwei(m)}.–${tageImMonat}.${zwei(m)}.${j}</td><td class="r">${betrag(p.netto)}</td></tr>`);
    }
    const s = summen(positionen);
    refs = [['Rechnungsnummer', nummer], ['Datum', datumsform(d, v.datum)], ['Kundennummer', kdnr]];
    refsArt = 'raster';
    mitte = `<p>Abrechnung der Firmenmitgliedschaften für ${monat}. Arbeitgeberanteil 100 %.</p><table class="pos"><tr><th>Mitarbeiter/in (Tarif)</th><th>Zugang</th><th>Zeitraum</th><th class="r">Betrag EUR</th></tr>${zeilen.join('')}</table>`;
    nach = summenTabelle([['Summe netto', betrag(s.netto)], ['zzgl. USt 19 %', betrag(s.steuer)], ['Rechnungsbetrag', betrag(s.brutto), 'e']], ' EUR') + '<p>Zahlbar innerhalb von 14 Tagen nach Rechnungsdatum.</p>';
  } else if (i === 2) {
    nummer = `${j}/${r.zahl(10, 99)}`;
    const termine = r.zahl(6, 10);
    posten(`KURS RUECKENFIT, ${termine} TERMINE A 60 MIN`, termine, 'STD', r.wahl([8500, 9500]));
    posten('AKTIVE PAUSE AM ARBEITSPLATZ', r.zahl(4, 12), 'EINH', r.wahl([3500, 4000]));
    if (r.ja(0.6)) posten('ARBEITSPLATZBEGEHUNG MIT KURZBERICHT', 1, 'PAUSCH', r.wahl([18000, 24000]));
    posten('FAHRTKOSTEN', r.zahl(20, 90) * 2, 'KM', 30);
    const s = summen(positionen);
    refs = [['RECHNUNG NR.', nummer], ['DATUM', datumsform(d, v.datum)], ['ZEITRAUM', `${zwei(m)}/${j}`]];
    refsArt = 'zeile';
    const z = (a, b, c, e, f) => `${a.padEnd(40)}${b.padStart(6)} ${c.padEnd(7)}${e.padStart(8)}${f.padStart(11)}`;
    mitte = `<pre>BETRIEBLICHE GESUNDHEITSFOERDERUNG
${z('LEISTUNG', 'MENGE', 'EINHEIT', 'PREIS', 'BETRAG')}
${'-'.repeat(72)}
${positionen.map((p) => z(p.text, String(p.menge), p.einheit, betrag(p.preis), betrag(p.netto))).join('\n')}
${'-'.repeat(72)}
${z('SUMME NETTO', '', '', '', betrag(s.netto))}
${z('UMSATZSTEUER 19 %', '', '', '', betrag(s.steuer))}
${z('GESAMTBETRAG EUR', '', '', '', betrag(s.brutto))}
${'='.repeat(72)}
VIELEN DANK FUER DIE ZUSAMMENARBEIT.</pre>`;
    nach = '';
  } else if (i === 3) {
    nummer = `GU-${j}${zwei(m)}-${r.zahl(1000, 9999)}`;
    titel = 'Gutschrift';
    const alt = `FN-${j}${zwei(m)}-${r.zahl(10000, 99999)}`;
    const zeilen = [];
    for (const [stufe, preis] of STUFEN) {
      if (r.ja(0.35)) continue;
      const n = r.zahl(1, 4);
      const p = posten(`Mitgliedschaft ${stufe} nach Kündigung weiterberechnet`, -n, '', preis);
      zeilen.push(`<tr><td>${esc(p.text)}</td><td class="r">${n}</td><td class="r">${betrag(preis)} €</td><td class="r">${betrag(-p.netto)} €</td></tr>`);
    }
    if (!positionen.length) {
      const p = posten('Mitgliedschaft Gold nach Kündigung weiterberechnet', -2, '', 3990);
      zeilen.push(`<tr><td>${esc(p.text)}</td><td class="r">2</td><td class="r">${betrag(3990)} €</td><td class="r">${betrag(-p.netto)} €</td></tr>`);
    }
    const s = summen(positionen);
    refs = [['Gutschriftsnummer', nummer], ['Datum', datumsform(d, v.datum)], ['Kundennummer', kdnr], ['Rechnung', alt]];
    mitte = `<p>Hallo liebes HR-Team,</p><p>in der Rechnung ${alt} haben wir versehentlich Mitgliedschaften berechnet, die bereits zum Monatsende gekündigt waren. Hier eure Gutschrift:</p><table class="pos"><tr><th>Beschreibung</th><th class="r">Anzahl</th><th class="r">Preis/Monat</th><th class="r">Summe</th></tr>${zeilen.join('')}</table>`;
    nach = summenTabelle([['Zwischensumme', betrag(-s.netto)], ['USt. 19 %', betrag(-s.steuer)], ['Gutschrift gesamt', betrag(-s.brutto), 'e']]) + '<p>Die Gutschrift wird mit dem nächsten Lastschrifteinzug verrechnet.</p><p>Sportliche Grüße<br>Dein fitnetz-Team</p>';
  } else {
    nummer = `${r.zahl(10000, 99999)}`;
    const kont = r.zahl(10, 40);
    posten(`Firmenkontingent ${monat}`, kont, 'Mitglieder', r.wahl([2900, 3400]));
    const neu = r.zahl(1, 5);
    posten('Aufnahmegebühr neue Mitglieder', neu, 'Mitglieder', 1990);
    posten('Getränke-Flatrate', r.zahl(3, kont), 'Mitglieder', 900);
    posten('Kontingentnachlass 10 %', 1, '', -Math.round((positionen[0].netto * 10) / 100));
    const s = summen(positionen);
    refs = [['Rechnungsnummer', nummer], ['Rechnungsdatum', datumsform(d, v.datum)], ['Kundennummer', kdnr]];
    refsArt = 'zeile';
    mitte = `<p>Sehr geehrte Damen und Herren,</p><p>für die Nutzung unseres Sportparks durch Ihre Mitarbeiterinnen und Mitarbeiter berechnen wir:</p><table style="width:150mm">${positionen.map((p) => wertZeile(`${esc(p.text)}${p.einheit ? `<br><span class="klein">${p.menge} ${p.einheit} × ${betrag(p.preis)} €</span>` : ''}`, `${betrag(p.netto)} €`)).join('')}
<tr><td colspan="2"><hr></td></tr>${wertZeile('Nettobetrag', `${betrag(s.netto)} €`)}${wertZeile('Umsatzsteuer 19 %', `${betrag(s.steuer)} €`)}${wertZeile('<b>Rechnungsbetrag</b>', `<b>${betrag(s.brutto)} €</b>`)}</table>
<p>Zahlbar bis ${datumsform(tageNach(d, 10), v.datum)}.</p>`;
    nach = '';
  }
  return abschluss({ v, nummer, datum: d, ust, kunde, konto, positionen }, { kopf: ['band', 'links', 'mono', 'band', 'mitte'][i], titel, refs, refsArt, adresse, mitte, nach, fuss });
}

export default { name: 'firmenfitness', beleg };
