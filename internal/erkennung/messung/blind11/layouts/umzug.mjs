// A removal firm's invoice after an office or household move, as it is
// written in an office program: the brand at the right with its trades, the
// legal name only in the sender line and the footer; place and date at the
// right as "Bremen, den 5. März 2024"; the move's order number, the day of
// the move and the two addresses in a sentence; a table without rules
// (service, quantity, unit, unit price, amount) with the euro sign before
// every amount ("€ 1.234,56"); helpers as "3 Mann x 6,5 Std." billed in
// hours; cartons bought and used cartons taken back (a negative line);
// parking-ban zones as lump sums; sometimes the agreed lump sum of the offer
// with the extras after it; a discount on the whole; a deposit paid in cash
// on the day taken off; the totals at the left on some firms' paper.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, datumsform, dezimal, netto, summen, tageNach, wahrheit } from './gemeinsam.mjs';

const FIRMEN = [
  { name: 'Möbelspedition Harms e.K.', marke: 'HARMS UMZÜGE', inhaber: 'Inhaber: Jörg Harms', links: false },
  { name: 'Kowalski Umzugslogistik GmbH', marke: 'Kowalski', inhaber: 'Geschäftsführer: Piotr Kowalski', links: true },
  { name: 'Umzüge Brinkmann & Tochter GmbH', marke: 'Brinkmann Umzüge', inhaber: 'Geschäftsführerin: Anke Brinkmann', links: false },
];

