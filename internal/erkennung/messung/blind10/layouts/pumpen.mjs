// A pump manufacturer's invoice for spare parts, pumps and service, as an
// ERP system prints it: a block of references at the right (invoice, date,
// customer, the customer's order with its date, delivery note, order
// confirmation); dates as "2025-10-17"; columns position ("10", "20"),
// article number, manufacturer's part number, description, quantity, unit,
// price per unit, amount; a technical line under the name in the same cell;
// serial numbers and the customs tariff number with the origin as a row of
// their own across the table under a part; services without article
// numbers; thousands by a narrow space ("12 345,67"); the German company of
// a Swiss group prints amounts the Swiss way ("12'345.67", a decimal
// point); a cash discount offered in the terms, not taken off.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, blaetter, datumsform, dezimal, netto, summen, tageNach, wahrheit } from './gemeinsam.mjs';

const FIRMEN = [
  { name: 'Hydrotec Pumpenwerke GmbH', marke: 'HYDROTEC', schweiz: false },
  { name: 'Kreisel & Hagemann Pumpentechnik GmbH', marke: 'KREISEL & HAGEMANN', schweiz: false },
  { name: 'Aquaflux Pumpen Deutschland GmbH', marke: 'AQUAFLUX', schweiz: true },
];
// Name, technical line, unit, net price in cents, serial numbers.
const TEILE = [
  ['Gleitringdichtung komplett', 'Ø 35 mm, SiC/SiC/EPDM, für Baureihe NKV 65', 'Stk', 38650, false],
  ['Laufrad', 'Grauguss EN-GJL-250, Ø 248 mm, auf Maß abgedreht und gewuchtet', 'Stk', 124900, false],
  ['Normpumpe NKV 65-250', 'Q = 60 m³/h, H = 32 m, 7,5 kW, 400 V / 50 Hz, IE3', 'Stk', 685000, true],
  ['Wälzlagersatz', 'Rillenkugellager 6309 C3 und 6211 C3', 'Satz', 21450, false],
  ['O-Ring', '120 x 4 mm, FKM 75 Shore', 'Stk', 690, false],
  ['Wellenschutzhülse', 'Werkstoff 1.4571, Ø 42 mm', 'Stk', 17980, false],
  ['Dichtungssatz Gehäuse/Deckel', 'Aramidfaser, asbestfrei', 'Satz', 8740, false],
  ['Tauchmotorpumpe TMP 80', '4,0 kW, 400 V, mit 10 m Kabel und Schwimmerschalter', 'Stk', 312000, true],
];

