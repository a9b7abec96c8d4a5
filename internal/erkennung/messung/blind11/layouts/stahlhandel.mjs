// A steel stockholder's invoice to metalworkers, as its merchandise system
// prints it: the brand in heavy capitals with the firm's trades beside it; a
// framed box of references at the right ("Rechnungs-Nr.", "Datum",
// "Kunden-Nr.", "Ihre Bestellung", "Kommission"); the items grouped under
// the delivery notes they went out with (a grey heading row, no item); each
// section, tube or sheet with its grade and the cut lengths and pieces in a
// small line under the name; billed by weight in kg with one decimal at a
// price per 100 kg; an alloy surcharge per 100 kg under a stainless item;
// saw cuts by the piece, a mill certificate, crane-lorry delivery as a lump
// sum; a project discount on the whole; long orders over pages with the
// subtotal carried over ("Übertrag").
import { datum, esc, iban, ibanGruppen, ORTE, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, blaetterMitUebertrag, dezimal, netto, summen, tageNach, wahrheit } from './gemeinsam.mjs';

const FIRMEN = [
  { name: 'Rüttgers Stahlhandel GmbH & Co. KG', marke: 'RÜTTGERS STAHL', farbe: '#263238' },
  { name: 'Nordstahl Handelsgesellschaft mbH', marke: 'NORDSTAHL', farbe: '#1a237e' },
  { name: 'Eisen-Kampmann GmbH', marke: 'EISEN KAMPMANN', farbe: '#4e342e' },
];
const KUNDEN = ['Metallbau Schröder GmbH', 'Schlosserei Wagner e.K.', 'Stahlbau Petersen GmbH & Co. KG', 'Hallenbau Nord GmbH', 'Treppenbau Kuhlmann KG'];
// Name, grade line, kg per metre (or per sheet), price per 100 kg in cents,
// whether stainless (alloy surcharge, sold by weight as well).
const STAHL = [
  ['IPE 200', 'S235JR, warmgewalzt', 22.4, 9850, false],
  ['HEA 160', 'S355J2+AR', 30.4, 11240, false],
  ['U-Stahl UPN 120', 'S235JR', 13.4, 10160, false],
  ['Flachstahl 60 x 10 mm', 'S235JR, blank', 4.71, 12380, false],
  ['Quadratrohr 80 x 80 x 4 mm', 'S235JRH, EN 10219', 9.22, 13450, false],
  ['Rundrohr 48,3 x 3,2 mm', 'S235JRH, geschweißt, feuerverzinkt', 3.56, 15690, false],
  ['Winkelstahl 50 x 50 x 5 mm', 'S235JR, gleichschenklig', 3.77, 11870, false],
  ['Edelstahlrohr 42,4 x 2,0 mm', '1.4301, geschliffen K240', 2.02, 38900, true],
  ['Edelstahl-Flach 40 x 8 mm', '1.4571, gezogen', 2.53, 41200, true],
];
const BLECHE = [['Blech 2000 x 1000 x 5 mm', 'S235JR, warmgewalzt, gebeizt', 78.5, 12950], ['Riffelblech 2500 x 1250 x 5/7 mm', 'S235JR, Tränenmuster', 131.2, 13880]];

