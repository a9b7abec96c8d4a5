import { betrag, esc, ibanGruppen, seite, anschriftZeilen } from './grund.mjs';
import { sollFrei, genauDe, tausender } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen, umbruch } from './pos_arten.mjs';

// A copy shop printing on demand: the quantity first under a title that
// names its unit ("Stück", "Menge (Stk.)", "Stk."), no unit column, prices
// of single copies to three decimals, paper weights and page counts in the
// texts ("80 g/m²", "148 Seiten"), printed books at 7 % beside copies at
// 19 % (tax key A/B), large orders over two pages.
const ARTIKEL = [
  ['Kopie A4 s/w, 80 g/m²', 19, 45, 90, 3, [50, 2500]], ['Farbkopie A4, 100 g/m²', 19, 190, 390, 3, [10, 400]],
  ['Farbkopie A3, 120 g/m²', 19, 490, 790, 3, [5, 120]], ['Spiralbindung bis 120 Blatt', 19, 250, 450, 2, [1, 20]],
  ['Plakat A1 Fotopapier 200 g/m²', 19, 1490, 2490, 2, [1, 10]], ['Buch Softcover A5, 148 Seiten', 7, 690, 1290, 2, [1, 50]],
  ['Broschüre A5 geheftet, 24 Seiten', 7, 180, 390, 2, [10, 300]], ['Laminieren A4, 125 mic', 19, 90, 150, 2, [1, 40]],
];
const TITEL = [['Stück', 'Stück'], ['Menge (Stk.)', 'Stk.'], ['Stk.', 'Stk.']];

function anpassen(re, r) {
  const anzahl = re.positionen.length;
  const [titel, einheit] = r.wahl(TITEL);
  re.titel = titel;
  re.positionen = Array.from({ length: anzahl }, () => {
    const [text, satz, von, bis, stellen, [mn, mx]] = r.wahl(ARTIKEL);
    return posten({ text, menge: r.zahl(mn, mx), einheit, preis: r.zahl(von, bis), stellen, satz });
  });
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const preis = (p) => (p.stellen === 3 ? genauDe(p.preis, 3) : betrag(p.preis));
  const zeile = (p) => `<tr><td class="r">${tausender(p.menge)}</td><td>${esc(p.text)}</td><td class="r">${preis(p)}</td><td class="r">${betrag(p.netto)}</td><td>${p.satz === 19 ? 'A' : 'B'}</td></tr>`;
  for (const p of re.positionen) p.stellen = p.einzelpreis.split('.')[1].length;
  const kopf = `<tr><th class="r">${re.titel}</th><th>Artikel</th><th class="r">Einzelpreis €</th><th class="r">Gesamt €</th><th></th></tr>`;
  const n = umbruch(r, re.positionen.length, 14);
  const steuer = re.steuern.map((s) => `<tr><td>${s.satz === 19 ? 'A' : 'B'} = ${s.satz} % MwSt. auf ${betrag(s.basis)} €</td><td class="r">${betrag(s.steuer)} €</td></tr>`).join('');
  const schluss = `<table class="summen" style="width:95mm"><tr><td>Summe netto</td><td class="r">${betrag(re.netto)} €</td></tr>${steuer}
<tr><td><b>Summe brutto</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Bitte überweisen Sie den Betrag innerhalb von 14 Tagen auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>`;
  const kopfteil = `<div style="font-size:18pt;font-weight:bold;color:#c0392b">${esc(v.name)}</div><div class="klein">Copyshop · Digitaldruck · Print on Demand · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung ${re.nummer}</h1><p>Datum ${re.datum.de} · Kunden-Nr. ${re.kundennummer} · Auftrag ${r.zahl(10000, 99999)}</p>`;
  const stil = `${ZAHLEN}.adr { margin: 10mm 0 8mm 0; }`;
  const zeilen = re.positionen.map(zeile);
  if (n === re.positionen.length) return seite(stil, `<div class="blatt">${kopfteil}<table>${kopf}${zeilen.join('')}</table>${schluss}</div>`);
  return seite(
    `${stil} .blatt { page-break-after: always; height: 297mm; overflow: hidden; }`,
    `<div class="blatt">${kopfteil}<table>${kopf}${zeilen.slice(0, n).join('')}</table></div>
<div class="blatt"><p>Rechnung ${re.nummer} · Seite 2</p><table>${kopf}${zeilen.slice(n).join('')}</table>${schluss}</div>`,
  );
}

export default { name: 'pos_copyshop', html, soll: sollFrei, anpassen, nummer: (r) => `CS${r.zahl(100000, 999999)}`, satz: { anzahl: [3, 18], art: 'waren' } };
