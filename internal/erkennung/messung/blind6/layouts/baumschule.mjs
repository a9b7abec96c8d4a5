// A wholesale nursery's invoice to gardeners and landscapers: a green serif
// letterhead with the nursery's name over its line of trade; dates with
// two-digit years throughout ("12.04.25"); the items grouped under the
// delivery notes they came with (a row "Lieferschein 4711 vom 03.04.25", no
// item); per plant the botanical name with the German name and the grade on a
// second line in the description, the pot or root ball in a column of its own
// ("C 5", "Ballen", "P 9"), the count with "St."; plants at 7 %, the trolleys
// and containers lent on deposit at 19 %, returned ones counted with a minus;
// delivery by the nursery's lorry at 7 % with the plants; a VAT key per row
// ("1" = 7 %, "2" = 19 %) explained under the totals; sometimes a discount
// for early payment is only offered, never deducted.
import { datum, esc, iban, ibanGruppen, ORTE, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, summen, tageNach, wahrheit } from '../../blind2/layouts/gemeinsam.mjs';
import { blaetter } from '../../blind4/layouts/blaetter.mjs';

const BETRIEBE = [
  { name: 'Baumschule Hinrichsen GmbH & Co. KG', kopf: 'Baumschule Hinrichsen', zeile: 'Großhandel für Gehölze, Stauden und Rosen' },
  { name: 'Gartenbau-Großhandel Vennekamp GmbH', kopf: 'Vennekamp Pflanzen', zeile: 'Zierpflanzen · Topfkulturen · Floristenbedarf' },
  { name: 'Staudengärtnerei Moorwiese Anja Kröger e.K.', kopf: 'Staudengärtnerei Moorwiese', zeile: 'Stauden, Gräser und Farne aus eigener Anzucht' },
];
const KUNDEN = ['Garten- und Landschaftsbau Hermes GmbH', 'Blumen Lindemann e.K.', 'Friedhofsgärtnerei Abendroth',
  'GaLaBau Petersen & Sohn GmbH', 'Stadt Uelzen, Grünflächenamt', 'Gärtnerei zur Linde e.K.'];
// Botanical name, German name, grade, pot, price in cents.
const PFLANZEN = [
  ['Acer platanoides \'Globosum\'', 'Kugel-Ahorn', 'Hochstamm, StU 12-14', 'Ballen', 18900],
  ['Carpinus betulus', 'Hainbuche', 'Heckenpflanze 125-150 cm', 'Ballen', 1290],
  ['Prunus laurocerasus \'Etna\'', 'Kirschlorbeer', '60-80 cm', 'C 5', 1450],
  ['Lavandula angustifolia \'Hidcote\'', 'Lavendel', '3-5 Triebe', 'P 9', 235],
  ['Hydrangea paniculata \'Limelight\'', 'Rispenhortensie', '40-60 cm', 'C 3', 890],
  ['Pennisetum alopecuroides \'Hameln\'', 'Lampenputzergras', '1 l', 'C 1', 310],
  ['Geranium \'Rozanne\'', 'Storchschnabel', '9 cm', 'P 9', 265],
  ['Taxus baccata', 'Eibe', '80-100 cm', 'C 10', 3480],
  ['Rosa \'Heidetraum\'', 'Bodendeckerrose', 'ADR, 2 Triebe', 'C 2', 540],
  ['Betula utilis \'Doorenbos\'', 'Himalaya-Birke', 'Solitär, 3xv, 200-250 cm', 'Ballen', 14500],
  ['Buxus sempervirens', 'Buchsbaum, Kugel', 'Ø 30 cm', 'C 7,5', 2150],
];
const LEERGUT = [['CC-Container (Pfand)', 'CC', 4500], ['Etage CC, verzinkt (Pfand)', 'Et', 1200], ['Verlängerung CC (Pfand)', 'Ve', 600]];

