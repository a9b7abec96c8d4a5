#!/usr/bin/env node
// Writes a measurement set of German invoices in the layouts that billing
// programs print, from invoice records whose truth is known here: each record
// becomes HTML in one of the layouts below, printed to PDF by Debian's headless
// Chromium (the printing the program uses), and its truth is written as an
// invoice record (JSON of `Daten`) beside it. The set is the same on every run
// (a fixed seed), so measured shares can only change with the recognition.
//
//   node erzeugen.mjs --ausgabe ORDNER [--html] [--scan [--je-layout N]]
//
// ORDNER/pdf/NAME.pdf is the printed invoice, ORDNER/soll/NAME.json its truth;
// with --html the HTML is kept as ORDNER/html/NAME.html. With --scan each page
// is printed as a grey picture about 200 dpi, tilted by 0.35 to 1 degree, as a
// scanner gives it, so that reading takes the OCR road (slow: not part of the
// test command); --je-layout limits the invoices per layout.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs } from 'node:util';

import { browserStarten } from '../../../frontend/werkzeuge/pruefstand.mjs';

// ---------------------------------------------------------------- random

function zufall(saat) {
  let a = saat >>> 0;
  const naechste = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return {
    zahl: (von, bis) => von + Math.floor(naechste() * (bis - von + 1)),
    wahl: (liste) => liste[Math.floor(naechste() * liste.length)],
    ja: (anteil) => naechste() < anteil,
  };
}

// ---------------------------------------------------------------- pools

const FIRMEN = [
  ['Brandt & Söhne', 'GmbH'], ['Kessler Haustechnik', 'GmbH'], ['Nordlicht Medien', 'GmbH & Co. KG'],
  ['Weber Büroausstattung', 'KG'], ['Hansen Logistik', 'AG'], ['Elektro Zimmermann', 'e.K.'],
  ['Lindenhof Feinkost', 'GmbH'], ['Schreinerei Albers', 'GmbH'], ['Datenwerk Systeme', 'GmbH'],
  ['Rheinland Papier', 'OHG'], ['Gerber Werkzeuge', 'GmbH'], ['Sonnenberg Getränke', 'GmbH'],
  ['Malerbetrieb Krüger', 'GmbH'], ['Vogel Gartenbau', 'GmbH & Co. KG'], ['Alpha Druck', 'UG (haftungsbeschränkt)'],
  ['Fischer Sanitär', 'GmbH'], ['Hofmann Stahlbau', 'AG'], ['Berger Elektronik', 'GmbH'],
];
const KUNDEN = [
  ['Hotel Sonnenhof', 'GmbH'], ['Stadtwerke Uelzen', 'GmbH'], ['Praxis Dr. Lange', ''],
  ['Bäckerei Wolf', 'GmbH'], ['Autohaus Meier', 'GmbH & Co. KG'], ['Kanzlei Roth und Partner', 'mbB'],
  ['Gasthaus zur Linde', 'GmbH'], ['Immobilien Schulte', 'GmbH'], ['Klinikum Nordheide', 'gGmbH'],
  ['Sportverein Blau-Weiß', 'e.V.'], ['Möbelhaus Keller', 'KG'], ['Ingenieurbüro Pohl', 'GmbH'],
  ['Getränkemarkt Busch', 'e.K.'], ['Zahnarztpraxis Yilmaz', ''], ['Werbeagentur Funke', 'GmbH'],
  ['Pflegedienst Sonnenschein', 'GmbH'], ['Brauerei Hartmann', 'AG'], ['Landhaus Kramer', 'GmbH'],
  ['Hotel am Stadtpark', 'GmbH'], ['Gärtnerei zur Linde', 'e.K.'], ['Architekten Vogt und Partner', 'mbB'],
];
const PERSONEN = ['Jana Roth', 'Tobias Wendt', 'Miriam Schäfer', 'Lukas Brenner', 'Sophie Adler', 'Felix Hartung'];
const ABTEILUNGEN = ['Einkauf', 'Buchhaltung', 'Abteilung Verwaltung', 'Rechnungseingang', 'Haustechnik'];
const STRASSEN = ['Hauptstraße', 'Bahnhofstr.', 'Lindenweg', 'Am Markt', 'Industriestraße', 'Gartenstraße',
  'Schillerplatz', 'Mühlenweg', 'Kirchgasse', 'Rosenallee', 'Hafenstraße', 'Am Ring'];
const ORTE = [['20095', 'Hamburg'], ['80331', 'München'], ['50667', 'Köln'], ['01067', 'Dresden'],
  ['29525', 'Uelzen'], ['70173', 'Stuttgart'], ['04109', 'Leipzig'], ['28195', 'Bremen'],
  ['90402', 'Nürnberg'], ['44135', 'Dortmund'], ['24103', 'Kiel'], ['65183', 'Wiesbaden']];
const BANKEN = ['Sparkasse', 'Volksbank', 'Commerzbank', 'Deutsche Bank', 'GLS Bank'];
const WAREN = [
  ['Kopierpapier A4, 80 g', 'Karton'], ['Toner schwarz', 'Stück'], ['Bürostuhl Comfort', 'Stück'],
  ['Schreibtischleuchte LED', 'Stück'], ['Mineralwasser 0,7 l', 'Kiste'], ['Apfelsaft naturtrüb', 'Kiste'],
  ['Kabelkanal 2 m', 'Stück'], ['Steckdose Unterputz', 'Stück'], ['Schrauben 4x40', 'Pack'],
  ['Wandfarbe weiß 10 l', 'Eimer'], ['Dübel 8 mm', 'Pack'], ['Laminat Eiche', 'm²'],
  ['Rohr Kupfer 15 mm', 'm'], ['Heizkörperventil', 'Stück'], ['Ordner breit', 'Stück'],
  ['Kaffeebohnen 1 kg', 'Beutel'], ['Servietten weiß', 'Pack'], ['Netzwerkkabel 5 m', 'Stück'],
];
const LEISTUNGEN = [
  ['Montage vor Ort', 'Std.'], ['Beratung und Planung', 'Std.'], ['Anfahrtspauschale', 'Psch.'],
  ['Wartung Heizungsanlage', 'Std.'], ['Entsorgung Altmaterial', 'Psch.'], ['Malerarbeiten Flur', 'm²'],
  ['Programmierung Schnittstelle', 'Std.'], ['Gestaltung Flyer', 'Std.'], ['Lektorat', 'Std.'],
  ['Fotografie Produktbilder', 'Std.'], ['Schulung Mitarbeiter', 'Tag'], ['Elektroinstallation Küche', 'Std.'],
];
const ABSCHNITTE = ['Elektroarbeiten', 'Sanitärarbeiten', 'Malerarbeiten', 'Material', 'Demontage', 'Trockenbau'];

