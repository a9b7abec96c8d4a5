import { betrag, esc, ibanGruppen, seite, anschriftZeilen, summenBlock, summenWorte } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A practice billing by a fee schedule (vets; doctors and dentists print
// their private fees so too): "Menge | Faktor | Einzel | MwSt. | Betrag",
// or the factor after the fee and the VAT after the amount,
// each fee with its rate factor between 1,0 and 3,5, the amount quantity ×
// factor × simple fee; medicines and material priced by the piece without a
// factor, food at the reduced rate. The unit price is factor × fee (to four
// decimals), the quantity the count.
const GEBUEHREN = [
  ['Allgemeine Untersuchung mit Beratung, Hund', 2310], ['Allgemeine Untersuchung mit Beratung, Katze', 2310],
  ['Impfung, je Tier', 1155], ['Injektion, subkutan oder intramuskulär', 577], ['Blutentnahme, venös', 962],
  ['Röntgenaufnahme, erste Aufnahme', 3465], ['Zahnsteinentfernung mit Ultraschall', 4331],
  ['Verbandwechsel, einfach', 1347], ['Krallen kürzen', 577], ['Ultraschalluntersuchung des Abdomens', 5390],
  ['Wundversorgung, oberflächlich', 1732], ['Chip-Implantation (Transponder)', 1540],
];
const MITTEL = [
  ['Impfstoff Nobivac DHPPi, Dosis', 1840, [1, 1], 19], ['Einmalspritze 2 ml', 35, [2, 6], 19],
  ['Metacam 1,5 mg/ml, 10 ml', 1495, [1, 2], 19], ['Wurmkur Milbemax, Tablette', 690, [1, 4], 19],
  ['Diätfutter Renal, 2 kg', 2890, [1, 3], 7], ['Verbandmaterial, Set', 420, [1, 3], 19],
];
const FAKTOREN = [10, 15, 18, 20, 23, 25, 30, 35];

function anpassen(re, r) {
  const anzahl = Math.max(3, re.positionen.length);
  const frei = [...GEBUEHREN];
  re.positionen = [];
  for (let i = 0; i < anzahl; i++) {
    if (i > 0 && r.ja(0.3)) {
      const [text, preis, [mn, mx], satz] = r.wahl(MITTEL);
      re.positionen.push(posten({ text, menge: r.zahl(mn, mx), preis, satz }));
      continue;
    }
    const [text, gebuehr] = frei.splice(r.zahl(0, frei.length - 1), 1)[0];
    const faktor = r.wahl(FAKTOREN);
    const menge = r.ja(0.7) ? 1 : r.zahl(2, 3);
    // The unit price in 10^-4 euro: factor (tenths) × fee (cents) × 10.
    re.positionen.push(posten({ text, menge, preis: faktor * gebuehr * 10, stellen: 4, satz: 19, faktor, gebuehr }));
  }
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const w = summenWorte(r);
  const [mengeT, faktorT, einzelT, ustT, betragT] = r.wahl([
    ['Menge', 'Faktor', 'Einzel', 'MwSt.', 'Betrag'],
    ['Anz.', 'Faktor', 'Gebühr', 'USt', 'Gesamt'],
    ['Menge', 'Satz', 'Einfachsatz', 'MwSt.', 'Betrag €'],
  ]);
  const zwei = r.ja(0.4);
  // Some print the factor after the fee and the VAT after the amount.
  const nachher = r.ja(0.4);
  const faktorText = (f) => (zwei ? `${Math.floor(f / 10)},${f % 10}0` : `${Math.floor(f / 10)},${f % 10}`);
  const datum = re.datum.de;
  const tier = r.wahl(['Hund „Bello“, Labrador', 'Katze „Minka“, EKH', 'Hund „Luna“, Mischling', 'Pferd „Aramis“, Wallach']);
  const zeilen = re.positionen
    .map((p) => {
      const f = p.faktor ? faktorText(p.faktor) : '';
      const einzel = p.faktor ? betrag(p.gebuehr) : betrag(p.preis);
      if (nachher) return `<tr><td>${datum}</td><td>${esc(p.text)}</td><td class="r">${p.menge}</td><td class="r">${einzel}</td><td class="r">${f}</td><td class="r">${betrag(p.netto)}</td><td class="r">${p.satz} %</td></tr>`;
      return `<tr><td>${datum}</td><td>${esc(p.text)}</td><td class="r">${p.menge}</td><td class="r">${f}</td><td class="r">${einzel}</td><td class="r">${p.satz} %</td><td class="r">${betrag(p.netto)}</td></tr>`;
    })
    .join('');
  return seite(
    `${ZAHLEN}.adr { margin: 12mm 0 8mm 0; } td { border-bottom: 0.5px solid #ddd; }`,
    `<div class="blatt">
<div style="font-size:15pt"><b>${esc(v.name)}</b></div><div class="klein">Tierärztliche Praxis · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung</h1>
<p>Rechnungsnummer: ${re.nummer}<br>Rechnungsdatum: ${re.datum.de}<br>Patient: ${tier}</p>
<table><tr><th>Datum</th><th>Leistung</th><th class="r">${mengeT}</th>${nachher ? `<th class="r">${einzelT}</th><th class="r">${faktorT}</th><th class="r">${betragT}</th><th class="r">${ustT}</th>` : `<th class="r">${faktorT}</th><th class="r">${einzelT}</th><th class="r">${ustT}</th><th class="r">${betragT}</th>`}</tr>${zeilen}</table>
${summenBlock(re, w)}
<p>Bitte überweisen Sie den Betrag innerhalb von 14 Tagen auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_tierarzt', html, soll: sollFrei, anpassen, nummer: (r) => `TA-${r.zahl(2024, 2026)}-${r.zahl(1000, 9999)}`, satz: { anzahl: [3, 6], art: 'leistung' } };