function beleg(r, i) {
  const b = r.wahl(BETRIEBE);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Baumschulenweg', 'Am Quartier', 'Moorweg', 'Auf der Geest'])} ${r.zahl(1, 40)}`;
  const kunde = r.wahl(KUNDEN);
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const kurz = (t) => `${t.slice(0, 6)}${t.slice(8)}`;
  const positionen = [];
  const reihen = [];
  const zeile = (p, art, topf) => {
    positionen.push(p);
    const zwei = p.text.includes('\n');
    const text = zwei ? `<i>${esc(p.text.split('\n')[0])}</i><br><span class="gr">${esc(p.text.split('\n')[1])}</span>` : esc(p.text);
    p.text = p.text.replace('\n', ' ');
    reihen.push({ hoehe: zwei ? 2 : 1, html: `<tr><td>${art}</td><td>${text}</td><td>${topf}</td><td class="r">${p.menge}</td><td>${p.einheit}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td><td class="c">${p.satz === 7 ? 1 : 2}</td></tr>` });
  };
  const lieferungen = [1, 2, 1, 3, 2][i];
  for (let l = 0; l < lieferungen; l++) {
    const ls = tageNach(d, -r.zahl(2, 25));
    reihen.push({ hoehe: 1.5, html: `<tr class="ls"><td colspan="8">Lieferschein ${r.zahl(40000, 49999)} vom ${kurz(ls)}${r.ja(0.5) ? ` · Baustelle ${esc(r.wahl(STRASSEN))}` : ''}</td></tr>` });
    const pflanzen = [...PFLANZEN];
    for (let n = r.zahl(2, [5, 4, 9, 5, 6][i]); n > 0; n--) {
      const [bot, deutsch, guete, topf, preis] = pflanzen.splice(r.zahl(0, pflanzen.length - 1), 1)[0];
      const m = preis > 10000 ? r.zahl(1, 6) : r.wahl([5, 10, 12, 18, 25, 40, 60, 100]);
      zeile({ text: `${bot}\n${deutsch}, ${guete}`, menge: m, einheit: 'St.', preis, netto: m * preis, satz: 7 }, `${r.zahl(10, 99)}-${r.zahl(1000, 9999)}`, topf);
    }
    if (l === 0 || r.ja(0.5)) {
      const [text, art, preis] = r.wahl(LEERGUT);
      const m = r.zahl(1, 6);
      zeile({ text, menge: m, einheit: 'St.', preis, netto: m * preis, satz: 19 }, art, '');
    }
    if (r.ja(0.6)) {
      const preis = r.wahl([3500, 4900, 6500, 8900]);
      zeile({ text: `Anlieferung per LKW, Zone ${r.zahl(1, 4)}`, menge: 1, einheit: 'Psch.', preis, netto: preis, satz: 7 }, 'FR', '');
    }
  }
  if (i === 1 || i === 3) {
    reihen.push({ hoehe: 1.5, html: '<tr class="ls"><td colspan="8">Leergutrücknahme</td></tr>' });
    const [text, art, preis] = LEERGUT[0];
    const m = -r.zahl(2, 8);
    zeile({ text: `${text.replace(' (Pfand)', '')}, Rücknahme`, menge: m, einheit: 'St.', preis, netto: m * preis, satz: 19 }, art, '');
  }
  const s = summen(positionen);
  const nummer = String(r.zahl(250000, 259999));
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: b.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const kopf = '<tr><th>Art.-Nr.</th><th>Artikel</th><th>Topf</th><th class="r">Menge</th><th>ME</th><th class="r">Preis</th><th class="r">Betrag</th><th class="c">St</th></tr>';
  const teile = blaetter(reihen, { erste: 36, weitere: 50, reserve: 9 });
  const kopfzeile = `<div class="kopf"><b>${esc(b.kopf)}</b><br><span>${esc(b.zeile)}</span></div>`;
  const fuss = `<div class="fuss"><div>${esc(b.name)}<br>${esc(strasse)} · ${plz} ${esc(ort)}<br>Tel. 0${r.zahl(4100, 4999)} ${r.zahl(1000, 9999)}</div>
<div>${b.name.includes('e.K.') ? 'Inhaberin Anja Kröger' : `Geschäftsführung: ${esc(r.wahl(['Jens Hinrichsen', 'Marlies Vennekamp']))}`}<br>AG ${esc(ort)} ${b.name.includes('GmbH') && !b.name.includes('KG') ? 'HRB' : 'HRA'} ${r.zahl(1000, 9999)}<br>USt-IdNr. ${ust}</div>
<div>${esc(r.wahl(['Sparkasse', 'Volksbank eG', 'Raiffeisenbank eG']))}<br>IBAN ${ibanGruppen(konto)}</div></div>`;
  const steuerZeilen = s.steuern.map((t) => `<tr><td>${t.satz === 7 ? 1 : 2} = ${t.satz} % MwSt. von ${betrag(t.basis)}</td><td class="r">${betrag(t.steuer)}</td></tr>`).join('');
  const html = seite(
    `body { font-family: 'DejaVu Sans', sans-serif; font-size: 8.2pt; color: #1b2a1b; }
.blatt { height: 297mm; overflow: hidden; page-break-after: always; }
.fuss > div:last-child { white-space: nowrap; flex-shrink: 0; } .fuss { border-top: 1px solid #2e7d32; }
.kopf b { font-family: 'DejaVu Serif', serif; font-size: 19pt; color: #2e7d32; } .kopf span { font-size: 8pt; font-style: italic; color: #2e7d32; }
.adr { margin-top: 12mm; line-height: 1.45; height: 32mm; width: 85mm; } .absender { font-size: 5.8pt; white-space: nowrap; margin-bottom: 2mm; color: #2e7d32; }
.daten { position: absolute; right: 20mm; top: 44mm; width: 58mm; } .daten td { padding: 0.4mm 1mm; }
th { font-size: 7.3pt; border-bottom: 1px solid #2e7d32; } td { padding: 0.7mm 1mm; } .c { text-align: center; } .gr { color: #555; font-size: 7.5pt; }
td:nth-child(3) { white-space: nowrap; } .ls td { font-weight: bold; background: #e8f5e9; padding-top: 1.5mm; } .summen { width: 92mm; } .folge { font-size: 7.5pt; margin: 3mm 0; }`,
    `<div class="blatt">
${kopfzeile}
<div class="adr"><div class="absender">${esc(b.kopf)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<table class="daten"><tr><td>Rechnung</td><td class="r"><b>${nummer}</b></td></tr><tr><td>Datum</td><td class="r">${kurz(d.de)}</td></tr><tr><td>Kunde</td><td class="r">${r.zahl(10000, 19999)}</td></tr><tr><td>Seite</td><td class="r">1</td></tr></table>
<h1>Rechnung</h1>
<table>${kopf}${teile[0]}</table>${teile.slice(1).map((t, k) => `${fuss}</div><div class="blatt">${kopfzeile}<p class="folge">Rechnung ${nummer} vom ${kurz(d.de)} · Seite ${k + 2}</p><table>${kopf}${t}</table>`).join('')}
<table class="summen"><tr><td>Warenwert netto</td><td class="r">${betrag(s.netto)}</td></tr>${steuerZeilen}<tr><td><b>Endbetrag EUR</b></td><td class="r"><b>${betrag(s.brutto)}</b></td></tr></table>
<p>Pfandartikel bleiben unser Eigentum und werden bei Rückgabe in einwandfreiem Zustand gutgeschrieben. Bei Zahlung bis ${kurz(tageNach(d, 10))} ${r.wahl([2, 3])} % Skonto, bis ${kurz(tageNach(d, 30))} netto.<br>Pflanzenpass: DE-${r.zahl(10, 16)}-${r.zahl(10000, 99999)}</p>
${fuss}
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'baumschule', beleg };
