import { betrag, esc, ibanGruppen, seite, anschriftZeilen, summenBlock, summenWorte } from './grund.mjs';
import { sollFrei, tausender } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A printer's table that prints the run in the item's text ("Auflage 5.000
// Stück", "Menge 2.500") and the basis of the price in the quantity column
// ("je 1.000 Stück", "per 1.000"): "Pos. | Artikel | Menge | Preis | Betrag".
// The quantity is the run, the unit price the price of one piece (as the
// price per 1,000 in the text is read); setting and proofs are one piece.
const PRODUKTE = [
  ['Flyer DIN A5, 4/4-farbig, 170 g Bilderdruck matt', 1000, [1, 10], [2400, 5200]],
  ['Visitenkarten 85 x 55 mm, 4/4-farbig, 350 g', 100, [2, 10], [900, 1900]],
  ['Briefbogen DIN A4, 4/0-farbig, 100 g Offset', 1000, [1, 5], [3900, 6900]],
  ['Postkarten DIN A6, 4/4-farbig, 300 g Karton', 1000, [1, 8], [2900, 4900]],
  ['Aufkleber rund 50 mm, 4/0-farbig, wetterfest', 100, [2, 20], [1100, 2400]],
];
const EINZELN = ['Satz und Layout nach Vorlage', 'PDF-Proof', 'Datencheck'];

function anpassen(re, r) {
  const anzahl = re.positionen.length;
  const frei = [...PRODUKTE];
  re.positionen = [];
  for (let i = 0; i < anzahl; i++) {
    const [text, basis, [mn, mx], [von, bis]] = frei.splice(r.zahl(0, frei.length - 1), 1)[0];
    const auflage = r.zahl(mn, mx) * (basis === 1000 ? 500 : 100);
    const jeBasis = r.zahl(von / 10, bis / 10) * 10;
    // The unit price in 10^-4 euro: the price per basis divided by the basis.
    const preis = (jeBasis * 100) / basis;
    re.positionen.push(posten({ text, menge: auflage, preis, stellen: 4, satz: 19, netto: Math.round((auflage * jeBasis) / basis), basis, jeBasis }));
  }
  if (r.ja(0.6)) re.positionen.push(posten({ text: r.wahl(EINZELN), menge: 1, preis: r.zahl(3, 16) * 500, satz: 19, einzeln: true }));
  abschliessen(re);
}

// The truth: the run is part of the item's text, its unit the one printed with it.
function soll(re) {
  const s = sollFrei(re);
  s.positionen.forEach((p, i) => {
    const q = re.positionen[i];
    if (q.einzeln) return;
    p.beschreibung = `${q.text} ${q.lauf}`;
  });
  return s;
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const w = summenWorte(r);
  const [laufWort, je, st] = r.wahl([['Auflage', 'je', 'Stück'], ['Menge', 'per', ''], ['Auflage', 'pro', 'St.'], ['Auflage', 'per', 'Expl.']]);
  const zeilen = re.positionen
    .map((p) => {
      if (p.einzeln) return `<tr><td>${p.nr}</td><td>${esc(p.text)}</td><td class="r">1</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`;
      p.lauf = `${laufWort} ${tausender(p.menge)}${st ? ` ${st}` : ''}`;
      p.einheit = st;
      const basis = `${je} ${tausender(p.basis)}${st ? ` ${st}` : ''}`;
      return `<tr><td>${p.nr}</td><td>${esc(p.text)}<br>${p.lauf}</td><td class="r">${basis}</td><td class="r">${betrag(p.jeBasis)}</td><td class="r">${betrag(p.netto)}</td></tr>`;
    })
    .join('');
  return seite(
    `${ZAHLEN}.adr { margin: 12mm 0 8mm 0; } td { border-bottom: 0.5px solid #ccc; }`,
    `<div class="blatt">
<div style="font-size:16pt"><b>${esc(v.name)}</b></div><div class="klein">Druckerei · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung</h1>
<p>Rechnungs-Nr.: ${re.nummer}<br>Datum: ${re.datum.de}<br>Ihr Auftrag vom ${re.datum.de}</p>
<table><tr><th>Pos.</th><th>Artikel</th><th class="r">Menge</th><th class="r">Preis €</th><th class="r">Betrag €</th></tr>${zeilen}</table>
${summenBlock(re, w)}
<p>Zahlbar innerhalb 14 Tagen auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_druckauflage', html, soll, anpassen, nummer: (r) => `${r.zahl(2026, 2026)}-${r.zahl(10000, 19999)}`, satz: { anzahl: [1, 4], art: 'waren' } };