// ---------------------------------------------------------------- money

const cent = (n) => (n / 100).toFixed(2);
function betrag(c) {
  const neg = c < 0;
  const [ganz, rest] = (Math.abs(c) / 100).toFixed(2).split('.');
  return `${neg ? '-' : ''}${ganz.replace(/\B(?=(\d{3})+(?!\d))/g, '.')},${rest}`;
}
const menge = (m) => (Number.isInteger(m) ? String(m) : String(m).replace('.', ','));
const runden = (x) => Math.round(x + Number.EPSILON * Math.sign(x));

function ustId(r) {
  const ziffern = [r.zahl(1, 9)];
  while (ziffern.length < 8) ziffern.push(r.zahl(0, 9));
  let produkt = 10;
  for (const d of ziffern) {
    let summe = (d + produkt) % 10;
    if (summe === 0) summe = 10;
    produkt = (2 * summe) % 11;
  }
  let pruef = 11 - produkt;
  if (pruef === 10) pruef = 0;
  return `DE${ziffern.join('')}${pruef}`;
}

function iban(r) {
  let bban = '';
  for (let i = 0; i < 18; i++) bban += r.zahl(0, 9);
  const rest = BigInt(`${bban}131400`) % 97n;
  return `DE${String(98n - rest).padStart(2, '0')}${bban}`;
}
const ibanGruppen = (i) => i.replace(/(.{4})/g, '$1 ').trim();

// ---------------------------------------------------------------- records

function firma(r, pool) {
  const [name, form] = r.wahl(pool);
  const [plz, ort] = r.wahl(ORTE);
  return {
    name: form ? `${name} ${form}` : name,
    strasse: `${r.wahl(STRASSEN)} ${r.zahl(1, 120)}`,
    plz,
    ort,
  };
}

function datum(r) {
  const j = r.zahl(2022, 2025);
  const m = r.zahl(1, 12);
  const t = r.zahl(1, 28);
  const iso = `${j}-${String(m).padStart(2, '0')}-${String(t).padStart(2, '0')}`;
  return { iso, de: `${String(t).padStart(2, '0')}.${String(m).padStart(2, '0')}.${j}` };
}

// One invoice record: items with exact cents, VAT per rate, totals. `art`
// chooses the goods (waren/leistung/gemischt), `saetze` the VAT rates.
function rechnung(r, { anzahl, art = 'gemischt', saetze = [19], rabatt = false, klein = false, person = false }) {
  const verkaeufer = person ? { ...firma(r, FIRMEN), name: r.wahl(PERSONEN) } : firma(r, FIRMEN);
  let kaeufer = firma(r, KUNDEN);
  while (kaeufer.name === verkaeufer.name) kaeufer = firma(r, KUNDEN);
  const positionen = [];
  for (let i = 0; i < anzahl; i++) {
    const waren = art === 'waren' || (art === 'gemischt' && r.ja(0.6));
    const [text, einheit] = r.wahl(waren ? WAREN : LEISTUNGEN);
    const m = einheit === 'Std.' && r.ja(0.4) ? r.zahl(1, 20) / 2 : r.zahl(1, waren ? 40 : 12);
    const preis = r.zahl(150, waren ? 25000 : 12000);
    const rabattProzent = rabatt && r.ja(0.4) ? r.wahl([3, 5, 10]) : 0;
    const brutto = runden(m * preis);
    const netto = runden(brutto - (brutto * rabattProzent) / 100);
    positionen.push({
      nr: String(i + 1),
      artikel: `${r.wahl(['A', 'B', 'K', 'M'])}${r.zahl(10000, 99999)}`,
      text,
      einheit,
      menge: m,
      preis,
      rabatt: rabattProzent,
      netto,
      satz: klein ? 0 : r.wahl(saetze),
    });
  }
  const steuern = [];
  for (const satz of [...new Set(positionen.map((p) => p.satz))].sort((a, b) => b - a)) {
    const basis = positionen.filter((p) => p.satz === satz).reduce((s, p) => s + p.netto, 0);
    steuern.push({ satz, basis, steuer: runden((basis * satz) / 100) });
  }
  const netto = positionen.reduce((s, p) => s + p.netto, 0);
  const steuer = steuern.reduce((s, t) => s + t.steuer, 0);
  const d = datum(r);
  return {
    verkaeufer: { ...verkaeufer, ustIdNr: klein ? '' : ustId(r), steuernummer: `${r.zahl(10, 99)}/${r.zahl(100, 999)}/${r.zahl(10000, 99999)}` },
    kaeufer,
    abteilung: r.ja(0.5) ? r.wahl(ABTEILUNGEN) : '',
    nummer: '',
    datum: d,
    kundennummer: String(r.zahl(10000, 99999)),
    positionen,
    steuern,
    netto,
    steuer,
    brutto: netto + steuer,
    iban: iban(r),
    bank: r.wahl(BANKEN),
    klein,
  };
}

function soll(re) {
  return {
    nummer: re.nummer,
    datum: re.datum.iso,
    verkaeufer: { name: re.verkaeufer.name, ...(re.verkaeufer.ustIdNr ? { ustIdNr: re.verkaeufer.ustIdNr } : {}) },
    kaeufer: { name: re.kaeufer.name },
    summen: { netto: cent(re.netto), steuer: cent(re.steuer), brutto: cent(re.brutto), zahlbetrag: cent(re.brutto) },
    zahlung: { iban: re.iban },
    positionen: re.positionen.map((p) => ({ netto: cent(p.netto) })),
  };
}

// ---------------------------------------------------------------- HTML

const esc = (s) => String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