function beleg(r, i) {
  const f = i >= 3 ? FIRMEN[2] : r.wahl(FIRMEN.slice(0, 2));
  const zahl = f.schweiz ? { tausend: '\'', komma: '.' } : { tausend: '\u202f', komma: ',' };
  const geld = (c) => betrag(c, zahl);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Pumpenweg', 'Werkstraße', 'Industriepark Nord', 'Gießereistraße'])} ${r.zahl(1, 40)}`;
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const form = f.schweiz ? 'de' : 'iso';
  const tag = (x) => (form === 'iso' ? x.iso : datumsform(x, 'de'));
  const positionen = [];
  const reihen = [];
  let pos = 0;
  const zeile = (name, technik, menge, einheit, preis, artikel = '', hersteller = '', extra = '') => {
    pos += 10;
    const p = { text: technik ? `${name} ${technik}` : name, menge, einheit, preis, netto: netto(menge, preis), satz: 19 };
    positionen.push(p);
    reihen.push({ hoehe: technik ? 2.2 : 1.3, html: `<tr class="pos"><td>${pos}</td><td>${artikel}</td><td>${hersteller}</td><td>${esc(name)}${technik ? `<div class="tech">${esc(technik)}</div>` : ''}</td><td class="r">${dezimal(menge, Number.isInteger(menge) ? 0 : 2, zahl)}</td><td>${einheit}</td><td class="r">${geld(preis)}</td><td class="r">${geld(p.netto)}</td></tr>` });
    if (extra) reihen.push({ hoehe: 1.1, html: `<tr class="extra"><td></td><td colspan="7">${extra}</td></tr>` });
  };
  const nTeile = [3, 6, 2, 9, 4][i];
  const gewaehlt = [];
  while (gewaehlt.length < Math.min(nTeile, TEILE.length)) {
    const t = r.wahl(TEILE);
    if (!gewaehlt.includes(t)) gewaehlt.push(t);
  }
  for (const [name, technik, einheit, preis, serie] of gewaehlt) {
    const menge = serie ? r.zahl(1, 2) : einheit === 'Stk' && preis < 1000 ? r.zahl(10, 60) : r.zahl(1, 4);
    const serien = serie ? Array.from({ length: menge }, () => `${d.iso.slice(0, 4)}-${r.zahl(10000, 99999)}`).join(', ') : '';
    const zoll = `Zolltarif-Nr. ${r.wahl(['8413 70 35', '8413 91 00', '8484 20 00', '8482 10 10'])} · Ursprung ${f.schweiz ? r.wahl(['CH', 'DE']) : 'DE'}`;
    zeile(name, technik, menge, einheit, preis, String(r.zahl(1000000, 9999999)), `${r.wahl(['HT', 'KH', 'AF'])}-${r.zahl(100, 999)}-${r.zahl(10, 99)}`, `${serien ? `Serien-Nr.: ${serien} · ` : ''}${zoll}`);
  }
  if (i === 1 || i === 3) {
    zeile('Montagestunden Servicetechniker', 'Austausch und Inbetriebnahme vor Ort', r.zahl(2, 16), 'Std', r.wahl([9800, 11200]));
    zeile('Fahrtkosten', '', r.zahl(40, 420), 'km', r.wahl([95, 110]));
  }
  if (i === 2) zeile('Mindermengenzuschlag', '', 1, 'psch', 2500);
  zeile('Verpackung und Versand', '', 1, 'psch', r.wahl([1850, 4500, 9500]));
  const s = summen(positionen);
  const nummer = String(r.zahl(90000000, 90999999));
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const kopf = '<tr><th>Pos.</th><th>Artikel-Nr.</th><th>Hersteller-Nr.</th><th>Bezeichnung</th><th class="r">Menge</th><th>ME</th><th class="r">Preis/ME EUR</th><th class="r">Betrag EUR</th></tr>';
  const teile = blaetter(reihen, { erste: 28, weitere: 44, reserve: 14 });
  const skonto = Math.round(s.brutto * 0.02);
  const fuss = `<div class="fuss"><div>${esc(f.name)}<br>${esc(strasse)}<br>${plz} ${esc(ort)}</div>
<div>Geschäftsführer: ${esc(r.wahl(['Dr. Urs Meili', 'Heiko Brandes', 'Katrin Voß']))}<br>Amtsgericht ${esc(ort)} HRB ${r.zahl(1000, 99999)}<br>USt-IdNr. ${ust}</div>
<div>${esc(r.wahl(['Deutsche Bank', 'Commerzbank', 'UBS Europe SE']))}<br>IBAN ${ibanGruppen(konto)}</div></div>`;
  const html = seite(
    `.fuss > div:last-child { white-space: nowrap; } body { font-size: 8pt; font-family: 'Liberation Sans', sans-serif; } .blatt { height: 297mm; overflow: hidden; page-break-after: always; }
.kopf { display: flex; justify-content: space-between; border-bottom: 2px solid #0d47a1; padding-bottom: 2mm; } .marke { font-size: 20pt; font-weight: bold; color: #0d47a1; font-style: italic; }
.adr { margin-top: 9mm; height: 32mm; line-height: 1.45; } .absender { font-size: 6pt; margin-bottom: 2mm; }
.bezug { position: absolute; right: 20mm; top: 32mm; } .bezug td { padding: 0.3mm 1.5mm; font-size: 7.6pt; }
h1 { font-size: 13pt; } .tech { font-size: 7pt; color: #444; } tr.extra td { font-size: 6.8pt; color: #555; padding-top: 0; } th { font-size: 7.3pt; background: #e3f2fd; border-bottom: 1px solid #0d47a1; }
td.r { white-space: nowrap; } .summen .end td { font-weight: bold; border-top: 1.5px solid #111; } .folge { margin: 3mm 0; font-size: 7.5pt; }`,
    `<div class="blatt">
<div class="kopf"><div class="marke">${esc(f.marke)}</div><div style="font-size:7.5pt; text-align:right">Pumpen · Ersatzteile · Service<br>Hotline +49 ${r.zahl(200, 999)} ${r.zahl(1000, 9999)}-0</div></div>
<div class="adr"><div class="absender">${esc(f.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${esc(r.wahl(['Instandhaltung', 'Einkauf', 'Werkstatt']))}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<table class="bezug" style="width:auto"><tr><td>Rechnung</td><td>${nummer}</td></tr><tr><td>Datum</td><td>${tag(d)}</td></tr><tr><td>Kunde</td><td>${r.zahl(100000, 199999)}</td></tr>
<tr><td>Ihre Bestellung</td><td>${r.zahl(4500000000, 4509999999)} vom ${tag(tageNach(d, -r.zahl(10, 40)))}</td></tr><tr><td>Auftragsbestätigung</td><td>${r.zahl(10000000, 19999999)}</td></tr><tr><td>Lieferschein</td><td>${r.zahl(80000000, 80999999)} vom ${tag(tageNach(d, -r.zahl(0, 3)))}</td></tr></table>
<h1>RECHNUNG</h1>
<table>${kopf}${teile[0]}</table>${teile.slice(1).map((t, n) => `${fuss}</div><div class="blatt"><div class="kopf"><div class="marke">${esc(f.marke)}</div></div><p class="folge">Rechnung ${nummer} · ${tag(d)} · Seite ${n + 2}</p><table>${kopf}${t}</table>`).join('')}
<table class="summen"><tr><td>Warenwert netto</td><td class="r">${geld(s.netto)}</td></tr><tr><td>MwSt. 19 %</td><td class="r">${geld(s.steuer)}</td></tr><tr class="end"><td>Rechnungsbetrag EUR</td><td class="r">${geld(s.brutto)}</td></tr></table>
<p>Zahlungsbedingungen: bis ${tag(tageNach(d, 14))} 2 % Skonto (${geld(skonto)} EUR), bis ${tag(tageNach(d, 30))} netto. Lieferbedingung: FCA ${esc(ort)} (Incoterms 2020). Es gelten unsere Allgemeinen Lieferbedingungen.</p>
${fuss}
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'pumpen', beleg };
