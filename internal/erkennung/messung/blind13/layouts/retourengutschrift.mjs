// A supplier's credit note for goods a trade customer sent back: a sanitary
// and heating wholesaler, a car-parts dealer crediting old parts' deposits
// and wrong deliveries, an office-supplies dealer; the invoice and the return
// it refers to ("zu Rechnung … vom …", the return's delivery note or RMA
// number); the returned articles with negative quantities and amounts, each
// with a column right of the amount (the reason's code explained under the
// table, or the delivery note the part went out with); rows separated by
// dashed or dotted rules; a restocking fee in per cent of the goods as a
// positive line; one dealer prints the minus after the number ("12,40-");
// the credit's total without sign in a sentence (set off or paid out).
import { datum, esc, iban, ibanGruppen, KUNDEN, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, datumsform, dezimal, netto, summen, tageNach, wahrheit } from './gemeinsam.mjs';

const FIRMEN = [
  {
    name: 'Behrends Sanitär- und Heizungsgroßhandel GmbH', marke: 'BEHRENDS', zeile: 'Sanitär · Heizung · Installation', farbe: '#0d47a1', datum: 'de', rechts: 'grund', regel: 'dashed', minus: 'vor', ort: 'Oldenburg', plz: '26122',
    waren: [['Thermostatkopf M30x1,5 weiß', 'Stk', 1890], ['Pressfitting Winkel 90° 18 mm Cu', 'Stk', 745], ['Flexschlauch 3/8" 500 mm', 'Stk', 690], ['Heizkörper Typ 22 600x1000', 'Stk', 18950], ['Spülkasten UP 8 cm', 'Stk', 13400], ['Eckventil 1/2" x 3/8" verchromt', 'Stk', 1120], ['Mehrschichtverbundrohr 16x2 Ring 200 m', 'Ring', 24800]],
  },
  {
    name: 'Teileprofi Nord GmbH', marke: 'teileprofi nord', zeile: 'Kfz-Teile für Werkstätten · Lieferung 3x täglich', farbe: '#c62828', datum: 'iso', rechts: 'lieferschein', regel: 'dotted', minus: 'vor', ort: 'Neumünster', plz: '24534',
    waren: [['Altteilpfand Lichtmaschine 14V 150A', 'Stk', 6000], ['Altteilpfand Bremssattel VA links', 'Stk', 3500], ['Altteilpfand Anlasser 1,4 kW', 'Stk', 4500], ['Bremsscheibe VA 280x22 belüftet (Falschlieferung)', 'Stk', 3480], ['Luftfilter (nicht benötigt)', 'Stk', 1290], ['Zündkerze Iridium (Überbestand)', 'Stk', 895], ['Wischerblatt-Set 600/475 (falsches Modell)', 'Satz', 2290]],
  },
  {
    name: 'Papeterie & Bürowelt Hagemann KG', marke: 'Hagemann Bürowelt', zeile: 'Büro · Papier · Schreibwaren', farbe: '#6a1b9a', datum: 'lang', rechts: 'ust', regel: 'dashed', minus: 'nach', ort: 'Kassel', plz: '34117',
    waren: [['Kopierpapier A4 80 g 500 Bl.', 'Pck', 389, 19], ['Ordner breit 80 mm blau', 'Stk', 249, 19], ['Tischkalender 2025 quer', 'Stk', 780, 7], ['Fachbuch Lohnsteuer kompakt', 'Stk', 2990, 7], ['Toner schwarz kompatibel 3.000 S.', 'Stk', 5490, 19], ['Hängemappen A4 25 St.', 'Pck', 1250, 19], ['Textmarker 4er-Set', 'Set', 395, 19]],
  },
];
const GRUENDE = { 1: 'Falschlieferung', 2: 'Fehlbestellung Kunde', 3: 'Überbestand', 4: 'Transportschaden' };