function beleg(r, i) {
  const f = r.wahl(FIRMEN);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Hafenstraße', 'Am Walzwerk', 'Stahlstraße', 'Industriering'])} ${r.zahl(1, 80)}`;
  const kunde = r.wahl(KUNDEN);
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const positionen = [];
  const reihen = [];
  let pos = 0;
  const zeile = (name, zweite, menge, einheit, preis, zeigen, artikel = '') => {
    pos += 1;
    const p = { text: zweite ? `${name} ${zweite}` : name, menge, einheit, preis, netto: netto(menge, preis), satz: 19 };
    positionen.push(p);
    reihen.push({ hoehe: zweite ? 2.1 : 1.2, netto: p.netto, html: `<tr><td>${pos}</td><td>${artikel}</td><td>${esc(name)}${zweite ? `<div class="zweite">${esc(zweite)}</div>` : ''}</td><td class="r">${dezimal(menge, einheit === 'kg' ? 1 : 0)}</td><td>${einheit}</td><td class="r">${zeigen}</td><td class="r">${betrag(p.netto)}</td></tr>` });
  };
  const scheine = [1, 3, 1, 6, 2][i];
  const jeSchein = [4, 5, 5, 5, 3][i];
  for (let s = 0; s < scheine; s++) {
    const lief = tageNach(d, -r.zahl(1, 25));
    reihen.push({ hoehe: 1.3, html: `<tr class="ls"><td colspan="7">Lieferschein ${r.zahl(7000000, 7999999)} vom ${lief.de} · Kommission ${esc(r.wahl(['Halle 3', 'Treppe Ost', 'Vordach', 'Bühne', 'Carport']))}</td></tr>` });
    const gewaehlt = [];
    while (gewaehlt.length < jeSchein) {
      const t = r.ja(0.15) ? r.wahl(BLECHE) : r.wahl(STAHL);
      if (!gewaehlt.includes(t)) gewaehlt.push(t);
    }
    for (const t of gewaehlt) {
      const [name, guete, kgJe, preis100] = t;
      const blech = BLECHE.includes(t);
      const stueck = r.zahl(1, blech ? 6 : 14);
      const laenge = blech ? 0 : r.wahl([6, 12, 3.5, 4.25]);
      const kg = Math.round((blech ? stueck * kgJe : stueck * laenge * kgJe) * 10) / 10;
      const zweite = blech ? `${guete}, ${stueck} Tafeln` : `${guete}, ${stueck} Stk à ${dezimal(laenge, 2)} m`;
      zeile(name, zweite, kg, 'kg', preis100 / 100, `${betrag(preis100)} /100 kg`, String(r.zahl(100000, 999999)));
      if (t[4]) {
        const lz = r.zahl(5200, 9800);
        zeile('Legierungszuschlag', `${name.split(' ')[0]} ${guete.split(',')[0]}, Monat ${d.de.slice(3)}`, kg, 'kg', lz / 100, `${betrag(lz)} /100 kg`);
      }
      if (!blech && r.ja(0.35)) {
        const schnitt = r.wahl([350, 450]);
        zeile('Sägeschnitt', '', r.zahl(2, 24), 'Stk', schnitt, betrag(schnitt));
      }
    }
  }
  if (i !== 2) zeile('Werkszeugnis 3.1 nach EN 10204', '', r.zahl(1, 3), 'Stk', 2500, betrag(2500));
  const fracht = r.wahl([6500, 8900, 14500]);
  zeile(r.wahl(['Anlieferung mit Kran-Lkw', 'Fracht frei Baustelle', 'Frachtkostenanteil']), '', 1, 'psch', fracht, betrag(fracht));
  const rabatt = i === 2 || i === 3 ? r.wahl([2, 3]) : 0;
  const s = summen(positionen, { rabatt });
  const nummer = `${d.iso.slice(2, 4)}${r.zahl(100000, 999999)}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const kopf = '<tr><th>Pos</th><th>Artikel</th><th>Bezeichnung</th><th class="r">Menge</th><th>ME</th><th class="r">Preis EUR</th><th class="r">Betrag EUR</th></tr>';
  const teile = blaetterMitUebertrag(reihen, {
    erste: 38, weitere: 52, reserve: 14,
    uebertrag: (b) => `<tr class="ue"><td colspan="6">Übertrag</td><td class="r">${betrag(b)}</td></tr>`,
    vortrag: (b, n) => `<tr class="ue"><td colspan="6">Übertrag von Seite ${n - 1}</td><td class="r">${betrag(b)}</td></tr>`,
  });
  const fuss = `<div class="fuss"><div>${esc(f.name)}<br>${esc(strasse)} · ${plz} ${esc(ort)}<br>Sitz ${esc(ort)}, Amtsgericht ${esc(ort)} HR${f.name.includes('KG') ? 'A' : 'B'} ${r.zahl(1000, 99999)}</div>
<div>USt-IdNr. ${ust}<br>Geschäftsführung: ${esc(r.wahl(['Bernd Rüttgers', 'Claudia Jessen', 'Martin Kampmann']))}</div>
<div>${esc(r.wahl(['Commerzbank', 'Sparkasse', 'Volksbank eG']))}<br>IBAN ${ibanGruppen(konto)}</div></div>`;
  const kopfzeile = `<div class="kopf"><div class="marke">${esc(f.marke)}</div><div class="sparten">Träger · Rohre · Bleche · Edelstahl<br>Zuschnitt und Anarbeitung</div></div>`;
  const summenHtml = `<table class="summen"><tr><td>Warenwert</td><td class="r">${betrag(s.positionsSumme)}</td></tr>${rabatt ? `<tr><td>abzgl. ${rabatt} % Objektrabatt</td><td class="r">-${betrag(s.nachlass)}</td></tr><tr><td>Nettobetrag</td><td class="r">${betrag(s.netto)}</td></tr>` : ''}<tr><td>zzgl. 19 % MwSt.</td><td class="r">${betrag(s.steuer)}</td></tr><tr class="end"><td>Rechnungsbetrag EUR</td><td class="r">${betrag(s.brutto)}</td></tr></table>`;
  const html = seite(
    `.fuss > div:last-child { white-space: nowrap; } body { font-size: 8pt; font-family: 'Liberation Sans', sans-serif; } .blatt { height: 297mm; overflow: hidden; page-break-after: always; }
.kopf { display: flex; justify-content: space-between; align-items: flex-end; border-bottom: 3px solid ${f.farbe}; padding-bottom: 2mm; } .marke { font-size: 22pt; font-weight: 900; color: ${f.farbe}; letter-spacing: 0.5pt; } .sparten { font-size: 7.5pt; text-align: right; }
.adr { margin-top: 10mm; height: 32mm; line-height: 1.45; } .absender { font-size: 6pt; text-decoration: underline; margin-bottom: 2mm; }
.bezug { position: absolute; right: 20mm; top: 40mm; width: 62mm; border: 1px solid #555; } .bezug td { padding: 0.6mm 1.5mm; font-size: 7.8pt; }
h1 { font-size: 13pt; margin: 2mm 0 3mm; } .zweite { font-size: 7pt; color: #444; } th { border-bottom: 1.5px solid #111; border-top: 1.5px solid #111; font-size: 7.5pt; }
tr.ls td { background: #e0e0e0; font-size: 7.5pt; font-weight: bold; } tr.ue td { font-weight: bold; border-top: 1px solid #111; } td.r { white-space: nowrap; }
.summen { width: 90mm; } .summen .end td { font-weight: bold; border-top: 1.5px solid #111; border-bottom: 3px double #111; } .folge { margin: 3mm 0; font-size: 7.5pt; }`,
    `<div class="blatt">
${kopfzeile}
<div class="adr"><div class="absender">${esc(f.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<table class="bezug"><tr><td>Rechnungs-Nr.</td><td>${nummer}</td></tr><tr><td>Datum</td><td>${d.de}</td></tr><tr><td>Kunden-Nr.</td><td>${r.zahl(20000, 29999)}</td></tr>
<tr><td>Ihre Bestellung</td><td>${esc(r.wahl(['telefonisch', 'per E-Mail', `B-${r.zahl(1000, 9999)}`]))}</td></tr><tr><td>Sachbearbeiter</td><td>${esc(r.wahl(['Hr. Özdemir', 'Fr. Lenz', 'Hr. Brockmann']))}</td></tr></table>
<h1>Rechnung</h1>
<table>${kopf}${teile[0]}</table>${teile.slice(1).map((t, n) => `${fuss}</div><div class="blatt">${kopfzeile}<p class="folge">Rechnung ${nummer} vom ${d.de} · Seite ${n + 2}</p><table>${kopf}${t}</table>`).join('')}
${summenHtml}
<p>Zahlbar bis ${tageNach(d, 30).de} ohne Abzug. Die Ware bleibt bis zur vollständigen Bezahlung unser Eigentum. Gewichte nach Theoretischem Gewicht (Handelsgewicht).</p>
${fuss}
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'stahlhandel', beleg };