const GRUND = `
@page { size: A4; margin: 0; }
* { box-sizing: border-box; }
body { margin: 0; font-family: 'DejaVu Sans', sans-serif; font-size: 9.5pt; color: #111; }
.blatt { position: relative; width: 210mm; min-height: 297mm; padding: 15mm 20mm 30mm 25mm; }
table { border-collapse: collapse; width: 100%; }
th { text-align: left; font-weight: bold; border-bottom: 1px solid #444; padding: 1.5mm 1.5mm; }
td { padding: 1.2mm 1.5mm; vertical-align: top; }
.r { text-align: right; }
.klein { font-size: 7.5pt; color: #333; white-space: nowrap; }
.fuss { position: absolute; left: 25mm; right: 20mm; bottom: 10mm; font-size: 7.5pt; color: #333;
        display: flex; justify-content: space-between; border-top: 1px solid #999; padding-top: 2mm; }
.summen { width: 80mm; margin-left: auto; margin-top: 4mm; }
.summen td { padding: 0.8mm 1.5mm; }
h1 { font-size: 15pt; margin: 0 0 4mm 0; }
`;

function seite(stil, inhalt) {
  return `<!doctype html><html lang="de"><head><meta charset="utf-8"><title>Rechnung</title><style>${GRUND}${stil}</style></head><body>${inhalt}</body></html>`;
}

const anschriftZeilen = (p) => [esc(p.strasse), `${esc(p.plz)} ${esc(p.ort)}`];

function fussBank(re) {
  const v = re.verkaeufer;
  return `<div class="fuss">
  <div>${esc(v.name)}<br>${esc(v.strasse)}<br>${esc(v.plz)} ${esc(v.ort)}</div>
  <div>${v.ustIdNr ? `USt-IdNr.: ${v.ustIdNr}<br>` : ''}Steuernummer: ${v.steuernummer}<br>Amtsgericht ${esc(v.ort)}</div>
  <div>${esc(re.bank)}<br>IBAN: ${ibanGruppen(re.iban)}<br>BIC: ${re.bank.slice(0, 4).toUpperCase()}DEXX</div>
</div>`;
}

// Wordings of the totals that billing programs print, one drawn per invoice.
function summenWorte(r) {
  return {
    netto: r.wahl(['Nettobetrag', 'Summe netto', 'Zwischensumme', 'Netto', 'Warenwert', 'Gesamt netto']),
    brutto: r.wahl(['Rechnungsbetrag', 'Gesamtbetrag', 'Endbetrag', 'Gesamtsumme', 'Bruttobetrag', 'Zu zahlen', 'Gesamt brutto']),
    ust: r.wahl([
      (s) => `zzgl. ${s} % USt`,
      (s) => `zzgl. ${s} % MwSt.`,
      (s) => `${s} % Umsatzsteuer`,
      (s) => `MwSt. ${s} %`,
      (s) => `+ ${s} % MwSt.`,
      (s) => `Umsatzsteuer ${s},00 %`,
    ]),
  };
}

function summenBlock(re, { netto = 'Nettobetrag', brutto = 'Rechnungsbetrag', ust = (s) => `zzgl. ${s} % USt` } = {}) {
  const steuerZeilen = re.klein
    ? ''
    : re.steuern.map((s) => `<tr><td>${ust(s.satz, s.basis)}</td><td class="r">${betrag(s.steuer)} €</td></tr>`).join('');
  return `<table class="summen">
<tr><td>${netto}</td><td class="r">${betrag(re.netto)} €</td></tr>
${steuerZeilen}
<tr><td><b>${brutto}</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr>
</table>`;
}

// 1. DIN 5008 letter: letterhead, sender line over the address window, the
// buyer with a department line, an information block on the right.
function din5008(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const nrLabel = r.wahl(['Rechnungsnummer', 'Rechnungs-Nr.', 'Rechnung Nr.']);
  const datLabel = r.wahl(['Rechnungsdatum', 'Datum']);
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.nr}</td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  return seite(
    `.kopf { text-align: right; font-size: 16pt; font-weight: bold; height: 27mm; }
     .fenster { position: absolute; top: 45mm; left: 25mm; width: 85mm; }
     .absender { font-size: 7pt; text-decoration: underline; margin-bottom: 3mm; white-space: nowrap; }
     .info { position: absolute; top: 50mm; left: 125mm; width: 70mm; }
     .info td { padding: 0.5mm 1mm; }
     .haupt { margin-top: 85mm; }`,
    `<div class="blatt">
<div class="kopf">${esc(v.name)}<div class="klein" style="font-weight:normal">${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div></div>
<div class="fenster">
  <div class="absender">${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
  ${r.ja(0.3) ? 'Firma<br>' : ''}${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${anschriftZeilen(k).join('<br>')}
</div>
<table class="info" style="width:70mm">
<tr><td>${nrLabel}:</td><td>${re.nummer}</td></tr>
<tr><td>${datLabel}:</td><td>${re.datum.de}</td></tr>
<tr><td>Kundennummer:</td><td>${re.kundennummer}</td></tr>
</table>
<div class="haupt">
<h1>Rechnung</h1>
<p>Sehr geehrte Damen und Herren,<br>für unsere Lieferungen und Leistungen berechnen wir Ihnen:</p>
<table><tr><th>Pos.</th><th>Bezeichnung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Einzelpreis</th><th class="r">Gesamt</th></tr>
${zeilen}</table>
${summenBlock(re, summenWorte(r))}
<p>Zahlbar innerhalb von 14 Tagen ohne Abzug.</p>
</div>
${fussBank(re)}
</div>`,
  );
}

