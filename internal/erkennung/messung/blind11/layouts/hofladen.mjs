// A farm's monthly collective invoice to a restaurant or hotel for its direct
// deliveries, as the farm writes it in a spreadsheet: a centred green
// letterhead with the farm's shop name and "aus eigener Erzeugung", the
// legal name (a partnership of the family, a limited partnership) only in
// the footer; no sender line; "Sammelrechnung Nr." with the month; dates
// without leading zeros and with two-digit years ("3.3.25"); the deliveries
// by date as heading rows (no item); potatoes, vegetables and meat by the
// kilogram with up to three decimals, eggs by the piece, juice by the
// bottle at 19 % beside the food at 7 %, a rate column; crate deposit
// charged and empties taken back (a negative line); amounts without a
// thousands separator; a light grid; the sums per rate at the left; cash
// paid at a delivery taken off; a busy month over pages with the subtotal
// carried over.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, blaetterMitUebertrag, datumsform, dezimal, netto, summen, tageNach, wahrheit } from './gemeinsam.mjs';

const FIRMEN = [
  { name: 'Hof Meyerdierks GbR', marke: 'Hofladen Meyerdierks', inhaber: 'Gesellschafter: Heike und Jan Meyerdierks' },
  { name: 'Gut Rehwinkel Landwirtschaft GmbH & Co. KG', marke: 'Gut Rehwinkel', inhaber: 'Komplementärin: Gut Rehwinkel Verwaltungs-GmbH' },
  { name: 'Obst- und Gemüsehof Tietjen e.K.', marke: 'Tietjens Hofladen', inhaber: 'Inhaber: Claas Tietjen' },
];
// Text, unit, price in cents (per unit), VAT rate, kilogram decimals.
const WAREN = [
  ['Kartoffeln festkochend', 'kg', 120, 7, 1], ['Möhren gewaschen', 'kg', 165, 7, 1], ['Zwiebeln gelb', 'kg', 140, 7, 1],
  ['Eier Freiland Gr. M', 'Stk', 32, 7, 0], ['Rinderhackfleisch', 'kg', 1290, 7, 3], ['Schweinenacken am Stück', 'kg', 1090, 7, 3],
  ['Suppenhuhn küchenfertig', 'kg', 890, 7, 3], ['Spargel weiß Kl. I', 'kg', 1150, 7, 1], ['Erdbeeren 500 g Schale', 'Schale', 390, 7, 0],
  ['Äpfel Elstar', 'kg', 260, 7, 1], ['Rapsöl kaltgepresst 0,75 l', 'Fl', 690, 7, 0],
  ['Apfelsaft naturtrüb 1 l', 'Fl', 210, 19, 0], ['Apfel-Rhabarber-Schorle 0,33 l', 'Fl', 135, 19, 0],
];
const KUECHEN = KUNDEN.filter(([n]) => /Hotel|Gasthaus|Landhaus|Klinikum/.test(n));

