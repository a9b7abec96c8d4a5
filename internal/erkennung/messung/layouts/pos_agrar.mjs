import { betrag, esc, ibanGruppen, menge, seite, anschriftZeilen, summenBlock, summenWorte } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// An agricultural trader's invoice to a farm: "Art.-Nr. | Artikel | Menge |
// Einh. | Preis € | Betrag €", the article code in a column of its own (or
// no code column at all, the position number first), the article names
// carrying their own figures and units ("Saatmais Sorte Amaretto, 50.000
// Korn", "NPK 15-15-15 im Big Bag à 600 kg") and some beginning with a
// figure ("25 kg Leckstein Mineral"); seed and feed at 7 %, the rest at 19 %.
const ARTIKEL = [
  ['Kalkammonsalpeter 27 % N, Big Bag 600 kg', 'BB', 19, 28900, 36900], ['NPK 15-15-15 im Big Bag à 600 kg', 'Stk', 19, 39900, 48900],
  ['Saatmais Sorte Amaretto, 50.000 Korn', 'Einh.', 7, 16900, 21900], ['AdBlue im IBC 1.000 l', 'Stk', 19, 42900, 56900],
  ['25 kg Leckstein Mineral', 'Stk', 7, 1490, 2290], ['Mineralfutter Rind 25 kg', 'Sack', 7, 2390, 3490],
  ['Weidezaunlitze 6 mm, 200 m', 'Rolle', 19, 2890, 4490], ['Siliernetz 12 x 50 m', 'Stk', 19, 8900, 12900],
  ['Kälbermilch 20 kg', 'Sack', 7, 5490, 6990], ['Winterweizen Sorte Kamerad, 1 t', 't', 7, 42000, 52000],
];

function anpassen(re, r) {
  const anzahl = re.positionen.length;
  re.codes = r.ja(0.7);
  re.positionen = Array.from({ length: anzahl }, () => {
    const [text, einheit, satz, von, bis] = r.wahl(ARTIKEL);
    return posten({ text, menge: r.zahl(1, 24), einheit, preis: r.zahl(von / 10, bis / 10) * 10, satz, code: String(r.zahl(10000, 99999)) });
  });
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const erste = re.codes ? '<th>Art.-Nr.</th>' : '<th>Pos.</th>';
  const zeilen = re.positionen
    .map((p) => `<tr><td>${re.codes ? p.code : p.nr}</td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${p.einheit}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  const worte = summenWorte(r);
  return seite(
    `${ZAHLEN}.adr { margin: 10mm 0 8mm 0; } th { border-bottom: 2px solid #2d5a1e; }`,
    `<div class="blatt">
<div style="font-size:16pt;font-weight:bold;color:#2d5a1e">${esc(v.name)}</div>
<div class="klein">Landhandel · Dünger · Saatgut · Futtermittel · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung Nr. ${re.nummer}</h1>
<p>Datum: ${re.datum.de} · Kunden-Nr.: ${re.kundennummer} · Lieferung frei Hof</p>
<table><tr>${erste}<th>Artikel</th><th class="r">Menge</th><th>Einh.</th><th class="r">Preis €</th><th class="r">Betrag €</th></tr>${zeilen}</table>
${summenBlock(re, { ...worte, ust: (s) => `${s} % MwSt.` })}
<p>Zahlbar ohne Abzug bis zum 15. des Folgemonats. ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_agrar', html, soll: sollFrei, anpassen, nummer: (r) => `LH${r.zahl(100000, 999999)}`, satz: { anzahl: [2, 8], art: 'waren' } };
