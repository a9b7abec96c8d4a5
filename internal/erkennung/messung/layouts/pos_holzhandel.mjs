import { betrag, esc, briefkopf, fussBank, menge, seite, runden } from './grund.mjs';
import { nachlassAufDieSumme, sollFrei } from './pos_hilfe.mjs';

// A timber merchant's invoice: "Pos. | Art.-Nr. | Bezeichnung | Quers. mm |
// Länge m | Menge | Einh. | EP € | Gesamt €", the cross-section right-aligned
// under a narrow header, its wider values ("120/240") reaching left of it;
// the article number now and then left out. Under the items the loyalty
// discount on all of them ("abzgl. 3 % Treuenachlass"), directly or after a
// row of the goods' value, then the net after it, the VAT and the total.
const HAENDLER = ['Holzhandel Brüggemann GmbH', 'Sägewerk & Holzhandlung Eder KG', 'Holz-Kontor Weserbergland GmbH', 'Zimmereibedarf Lanz e.K.'];
const WARE = [
  ['BSH Fichte GL24h, Sicht', ['60/80', '80/160', '100/200', '120/240', '140/280'], 'm', 1200, 4800],
  ['KVH Fichte NSI, gehobelt', ['60/120', '80/120', '100/100', '60/200'], 'm', 480, 1650],
  ['Dachlatte sägerau, imprägniert', ['24/48', '30/50', '40/60'], 'm', 45, 120],
  ['Lärche Rahmenholz, sibirisch', ['45/70', '70/70', '120/120'], 'm', 390, 1480],
  ['Douglasie Balken, gebürstet', ['100/100', '160/160', '200/200'], 'm', 950, 3900],
];
const NACHLAESSE = ['Treuenachlass', 'Kundenrabatt', 'Abholrabatt', 'Gewerberabatt'];

function anpassen(re, r) {
  re.verkaeufer.name = r.wahl(HAENDLER);
  re.positionen = re.positionen.map((p, i) => {
    const [text, querschnitte, einheit, von, bis] = r.wahl(WARE);
    const laenge = r.wahl([2.5, 3, 4, 5, 6, 8, 10, 12]);
    const stueck = r.zahl(2, 24);
    const m = Math.round(stueck * laenge * 100) / 100;
    const preis = r.zahl(von, bis);
    return { ...p, nr: String(i + 1), text, quer: r.wahl(querschnitte), laenge, stueck, einheit, menge: m, preis, netto: runden(m * preis), satz: 19 };
  });
  re.warenwert = nachlassAufDieSumme(re, r.wahl([2, 3, 5]));
  re.nachlassWort = r.wahl(NACHLAESSE);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const artikel = r.ja(0.6);
  const quersKopf = r.wahl(['Quers.<br>mm', 'Quers.', 'QS mm']);
  const laengeDe = (l) => l.toFixed(2).replace('.', ',');
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.nr}</td>${artikel ? `<td>${esc(p.artikel)}</td>` : ''}<td>${esc(p.text)}</td><td class="r q">${p.quer}</td><td class="r">${laengeDe(p.laenge)}</td><td class="r">${menge(p.menge)}</td><td>${p.einheit}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  const spalten = artikel ? 9 : 8;
  const ab = r.wahl([`abzgl. ${re.prozent} % ${re.nachlassWort}`, `abzüglich ${re.prozent} % ${re.nachlassWort}`, `${re.nachlassWort} ${re.prozent} %`]);
  const mitWarenwert = r.ja(0.5);
  const zeile = (label, wert, fett = false) => `<tr${fett ? ' class="fett"' : ''}><td colspan="${spalten - 1}" class="r">${label}</td><td class="r">${wert}</td></tr>`;
  const unten = [
    mitWarenwert ? zeile(r.wahl(['Warenwert', 'Summe Material', 'Summe Holz']), betrag(re.warenwert)) : '',
    zeile(ab, `-${betrag(re.nachlass)}`),
    zeile(r.wahl(['Nettobetrag', 'Summe netto', 'Netto']), betrag(re.netto), true),
    zeile('zzgl. 19 % MwSt.', betrag(re.steuer)),
    zeile('Rechnungsbetrag €', betrag(re.brutto), true),
  ].join('\n');
  return seite(
    `.kopf { display: flex; justify-content: space-between; margin-bottom: 12mm; }
     .adr { margin: 6mm 0 10mm 0; }
     th, td { font-size: 8.5pt; } th, td.r { white-space: nowrap; } th.q { font-size: 7.5pt; }
     td.q { width: 9mm; } .fett td { font-weight: bold; border-top: 1px solid #444; }`,
    `<div class="blatt">
${briefkopf(v, k)}
<h1>Rechnung ${re.nummer}</h1>
<p>Datum: ${re.datum.de}<br>Kunden-Nr.: ${re.kundennummer}</p>
<table><tr><th>Pos.</th>${artikel ? '<th>Art.-Nr.</th>' : ''}<th>Bezeichnung</th><th class="r q">${quersKopf}</th><th class="r">Länge m</th><th class="r">Menge</th><th>Einh.</th><th class="r">EP €</th><th class="r">Gesamt €</th></tr>
${zeilen}
${unten}
</table>
<p>Zahlbar innerhalb von 14 Tagen ohne Abzug.</p>
${fussBank(re)}
</div>`,
  );
}

export default { name: 'pos_holzhandel', html, soll: sollFrei, anpassen, nummer: (r) => `HR${r.zahl(100000, 999999)}`, satz: { anzahl: [3, 7], art: 'waren' } };