function beleg(r, i) {
  const f = r.wahl(FIRMEN);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Dorfstraße', 'Hofweg', 'Am Deich', 'Moorweg'])} ${r.zahl(1, 30)}`;
  const kunde = r.wahl(KUECHEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const positionen = [];
  const reihen = [];
  const geld = (c) => betrag(c, { tausend: '' });
  const zeile = (text, menge, einheit, preis, satz, stellen) => {
    const p = { text, menge, einheit, preis, netto: netto(menge, preis), satz };
    positionen.push(p);
    reihen.push({ hoehe: 1.2, netto: p.netto, html: `<tr><td>${esc(text)}</td><td class="r">${dezimal(menge, stellen, { tausend: '' })}</td><td>${einheit}</td><td class="r">${geld(preis)}</td><td class="r">${satz}%</td><td class="r">${geld(p.netto)}</td></tr>` });
  };
  const lieferungen = [2, 9, 3, 12, 4][i];
  const tage = [];
  while (tage.length < lieferungen) {
    const t = r.zahl(1, 28);
    if (!tage.includes(t)) tage.push(t);
  }
  tage.sort((a, b) => a - b);
  const monatsAnfang = tageNach(d, -(Number(d.iso.slice(8)) + 27));
  const monat = monatsAnfang.iso.slice(0, 7);
  let bar = null;
  for (const t of tage) {
    const tag = { iso: `${monat}-${String(t).padStart(2, '0')}`, de: '' };
    reihen.push({ hoehe: 1.3, html: `<tr class="lief"><td colspan="6">Lieferung vom ${datumsform(tag, 'knapp')} · Lieferschein ${r.zahl(100, 999)}</td></tr>` });
    const gewaehlt = [];
    const n = r.zahl(2, 5);
    while (gewaehlt.length < n) {
      const w = r.wahl(WAREN);
      if (!gewaehlt.includes(w)) gewaehlt.push(w);
    }
    for (const [text, einheit, preis, satz, stellen] of gewaehlt) {
      let menge;
      if (einheit === 'kg') menge = stellen === 3 ? r.zahl(1200, 9800) / 1000 : r.zahl(10, 60) / (r.ja(0.5) ? 2 : 1);
      else if (einheit === 'Stk') menge = r.zahl(3, 18) * 10;
      else menge = r.zahl(6, 36);
      zeile(text, menge, einheit, preis, satz, einheit === 'kg' ? stellen : 0);
      if (text.startsWith('Apfel')) zeile('Pfand Kiste', Math.ceil(menge / (text.includes('0,33') ? 24 : 6)), 'Stk', 150, 19, 0);
    }
    if (r.ja(0.3)) zeile('Leergut zurück (Kiste)', -r.zahl(1, 6), 'Stk', 150, 19, 0);
    if (!bar && i === 2) bar = { tag, betrag: r.zahl(20, 80) * 100 };
  }
  const s = summen(positionen, { abzug: bar ? bar.betrag : 0 });
  const nummer = `${d.iso.slice(0, 4)}-${String(r.zahl(1, 199)).padStart(3, '0')}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const kopf = '<tr><th>Artikel</th><th class="r">Menge</th><th>Einheit</th><th class="r">Preis €</th><th class="r">MwSt</th><th class="r">Summe €</th></tr>';
  const teile = blaetterMitUebertrag(reihen, {
    erste: 44, weitere: 60, reserve: 12,
    uebertrag: (b) => `<tr class="ue"><td colspan="5">Übertrag</td><td class="r">${geld(b)}</td></tr>`,
    vortrag: (b) => `<tr class="ue"><td colspan="5">Übertrag</td><td class="r">${geld(b)}</td></tr>`,
  });
  const monatsName = datumsform({ iso: `${monat}-01` }, 'lang').replace(/^1\. /, '');
  const kopfzeile = `<div class="kopf"><div class="marke">${esc(f.marke)}</div><div class="unter">Obst · Gemüse · Eier · Fleisch aus eigener Erzeugung</div><div class="unter">${esc(strasse)} · ${plz} ${esc(ort)} · Tel. 0${r.zahl(4000, 4999)} ${r.zahl(1000, 9999)}</div></div>`;
  const fuss = `<div class="fuss"><div>${esc(f.name)}<br>${esc(f.inhaber)}<br>${esc(strasse)}, ${plz} ${esc(ort)}</div><div>Steuernummer ${r.zahl(10, 99)}/${r.zahl(100, 999)}/${r.zahl(10000, 99999)}<br>USt-IdNr. ${ust}</div><div>${esc(r.wahl(['Raiffeisenbank eG', 'Sparkasse', 'Volksbank eG']))}<br>IBAN ${ibanGruppen(konto)}</div></div>`;
  const steuerZeilen = s.steuern.map((t) => `<tr><td>Netto ${t.satz}%</td><td class="r">${geld(t.basis)}</td></tr><tr><td>MwSt ${t.satz}%</td><td class="r">${geld(t.steuer)}</td></tr>`).join('');
  const html = seite(
    `body { font-size: 8.6pt; font-family: 'Liberation Sans', sans-serif; } .blatt { height: 297mm; overflow: hidden; page-break-after: always; } .fuss > div:last-child { white-space: nowrap; }
.kopf { text-align: center; border-bottom: 2px solid #33691e; padding-bottom: 2mm; } .marke { font-size: 20pt; color: #33691e; font-family: 'DejaVu Serif', serif; font-weight: bold; } .unter { font-size: 7.5pt; color: #33691e; }
.adr { margin-top: 10mm; line-height: 1.45; } .rechts { position: absolute; right: 20mm; top: 42mm; text-align: right; line-height: 1.5; }
h1 { font-size: 12.5pt; margin: 8mm 0 3mm; } table.grid td, table.grid th { border: 0.5pt solid #bbb; padding: 0.8mm 1.5mm; } th { background: #f1f8e9; } td.r { white-space: nowrap; }
tr.lief td { font-weight: bold; background: #fafafa; } tr.ue td { font-weight: bold; } .summen { margin-left: 0; width: 75mm; } .summen .end td { font-weight: bold; border-top: 1.5px solid #111; } .folge { font-size: 7.5pt; margin: 3mm 0; }`,
    `<div class="blatt">
${kopfzeile}
<div class="adr">${esc(kunde)}<br>Küche<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<div class="rechts">Datum: ${datumsform(d, 'knapp')}<br>Kunde: ${r.zahl(10, 299)}</div>
<h1>Sammelrechnung Nr. ${nummer} – Lieferungen ${esc(monatsName)}</h1>
<table class="grid">${kopf}${teile[0]}</table>${teile.slice(1).map((t, n) => `${fuss}</div><div class="blatt">${kopfzeile}<p class="folge">Sammelrechnung ${nummer} · Blatt ${n + 2}</p><table class="grid">${kopf}${t}</table>`).join('')}
<table class="summen">${i === 4 ? `<tr><td>Netto gesamt</td><td class="r">${geld(s.netto)}</td></tr>` : ''}${steuerZeilen}<tr class="end"><td>Gesamtbetrag €</td><td class="r">${geld(s.brutto)}</td></tr>
${bar ? `<tr><td>bar bezahlt am ${datumsform(bar.tag, 'knapp')}</td><td class="r">-${geld(bar.betrag)}</td></tr><tr class="end"><td>Restbetrag €</td><td class="r">${geld(s.zahlbetrag)}</td></tr>` : ''}</table>
<p>${i === 4 ? 'Der Betrag wird wie vereinbart von Ihrem Konto abgebucht.' : `Bitte überweisen Sie den Betrag bis ${datumsform(tageNach(d, 14), 'knapp')}.`} Vielen Dank für Ihren Einkauf!</p>
${fuss}
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'hofladen', beleg };