// 2. Key-value lists: a title line with the type code, headed party blocks
// with "Name:", "Anschrift:" in a second column, an item table whose header
// carries the article number as a stacked sub-label and whose rows span two
// lines.
function schluesselWert(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const kaeuferTitel = r.wahl(['Käufer/Leistungsempfänger', 'Käufer', 'Leistungsempfänger']);
  const block = (titel, p, mitId) => `
<div class="block"><div class="titel">${titel}</div>
<table class="kv">
<tr><td>Name:</td><td>${esc(p.name)}</td></tr>
<tr><td>Anschrift:</td><td>${esc(p.strasse)}<br>${p.plz} ${esc(p.ort)}<br>DE</td></tr>
${mitId && p.ustIdNr ? `<tr><td>USt.-Id.-Nr.:</td><td>${p.ustIdNr}</td></tr>` : ''}
</table></div>`;
  // Half of them stack two header rows over each other and print each item
  // over two lines: number and article first, description and amounts below.
  const gestapelt = r.ja(0.5);
  const zeilen = re.positionen
    .map((p) =>
      gestapelt
        ? `<tr class="oben"><td>${p.nr}</td><td class="klein">Art.-Nr. ${p.artikel}</td><td></td><td></td><td></td><td></td><td></td></tr>
<tr><td></td><td>${esc(p.text)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${p.satz} %</td><td class="r">${betrag(p.netto)}</td></tr>`
        : `<tr class="oben"><td></td><td class="klein">${p.artikel}</td><td></td><td></td><td></td><td></td></tr>
<tr><td>${p.nr}</td><td>${esc(p.text)}</td><td class="r">${betrag(p.preis)} €</td><td class="r">${menge(p.menge)} ${esc(p.einheit)}</td><td class="r">${p.satz} %</td><td class="r">${betrag(p.netto)} €</td></tr>`,
    )
    .join('');
  const kopf = gestapelt
    ? `<tr><th class="sub">Pos</th><th class="sub">Artikel-Nr.</th><th class="sub r">Netto-</th><th class="sub r"></th><th class="sub"></th><th class="sub r">Steuer-</th><th class="sub r">Netto-</th></tr>
<tr><th></th><th>Beschreibung</th><th class="r">preis</th><th class="r">Menge</th><th>Einheit</th><th class="r">satz</th><th class="r">betrag</th></tr>`
    : `<tr><th class="sub"></th><th class="sub">Artikel-Nr.</th><th class="sub"></th><th class="sub"></th><th class="sub"></th><th class="sub"></th></tr>
<tr><th>Pos</th><th>Beschreibung</th><th class="r">Nettopreis</th><th class="r">Menge</th><th class="r">Steuersatz</th><th class="r">Nettobetrag</th></tr>`;
  const steuer = re.steuern
    .map((s) => `<tr><td>${s.satz} %</td><td class="r">${betrag(s.basis)} €</td><td class="r">${betrag(s.steuer)} €</td></tr>`)
    .join('');
  const code = r.wahl(['Handelsrechnung (380)', 'Rechnung (380)']);
  return seite(
    `.block { margin-bottom: 5mm; } .titel { font-weight: bold; border-bottom: 1px solid #999; margin-bottom: 1mm; }
     .kv td:first-child { width: 40mm; color: #333; } .kv td { padding: 0.4mm 1mm; }
     tr.oben td { padding-bottom: 0; } th.sub { border-bottom: none; font-weight: normal; font-size: 8pt; padding-bottom: 0; }`,
    `<div class="blatt">
<h1>${code} Nr. ${re.nummer} vom ${re.datum.de}</h1>
${block('Verkäufer', v, true)}
${block(kaeuferTitel, k, false)}
<table>${kopf}
${zeilen}</table>
<table class="summen">
<tr><td>Summe Nettobeträge</td><td class="r">${betrag(re.netto)} €</td></tr>
<tr><td>Summe Umsatzsteuer</td><td class="r">${betrag(re.steuer)} €</td></tr>
<tr><td><b>Gesamtbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr>
<tr><td><b>Fälliger Betrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr>
</table>
<p><b>Umsatzsteueraufschlüsselung</b></p>
<table style="width:110mm"><tr><th>Steuersatz</th><th class="r">Nettobetrag</th><th class="r">Steuerbetrag</th></tr>${steuer}</table>
<p>Zahlungsbedingungen: zahlbar sofort ohne Abzug auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}</p>
${fussBank(re)}
</div>`,
  );
}

// 3. Seller and buyer boxes side by side under their labels; a table without
// position numbers but with a discount column.
function nebeneinander(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const [vl, kl] = r.wahl([
    ['Rechnungssteller', 'Rechnungsempfänger'],
    ['Lieferant', 'Kunde'],
    ['Auftragnehmer', 'Auftraggeber'],
    ['Von:', 'An:'],
    ['Rechnung von', 'Rechnung an'],
  ]);
  const nrLabel = r.wahl(['Beleg-Nr.', 'Rechnungsnummer', 'Belegnummer']);
  const datLabel = r.wahl(['Belegdatum', 'Rechnungsdatum']);
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.artikel}</td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${p.rabatt ? `${p.rabatt} %` : ''}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  return seite(
    `.boxen { display: flex; gap: 10mm; margin: 8mm 0 6mm 0; } .box { flex: 1; border: 1px solid #888; padding: 3mm; }
     .box .l { font-size: 8pt; font-weight: bold; margin-bottom: 1mm; }`,
    `<div class="blatt">
<h1>Rechnung</h1>
<div class="boxen">
<div class="box"><div class="l">${vl}</div>${esc(v.name)}<br>${anschriftZeilen(v).join('<br>')}</div>
<div class="box"><div class="l">${kl}</div>${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
</div>
<table style="width:90mm"><tr><td>${nrLabel}:</td><td>${re.nummer}</td></tr><tr><td>${datLabel}:</td><td>${re.datum.de}</td></tr></table>
<br>
<table><tr><th>Artikel</th><th>Bezeichnung</th><th class="r">Menge</th><th class="r">Preis</th><th class="r">Rabatt</th><th class="r">Betrag</th></tr>
${zeilen}</table>
${summenBlock(re, summenWorte(r))}
${fussBank(re)}
</div>`,
  );
}

