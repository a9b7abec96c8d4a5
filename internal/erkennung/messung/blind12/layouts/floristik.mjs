// A florist's invoices to businesses, as a flower shop's till or office
// program prints them: a centred serif letterhead with the shop's name and
// "Meisterfloristik" or "Raumbegrünung" under it; the small shop of a sole
// trader prints only its tax number and no VAT identifier; "Rg.-Nr.",
// "Kd.-Nr." and the date as short lines at the right; a hotel's or
// restaurant's month with the deliveries by date as heading rows (no item);
// a funeral home's order for a funeral (coffin spray, wreaths, ribbons
// printed) with the deceased's name in a sentence; plants let and cared for
// by the month in offices with a regular customer's discount; decoration
// for a firm's party with an advance taken off; cut flowers, arrangements
// and plants sold at 7 %, plant hire, care, decoration hours, printed
// ribbons and pots at 19 %, in a rate column with letters explained under
// it on one firm's paper; a complaint credited as a negative line; a busy
// month over two pages with the subtotal carried over.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, blaetterMitUebertrag, datumsform, dezimal, netto, summen, tageNach, wahrheit } from './gemeinsam.mjs';

const FIRMEN = [
  { name: 'Blumenhaus Schönfeld e.K.', marke: 'Blumenhaus Schönfeld', zeile: 'Floristik für Anlässe aller Art', farbe: '#ad1457', geld: (c) => betrag(c, { tausend: '' }), schluessel: false, ustId: false, datum: 'knapp' },
  { name: 'Wildgrün Floristik & Raumbegrünung GmbH', marke: 'wildgrün', zeile: 'Floristik · Raumbegrünung · Eventdekoration', farbe: '#2e7d32', geld: (c) => `€ ${betrag(c)}`, schluessel: false, ustId: true, datum: 'kurz' },
  { name: 'Blumen Carstensen OHG', marke: 'Blumen Carstensen', zeile: 'Meisterfloristik seit 1921', farbe: '#6d4c41', geld: (c) => `${betrag(c)} EUR`, schluessel: true, ustId: true, datum: 'de' },
];
const KUNDEN_ART = {
  hotel: KUNDEN.filter(([n]) => /Hotel|Gasthaus|Landhaus/.test(n)).map((k) => k.filter(Boolean).join(' ')),
  bestatter: ['Bestattungshaus Ruhfeld GmbH', 'Bestattungen Wilms & Sohn e.K.', 'Pietät Morgenroth GmbH'],
  buero: KUNDEN.filter(([n]) => /Kanzlei|Immobilien|Werbeagentur|Ingenieurbüro|Architekten/.test(n)).map((k) => k.filter(Boolean).join(' ')),
};

