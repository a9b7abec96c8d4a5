// Shared parts of the generated measurement set: a seeded random source, the
// pools of names, addresses, goods and services, money formatting, the
// invoice record a layout prints from, its truth, and the HTML helpers the
// layouts share. Each layout lives in a file of its own beside this one.

// ---------------------------------------------------------------- random

export function zufall(saat) {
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

export const FIRMEN = [
  ['Brandt & Söhne', 'GmbH'], ['Kessler Haustechnik', 'GmbH'], ['Nordlicht Medien', 'GmbH & Co. KG'],
  ['Weber Büroausstattung', 'KG'], ['Hansen Logistik', 'AG'], ['Elektro Zimmermann', 'e.K.'],
  ['Lindenhof Feinkost', 'GmbH'], ['Schreinerei Albers', 'GmbH'], ['Datenwerk Systeme', 'GmbH'],
  ['Rheinland Papier', 'OHG'], ['Gerber Werkzeuge', 'GmbH'], ['Sonnenberg Getränke', 'GmbH'],
  ['Malerbetrieb Krüger', 'GmbH'], ['Vogel Gartenbau', 'GmbH & Co. KG'], ['Alpha Druck', 'UG (haftungsbeschränkt)'],
  ['Fischer Sanitär', 'GmbH'], ['Hofmann Stahlbau', 'AG'], ['Berger Elektronik', 'GmbH'],
];
export const KUNDEN = [
  ['Hotel Sonnenhof', 'GmbH'], ['Stadtwerke Uelzen', 'GmbH'], ['Praxis Dr. Lange', ''],
  ['Bäckerei Wolf', 'GmbH'], ['Autohaus Meier', 'GmbH & Co. KG'], ['Kanzlei Roth und Partner', 'mbB'],
  ['Gasthaus zur Linde', 'GmbH'], ['Immobilien Schulte', 'GmbH'], ['Klinikum Nordheide', 'gGmbH'],
  ['Sportverein Blau-Weiß', 'e.V.'], ['Möbelhaus Keller', 'KG'], ['Ingenieurbüro Pohl', 'GmbH'],
  ['Getränkemarkt Busch', 'e.K.'], ['Zahnarztpraxis Yilmaz', ''], ['Werbeagentur Funke', 'GmbH'],
  ['Pflegedienst Sonnenschein', 'GmbH'], ['Brauerei Hartmann', 'AG'], ['Landhaus Kramer', 'GmbH'],
  ['Hotel am Stadtpark', 'GmbH'], ['Gärtnerei zur Linde', 'e.K.'], ['Architekten Vogt und Partner', 'mbB'],
];
export const PERSONEN = ['Jana Roth', 'Tobias Wendt', 'Miriam Schäfer', 'Lukas Brenner', 'Sophie Adler', 'Felix Hartung'];
export const ABTEILUNGEN = ['Einkauf', 'Buchhaltung', 'Abteilung Verwaltung', 'Rechnungseingang', 'Haustechnik'];
export const STRASSEN = ['Hauptstraße', 'Bahnhofstr.', 'Lindenweg', 'Am Markt', 'Industriestraße', 'Gartenstraße',
  'Schillerplatz', 'Mühlenweg', 'Kirchgasse', 'Rosenallee', 'Hafenstraße', 'Am Ring'];
export const ORTE = [['20095', 'Hamburg'], ['80331', 'München'], ['50667', 'Köln'], ['01067', 'Dresden'],
  ['29525', 'Uelzen'], ['70173', 'Stuttgart'], ['04109', 'Leipzig'], ['28195', 'Bremen'],
  ['90402', 'Nürnberg'], ['44135', 'Dortmund'], ['24103', 'Kiel'], ['65183', 'Wiesbaden']];
export const BANKEN = ['Sparkasse', 'Volksbank', 'Commerzbank', 'Deutsche Bank', 'GLS Bank'];
export const WAREN = [
  ['Kopierpapier A4, 80 g', 'Karton'], ['Toner schwarz', 'Stück'], ['Bürostuhl Comfort', 'Stück'],
  ['Schreibtischleuchte LED', 'Stück'], ['Mineralwasser 0,7 l', 'Kiste'], ['Apfelsaft naturtrüb', 'Kiste'],
  ['Kabelkanal 2 m', 'Stück'], ['Steckdose Unterputz', 'Stück'], ['Schrauben 4x40', 'Pack'],
  ['Wandfarbe weiß 10 l', 'Eimer'], ['Dübel 8 mm', 'Pack'], ['Laminat Eiche', 'm²'],
  ['Rohr Kupfer 15 mm', 'm'], ['Heizkörperventil', 'Stück'], ['Ordner breit', 'Stück'],
  ['Kaffeebohnen 1 kg', 'Beutel'], ['Servietten weiß', 'Pack'], ['Netzwerkkabel 5 m', 'Stück'],
];
export const LEISTUNGEN = [
  ['Montage vor Ort', 'Std.'], ['Beratung und Planung', 'Std.'], ['Anfahrtspauschale', 'Psch.'],
  ['Wartung Heizungsanlage', 'Std.'], ['Entsorgung Altmaterial', 'Psch.'], ['Malerarbeiten Flur', 'm²'],
  ['Programmierung Schnittstelle', 'Std.'], ['Gestaltung Flyer', 'Std.'], ['Lektorat', 'Std.'],
  ['Fotografie Produktbilder', 'Std.'], ['Schulung Mitarbeiter', 'Tag'], ['Elektroinstallation Küche', 'Std.'],
];
export const ABSCHNITTE = ['Elektroarbeiten', 'Sanitärarbeiten', 'Malerarbeiten', 'Material', 'Demontage', 'Trockenbau'];

// ---------------------------------------------------------------- money

export const cent = (n) => (n / 100).toFixed(2);
export function betrag(c) {
  const neg = c < 0;
  const [ganz, rest] = (Math.abs(c) / 100).toFixed(2).split('.');
  return `${neg ? '-' : ''}${ganz.replace(/\B(?=(\d{3})+(?!\d))/g, '.')},${rest}`;
}
export const menge = (m) => (Number.isInteger(m) ? String(m) : String(m).replace('.', ','));
export const runden = (x) => Math.round(x + Number.EPSILON * Math.sign(x));

export function ustId(r) {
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

export function iban(r) {
  let bban = '';
  for (let i = 0; i < 18; i++) bban += r.zahl(0, 9);
  const rest = BigInt(`${bban}131400`) % 97n;
  return `DE${String(98n - rest).padStart(2, '0')}${bban}`;
}
export const ibanGruppen = (i) => i.replace(/(.{4})/g, '$1 ').trim();

// ---------------------------------------------------------------- records

export function firma(r, pool) {
  const [name, form] = r.wahl(pool);
  const [plz, ort] = r.wahl(ORTE);
  return {
    name: form ? `${name} ${form}` : name,
    strasse: `${r.wahl(STRASSEN)} ${r.zahl(1, 120)}`,
    plz,
    ort,
  };
}

export function datum(r) {
  const j = r.zahl(2022, 2025);
  const m = r.zahl(1, 12);
  const t = r.zahl(1, 28);
  const iso = `${j}-${String(m).padStart(2, '0')}-${String(t).padStart(2, '0')}`;
  return { iso, de: `${String(t).padStart(2, '0')}.${String(m).padStart(2, '0')}.${j}` };
}

// One invoice record: items with exact cents, VAT per rate, totals. `art`
// chooses the goods (waren/leistung/gemischt), `saetze` the VAT rates.
export function rechnung(r, { anzahl, art = 'gemischt', saetze = [19], rabatt = false, klein = false, person = false }) {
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

// A contact of the seller that a layout prints (`telefon`, `email`, `bic`),
// noted for the truth and given back for the page.
export function vermerkt(re, feld, wert) {
  re.kontakte = { ...re.kontakte, [feld]: wert };
  return wert;
}

// The truth of a record; the amount due is the gross amount unless a layout
// deducts payments already made (`zahlbetrag`). The line details (quantity, unit, unit price,
// description) are measured apart from the key fields; a layout that prints no
// unit passes `einheit: false`, and its lines carry none.
export function soll(re, { einheit = true } = {}) {
  return {
    nummer: re.nummer,
    datum: re.datum.iso,
    verkaeufer: {
      name: re.verkaeufer.name,
      ...(re.verkaeufer.ustIdNr ? { ustIdNr: re.verkaeufer.ustIdNr } : {}),
      ...(re.kontakte?.telefon ? { telefon: re.kontakte.telefon } : {}),
      ...(re.kontakte?.email ? { email: re.kontakte.email } : {}),
    },
    kaeufer: { name: re.kaeufer.name },
    summen: { netto: cent(re.netto), steuer: cent(re.steuer), brutto: cent(re.brutto), zahlbetrag: cent(re.zahlbetrag ?? re.brutto) },
    zahlung: { iban: re.iban, ...(re.kontakte?.bic ? { bic: re.kontakte.bic } : {}) },
    positionen: re.positionen.map((p) => ({
      beschreibung: p.text,
      menge: String(p.menge),
      ...(einheit ? { einheit: p.einheit } : {}),
      einzelpreis: cent(p.preis),
      netto: cent(p.netto),
    })),
  };
}

// ---------------------------------------------------------------- HTML

export const esc = (s) => String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

export const GRUND = `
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

export function seite(stil, inhalt) {
  return `<!doctype html><html lang="de"><head><meta charset="utf-8"><title>Rechnung</title><style>${GRUND}${stil}</style></head><body>${inhalt}</body></html>`;
}

export const anschriftZeilen = (p) => [esc(p.strasse), `${esc(p.plz)} ${esc(p.ort)}`];

// A letterhead as office programs set it: the seller's name large on the left,
// street and town on the right, beneath them the return line and the buyer's
// address.
export const briefkopf = (v, k) =>
  `<div class="kopf"><div style="font-size:15pt;font-weight:bold">${esc(v.name)}</div><div class="klein">${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}</div></div>
<div class="klein">${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>`;

export function fussBank(re) {
  const v = re.verkaeufer;
  return `<div class="fuss">
  <div>${esc(v.name)}<br>${esc(v.strasse)}<br>${esc(v.plz)} ${esc(v.ort)}</div>
  <div>${v.ustIdNr ? `USt-IdNr.: ${v.ustIdNr}<br>` : ''}Steuernummer: ${v.steuernummer}<br>Amtsgericht ${esc(v.ort)}</div>
  <div>${esc(re.bank)}<br>IBAN: ${ibanGruppen(re.iban)}<br>BIC: ${vermerkt(re, 'bic', `${re.bank.slice(0, 4).toUpperCase()}DEXX`)}</div>
</div>`;
}

// Wordings of the totals that billing programs print, one drawn per invoice.
export function summenWorte(r) {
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

export function summenBlock(re, { netto = 'Nettobetrag', brutto = 'Rechnungsbetrag', ust = (s) => `zzgl. ${s} % USt` } = {}) {
  const steuerZeilen = re.klein
    ? ''
    : re.steuern.map((s) => `<tr><td>${ust(s.satz, s.basis)}</td><td class="r">${betrag(s.steuer)} €</td></tr>`).join('');
  return `<table class="summen">
<tr><td>${netto}</td><td class="r">${betrag(re.netto)} €</td></tr>
${steuerZeilen}
<tr><td><b>${brutto}</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr>
</table>`;
}