// 4. Craftsman's invoice: numbered sections with their subtotals, and a VAT
// table with rate, net, tax and gross.
function handwerk(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const abschnitte = [];
  let n = 0;
  const proAbschnitt = Math.ceil(re.positionen.length / 2);
  for (let i = 0; i < re.positionen.length; i += proAbschnitt) abschnitte.push(re.positionen.slice(i, i + proAbschnitt));
  // Half of them print each section as a table of its own under a heading.
  // Otherwise the headings are numbered, or plain names closed by "Summe NAME".
  const stil = r.zahl(0, 2);
  const getrennt = stil === 0;
  const ohneNummer = stil === 2;
  const kopf = '<tr><th>Pos.</th><th>Leistung</th><th class="r">Menge</th><th class="r">EP</th><th class="r">GP</th></tr>';
  let zeilen = '';
  abschnitte.forEach((liste, a) => {
    const name = esc(ABSCHNITTE[(a + re.positionen.length) % ABSCHNITTE.length]);
    if (getrennt) zeilen += `</table><h3 style="margin:4mm 0 1mm 0">${a + 1}. ${name}</h3><table>${kopf}`;
    else if (ohneNummer) zeilen += `<tr><td colspan="6" style="padding-top:4mm"><b>${name}</b></td></tr>`;
    else zeilen += `<tr><td colspan="6"><b>${a + 1}. ${name}:</b></td></tr>`;
    for (const p of liste) {
      n++;
      zeilen += `<tr><td>${a + 1}.${n}</td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)} ${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`;
    }
    n = 0;
    const summe = betrag(liste.reduce((s, p) => s + p.netto, 0));
    zeilen += getrennt || ohneNummer
      ? `<tr><td></td><td><i>Summe ${name}</i></td><td></td><td></td><td class="r"><i>${summe}</i></td></tr>`
      : `<tr><td></td><td><i>Summe Titel ${a + 1}</i></td><td></td><td></td><td class="r"><i>${summe}</i></td></tr>`;
  });
  if (getrennt) zeilen = zeilen.replace(/^<\/table>/, '');
  const steuer = re.steuern
    .map((s) => `<tr><td>${getrennt ? `USt ${s.satz} %` : `${s.satz},00 %`}</td><td class="r">${betrag(s.basis)}</td><td class="r">${betrag(s.steuer)}</td><td class="r">${betrag(s.basis + s.steuer)}</td></tr>`)
    .join('');
  return seite(
    `.kopf { display: flex; justify-content: space-between; margin-bottom: 12mm; }
     .absender { font-size: 7pt; border-bottom: 1px solid #666; display: inline-block; margin-bottom: 2mm; }`,
    `<div class="blatt">
<div class="kopf"><div style="font-size:18pt;font-weight:bold">${esc(v.name)}</div><div class="klein">Meisterbetrieb<br>Tel. 0${r.zahl(30, 999)} ${r.zahl(10000, 99999)}</div></div>
<div style="height:40mm">
<div class="absender">${esc(v.name)} | ${esc(v.strasse)} | ${v.plz} ${esc(v.ort)}</div><br>
${r.ja(0.5) ? 'Firma<br>' : ''}${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${anschriftZeilen(k).join('<br>')}
</div>
<h1>Rechnung Nr. ${re.nummer}</h1>
<p>Datum: ${re.datum.de} &nbsp;&nbsp; Kunden-Nr.: ${re.kundennummer}</p>
<p>Bauvorhaben: ${esc(k.strasse)}, ${esc(k.ort)}</p>
${getrennt ? '' : `<table>${kopf}`}
${zeilen}</table>
<table class="summen"><tr><td>Nettosumme</td><td class="r">${betrag(re.netto)} €</td></tr></table>
<table style="width:130mm;margin-top:4mm">${getrennt ? '<tr><th>Umsatzsteuer</th><th class="r">Nettobetrag</th><th class="r">Steuerbetrag</th><th class="r">Bruttobetrag</th></tr>' : '<tr><th>USt-Satz</th><th class="r">Netto</th><th class="r">USt</th><th class="r">Brutto</th></tr>'}${steuer}</table>
<table class="summen"><tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Bitte überweisen Sie den Betrag innerhalb von 10 Tagen.</p>
${fussBank(re)}
</div>`,
  );
}

