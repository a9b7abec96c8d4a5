import { betrag, esc, ibanGruppen, seite, anschriftZeilen, summenBlock, summenWorte } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A rental of event equipment, vehicles or staff: "Anz. | Artikel | Tage |
// Tagesmiete | Gesamt", the period in the header ("(3 Tage)", "Mietdauer: 3
// Tage"), each rented article count × days × daily rate (without a column of
// days where all are rented for the whole period); staff priced by the hour name their
// hours in brackets in the text ("Veranstaltungstechniker … (9 Std.)"),
// transport flat. The quantity is count × days in days (count × hours in
// hours), the price the daily (hourly) rate.
const ARTIKEL = [
  ['Aktivlautsprecher 15", 1.000 W', [2, 8], [3500, 6500]], ['Funkmikrofon Handsender', [1, 6], [1500, 2500]],
  ['LED-Scheinwerfer RGBW', [4, 16], [1200, 2200]], ['Digitalmischpult 16 Kanäle', [1, 1], [8500, 14500]],
  ['Traverse Alu 3 m', [2, 12], [800, 1500]], ['Stehtisch mit Husse', [4, 20], [600, 1200]],
  ['Festzeltgarnitur (Tisch und 2 Bänke)', [5, 30], [500, 900]], ['Transporter 3,5 t mit Hebebühne', [1, 2], [7900, 12900]],
  ['Heizpilz Gas inkl. Flasche', [2, 6], [2500, 4500]], ['Beamer 5.000 ANSI-Lumen', [1, 2], [9000, 16000]],
];
const PERSONAL = [['Veranstaltungstechniker, Auf- und Abbau', [3000, 5500]], ['Bühnenhelfer', [2200, 3200]], ['Lichttechniker, Betreuung vor Ort', [4000, 6500]]];
const FLAT = ['Anlieferung und Abholung', 'Transport- und Versicherungspauschale', 'Reinigungspauschale'];

function anpassen(re, r) {
  const anzahl = Math.max(2, re.positionen.length);
  const tage = r.zahl(1, 5);
  re.tage = tage;
  // Some rent everything for the whole period and print no column of days
  // (for one day a count alone would be read as pieces, which it is as well).
  re.ohneTage = r.ja(0.35) && tage > 1;
  const frei = [...ARTIKEL];
  re.positionen = [];
  for (let i = 0; i < anzahl; i++) {
    const [text, [mn, mx], [von, bis]] = frei.splice(r.zahl(0, frei.length - 1), 1)[0];
    const stueck = r.zahl(mn, mx);
    // Some articles are rented for a day less than the whole period.
    const t = !re.ohneTage && tage > 2 && r.ja(0.2) ? tage - 1 : tage;
    const rate = r.zahl(von / 50, bis / 50) * 50;
    re.positionen.push(posten({ text, menge: stueck * t, einheit: 'Tag', preis: rate, satz: 19, stueck, t }));
  }
  if (r.ja(0.6)) {
    const [text, [von, bis]] = r.wahl(PERSONAL);
    const stunden = r.zahl(4, 10);
    const leute = r.ja(0.5) ? 1 : r.zahl(2, 3);
    re.positionen.push(posten({ text: `${text} (${stunden} Std.)`, menge: leute * stunden, einheit: 'Std.', preis: r.zahl(von / 50, bis / 50) * 50, satz: 19, stueck: leute, stunden }));
  }
  if (r.ja(0.7)) re.positionen.push(posten({ text: r.wahl(FLAT), menge: 1, preis: r.zahl(6, 30) * 500, satz: 19, flat: true }));
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const w = summenWorte(r);
  const [anzT, artT, tageT, mieteT, gesT] = r.wahl([
    ['Anz.', 'Artikel', 'Tage', 'Tagesmiete', 'Gesamt'],
    ['Menge', 'Mietgegenstand', 'Miettage', 'Preis/Tag', 'Betrag'],
    ['Stk.', 'Bezeichnung', 'Tage', 'Tagespreis €', 'Summe €'],
  ]);
  const beginn = re.datum.de;
  const zeilen = re.positionen
    .map((p) => {
      const tage = p.t ? String(p.t) : '';
      const anz = p.stueck ?? 1;
      const tageZelle = re.ohneTage ? '' : `<td class="r">${tage}</td>`;
      return `<tr><td class="r">${anz}</td><td>${esc(p.text)}</td>${tageZelle}<td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`;
    })
    .join('');
  const tageWort = re.tage === 1 ? 'Tag' : 'Tage';
  return seite(
    `${ZAHLEN}.adr { margin: 12mm 0 8mm 0; } td { border-bottom: 0.5px solid #ddd; }`,
    `<div class="blatt">
<div style="font-size:15pt"><b>${esc(v.name)}</b></div><div class="klein">Veranstaltungstechnik · Vermietung · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung ${re.nummer}</h1>
<p>Datum: ${re.datum.de}<br>${r.ja(0.5) ? `Mietzeitraum: ab ${beginn} (${re.tage} ${tageWort})` : `Mietbeginn: ${beginn}, Mietdauer: ${re.tage} ${tageWort}`}<br>Veranstaltung: ${esc(r.wahl(['Sommerfest', 'Firmenjubiläum', 'Hausmesse', 'Hochzeit']))}</p>
<table><tr><th class="r">${anzT}</th><th>${artT}</th>${re.ohneTage ? '' : `<th class="r">${tageT}</th>`}<th class="r">${mieteT}</th><th class="r">${gesT}</th></tr>${zeilen}</table>
${summenBlock(re, w)}
<p>Zahlbar ohne Abzug innerhalb von 10 Tagen auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_verleih', html, soll: sollFrei, anpassen, nummer: (r) => `V${r.zahl(26000, 26999)}`, satz: { anzahl: [2, 5], art: 'waren' } };
