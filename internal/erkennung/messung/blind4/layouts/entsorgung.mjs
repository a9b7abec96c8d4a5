// A waste-disposal firm's invoice for container services at building sites:
// a green rule under the firm's name with the certified-specialist line,
// the invoice data in a two-column block at the right ("Rechnungsnummer",
// "Rechnungsdatum", "Kundennummer", "Erzeugernummer"); the services grouped
// by site (a bold site row), each row in the columns "Datum | Lieferschein |
// Leistung | AVV | Menge | ME | Preis | Betrag": placing and collecting
// containers per piece, hire beyond the free days per day, disposal by waste
// code in tonnes with three decimals from the weighbridge, transport flat;
// long statements run onto further pages with the firm's name, the page and
// the column heads repeated and the footer on each; a
// percentage energy surcharge on the transport as a row of its own; the
// amount collected by direct debit with the creditor id and mandate.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, dezimal, summen, tageNach, wahrheit } from '../../blind2/layouts/gemeinsam.mjs';
import { blaetter } from './blaetter.mjs';

const FIRMEN = [
  { name: 'Heidekreis Entsorgung GmbH', kopf: 'Heidekreis Entsorgung', farbe: '#2e7d32' },
  { name: 'Containerdienst Pawlak GmbH & Co. KG', kopf: 'CONTAINERDIENST PAWLAK', farbe: '#e65100' },
  { name: 'Recyclinghof Sandmann GmbH', kopf: 'Sandmann Recycling', farbe: '#00695c' },
];
// Waste code, text, price per tonne in cents.
const ABFAELLE = [
  ['17 09 04', 'Gemischte Bau- und Abbruchabfälle', 16900], ['17 01 07', 'Gemische aus Beton, Ziegeln, Fliesen (Bauschutt)', 2450],
  ['17 02 01', 'Holz A I–A III, unbehandelt bis beschichtet', 9800], ['17 05 04', 'Boden und Steine, unbelastet (Z 0)', 1890],
  ['20 02 01', 'Biologisch abbaubare Abfälle (Grünschnitt)', 6500], ['17 06 04', 'Dämmmaterial, nicht gefährlich', 38500],
  ['15 01 06', 'Gemischte Verpackungen (Gewerbeabfall)', 21500],
];
const BEHAELTER = ['Absetzcontainer 5 m³', 'Absetzcontainer 7 m³', 'Abrollcontainer 10 m³', 'Abrollcontainer 20 m³', 'Big Bag 1 m³'];