// 5. A freelancer's minimal invoice: a person's name as the letterhead, a
// small business without VAT (or with it), hours and rate.
function freiberuf(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const zeilen = re.positionen
    .map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td class="r">${betrag(p.preis)} €</td><td class="r">${betrag(p.netto)} €</td></tr>`)
    .join('');
  const ende = re.klein
    ? `<table class="summen"><tr><td><b>Gesamtbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Gemäß § 19 UStG wird keine Umsatzsteuer berechnet.</p>`
    : summenBlock(re, { netto: 'Zwischensumme', brutto: 'Gesamt', ust: (s) => `USt ${s} %` });
  return seite(
    `.name { font-size: 20pt; letter-spacing: 1px; } .adr { margin: 18mm 0 12mm 0; }`,
    `<div class="blatt">
<div class="name">${esc(v.name)}</div>
<div>${r.wahl(['Grafikdesign', 'Softwareentwicklung', 'Übersetzungen', 'Fotografie'])}</div>
<div class="klein">${esc(v.strasse)} · ${v.plz} ${esc(v.ort)} · ${r.wahl(['Tel.', 'Telefon'])} 0${r.zahl(30, 999)} ${r.zahl(1000, 99999)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<p>${r.wahl(['Rechnung Nr.', 'Rechnungsnummer:', 'Rechnungsnr.'])} ${re.nummer}<br>${esc(v.ort)}, den ${re.datum.de}</p>
<table><tr><th>Leistung</th><th class="r">Stunden</th><th class="r">Satz</th><th class="r">Betrag</th></tr>${zeilen}</table>
${ende}
<p>Bankverbindung: ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}<br>${v.ustIdNr ? `USt-IdNr. ${v.ustIdNr}` : `Steuernummer ${v.steuernummer}`}</p>
</div>`,
  );
}

// 6. Wholesale invoice over two pages: many rows, a carried-over subtotal at
// the page break, the header repeated.
function grosshandel(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const teilung = Math.min(22, re.positionen.length - 3);
  const kopf = `<tr><th>Pos</th><th>Art.-Nr.</th><th>Bezeichnung</th><th class="r">Menge</th><th>ME</th><th class="r">E-Preis</th><th class="r">Betrag</th></tr>`;
  const zeile = (p) => `<tr><td>${p.nr}</td><td>${p.artikel}</td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`;
  const erste = re.positionen.slice(0, teilung);
  const uebertrag = erste.reduce((s, p) => s + p.netto, 0);
  const nrLabel = r.wahl(['Rechnungs-Nr.', 'Rechnungsnummer', 'Beleg-Nr.']);
  return seite(
    `.blatt { min-height: 297mm; height: 297mm; page-break-after: always; overflow: hidden; }
     .info td { padding: 0.3mm 1mm; } td { padding: 0.8mm 1.2mm; font-size: 8.5pt; }`,
    `<div class="blatt">
<div style="display:flex;justify-content:space-between">
<div><div class="klein">${esc(v.name)} - ${esc(v.strasse)} - ${v.plz} ${esc(v.ort)}</div><br>${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${anschriftZeilen(k).join('<br>')}</div>
<div style="text-align:right"><b style="font-size:14pt">${esc(v.name)}</b><br>${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}</div>
</div>
<h1 style="margin-top:10mm">Rechnung</h1>
<table class="info" style="width:100mm"><tr><td>${nrLabel}</td><td>${re.nummer}</td></tr><tr><td>Datum</td><td>${re.datum.de}</td></tr><tr><td>Kunden-Nr.</td><td>${re.kundennummer}</td></tr></table><br>
<table>${kopf}${erste.map(zeile).join('')}
<tr><td></td><td></td><td><b>Übertrag</b></td><td></td><td></td><td></td><td class="r"><b>${betrag(uebertrag)}</b></td></tr></table>
<div class="fuss"><div>Seite 1 von 2</div><div>${v.ustIdNr ? `USt-IdNr. ${v.ustIdNr}` : ''}</div></div>
</div>
<div class="blatt">
<p>${nrLabel} ${re.nummer} vom ${re.datum.de}</p>
<table>${kopf}
<tr><td></td><td></td><td><b>Übertrag</b></td><td></td><td></td><td></td><td class="r"><b>${betrag(uebertrag)}</b></td></tr>
${re.positionen.slice(teilung).map(zeile).join('')}</table>
${summenBlock(re, { netto: 'Warenwert netto', brutto: 'Endbetrag', ust: (s) => `+ ${s} % MwSt.` })}
<p>Zahlbar bis 30 Tage nach Rechnungsdatum.</p>
${fussBank(re).replace('<div class="fuss">', '<div class="fuss"><div>Seite 2 von 2</div>')}
</div>`,
  );
}

// 7. Credit note of the seller to its customer, with letterhead in the
// centre and the reference to the invoice it credits.
function gutschrift(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.nr}</td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)} ${esc(p.einheit)}</td><td class="r">${betrag(p.preis)} €</td><td class="r">${betrag(p.netto)} €</td></tr>`)
    .join('');
  return seite(
    `.mitte { text-align: center; font-size: 15pt; font-weight: bold; margin-bottom: 14mm; }`,
    `<div class="blatt">
<div class="mitte">${esc(v.name)}<div class="klein" style="font-weight:normal">${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div></div>
<div style="display:flex;justify-content:space-between;height:40mm">
<div><div class="klein">${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div><br>${r.ja(0.5) ? 'Firma<br>' : ''}${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${anschriftZeilen(k).join('<br>')}</div>
<div><table><tr><td>${r.wahl(['Gutschrift-Nr.', 'Gutschriftsnummer', 'Beleg-Nr.'])}</td><td>${re.nummer}</td></tr><tr><td>${r.wahl(['Gutschriftsdatum', 'Datum'])}</td><td>${re.datum.de}</td></tr><tr><td>Kunden-Nr.</td><td>${re.kundennummer}</td></tr></table></div>
</div>
<h1>Gutschrift</h1>
<p>Wir schreiben Ihnen folgende Beträge gut:</p>
<table><tr><th>Pos.</th><th>Bezeichnung</th><th class="r">Menge</th><th class="r">Einzelpreis</th><th class="r">Gesamtpreis</th></tr>${zeilen}</table>
${summenBlock(re, { ...summenWorte(r), brutto: r.wahl(['Gutschriftsbetrag', 'Gesamtbetrag', 'Betrag der Gutschrift']) })}
<p>Der Betrag wird auf Ihr Konto überwiesen.</p>
${fussBank(re)}
</div>`,
  );
}

// 8. Modern accounting print: the header data as a row of labels over a row
// of values, units and a VAT table with two rates, the parties as lists.
function kopfleiste(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.nr}</td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${p.satz} %</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  const steuer = re.steuern
    .map((s) => `<tr><td>USt ${s.satz} % auf ${betrag(s.basis)} EUR</td><td class="r">${betrag(s.steuer)} EUR</td></tr>`)
    .join('');
  return seite(
    `.leiste { display: flex; gap: 12mm; margin: 6mm 0; } .leiste div { font-size: 8pt; } .leiste b { display: block; font-size: 10pt; }
     .oben { display: flex; justify-content: space-between; }`,
    `<div class="blatt">
<div class="oben"><div><div class="klein">${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div><br>${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${anschriftZeilen(k).join('<br>')}</div>
<div style="text-align:right"><b style="font-size:13pt">${esc(v.name)}</b><br>${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}<br>${v.ustIdNr ? `USt-IdNr.: ${v.ustIdNr}` : ''}</div></div>
<h1 style="margin-top:14mm">Rechnung</h1>
<table style="width:120mm"><tr><td>Rechnungsnr.</td><td>Rechnungsdatum</td><td>Kundennr.</td></tr>
<tr><td>${re.nummer}</td><td>${re.datum.de}</td><td>${re.kundennummer}</td></tr></table>
<br>
<table><tr><th>Nr.</th><th>Artikel</th><th class="r">Anzahl</th><th>Einheit</th><th class="r">Preis</th><th class="r">USt</th><th class="r">Summe</th></tr>${zeilen}</table>
<table class="summen" style="width:95mm"><tr><td>Summe netto</td><td class="r">${betrag(re.netto)} EUR</td></tr>${steuer}
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} EUR</b></td></tr></table>
<p>Bitte überweisen Sie den Betrag auf IBAN ${ibanGruppen(re.iban)} (${esc(re.bank)}).</p>
${fussBank(re)}
</div>`,
  );
}

