import { betrag, esc, ibanGruppen, seite, anschriftZeilen, runden } from './grund.mjs';
import { tausender } from './pos_hilfe.mjs';
import { abschliessen } from './pos_arten.mjs';

// A property service billing a landlord or a managing agent, as a word
// processor's table sets it: titles over up to three lines ("Einzel- / preis
// / netto", "USt / %", "Rab. / %") centred in height beside one-line ones;
// quantities set right in a column wider than their title, units in a column
// of their own that starts before its title, prices and amounts behind the
// currency ("EUR 86,82").
const LEISTUNGEN = [
  ['Verbrauchsablesung Heizung und Warmwasser einschließlich Erstellung der Einzelabrechnungen', 'WE', 1800, 3400, [4, 48]],
  ['Miete Heizkostenverteiler elektronisch mit Funkmodul, Abrechnungszeitraum 2025', 'Stück', 450, 980, [12, 160]],
  ['Kehr- und Reinigungsarbeiten Tiefgarage einschließlich Entsorgung des Kehrguts', 'Stpl.', 600, 1500, [8, 40]],
  ['Wartung Rauchwarnmelder nach DIN 14676, Sichtprüfung und Funktionstest', 'Stück', 350, 900, [10, 120]],
  ['Treppenhausreinigung wöchentlich, Treppen, Podeste und Handläufe', 'Mon.', 14000, 38000, [1, 12]],
  ['Winterdienst Gehweg nach Ortssatzung, Räumen und Streuen', 'lfm', 250, 700, [20, 180]],
  ['Grünpflege Außenanlagen, Rasen mähen und Hecke schneiden', 'm²', 40, 160, [200, 2400]],
  ['Legionellenprüfung Trinkwasser, Probenahme und Laboranalyse', 'Probe', 6500, 11000, [2, 9]],
  ['Hausmeisterdienst', 'Std.', 3400, 5200, [2, 30]],
  ['Dachrinnenreinigung mit Hubsteiger', 'm', 300, 800, [20, 90]],
];

function anpassen(re, r) {
  const anzahl = re.positionen.length;
  re.positionen = [];
  const frei = [...LEISTUNGEN];
  for (let i = 0; i < anzahl; i++) {
    const [text, einheit, von, bis, [mVon, mBis]] = frei.splice(r.zahl(0, frei.length - 1), 1)[0];
    const menge = r.zahl(mVon, mBis);
    // A discount on the list price, which stays the unit price.
    const rabatt = r.ja(0.3) ? r.wahl([5, 10]) : 0;
    const preis = r.zahl(von / 20, bis / 20) * 20;
    re.positionen.push({ text, menge, einheit, preis, rabatt, netto: runden((menge * preis * (100 - rabatt)) / 100), satz: 19 });
  }
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const eur = r.ja(0.5) ? 'EUR' : '€';
  const dreizeilig = r.ja(0.5);
  // Half of the firms centre the cells in height: a wrapped text then has its
  // figures beside its middle line.
  const mittig = r.ja(0.5);
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.nr}</td><td class="t">${esc(p.text)}</td><td class="r">${tausender(p.menge)}</td><td class="e">${esc(p.einheit)}</td><td class="r">${eur} ${betrag(p.preis)}</td><td class="r">${betrag(p.rabatt * 100)}</td><td class="r">19</td><td class="r">${eur} ${betrag(p.netto)}</td></tr>`)
    .join('');
  const preisKopf = dreizeilig ? 'Einzel-<br>preis<br>netto' : 'Preis<br>€';
  const betragKopf = dreizeilig ? 'Gesamt-<br>betrag<br>netto' : 'Betrag<br>€';
  return seite(
    `table.pos th { vertical-align: middle; white-space: nowrap; } table.pos td { vertical-align: ${mittig ? 'middle' : 'top'}; }
table.pos td.t { width: 62mm; } table.pos td.r { white-space: nowrap; } table.pos td.e { padding-left: 0.5mm; }
table.pos th.m { width: 16mm; } table.pos th.e { padding-left: 3mm; } .adr { margin: 12mm 0 8mm 0; }`,
    `<div class="blatt">
<div style="font-size:15pt"><b>${esc(v.name)}</b></div><div class="klein">Hausmeisterdienste · Messdienst · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>Hausverwaltung<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung</h1>
<p>Rechnungsnr.: ${re.nummer} &nbsp; Datum: ${re.datum.de} &nbsp; Objekt: ${esc(k.strasse)}, ${k.plz} ${esc(k.ort)}</p>
<table class="pos"><tr><th>Pos.</th><th>Leistung</th><th class="m">Menge</th><th class="e">Einheit</th><th>${preisKopf}</th><th>Rab.<br>%</th><th>USt<br>%</th><th>${betragKopf}</th></tr>${zeilen}</table>
<table class="summen"><tr><td>Summe netto</td><td class="r">${eur} ${betrag(re.netto)}</td></tr>
<tr><td>zzgl. 19 % USt</td><td class="r">${eur} ${betrag(re.steuer)}</td></tr>
<tr><td><b>Gesamtbetrag</b></td><td class="r"><b>${eur} ${betrag(re.brutto)}</b></td></tr></table>
<p>Bitte überweisen Sie den Betrag innerhalb von 14 Tagen auf unser Konto bei der ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_objektdienst', html, anpassen, nummer: (r) => `OD-${r.zahl(2024, 2025)}-${r.zahl(100, 999)}`, satz: { anzahl: [2, 6], art: 'leistung' } };