function beleg(r, i) {
  const f = r.wahl(FIRMEN);
  const euro = (c) => `€ ${betrag(c)}`;
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Speditionsstraße', 'Am Güterbahnhof', 'Lagerweg', 'Zum Hafen'])} ${r.zahl(1, 50)}`;
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const umzugstag = tageNach(d, -r.zahl(2, 12));
  const positionen = [];
  const zeilen = [];
  const zeile = (text, menge, einheit, preis, zeigeMenge = dezimal(menge, Number.isInteger(menge) ? 0 : 1)) => {
    const p = { text, menge, einheit, preis, netto: netto(menge, preis), satz: 19 };
    positionen.push(p);
    zeilen.push(`<tr><td>${esc(text)}</td><td class="r">${zeigeMenge}</td><td>${einheit}</td><td class="r">${euro(preis)}</td><td class="r">${euro(p.netto)}</td></tr>`);
  };
  const pauschal = i === 1 || i === 4;
  if (pauschal) {
    zeile(`Umzug pauschal lt. Angebot Nr. A-${d.iso.slice(0, 4)}-${r.zahl(100, 399)} vom ${tageNach(d, -r.zahl(30, 60)).de}`, 1, 'psch', r.zahl(180, 650) * 1000);
    zeilen.push('<tr class="zw"><td colspan="5">Zusätzlich ausgeführte Leistungen:</td></tr>');
  } else {
    zeile(`Möbelwagen ${r.wahl(['7,5 t', '12 t', '18 t mit Hebebühne'])} inkl. Fahrer`, r.zahl(10, 22) / 2, 'Std.', r.wahl([6900, 7900, 8900]));
    const mann = r.zahl(2, 5);
    const stunden = r.zahl(8, 18) / 2;
    zeile(`Umzugshelfer (${mann} Mann x ${dezimal(stunden, Number.isInteger(stunden) ? 0 : 1)} Std.)`, mann * stunden, 'Std.', r.wahl([3900, 4400, 4850]));
  }
  const kartons = r.zahl(20, 120);
  if (!pauschal || r.ja(0.5)) zeile('Umzugskartons 2-wellig (Kauf)', kartons, 'Stk.', r.wahl([250, 290, 340]));
  if (r.ja(0.6)) zeile('Bücherkartons (Kauf)', r.zahl(10, 40), 'Stk.', r.wahl([220, 260]));
  zeile(`Halteverbotszone ${r.wahl(['Beladestelle', 'Be- und Entladestelle', 'Entladestelle'])} inkl. Genehmigung`, r.zahl(1, 2), 'psch', r.wahl([8900, 12900, 14900]));
  if (r.ja(0.7)) zeile(r.wahl(['Demontage und Montage Büromöbel', 'Küche ab- und aufbauen', 'Montage Schrankwände']), r.zahl(4, 16) / 2, 'Std.', r.wahl([4800, 5200]));
  if (r.ja(0.5)) zeile(`Etagenzuschlag ${r.zahl(3, 5)}. OG ohne Aufzug`, 1, 'psch', r.wahl([9000, 12000]));
  if (r.ja(0.6)) zeile('Entsorgung Altmöbel und Sperrmüll', r.zahl(2, 12), 'm³', r.wahl([4500, 5500, 6500]));
  if (i === 0 || i === 3) zeile('Rücknahme gebrauchter Umzugskartons', -r.zahl(10, 40), 'Stk.', 100);
  const rabatt = i === 2 ? 5 : i === 3 ? 3 : 0;
  const anzahlung = i === 0 || i === 4 ? r.zahl(2, 8) * 10000 : 0;
  const s = summen(positionen, { rabatt, abzug: anzahlung });
  const nummer = `${d.iso.slice(2, 4)}-${String(r.zahl(1, 999)).padStart(4, '0')}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const summenZeilen = [
    `<tr><td>Summe netto</td><td class="r">${euro(s.positionsSumme)}</td></tr>`,
    ...(rabatt ? [`<tr><td>abzgl. ${rabatt} % Rabatt</td><td class="r">€ -${betrag(s.nachlass)}</td></tr>`, `<tr><td>Zwischensumme</td><td class="r">${euro(s.netto)}</td></tr>`] : []),
    `<tr><td>zzgl. 19 % MwSt.</td><td class="r">${euro(s.steuer)}</td></tr>`,
    `<tr class="end"><td>Rechnungsbetrag</td><td class="r">${euro(s.brutto)}</td></tr>`,
    ...(anzahlung ? [`<tr><td>abzgl. Anzahlung bar am ${umzugstag.de}</td><td class="r">€ -${betrag(anzahlung)}</td></tr>`, `<tr class="end"><td>noch zu zahlen</td><td class="r">${euro(s.zahlbetrag)}</td></tr>`] : []),
  ];
  const html = seite(
    `body { font-size: 9pt; font-family: 'DejaVu Serif', serif; } .kopf { text-align: right; } .marke { font-size: 21pt; font-weight: bold; color: #00695c; font-style: ${f.links ? 'italic' : 'normal'}; } .sparten { font-size: 7.5pt; letter-spacing: 1pt; color: #00695c; }
.adr { margin-top: 8mm; height: 32mm; line-height: 1.45; } .absender { font-size: 6.5pt; margin-bottom: 2mm; } .ortdatum { text-align: right; margin: 2mm 0 5mm; }
h1 { font-size: 12.5pt; margin: 0 0 2mm; } .satz { margin-bottom: 5mm; } th { border-bottom: none; font-weight: bold; font-size: 8.5pt; } td.r, th.r { text-align: right; white-space: nowrap; }
tr.zw td { font-style: italic; padding-top: 3mm; } .summen { ${f.links ? 'margin-left: 0;' : ''} width: 90mm; margin-top: 6mm; } .summen .end td { font-weight: bold; }
.fuss { font-family: 'DejaVu Sans', sans-serif; } .fuss > div:last-child { white-space: nowrap; }`,
    `<div class="blatt">
<div class="kopf"><div class="marke">${esc(f.marke)}</div><div class="sparten">UMZÜGE · BÜROUMZÜGE · LAGERUNG · MÖBELMONTAGE</div><div style="font-size:7.5pt">${esc(strasse)} · ${plz} ${esc(ort)} · Tel. 0${r.zahl(300, 999)} ${r.zahl(100000, 999999)}</div></div>
<div class="adr"><div class="absender">${esc(f.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${r.ja(0.5) ? `z. Hd. ${esc(r.wahl(['Frau Roth', 'Herrn Wendt', 'Frau Adler']))}<br>` : ''}${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<div class="ortdatum">${esc(ort)}, den ${datumsform(d, 'lang')}</div>
<h1>Rechnung Nr. ${nummer}</h1>
<div class="satz">Für Ihren Umzug am ${umzugstag.de} (Auftrag U-${r.zahl(1000, 9999)}) von ${esc(r.wahl(STRASSEN))} ${r.zahl(1, 99)}, ${esc(kort)}, nach ${esc(r.wahl(STRASSEN))} ${r.zahl(1, 99)}, ${esc(r.wahl(ORTE)[1])}, berechnen wir Ihnen:</div>
<table><tr><th>Leistung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Einzelpreis</th><th class="r">Gesamt</th></tr>${zeilen.join('')}</table>
<table class="summen">${summenZeilen.join('')}</table>
<p>Bitte überweisen Sie den ${anzahlung ? 'Restbetrag' : 'Betrag'} innerhalb von 10 Tagen ohne Abzug. Für Schäden haften wir nach den gesetzlichen Bestimmungen (§ 451e HGB).</p>
<p>Mit freundlichen Grüßen<br>${esc(f.marke)}</p>
<div class="fuss"><div>${esc(f.name)}<br>${esc(f.inhaber)}<br>${esc(strasse)}, ${plz} ${esc(ort)}</div><div>Amtsgericht ${esc(ort)} ${f.name.includes('e.K.') ? 'HRA' : 'HRB'} ${r.zahl(1000, 99999)}<br>USt-IdNr. ${ust}</div><div>${esc(r.wahl(['Sparkasse', 'Volksbank eG', 'Postbank']))}<br>IBAN ${ibanGruppen(konto)}</div></div>
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'umzug', beleg };