function beleg(r, i) {
  const f = r.wahl(FIRMEN);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Am Wertstoffhof', 'Deponiestraße', 'Gewerbegebiet Nord', 'Zur Kläranlage'])} ${r.zahl(1, 40)}`;
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const stellen = [1, 2, 1, 4, 2][i];
  const positionen = [];
  const reihen = [];
  let transport = 0;
  for (let b = 0; b < stellen; b++) {
    reihen.push({ hoehe: 1.6, html: `<tr class="bst"><td colspan="8">Baustelle: ${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}, ${esc(r.wahl(ORTE)[1])}</td></tr>` });
    for (let u = r.zahl(i === 3 ? 3 : 1, i === 3 ? 5 : 3); u > 0; u--) {
      const am = tageNach(d, -r.zahl(4, 28));
      const ls = `${r.zahl(100000, 999999)}`;
      const beh = r.wahl(BEHAELTER);
      const [avv, text, preis] = r.wahl(ABFAELLE);
      const tonnen = r.zahl(180, beh.includes('20') ? 9800 : 4200) / 1000;
      const zeile = (p, nr, code, mengeText) => {
        positionen.push(p);
        reihen.push({ hoehe: p.text.length > 38 ? 2 : 1, html: `<tr><td>${am}</td><td>${nr}</td><td>${esc(p.text)}</td><td>${code}</td><td class="r">${mengeText}</td><td>${p.einheit}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>` });
      };
      const stellPreis = beh.startsWith('Big') ? 3900 : r.zahl(7, 16) * 1000;
      zeile({ text: `Stellen und Abholen ${beh}`, menge: 1, einheit: 'Stk', preis: stellPreis, netto: stellPreis, satz: 19 }, ls, '', '1');
      transport += stellPreis;
      if (r.ja(0.35)) {
        const tage = r.zahl(2, 12);
        zeile({ text: 'Containermiete ab dem 8. Tag', menge: tage, einheit: 'Tag', preis: 350, netto: tage * 350, satz: 19 }, ls, '', String(tage));
      }
      const netto = runden(tonnen * preis);
      zeile({ text, menge: tonnen, einheit: 't', preis, netto, satz: 19 }, ls, avv, dezimal(tonnen, 3));
    }
  }
  if (i !== 0) {
    const prozent = r.wahl([2.5, 3, 4.5]);
    const p = { text: `Energie- und Mautzuschlag ${dezimal(prozent, 1)} % auf Transportleistungen`, menge: 1, preis: runden((transport * prozent) / 100), satz: 19 };
    p.netto = p.preis;
    positionen.push(p);
    reihen.push({ hoehe: 2, html: `<tr><td></td><td></td><td>${esc(p.text)}</td><td></td><td class="r"></td><td></td><td class="r"></td><td class="r">${betrag(p.netto)}</td></tr>` });
  }
  for (const p of positionen) if (!p.einheit) delete p.einheit;
  const s = summen(positionen);
  const nummer = `${r.zahl(4, 9)}${r.zahl(10000, 99999)}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const lastschrift = i === 1 || i === 4;
  const tel = `0${r.zahl(30, 99)}${r.zahl(1, 9)} ${r.zahl(1000, 9999)}-${r.zahl(0, 40)}`;
  const fuss = `<div class="fuss"><div>${esc(f.name)}<br>${esc(strasse)}<br>${plz} ${esc(ort)}</div>
<div>Sitz: ${esc(ort)} · ${f.name.includes('KG') ? 'HRA' : 'HRB'} ${r.zahl(1000, 29999)}<br>Geschäftsführer: ${esc(r.wahl(['Rainer Pawlak', 'Heike Sandmann', 'Olaf Meinecke']))}<br>USt-IdNr. ${ust}</div>
<div>${esc(r.wahl(['Sparkasse', 'Volksbank eG', 'Commerzbank AG']))}<br>IBAN ${ibanGruppen(konto)}</div></div>`;
  const kopfzeile = `<div class="kopf"><b>${esc(f.kopf)}</b><span>Containerdienst · Entsorgung · Recycling<br>Zertifizierter Entsorgungsfachbetrieb nach § 56 KrWG</span></div>`;
  const kopf = '<tr><th>Datum</th><th>Lieferschein</th><th>Leistung</th><th>AVV</th><th class="r">Menge</th><th>ME</th><th class="r">Preis</th><th class="r">Betrag</th></tr>';
  const tabelle = (t) => `<table>${kopf}${t}</table>`;
  const teile = blaetter(reihen, { erste: 38, weitere: 50, reserve: 10 });
  const html = seite(
    `body { font-family: 'DejaVu Sans Condensed', 'DejaVu Sans', sans-serif; font-size: 8.3pt; }
.fuss > div:last-child { white-space: nowrap; flex-shrink: 0; }
.blatt { height: 297mm; overflow: hidden; page-break-after: always; } .folge { font-size: 7.5pt; margin: 2mm 0 3mm 0; }
.kopf { border-bottom: 3px solid ${f.farbe}; padding-bottom: 2mm; display: flex; justify-content: space-between; align-items: flex-end; }
.kopf b { font-size: 19pt; color: ${f.farbe}; } .kopf span { font-size: 7.5pt; text-align: right; }
.adr { margin-top: 12mm; line-height: 1.4; height: 34mm; width: 85mm; } .absender { font-size: 6.5pt; margin-bottom: 2mm; }
.daten { position: absolute; right: 20mm; top: 40mm; width: 70mm; } .daten td { padding: 0.4mm 1mm; } .daten td:first-child { color: #555; }
th { border-bottom: 1.5px solid ${f.farbe}; font-size: 7.5pt; } td { padding: 0.7mm 1mm; }
td:nth-child(4) { white-space: nowrap; } .bst td { font-weight: bold; padding-top: 2.5mm; border-bottom: 0.5px solid #aaa; }`,
    `<div class="blatt">
${kopfzeile}
<div class="adr"><div class="absender">${esc(f.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<table class="daten"><tr><td>Rechnungsnummer</td><td class="r"><b>${nummer}</b></td></tr><tr><td>Rechnungsdatum</td><td class="r">${d.de}</td></tr>
<tr><td>Kundennummer</td><td class="r">${r.zahl(20000, 29999)}</td></tr><tr><td>Erzeugernummer</td><td class="r">E${r.zahl(10, 99)}${r.zahl(1000000, 9999999)}</td></tr><tr><td>Telefon</td><td class="r">${tel}</td></tr></table>
<h1>RECHNUNG</h1>
${tabelle(teile[0])}${teile.slice(1).map((t, k) => `${fuss}</div><div class="blatt">${kopfzeile}<p class="folge">Rechnung Nr. ${nummer} vom ${d.de} – Seite ${k + 2} von ${teile.length}</p>${tabelle(t)}`).join('')}
<table class="summen"><tr><td>Nettobetrag</td><td class="r">${betrag(s.netto)} €</td></tr><tr><td>MwSt. 19 %</td><td class="r">${betrag(s.steuer)} €</td></tr>
<tr><td><b>Bruttobetrag</b></td><td class="r"><b>${betrag(s.brutto)} €</b></td></tr></table>
<p>Die Mengen wurden auf unserer geeichten Fahrzeugwaage ermittelt; die Wiegescheine erhalten Sie mit gesonderter Post. Preise für Entsorgung je Tonne.</p>
<p>${lastschrift ? `Der Rechnungsbetrag wird am ${tageNach(d, 7)} per SEPA-Lastschrift von Ihrem Konto eingezogen. Gläubiger-ID: DE${r.zahl(10, 99)}ZZZ0000${r.zahl(1000000, 9999999)}, Mandatsreferenz: ${r.zahl(100000, 999999)}.` : `Zahlbar ohne Abzug bis ${tageNach(d, 14)}.`}</p>
${fuss}
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'entsorgung', beleg };
