import { betrag, esc, ibanGruppen, seite, anschriftZeilen, summenBlock, summenWorte, runden } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A window and door maker's invoice: elements billed by the piece, their
// size named in the text ("1 Stk. à 1.480 x 810 mm") under the heat
// transfer value ("Uw 1,1 W/m²K") on the line below; screens
// and sills by the square or running metre with a quantity of two decimals
// ("1,43 m²"); fitting by the hour. Some print quantity and unit in one cell.
const ELEMENTE = [
  ['Kunststoff-Fenster 2-flg., weiß, Uw 1,1 W/m²K', 38900, 69800], ['Kunststoff-Fenster 1-flg., Dreh-Kipp, Uw 0,9 W/m²K', 29800, 48900],
  ['Holz-Alu-Fenster Kiefer, Uw 0,8 W/m²K', 64900, 98900], ['Haustür Aluminium, Ud 0,9 W/m²K', 219000, 389000],
  ['Balkontür 1-flg., Uw 1,0 W/m²K', 54900, 79900], ['Dachflächenfenster Schwingflügel, Uw 1,3 W/m²K', 45900, 68900],
];
const FLAECHEN = [
  ['Insektenschutzgitter Spannrahmen, Gewebe anthrazit', 'm²', 3900, 6900], ['Fensterbank innen Werzalit, Tiefe 250 mm', 'lfm', 2900, 4900],
  ['Sonnenschutzfolie Außenmontage', 'm²', 4200, 6800], ['Anschlussabdichtung Folie innen und außen', 'lfm', 890, 1490],
];
const ARBEIT = [['Montage und Abdichtung nach RAL', 'Std.', 5400, 6800], ['Ausbau und Entsorgung Altfenster', 'Stk.', 4500, 7900]];

const mm = (n) => String(n).replace(/\B(?=(\d{3})+(?!\d))/g, '.');

function anpassen(re, r) {
  const anzahl = Math.max(3, Math.min(re.positionen.length, 7));
  re.positionen = [];
  for (let i = 0; i < anzahl; i++) {
    const art = i === 0 ? 0 : r.zahl(0, 9);
    if (art < 5) {
      const [text, von, bis] = r.wahl(ELEMENTE);
      const stueck = r.zahl(1, 3);
      const mass = `${stueck} Stk. à ${mm(r.zahl(45, 160) * 10)} x ${mm(r.zahl(60, 230) * 10)} mm`;
      re.positionen.push(posten({ text, menge: stueck, einheit: 'Stk.', preis: r.zahl(von, bis), satz: 19, mass }));
    } else if (art < 8) {
      const [text, einheit, von, bis] = r.wahl(FLAECHEN);
      const menge = r.zahl(85, 690) / 100;
      const preis = r.zahl(von, bis);
      re.positionen.push(posten({ text, menge, einheit, preis, netto: runden(menge * preis), satz: 19 }));
    } else {
      const [text, einheit, von, bis] = r.wahl(ARBEIT);
      const menge = einheit === 'Std.' ? r.zahl(2, 16) / 2 : r.zahl(1, 4);
      re.positionen.push(posten({ text, menge, einheit, preis: r.zahl(von, bis), satz: 19 }));
    }
  }
  // The size belongs to the text, on the line under its name.
  for (const p of re.positionen) {
    if (p.mass) p.text = `${p.text}\n${p.mass}`;
  }
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const w = summenWorte(r);
  const [gpT, epT] = r.wahl([['Gesamtpreis', 'Einzelpreis'], ['GP €', 'EP €'], ['Betrag €', 'Preis €']]);
  const zusammen = r.ja(0.4);
  const zahl = (n) => (Number.isInteger(n) ? String(n) : n.toFixed(2).replace('.', ','));
  const zeilen = re.positionen
    .map((p) => {
      const [erste, ...weitere] = p.text.split('\n');
      const leer = zusammen ? '<td></td><td></td><td></td>' : '<td></td><td></td><td></td><td></td>';
      const unten = weitere.map((t) => `<tr class="mass"><td></td><td>${esc(t)}</td>${leer}</tr>`).join('');
      const menge = zusammen ? `<td class="r">${zahl(p.menge)} ${esc(p.einheit)}</td>` : `<td class="r">${zahl(p.menge)}</td><td>${esc(p.einheit)}</td>`;
      return `<tr><td>${p.nr}</td><td>${esc(erste)}</td>${menge}<td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>${unten}`;
    })
    .join('');
  const kopf = zusammen
    ? `<tr><th>Pos.</th><th>Bezeichnung</th><th class="r">Menge</th><th class="r">${epT}</th><th class="r">${gpT}</th></tr>`
    : `<tr><th>Pos.</th><th>Bezeichnung</th><th class="r">Menge</th><th>Einheit</th><th class="r">${epT}</th><th class="r">${gpT}</th></tr>`;
  return seite(
    `${ZAHLEN}.adr { margin: 12mm 0 8mm 0; } tr.mass td { padding-top: 0; padding-bottom: 0.4mm; font-size: 8.5pt; }`,
    `<div class="blatt">
<div style="font-size:16pt"><b>${esc(v.name)}</b></div><div class="klein">Fenster · Türen · Sonnenschutz · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung Nr. ${re.nummer}</h1>
<p>Datum: ${re.datum.de} · Kunden-Nr. ${re.kundennummer}</p>
<table>${kopf}${zeilen}</table>
${summenBlock(re, w)}
<p>Zahlbar innerhalb von 14 Tagen ohne Abzug auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_fensterbau', html, soll: sollFrei, anpassen, nummer: (r) => `FB-${r.zahl(1000, 9999)}`, satz: { anzahl: [3, 7], art: 'waren' } };
