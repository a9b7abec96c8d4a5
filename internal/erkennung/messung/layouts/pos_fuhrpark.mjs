import { betrag, esc, briefkopf, fussBank, menge, seite, runden, summenBlock, summenWorte } from './grund.mjs';
import { neuSummieren } from './pos_hilfe.mjs';

// A commercial vehicle workshop billing a fleet customer: the vehicle's plate
// and the customer's cost centre in columns of their own before the article
// number and the description ("Kennzeichen | KSt. | Art.-Nr. | Bezeichnung |
// Menge | Einh. | EP € | Gesamt €"), plate and cost centre printed once per
// vehicle or on every row, the article number now and then left out (labour),
// long descriptions wrapping in their cell.
const FIRMEN = ['Nutzfahrzeuge Hellweg GmbH', 'Truck-Service Emsland KG', 'Flottenwerkstatt Oberrhein GmbH'];
const TEILE = [
  ['Bremsbeläge Vorderachse, Satz', 'Satz', 8900, 16900, true],
  ['Ölfilter mit Dichtring', 'Stk', 900, 2400, true],
  ['Motoröl 5W-30 Longlife, nach Herstellerfreigabe', 'l', 890, 1490, true],
  ['Wischerblätter Satz', 'Satz', 2400, 3900, true],
  ['Arbeitszeit Mechaniker', 'Std', 8900, 11900, false],
  ['Hauptuntersuchung inkl. Abgasuntersuchung, Vorführung bei der Prüforganisation', 'Psch', 12900, 15900, false],
  ['Reifenmontage und Auswuchten je Rad', 'Stk', 1500, 2400, false],
];

function anpassen(re, r) {
  re.verkaeufer.name = r.wahl(FIRMEN);
  const ort = r.wahl(['OS', 'EL', 'KA', 'FR', 'DO']);
  const fahrzeuge = Array.from({ length: r.zahl(2, 3) }, () => ({
    kennzeichen: `${ort}-${String.fromCharCode(65 + r.zahl(0, 25))}${String.fromCharCode(65 + r.zahl(0, 25))} ${r.zahl(10, 9999)}`,
    stelle: String(r.zahl(1000, 9899)),
  }));
  re.positionen = [];
  for (const f of fahrzeuge) {
    for (let n = r.zahl(1, 3); n > 0; n--) {
      const [text, einheit, von, bis, teil] = r.wahl(TEILE);
      const m = einheit === 'Std' ? r.zahl(1, 8) / 2 : einheit === 'l' ? r.zahl(4, 12) : einheit === 'Psch' ? 1 : r.zahl(1, 4);
      const preis = r.zahl(von, bis);
      re.positionen.push({ fahrzeug: f, artikel: teil ? `${r.zahl(10, 99)}-${r.zahl(1000, 9999)}` : '', text, einheit, menge: m, preis, netto: runden(m * preis), satz: 19 });
    }
  }
  neuSummieren(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const einmal = r.ja(0.6);
  const w = summenWorte(r);
  let vorher = null;
  const zeilen = re.positionen
    .map((p) => {
      const zeigen = !einmal || p.fahrzeug !== vorher;
      vorher = p.fahrzeug;
      return `<tr><td>${zeigen ? esc(p.fahrzeug.kennzeichen) : ''}</td><td>${zeigen ? p.fahrzeug.stelle : ''}</td><td class="nr">${esc(p.artikel)}</td><td class="text">${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${p.einheit}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`;
    })
    .join('');
  return seite(
    `.kopf { display: flex; justify-content: space-between; margin-bottom: 10mm; }
     .adr { margin: 6mm 0 10mm 0; } th, td { font-size: 8.5pt; } th, td.r { white-space: nowrap; } td.text { width: 58mm; } td.nr { white-space: nowrap; }`,
    `<div class="blatt">
${briefkopf(v, k)}
<h1>Rechnung ${re.nummer}</h1>
<p>Rechnungsdatum: ${re.datum.de}<br>Kunden-Nr.: ${re.kundennummer}</p>
<table><tr><th>Kennzeichen</th><th>${r.wahl(['KSt.', 'Kostenst.', 'Kostenstelle'])}</th><th>Art.-Nr.</th><th>Bezeichnung</th><th class="r">Menge</th><th>Einh.</th><th class="r">EP €</th><th class="r">Gesamt €</th></tr>
${zeilen}</table>
${summenBlock(re, w)}
<p>Zahlbar innerhalb von 14 Tagen ohne Abzug.</p>
${fussBank(re)}
</div>`,
  );
}

export default { name: 'pos_fuhrpark', html, anpassen, nummer: (r) => `WR-${r.zahl(100000, 999999)}`, satz: { anzahl: [1, 1], art: 'waren' } };
