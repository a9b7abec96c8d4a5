import { betrag, esc, briefkopf, fussBank, seite, runden } from './grund.mjs';
import { neuSummieren, sollFrei } from './pos_hilfe.mjs';

// A timber merchant selling by volume: "Pos. | Artikel | Stk. | Quers. mm |
// Länge m | Menge ME | €/ME | Betrag €", the titles of cross-section and
// length over two lines ("Quers." above, "mm" below) so that the header row's
// other titles stand between them; positions numbered in tens from 100, the
// cross-sections right-aligned, the wide ones ("120/240") reaching left of
// their title; the volume with its unit in one cell ("1,382 m³").
const HAENDLER = ['Holzhof Niederrhein GmbH', 'Sägewerk Ambros & Söhne KG', 'Holzzentrum Oberland GmbH', 'Balken & Brett Handels-GmbH'];
const WARE = [
  ['BSH Fichte GL24h, Sicht', ['60/80', '80/160', '120/240', '140/140', '100/100'], 64000, 89000],
  ['KVH Fichte NSI, gehobelt', ['60/120', '80/160', '100/100', '120/120'], 52000, 69000],
  ['Douglasie Konstruktionsholz, sägerau', ['100/100', '140/140', '160/200'], 58000, 76000],
  ['Lärche Terrassendiele, glatt', ['145', '120', '95'], 2400, 3900],
  ['Brettschichtholz Lärche, sichtbar', ['120/240', '160/320', '80/80'], 98000, 125000],
];

function anpassen(re, r) {
  re.verkaeufer.name = r.wahl(HAENDLER);
  const start = r.wahl([100, 100, 10]);
  re.positionen = re.positionen.map((p, i) => {
    const [text, querschnitte, von, bis] = r.wahl(WARE);
    const quer = r.wahl(querschnitte);
    const laenge = r.wahl([3, 4, 4.5, 5, 6, 8, 10, 12]);
    const stueck = r.zahl(2, 24);
    const teile = quer.split('/').map(Number);
    // Boards by running metre, beams and laminated timber by volume.
    const diele = teile.length === 1;
    const m = diele ? stueck * laenge : Math.round(stueck * laenge * teile[0] * teile[1] / 1000) / 1000;
    const preis = diele ? r.zahl(von / 10, bis / 10) : r.zahl(von / 100, bis / 100) * 100;
    return { ...p, nr: String(start + 10 * i), text, quer, laenge, stueck, einheit: diele ? 'm' : 'm³', menge: m, preis, netto: runden(m * preis), satz: 19 };
  });
  neuSummieren(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const dezimal = (x, n) => x.toFixed(n).replace('.', ',');
  const mengeDe = (p) => (p.einheit === 'm³' ? dezimal(p.menge, 3) : dezimal(p.menge, 2));
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.nr}</td><td>${esc(p.text)}</td><td class="r">${p.stueck}</td><td class="r q">${p.quer}</td><td class="r">${dezimal(p.laenge, 2)}</td><td class="r">${mengeDe(p)} ${p.einheit}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  const artikelKopf = r.wahl(['Artikel', 'Bezeichnung', 'Artikel / Bezeichnung']);
  const laengeKopf = r.wahl(['Länge<br>m', 'Länge<br>in m']);
  const quersKopf = r.wahl(['Quers.<br>mm', 'Querschn.<br>mm', 'QS<br>mm']);
  const mengeKopf = r.wahl(['Menge ME', 'Menge']);
  const preisKopf = r.wahl(['€/ME', 'Preis/ME', 'EP €']);
  // The titles over the figures centred or flush left, as table styles set them.
  const mass = r.wahl(['center', 'left', 'center']);
  return seite(
    `.kopf { display: flex; justify-content: space-between; margin-bottom: 12mm; }
     .adr { margin: 6mm 0 10mm 0; }
     th, td { font-size: 8.5pt; } th { vertical-align: middle; } th, td.r { white-space: nowrap; }
     td.q { width: 8mm; } .summen td { font-size: 9pt; }`,
    `<div class="blatt">
${briefkopf(v, k)}
<h1>Rechnung ${re.nummer}</h1>
<p>Datum: ${re.datum.de}<br>Kunden-Nr.: ${re.kundennummer}</p>
<table><tr><th>Pos.</th><th>${artikelKopf}</th><th class="r">Stk.</th><th style="text-align:${mass}">${quersKopf}</th><th style="text-align:${mass}">${laengeKopf}</th><th class="r">${mengeKopf}</th><th class="r">${preisKopf}</th><th class="r">Betrag €</th></tr>
${zeilen}
</table>
<table class="summen">
<tr><td>Nettobetrag</td><td class="r">${betrag(re.netto)} €</td></tr>
<tr><td>zzgl. 19 % MwSt.</td><td class="r">${betrag(re.steuer)} €</td></tr>
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr>
</table>
<p>Zahlbar innerhalb von 14 Tagen ohne Abzug.</p>
${fussBank(re)}
</div>`,
  );
}

export default { name: 'pos_holzmasse', html, soll: sollFrei, anpassen, nummer: (r) => `AR-${r.zahl(100000, 999999)}`, satz: { anzahl: [3, 8], art: 'waren' } };