function beleg(r, i) {
  const f = FIRMEN[[0, 2, 1, 1, 2][i]];
  const geld = f.geld;
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Friedhofstraße', 'Marktplatz', 'Blumenstraße', 'Am Rosengarten'])} ${r.zahl(1, 40)}`;
  const art = ['hotel', 'bestatter', 'buero', 'feier', 'hotel'][i];
  const kunde = r.wahl(art === 'feier' ? KUNDEN_ART.buero : KUNDEN_ART[art]);
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const positionen = [];
  const reihen = [];
  const satzText = (satz) => (f.schluessel ? (satz === 7 ? 'B' : 'A') : `${satz} %`);
  const zeile = (text, menge, einheit, preis, satz) => {
    const p = { text, menge, einheit, preis, netto: netto(menge, preis), satz };
    positionen.push(p);
    reihen.push({ hoehe: text.length > 46 ? 2.1 : 1.2, netto: p.netto, html: `<tr><td>${esc(text)}</td><td class="r">${dezimal(menge, Number.isInteger(menge) ? 0 : 1)}</td><td>${einheit}</td><td class="r">${geld(preis)}</td><td class="m">${satzText(satz)}</td><td class="r">${geld(p.netto)}</td></tr>` });
  };
  const kopfReihe = (text) => reihen.push({ hoehe: 1.4, html: `<tr class="lief"><td colspan="6">${text}</td></tr>` });
  let satz = '';
  let anzahlung = 0;
  if (art === 'hotel') {
    const monatsAnfang = tageNach(d, -(Number(d.iso.slice(8)) + 27));
    const monat = monatsAnfang.iso.slice(0, 7);
    const lieferungen = i === 4 ? 9 : 4;
    let tag = r.zahl(1, 3);
    for (let l = 0; l < lieferungen && tag <= 28; l++, tag += r.zahl(3, 7)) {
      const t = { iso: `${monat}-${String(tag).padStart(2, '0')}`, de: `${String(tag).padStart(2, '0')}.${monat.slice(5)}.${monat.slice(0, 4)}` };
      kopfReihe(`Lieferung ${datumsform(t, f.datum)}${r.ja(0.4) ? ` · Lieferschein ${r.zahl(300, 999)}` : ''}`);
      zeile('Empfangsgesteck Rezeption, saisonal', 1, 'Stk', r.wahl([8900, 12500, 14900]), 7);
      zeile('Tischsträußchen Restaurant', r.zahl(8, 24), 'Stk', r.wahl([450, 590, 650]), 7);
      if (r.ja(0.4)) zeile('Rosen Red Naomi, 60 cm', r.zahl(2, 6) * 10, 'Stk', r.wahl([195, 220]), 7);
      if (r.ja(0.3)) zeile('Orchidee Phalaenopsis 2-Trieber im Übertopf', r.zahl(1, 4), 'Stk', 2890, 7);
      if (r.ja(0.25)) zeile('Übertopf Keramik anthrazit Ø 14 cm', r.zahl(1, 4), 'Stk', 1250, 19);
      zeile('Lieferung und Austausch der Vasenfüllung', 1, 'psch', 1500, 7);
    }
    if (i === 4) zeile('Gutschrift Reklamation Tischsträußchen (welk geliefert)', -r.zahl(4, 10), 'Stk', 590, 7);
  } else if (art === 'bestatter') {
    const name = r.wahl(['Erna Feldhaus', 'Karl-Heinz Rieger', 'Margarete Olbrich', 'Günter Sievers']);
    satz = `Trauerfloristik zur Beisetzung von ${name} am ${datumsform(tageNach(d, -r.zahl(2, 10)), 'de')}, Friedhof ${esc(r.wahl(['Ohlsdorf', 'am Waldrand', 'St. Johannis']))}:`;
    zeile('Sargbukett rund, weiße Rosen und Eukalyptus', 1, 'Stk', r.wahl([22000, 26500, 31000]), 7);
    zeile('Trauerkranz Ø 60 cm, Koniferen und Chrysanthemen', r.zahl(1, 3), 'Stk', r.wahl([12900, 14900]), 7);
    zeile('Urnenschmuck Kranz klein', 1, 'Stk', 6500, 7);
    zeile('Trauerschleife 100 mm, bedruckt mit Widmung', r.zahl(2, 5), 'Stk', 1850, 19);
    if (r.ja(0.6)) zeile('Grabgesteck auf Steckschaum', r.zahl(1, 3), 'Stk', 4500, 7);
    zeile('Anlieferung und Aufbau in der Trauerhalle', 1, 'psch', 3500, 19);
  } else if (art === 'buero') {
    const monat = datumsform(tageNach(d, -Number(d.iso.slice(8))), 'de').slice(3);
    satz = `Raumbegrünung nach Pflegevertrag Nr. PV-${r.zahl(100, 999)}, Leistungszeitraum ${monat}:`;
    for (const etage of ['Empfang und Foyer', '1. Obergeschoss', 'Besprechungsräume']) {
      kopfReihe(etage);
      zeile(`Miete Hydrokulturpflanze ${r.wahl(['Ficus lyrata 150 cm', 'Strelitzia nicolai 180 cm', 'Sansevieria 90 cm', 'Kentia-Palme 160 cm'])} inkl. Gefäß`, r.zahl(2, 8), 'Stk', r.wahl([1250, 1600, 1950]), 19);
      zeile('Pflege (Wässern, Düngen, Rückschnitt)', r.zahl(2, 6) / 2, 'Std', 4800, 19);
    }
    zeile('Ersatzpflanze Zamioculcas 70 cm (Austausch)', r.zahl(1, 2), 'Stk', 4900, 7);
  } else {
    satz = `Dekoration Ihrer ${r.wahl(['Sommerfeier', 'Weihnachtsfeier', 'Jubiläumsfeier'])} am ${tageNach(d, -r.zahl(2, 12)).de} im ${esc(r.wahl(['Kesselhaus', 'Hotel am Stadtpark', 'Gut Rehwinkel']))} laut Angebot:`;
    zeile('Tischgesteck lang, Sommerblüher in Zinkschale', r.zahl(10, 30), 'Stk', r.wahl([3500, 4200]), 7);
    zeile('Bodenvase Buffet mit Rittersporn und Hortensien', r.zahl(2, 4), 'Stk', 14900, 7);
    zeile('Miete Leihgefäße Glas (Zylinder 40 cm)', r.zahl(10, 30), 'Stk', 350, 19);
    zeile('Aufbau und Abbau Dekoration, 2 Floristinnen', r.zahl(6, 14) / 2, 'Std', 5200, 19);
    zeile('Anlieferung und Abholung mit Kühlfahrzeug', 1, 'psch', 6500, 19);
    anzahlung = r.zahl(3, 8) * 10000;
  }
  const rabatt = art === 'buero' ? 5 : 0;
  const s = summen(positionen, { rabatt, abzug: anzahlung });
  const nummer = [`${r.zahl(1000, 4999)}`, `WG-${r.zahl(10000, 99999)}`, `${d.iso.slice(2, 4)}/${r.zahl(100, 999)}`][FIRMEN.indexOf(f)];
  const konto = iban(r);
  const ust = ustId(r);
  const steuernummer = `${r.zahl(10, 99)}/${r.zahl(100, 999)}/${r.zahl(10000, 99999)}`;
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ...(f.ustId ? { ustIdNr: ust } : {}) }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const kopf = `<tr><th>Artikel / Leistung</th><th class="r">Menge</th><th>Einh.</th><th class="r">Einzelpreis</th><th class="m">${f.schluessel ? 'St.' : 'USt.'}</th><th class="r">Betrag</th></tr>`;
  const teile = blaetterMitUebertrag(reihen, {
    erste: 34, weitere: 50, reserve: 16,
    uebertrag: (b) => `<tr class="ue"><td colspan="5">Übertrag</td><td class="r">${geld(b)}</td></tr>`,
    vortrag: (b) => `<tr class="ue"><td colspan="5">Übertrag</td><td class="r">${geld(b)}</td></tr>`,
  });
  const kopfzeile = `<div class="kopf"><div class="marke">${esc(f.marke)}</div><div class="zeile">${esc(f.zeile)}</div><div class="kontakt">${esc(strasse)} · ${plz} ${esc(ort)} · Telefon 0${r.zahl(300, 999)} ${r.zahl(10000, 99999)}</div></div>`;
  const fuss = `<div class="fuss"><div>${esc(f.name)}<br>${f.name.includes('e.K.') ? 'Inhaberin: Floristmeisterin Anja Schönfeld' : f.name.includes('OHG') ? 'Gesellschafter: Hinrich und Maren Carstensen' : 'Geschäftsführerin: Leonie Brandt'}<br>${esc(strasse)}, ${plz} ${esc(ort)}</div><div>${f.ustId ? `Amtsgericht ${esc(ort)} HR${f.name.includes('OHG') ? 'A' : 'B'} ${r.zahl(1000, 99999)}<br>USt-IdNr. ${ust}` : `Steuernummer ${steuernummer}<br>Finanzamt ${esc(ort)}`}</div><div>${esc(r.wahl(['Sparkasse', 'Volksbank eG', 'GLS Bank']))}<br>IBAN ${ibanGruppen(konto)}</div></div>`;
  const steuerZeilen = s.steuern.map((t) => `<tr><td>${f.schluessel ? (t.satz === 7 ? 'B: ' : 'A: ') : ''}${t.satz} % USt. auf ${geld(t.basis)}</td><td class="r">${geld(t.steuer)}</td></tr>`).join('');
  const summenZeilen = [
    `<tr><td>${rabatt ? 'Summe' : 'Nettobetrag'}</td><td class="r">${geld(s.positionsSumme)}</td></tr>`,
    ...(rabatt ? [`<tr><td>abzgl. ${rabatt} % Stammkundenrabatt</td><td class="r">${geld(-s.nachlass)}</td></tr>`, `<tr><td>Nettobetrag</td><td class="r">${geld(s.netto)}</td></tr>`] : []),
    steuerZeilen,
    `<tr class="end"><td>Rechnungsbetrag</td><td class="r">${geld(s.brutto)}</td></tr>`,
    ...(anzahlung ? [`<tr><td>abzgl. Anzahlung vom ${tageNach(d, -r.zahl(20, 40)).de}</td><td class="r">${geld(-anzahlung)}</td></tr>`, `<tr class="end"><td>Restbetrag</td><td class="r">${geld(s.zahlbetrag)}</td></tr>`] : []),
  ];
  const titel = art === 'hotel' ? `Sammelrechnung ${datumsform(tageNach(d, -(Number(d.iso.slice(8)) + 1)), 'lang').replace(/^\d+\. /, '')}` : 'Rechnung';
  const html = seite(
    `body { font-size: 8.6pt; } .blatt { height: 297mm; overflow: hidden; page-break-after: always; } .fuss > div:last-child { white-space: nowrap; }
.kopf { text-align: center; font-family: 'DejaVu Serif', serif; border-bottom: 0.6pt solid ${f.farbe}; padding-bottom: 2mm; } .marke { font-size: 21pt; color: ${f.farbe}; } .zeile { font-style: italic; font-size: 8.5pt; color: ${f.farbe}; } .kontakt { font-size: 7.2pt; margin-top: 1mm; }
.adr { margin-top: 10mm; height: 30mm; line-height: 1.45; } .absender { font-size: 6.2pt; margin-bottom: 2mm; } .rechts { position: absolute; right: 20mm; top: 46mm; font-size: 8.2pt; line-height: 1.55; text-align: right; }
h1 { font-family: 'DejaVu Serif', serif; font-size: 13pt; font-weight: normal; margin: 3mm 0 2mm; color: ${f.farbe}; } th { font-size: 7.8pt; border-bottom: 0.8pt solid ${f.farbe}; } td.r { white-space: nowrap; } td.m, th.m { text-align: center; white-space: nowrap; }
tr.lief td { font-style: italic; padding-top: 2.2mm; color: ${f.farbe}; } tr.ue td { font-weight: bold; border-top: 0.5pt solid #333; } .summen { width: 92mm; } .summen .end td { font-weight: bold; border-top: 0.8pt solid #111; } .schluessel { font-size: 7.2pt; margin-top: 1mm; } .folge { margin: 3mm 0; font-size: 7.5pt; }`,
    `<div class="blatt">
${kopfzeile}
<div class="adr"><div class="absender">${esc(f.marke)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<div class="rechts">Rg.-Nr.: ${nummer}<br>Kd.-Nr.: ${r.zahl(100, 2999)}<br>Datum: ${datumsform(d, f.datum)}</div>
<h1>${titel}</h1>
${satz ? `<p>${satz}</p>` : ''}
<table>${kopf}${teile[0]}</table>${teile.slice(1).map((t, n) => `${fuss}</div><div class="blatt">${kopfzeile}<p class="folge">Rg.-Nr. ${nummer} · Seite ${n + 2}</p><table>${kopf}${t}</table>`).join('')}
${f.schluessel ? '<div class="schluessel">St.: A = 19 % USt. · B = 7 % USt.</div>' : ''}
<table class="summen">${summenZeilen.join('')}</table>
<p>Zahlbar innerhalb von ${r.wahl([8, 10, 14])} Tagen ohne Abzug. Vielen Dank für Ihren Auftrag!</p>
${fuss}
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'floristik', beleg };