function beleg(r, i) {
  const f = FIRMEN[[0, 1, 2, 0, 1][i]];
  const kunde = r.wahl(KUNDEN.filter(([n]) => !/Praxis|Zahnarzt|Sportverein|Klinikum/.test(n))).filter(Boolean).join(' ');
  const d = datum(r);
  const rechnungVom = tageNach(d, -r.zahl(8, 40));
  const zahl = (c) => (f.minus === 'nach' && c < 0 ? `${betrag(-c)}-` : betrag(c));
  const positionen = [];
  const zeilen = [];
  const waren = [...f.waren];
  const anzahl = [4, 5, 6, 3, 6][i];
  for (let k = 0; k < anzahl && waren.length; k++) {
    const [text, einheit, preis, satz = 19] = waren.splice(r.zahl(0, waren.length - 1), 1)[0];
    const menge = -r.zahl(1, einheit === 'Ring' ? 1 : 8);
    const p = { text, menge, einheit, preis, netto: netto(menge, preis), satz };
    positionen.push(p);
    const rechts = f.rechts === 'grund' ? String(r.zahl(1, 4)).padStart(2, '0') : f.rechts === 'lieferschein' ? `LS ${r.zahl(700000, 799999)}` : `${satz} %`;
    zeilen.push(`<tr><td>${k + 1}</td><td>${r.zahl(100000, 999999)}</td><td>${esc(text)}</td><td class="r">${f.minus === 'nach' ? `${-menge}-` : dezimal(menge, 0)}</td><td>${einheit}</td><td class="r">${betrag(preis)}</td><td class="r">${zahl(p.netto)}</td><td class="c">${rechts}</td></tr>`);
  }
  const warenwert = positionen.reduce((s, p) => s + p.netto, 0);
  if (f.rechts === 'grund' && r.ja(0.7)) {
    const proz = r.wahl([10, 15, 20]);
    const gebuehr = Math.round((-warenwert * proz) / 100);
    positionen.push({ text: `Rücknahme- und Wiedereinlagerungsgebühr ${proz} % vom Warenwert`, menge: 1, einheit: '', preis: gebuehr, netto: gebuehr, satz: 19 });
    zeilen.push(`<tr><td>${positionen.length}</td><td></td><td>${esc(positionen.at(-1).text)}</td><td></td><td></td><td></td><td class="r">${betrag(gebuehr)}</td><td class="c"></td></tr>`);
  }
  if (f.rechts === 'ust' && r.ja(0.6)) {
    positionen.push({ text: 'Erstattung Versandkosten Hinsendung', menge: -1, einheit: 'psch', preis: 595, netto: -595, satz: 19 });
    zeilen.push(`<tr><td>${positionen.length}</td><td></td><td>Erstattung Versandkosten Hinsendung</td><td class="r">1-</td><td>psch</td><td class="r">5,95</td><td class="r">5,95-</td><td class="c">19 %</td></tr>`);
  }
  const s = summen(positionen);
  const nummer = [`GS-${d.iso.slice(0, 4)}-${r.zahl(10000, 99999)}`, `${r.zahl(80000000, 89999999)}`, `G ${r.zahl(1000, 9999)}/${d.iso.slice(2, 4)}`][FIRMEN.indexOf(f)];
  const zuRechnung = [`RE-${d.iso.slice(0, 4)}-${r.zahl(10000, 99999)}`, `${r.zahl(70000000, 79999999)}`, `R ${r.zahl(1000, 9999)}/${d.iso.slice(2, 4)}`][FIRMEN.indexOf(f)];
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const summenZeilen = [
    `<tr><td>Warenwert netto</td><td class="r">${zahl(s.netto)} €</td></tr>`,
    ...s.steuern.map((t) => `<tr><td>${t.satz} % MwSt.${s.steuern.length > 1 ? ` auf ${zahl(t.basis)}` : ''}</td><td class="r">${zahl(t.steuer)} €</td></tr>`),
    `<tr class="e"><td>${r.wahl(['Gutschriftsbetrag', 'Gesamtbetrag Gutschrift', 'Gutschrift gesamt'])}</td><td class="r">${zahl(s.brutto)} €</td></tr>`,
  ];
  const rechtsKopf = f.rechts === 'grund' ? 'Grund' : f.rechts === 'lieferschein' ? 'Lieferschein' : 'USt';
  const verrechnen = i % 2 === 0;
  const html = `<!doctype html><html lang="de"><head><meta charset="utf-8"><title>Gutschrift</title><style>
@page { size: A4; margin: 0; } * { box-sizing: border-box; } body { margin: 0; font-family: 'DejaVu Sans', sans-serif; font-size: 8.3pt; color: #111; }
.blatt { position: relative; width: 210mm; min-height: 297mm; padding: 14mm 16mm 28mm 22mm; } .kopf { display: flex; justify-content: space-between; align-items: end; } .marke { font-size: 20pt; font-weight: 900; color: ${f.farbe}; ${f.marke === 'teileprofi nord' ? 'font-style: italic; font-weight: 700;' : ''} }
.oben { display: flex; justify-content: space-between; margin-top: 9mm; } .adr { line-height: 1.45; } .abs { font-size: 6.3pt; color: #555; margin-bottom: 2mm; } .ref td { padding: 0.3mm 1.5mm; }
table { border-collapse: collapse; width: 100%; } h1 { font-size: 13pt; margin: 7mm 0 1mm; color: ${f.farbe}; } .bezug { margin-bottom: 3mm; }
.pos th { text-align: left; font-size: 7.5pt; border-bottom: 1pt solid #111; padding: 1mm; } .pos td { padding: 1.1mm 1mm; border-bottom: 0.6pt ${f.regel} #666; } .r { text-align: right !important; white-space: nowrap; } .c { text-align: center; }
.summen { width: 90mm; margin: 3mm 0 0 auto; } .summen td { padding: 0.7mm 1.5mm; } .summen .e td { font-weight: bold; border-top: 1pt solid #111; } .klein { font-size: 7pt; color: #333; }
.fuss { position: absolute; left: 22mm; right: 16mm; bottom: 9mm; font-size: 6.8pt; display: flex; justify-content: space-between; border-top: 0.5pt solid #999; padding-top: 1.5mm; }
</style></head><body><div class="blatt">
<div class="kopf"><div><div class="marke">${esc(f.marke)}</div>${esc(f.zeile)}</div><div style="text-align:right">${esc(r.wahl(STRASSEN))} ${r.zahl(1, 90)}<br>${f.plz} ${esc(f.ort)}<br>Tel. 0${r.zahl(300, 999)} ${r.zahl(10000, 99999)}-0</div></div>
<div class="oben"><div class="adr"><div class="abs">${esc(f.name)} · ${f.plz} ${esc(f.ort)}</div>${esc(kunde)}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 120)}<br>${r.wahl(['26122 Oldenburg', '24534 Neumünster', '34117 Kassel', '30159 Hannover'])}</div>
<table class="ref" style="width:66mm"><tr><td>Gutschrift-Nr.</td><td>${nummer}</td></tr><tr><td>Datum</td><td>${datumsform(d, f.datum)}</td></tr><tr><td>Kunden-Nr.</td><td>${r.zahl(10000, 99999)}</td></tr>${f.rechts === 'lieferschein' ? '' : `<tr><td>Rücksendung</td><td>RMA ${r.zahl(100000, 999999)}</td></tr>`}</table></div>
<h1>Gutschrift</h1>
<div class="bezug">zu Rechnung Nr. ${zuRechnung} vom ${datumsform(rechnungVom, f.datum)}${f.rechts === 'lieferschein' ? ' – Rückgabe Altteile und Falschlieferungen' : ` – Ihre Rücksendung vom ${datumsform(tageNach(d, -r.zahl(1, 6)), f.datum)}`}</div>
<table class="pos"><tr><th>Pos.</th><th>Art.-Nr.</th><th>Bezeichnung</th><th class="r">Menge</th><th>ME</th><th class="r">Preis/ME €</th><th class="r">Betrag €</th><th class="c">${rechtsKopf}</th></tr>${zeilen.join('')}</table>
${f.rechts === 'grund' ? `<p class="klein">Grund: ${Object.entries(GRUENDE).map(([k, t]) => `${String(k).padStart(2, '0')} = ${t}`).join(' · ')}</p>` : ''}
<table class="summen">${summenZeilen.join('')}</table>
<p>${verrechnen ? `Den Betrag von ${betrag(-s.brutto)} € verrechnen wir mit Ihren offenen Rechnungen.` : `Den Betrag von ${betrag(-s.brutto)} € überweisen wir Ihnen bis zum ${datumsform(tageNach(d, 10), f.datum)} auf Ihr Konto.`}</p>
<div class="fuss"><div>${esc(f.name)}<br>${f.plz} ${esc(f.ort)} · Amtsgericht ${esc(f.ort)} ${f.name.includes('KG') ? 'HRA' : 'HRB'} ${r.zahl(1000, 99999)}</div><div>${f.name.includes('KG') ? 'pers. haft. Ges.: Ruth Hagemann' : `Geschäftsführer: ${esc(r.wahl(['Jens Behrends', 'Sönke Petersen', 'Aylin Korkmaz']))}`}<br>USt-IdNr. ${ust}</div><div>${esc(r.wahl(['Oldenburgische Landesbank', 'Sparkasse', 'Volksbank eG']))}<br>IBAN ${ibanGruppen(konto)}</div></div>
</div></body></html>`;
  return { html, soll: wahrheit(re) };
}

export default { name: 'retourengutschrift', beleg };