// 9. Construction invoice: a table whose sections are headed by "Titel"
// rows and closed by their subtotal, positions numbered per section, the net
// total and then a VAT table with rate, net, VAT and gross before the amount due.
function bau(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const teile = [];
  const je = Math.max(1, Math.ceil(re.positionen.length / 3));
  for (let i = 0; i < re.positionen.length; i += je) teile.push(re.positionen.slice(i, i + je));
  let zeilen = '';
  teile.forEach((liste, t) => {
    const titel = String(t + 1).padStart(2, '0');
    zeilen += `<tr><td><b>${titel}</b></td><td colspan="5"><b>${r.wahl(['Titel', 'Los', 'Gewerk'])} ${titel} ${esc(ABSCHNITTE[(t + re.positionen.length) % ABSCHNITTE.length])}</b></td></tr>`;
    liste.forEach((p, n) => {
      zeilen += `<tr><td>${titel}.${String(n + 1).padStart(3, '0')}</td><td>${esc(p.text)}<br><span class="klein">${esc(r.wahl(['inkl. Material und Kleinteile', 'nach Aufmaß', 'gemäß Angebot vom Vormonat']))}</span></td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`;
    });
    zeilen += `<tr><td></td><td colspan="4">Summe ${r.wahl(['Titel', 'Titel'])} ${titel}</td><td class="r">${betrag(liste.reduce((s, p) => s + p.netto, 0))}</td></tr>`;
  });
  const steuer = re.steuern
    .map((s) => `<tr><td>${s.satz} %</td><td class="r">${betrag(s.basis)}</td><td class="r">${betrag(s.steuer)}</td><td class="r">${betrag(s.basis + s.steuer)}</td></tr>`)
    .join('');
  return seite(
    `.absender { font-size: 7pt; white-space: nowrap; margin-bottom: 2mm; }`,
    `<div class="blatt">
<div style="display:flex;justify-content:space-between"><div style="font-size:17pt;font-weight:bold">${esc(v.name)}</div>
<div class="klein" style="text-align:right">${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}<br>${v.ustIdNr ? `USt-IdNr. ${v.ustIdNr}` : ''}</div></div>
<div style="margin-top:16mm;height:38mm">
<div class="absender">${esc(v.name)} – ${esc(v.strasse)} – ${v.plz} ${esc(v.ort)}</div>
${esc(k.name)}<br>${r.ja(0.5) ? `z. Hd. ${r.wahl(['Herrn', 'Frau'])} ${esc(r.wahl(PERSONEN))}<br>` : ''}${anschriftZeilen(k).join('<br>')}
</div>
<table style="width:95mm;margin-left:auto"><tr><td>${r.wahl(['Rechnungsnummer', 'Rechnungs-Nr.'])}:</td><td>${re.nummer}</td></tr><tr><td>${r.wahl(['Rechnungsdatum', 'Datum'])}:</td><td>${re.datum.de}</td></tr><tr><td>Bauvorhaben:</td><td>${esc(k.ort)}, ${esc(k.strasse)}</td></tr></table>
<h1>${r.wahl(['Rechnung', 'Schlussrechnung'])}</h1>
<table><tr><th>Pos.</th><th>Leistungsbeschreibung</th><th class="r">Menge</th><th>Einheit</th><th class="r">EP (€)</th><th class="r">GP (€)</th></tr>
${zeilen}</table>
<table class="summen"><tr><td>Nettobetrag</td><td class="r">${betrag(re.netto)} €</td></tr></table>
<table style="width:130mm;margin-top:3mm"><tr><th>MwSt.-Satz</th><th class="r">Nettobetrag</th><th class="r">MwSt.-Betrag</th><th class="r">Bruttobetrag</th></tr>${steuer}</table>
<table class="summen"><tr><td><b>Zu zahlender Betrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
${fussBank(re)}
</div>`,
  );
}

// 10. Accounting print with items over several lines (article number, then
// the description, then a note), no position numbers, and tax lines "USt
// 19 % auf 1.234,56 EUR" under the sum of positions.
function mehrzeilig(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const zeilen = re.positionen
    .map((p) => `<tr class="kopfzeile"><td>${p.artikel}</td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)} ${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${p.satz} %</td><td class="r">${betrag(p.netto)}</td></tr>
<tr><td></td><td colspan="5" class="klein">${esc(r.wahl(['Lieferung frei Haus', 'Farbe: anthrazit, Ausführung Standard', 'Lieferschein ' + r.zahl(10000, 99999), 'Leistungszeitraum laut Auftrag']))}</td></tr>`)
    .join('');
  const steuer = re.steuern
    .map((s) => `<tr><td>USt ${s.satz} % auf ${betrag(s.basis)} EUR</td><td class="r">${betrag(s.steuer)}</td></tr>`)
    .join('');
  return seite(
    `tr.kopfzeile td { padding-bottom: 0; } .kunde { margin: 10mm 0 8mm 0; }`,
    `<div class="blatt">
<div style="text-align:right"><b style="font-size:14pt">${esc(v.name)}</b><br><span class="klein">${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</span></div>
<div class="kunde"><div class="klein">${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${anschriftZeilen(k).join('<br>')}</div>
<div style="display:flex;justify-content:space-between;align-items:baseline"><h1>${r.wahl(['Rechnung', 'RECHNUNG'])}</h1>
<div>${r.wahl(['Beleg-Nr.', 'Rechnungsnummer', 'Rechnung Nr.'])} ${re.nummer} &nbsp; ${r.wahl(['Datum', 'Belegdatum'])} ${re.datum.de}</div></div>
<table><tr><th>Artikel</th><th>Bezeichnung</th><th class="r">Menge</th><th class="r">Einzelpreis</th><th class="r">USt</th><th class="r">Gesamt</th></tr>${zeilen}</table>
<table class="summen" style="width:100mm"><tr><td>Summe Positionen</td><td class="r">${betrag(re.netto)}</td></tr>${steuer}
<tr><td><b>Rechnungsbetrag EUR</b></td><td class="r"><b>${betrag(re.brutto)}</b></td></tr></table>
<p>Zahlbar ohne Abzug bis zum Fälligkeitsdatum auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.</p>
${fussBank(re)}
</div>`,
  );
}

