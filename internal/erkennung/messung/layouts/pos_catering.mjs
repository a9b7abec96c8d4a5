import { betrag, esc, ibanGruppen, menge, seite, anschriftZeilen, ORTE } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// An event caterer's invoice, quantity and unit printed before the text:
// "Anzahl | Einheit | Leistung | Einzelpreis € | Gesamt € | St.", e.g. "120 |
// Pers. | Fingerfood-Buffet, je Person | 18,50 | 2.220,00 | 1"; food at 7 %
// (code 1), service, hire and delivery at 19 % (code 2). Under the items a
// table of the VAT codes with net, VAT and gross per code, then the totals.
const SPEISEN = [['Fingerfood-Buffet, je Person', 'Pers.', 1450, 2890], ['Flying Dinner mit 6 Gängen', 'Pers.', 3900, 5900],
  ['Kaffee und Kuchen am Nachmittag', 'Pers.', 690, 1190], ['Canapés gemischt, 3 Stück je Gast', 'Pers.', 590, 990]];
const DIENSTE = [['Servicepersonal', 'Std.', 3200, 3900], ['Koch vor Ort', 'Std.', 4500, 5900],
  ['Stehtisch mit Husse', 'Stk', 1200, 1900], ['Geschirr und Besteck, je Gedeck', 'Gedeck', 250, 450]];

function anpassen(re, r) {
  const gaeste = r.zahl(20, 240);
  re.positionen = [];
  for (const [text, einheit, von, bis] of [r.wahl(SPEISEN), ...(r.ja(0.5) ? [r.wahl(SPEISEN)] : [])]) {
    if (!re.positionen.some((p) => p.text === text)) re.positionen.push(posten({ text, menge: gaeste, einheit, preis: r.zahl(von / 10, bis / 10) * 10, satz: 7 }));
  }
  for (const [text, einheit, von, bis] of DIENSTE) {
    if (!r.ja(0.5)) continue;
    const m = einheit === 'Std.' ? r.zahl(4, 40) : einheit === 'Gedeck' ? gaeste : r.zahl(4, 20);
    re.positionen.push(posten({ text, menge: m, einheit, preis: r.zahl(von / 10, bis / 10) * 10, satz: 19 }));
  }
  const [, ort] = r.wahl(ORTE);
  re.positionen.push(posten({ text: `Lieferung, Aufbau und Abholung nach ${ort}`, menge: 1, einheit: 'Psch.', preis: r.zahl(90, 490) * 100, satz: 19 }));
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const code = (s) => (s === 7 ? 1 : 2);
  const zeilen = re.positionen
    .map((p) => `<tr><td class="r">${menge(p.menge)}</td><td>${p.einheit}</td><td>${esc(p.text)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td><td class="r">${code(p.satz)}</td></tr>`)
    .join('');
  const codes = re.steuern
    .map((s) => `<tr><td></td><td></td><td>${code(s.satz)} = ${s.satz} %</td><td class="r">${betrag(s.basis)}</td><td class="r">${betrag(s.steuer)}</td><td class="r">${betrag(s.basis + s.steuer)}</td></tr>`)
    .join('');
  const anlass = r.wahl(['Sommerfest', 'Firmenjubiläum', 'Weihnachtsfeier', 'Hausmesse']);
  return seite(
    `${ZAHLEN}.adr { margin: 10mm 0 8mm 0; } .codes td { font-size: 8.5pt; }`,
    `<div class="blatt">
<div style="font-size:17pt;font-weight:bold;font-style:italic">${esc(v.name)}</div>
<div class="klein">Catering &amp; Eventservice · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung</h1>
<p>Rechnungs-Nr.: ${re.nummer} · Datum: ${re.datum.de} · Kunden-Nr.: ${re.kundennummer}<br>Anlass: ${anlass}</p>
<table><tr><th class="r">Anzahl</th><th>Einheit</th><th>Leistung</th><th class="r">Einzelpreis €</th><th class="r">Gesamt €</th><th class="r">St.</th></tr>${zeilen}
<tr class="codes"><td></td><td></td><td><b>MwSt.-Code</b></td><td class="r"><b>Netto</b></td><td class="r"><b>MwSt.</b></td><td class="r"><b>Brutto</b></td></tr>${codes}</table>
<table class="summen"><tr><td>Summe netto</td><td class="r">${betrag(re.netto)} €</td></tr>
<tr><td>Summe MwSt.</td><td class="r">${betrag(re.steuer)} €</td></tr>
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Vielen Dank für Ihren Auftrag. Bitte überweisen Sie den Betrag binnen 10 Tagen: ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_catering', html, soll: sollFrei, anpassen, nummer: (r) => `C-${r.zahl(10000, 99999)}`, satz: { anzahl: [2, 4], art: 'leistung' } };
