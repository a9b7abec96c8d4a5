import { betrag, esc, ibanGruppen, seite, anschriftZeilen } from './grund.mjs';
import { sollFrei, tausender } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A print shop pricing its runs per 1,000 or 100 copies: "Pos. | Leistung |
// Betrag €", the run and the price with its basis on a detail line under the
// product ("Auflage 5.000 Stück, je 1.000 Stück 34,80 €", "pro 100 St."),
// the run part of the item's text; setting and proofs flat without quantity.
const PRODUKTE = [
  ['Flyer DIN lang, 4/4-farbig, 135 g Bilderdruck', 1000, [2, 20], 2400, 4800], ['Visitenkarten 85 x 55 mm, 350 g', 100, [2, 10], 900, 1900],
  ['Briefbogen A4, 1/0-farbig, 90 g Offset', 1000, [1, 10], 3900, 6900], ['Plakate A2, 4/0-farbig, 170 g', 100, [1, 5], 8900, 14900],
  ['Broschüre A5, 16 Seiten, Rückstichheftung', 1000, [1, 5], 38000, 69000],
];
const PAUSCHAL = ['Satz und Gestaltung nach Vorlage', 'Digitalproof', 'Datencheck und Druckvorstufe'];

function anpassen(re, r) {
  const anzahl = re.positionen.length;
  re.positionen = [];
  for (let i = 0; i < anzahl; i++) {
    const [text, basis, [mn, mx], von, bis] = r.wahl(PRODUKTE);
    const auflage = r.zahl(mn, mx) * (basis === 1000 ? 1000 : 250);
    const jeBasis = r.zahl(von / 10, bis / 10) * 10;
    // The unit price in 10^-4 euro: the price per basis divided by the basis.
    const preis = (jeBasis * 100) / basis;
    re.positionen.push(Object.assign(posten({ text, menge: auflage, einheit: 'Stück', preis, stellen: 4, satz: 19, netto: Math.round((auflage * jeBasis) / basis) }), { basis, jeBasis }));
    if (i === 0 && r.ja(0.6)) re.positionen.push(posten({ text: r.wahl(PAUSCHAL), menge: 1, preis: r.zahl(3, 18) * 500, satz: 19, pauschal: true }));
  }
  abschliessen(re);
}

// The truth: the run is part of the item's text, the unit as printed.
function soll(re) {
  const s = sollFrei(re);
  s.positionen.forEach((p, i) => {
    const q = re.positionen[i];
    if (q.pauschal) return;
    p.beschreibung = `${q.text} Auflage ${tausender(q.menge)} ${re.stueck}`;
    p.einheit = re.stueck;
  });
  return s;
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const [je, st] = r.wahl([['je', 'Stück'], ['pro', 'St.'], ['per', 'Expl.']]);
  re.stueck = st;
  const zeilen = re.positionen
    .map((p) => {
      if (p.pauschal) return `<tr><td>${p.nr}</td><td>${esc(p.text)}</td><td class="r">${betrag(p.netto)}</td></tr>`;
      const detail = `Auflage ${tausender(p.menge)} ${st}, ${je} ${tausender(p.basis)} ${st} ${betrag(p.jeBasis)} €`;
      return `<tr><td>${p.nr}</td><td>${esc(p.text)}<br><span class="klein">${detail}</span></td><td class="r">${betrag(p.netto)}</td></tr>`;
    })
    .join('');
  return seite(
    `${ZAHLEN}.adr { margin: 12mm 0 8mm 0; } td { border-bottom: 0.5px solid #ccc; }`,
    `<div class="blatt">
<div style="font-size:16pt"><b>${esc(v.name)}</b></div><div class="klein">Offset · Digitaldruck · Weiterverarbeitung · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung</h1>
<table style="width:auto"><tr><td>Rechnungsnummer</td><td>${re.nummer}</td></tr><tr><td>Rechnungsdatum</td><td>${re.datum.de}</td></tr><tr><td>Auftrag</td><td>A-${r.zahl(10000, 99999)}</td></tr></table><br>
<table><tr><th>Pos.</th><th>Leistung</th><th class="r">Betrag €</th></tr>${zeilen}</table>
<table class="summen"><tr><td>Nettobetrag</td><td class="r">${betrag(re.netto)} €</td></tr>
<tr><td>zzgl. 19 % USt</td><td class="r">${betrag(re.steuer)} €</td></tr>
<tr><td><b>Gesamtbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Zahlbar innerhalb 14 Tagen auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_druckpreise', html, soll, anpassen, nummer: (r) => `DR${r.zahl(24000, 26999)}`, satz: { anzahl: [1, 4], art: 'waren' } };