// Each layout with the records it is printed from and how numbers look.
const LAYOUTS = [
  { name: 'din5008', html: din5008, nummer: (r) => `RE-${r.zahl(2022, 2025)}-${r.zahl(100, 9999)}`, satz: { anzahl: [2, 7] } },
  { name: 'schluesselwert', html: schluesselWert, nummer: (r) => String(r.zahl(100000, 999999)), satz: { anzahl: [2, 6], saetze: [19, 7] } },
  { name: 'nebeneinander', html: nebeneinander, nummer: (r) => `${r.zahl(10, 99)}/${r.zahl(1000, 9999)}`, satz: { anzahl: [2, 6], art: 'waren', rabatt: true } },
  { name: 'handwerk', html: handwerk, nummer: (r) => `${r.zahl(2022, 2025)}${r.zahl(100, 999)}`, satz: { anzahl: [3, 8], art: 'leistung' } },
  { name: 'freiberuf', html: freiberuf, nummer: (r) => `${r.zahl(2022, 2025)}-${String(r.zahl(1, 99)).padStart(3, '0')}`, satz: { anzahl: [1, 4], art: 'leistung', person: true } },
  { name: 'grosshandel', html: grosshandel, nummer: (r) => `GH${r.zahl(100000, 999999)}`, satz: { anzahl: [26, 34], art: 'waren', saetze: [19, 7] } },
  { name: 'gutschrift', html: gutschrift, nummer: (r) => `GS-${r.zahl(1000, 9999)}`, satz: { anzahl: [1, 4] } },
  { name: 'bau', html: bau, nummer: (r) => `${r.zahl(2022, 2025)}-${r.zahl(1000, 9999)}`, satz: { anzahl: [3, 9], art: 'leistung' } },
  { name: 'mehrzeilig', html: mehrzeilig, nummer: (r) => `${r.zahl(100000, 999999)}`, satz: { anzahl: [2, 7], saetze: [19, 7] } },
  { name: 'kopfleiste', html: kopfleiste, nummer: (r) => `${r.zahl(2022, 2025)}-${r.zahl(10000, 99999)}`, satz: { anzahl: [2, 6], saetze: [19, 7] } },
];
const JE_LAYOUT = 5;

export function belege() {
  const liste = [];
  LAYOUTS.forEach((layout, l) => {
    for (let i = 0; i < JE_LAYOUT; i++) {
      const r = zufall(1000 * (l + 1) + i);
      const s = layout.satz;
      const re = rechnung(r, {
        ...s,
        anzahl: r.zahl(s.anzahl[0], s.anzahl[1]),
        klein: layout.name === 'freiberuf' && i % 2 === 0,
      });
      re.nummer = layout.nummer(r);
      liste.push({ name: `${layout.name}-${i + 1}`, html: layout.html(re, r), soll: soll(re) });
    }
  });
  return liste;
}

// ---------------------------------------------------------------- main

const { values: werte } = parseArgs({
  options: {
    ausgabe: { type: 'string' },
    html: { type: 'boolean' },
    scan: { type: 'boolean' },
    'je-layout': { type: 'string' },
  },
});
if (!werte.ausgabe) {
  console.error('Aufruf: node erzeugen.mjs --ausgabe ORDNER [--html]');
  process.exit(2);
}
for (const ordner of ['pdf', 'soll', ...(werte.html ? ['html'] : [])]) mkdirSync(join(werte.ausgabe, ordner), { recursive: true });

const jeLayout = Number(werte['je-layout'] ?? JE_LAYOUT);
const liste = belege().filter((b) => Number(b.name.split('-').pop()) <= jeLayout);
const browser = await browserStarten();

// A4 at about 200 dpi: 1654 × 2339 pixels.
const SCAN_BREITE = 1654;
const SCAN_HOEHE = 2339;

// The printed pages as pictures: each page drawn by Chromium, tilted and
// greyed, then printed again as a page that holds only that picture.
async function gescannt(kontext, pdfSeite, html, nr) {
  const r = zufall(7000 + nr);
  const winkel = (r.ja(0.5) ? 1 : -1) * (0.35 + r.zahl(0, 65) / 100);
  const bild = await kontext.newPage({ viewport: { width: 794, height: 1123 }, deviceScaleFactor: SCAN_BREITE / 794 });
  await bild.setContent(html, { waitUntil: 'load' });
  const hoehe = await bild.evaluate(() => document.documentElement.scrollHeight);
  const seiten = [];
  for (let y = 0; y + 10 < hoehe; y += 1123) {
    const png = await bild.screenshot({ fullPage: true, clip: { x: 0, y, width: 794, height: Math.min(1123, hoehe - y) }, type: 'jpeg', quality: 70 });
    seiten.push(png.toString('base64'));
  }
  await bild.close();
  const html2 = `<!doctype html><html><head><style>@page{size:A4;margin:0}body{margin:0}
div{width:210mm;height:297mm;overflow:hidden;page-break-after:always;background:#fff}
img{width:210mm;height:297mm;transform:rotate(${winkel}deg);filter:grayscale(1) contrast(0.9) brightness(1.04)}</style></head>
<body>${seiten.map((b) => `<div><img src="data:image/jpeg;base64,${b}"></div>`).join('')}</body></html>`;
  await pdfSeite.setContent(html2, { waitUntil: 'load' });
  return pdfSeite.pdf({ preferCSSPageSize: true, printBackground: true });
}

try {
  // Scripts off and no network, as the program prints.
  const kontext = await browser.newContext({ javaScriptEnabled: false, offline: true });
  const seite = await kontext.newPage();
  for (const [nr, b] of liste.entries()) {
    await seite.setContent(b.html, { waitUntil: 'load' });
    const pdf = werte.scan
      ? await gescannt(kontext, seite, b.html, nr)
      : await seite.pdf({ preferCSSPageSize: true, printBackground: true });
    writeFileSync(join(werte.ausgabe, 'pdf', `${b.name}.pdf`), pdf);
    writeFileSync(join(werte.ausgabe, 'soll', `${b.name}.json`), `${JSON.stringify(b.soll, null, 1)}\n`);
    if (werte.html) writeFileSync(join(werte.ausgabe, 'html', `${b.name}.html`), b.html);
  }
} finally {
  await browser.close();
}
console.error(`${liste.length} Belege in ${LAYOUTS.length} Layouts geschrieben.`);
