import { betrag, esc, ibanGruppen, seite, anschriftZeilen, summenBlock, summenWorte } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A practice billing by a fee schedule with the schedule's number in a column
// of its own: "Datum | GOT-Nr. | Leistung | Menge | Faktor | Einzel | MwSt. |
// Betrag", most fees once at a factor between 1,0 and 3,0 (so that factor ×
// fee is the amount as well as quantity × price), material and medicines
// without a factor, their unit beside the count ("3 Psch."). The unit price
// is factor × fee (to four decimals), the quantity the count.
const GEBUEHREN = [
  ['1', 'Allgemeine Untersuchung mit Beratung', 2309], ['5', 'Eingehende Untersuchung eines Organsystems', 1732],
  ['21', 'Impfung, je Tier', 1155], ['62', 'Injektion, intravenös', 866], ['370', 'Blutentnahme', 962],
  ['550', 'Röntgenaufnahme', 3465], ['80', 'Wundversorgung', 1732], ['303', 'Ohrreinigung, beidseitig', 1039],
  ['612', 'Ultraschalluntersuchung', 5390], ['15', 'Beratung, telefonisch', 577],
];
const MATERIAL = [
  ['Verbandsmaterial', 'Psch.', 850, [1, 3]], ['Einmalspritze', 'Stk.', 45, [2, 5]], ['Tabletten Antibiotikum', 'Stk.', 120, [10, 20]],
  ['Ohrreiniger 100 ml', 'Fl.', 1290, [1, 2]], ['Entwurmung Tablette', 'Stk.', 580, [1, 4]],
];
const FAKTOREN = [10, 13, 15, 18, 20, 23, 25, 30];

function anpassen(re, r) {
  const anzahl = r.zahl(3, 7);
  const frei = [...GEBUEHREN];
  re.positionen = [];
  for (let i = 0; i < anzahl; i++) {
    if (i > 0 && r.ja(0.3)) {
      const [text, einheit, preis, [mn, mx]] = r.wahl(MATERIAL);
      re.positionen.push(posten({ text, menge: r.zahl(mn, mx), einheit, preis, satz: 19 }));
      continue;
    }
    const [got, text, gebuehr] = frei.splice(r.zahl(0, frei.length - 1), 1)[0];
    const faktor = r.wahl(FAKTOREN);
    const menge = r.ja(0.8) ? 1 : 2;
    re.positionen.push(posten({ text, menge, preis: faktor * gebuehr * 10, stellen: 4, satz: 19, faktor, gebuehr, got }));
  }
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const w = summenWorte(r);
  const [nrT, mengeT, faktorT, einzelT, ustT, betragT] = r.wahl([
    ['GOT-Nr.', 'Menge', 'Faktor', 'Einzel', 'MwSt.', 'Betrag'],
    ['GOT', 'Anzahl', 'Faktor', 'Einfachsatz', 'USt.', 'Gesamt'],
    ['Ziffer', 'Menge', 'Satz', 'Gebühr', 'MwSt.', 'Betrag €'],
  ]);
  const faktorText = (f) => `${Math.floor(f / 10)},${f % 10}`;
  const mitEinheit = r.ja(0.6);
  const zeilen = re.positionen
    .map((p) => {
      const m = p.einheit && mitEinheit ? `${p.menge} ${p.einheit}` : `${p.menge}`;
      return `<tr><td>${re.datum.de}</td><td>${p.got ?? ''}</td><td>${esc(p.text)}</td><td class="r">${m}</td><td class="r">${p.faktor ? faktorText(p.faktor) : ''}</td><td class="r">${betrag(p.faktor ? p.gebuehr : p.preis)}</td><td class="r">${p.satz} %</td><td class="r">${betrag(p.netto)}</td></tr>`;
    })
    .join('');
  if (!mitEinheit) re.positionen.forEach((p) => { p.einheit = ''; });
  return seite(
    `${ZAHLEN}.adr { margin: 12mm 0 8mm 0; } td { border-bottom: 0.5px solid #ddd; }`,
    `<div class="blatt">
<div style="font-size:15pt"><b>${esc(v.name)}</b></div><div class="klein">Tierarztpraxis · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung</h1>
<p>Rechnungs-Nr.: ${re.nummer}<br>Datum: ${re.datum.de}<br>Tier: ${r.wahl(['Hund „Rex“', 'Katze „Mia“', 'Pferd „Sturm“'])}</p>
<table><tr><th>Datum</th><th>${nrT}</th><th>Leistung</th><th class="r">${mengeT}</th><th class="r">${faktorT}</th><th class="r">${einzelT}</th><th class="r">${ustT}</th><th class="r">${betragT}</th></tr>${zeilen}</table>
${summenBlock(re, w)}
<p>Bitte überweisen Sie den Betrag innerhalb von 14 Tagen auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}. USt-IdNr. ${v.ustIdNr}</p>
</div>`,
  );
}

export default { name: 'pos_gebuehrenfaktor', html, soll: sollFrei, anpassen, nummer: (r) => `${r.zahl(2024, 2026)}-${r.zahl(10000, 99999)}`, satz: { anzahl: [3, 6], art: 'leistung' } };
