import { betrag, esc, ibanGruppen, seite, anschriftZeilen } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A crane and aerial platform hire: "Pos. | Leistung | Menge | Einh. | Satz €
// | St. | Gesamt €" in narrow columns (or each as wide as its widest cell,
// the description on one line and the quantity set flush left right beside
// it: "für Anschläger 7,00 Std."), quantities with two decimals, a tax
// key ("1") in a column of its own; permits for closing the road passed on
// with the regulation they rest on ("Ausnahmegenehmigung § 46 StVO lt.
// Bescheid"), the journey in km.
const LEISTUNGEN = [
  ['Hubarbeitsbühne 20 m, LKW-Bühne, für Anschläger', 'Std.', 8500, 11500, 'stunden'],
  ['Hubarbeitsbühne 32 m, Raupe, inkl. Bediener', 'Std.', 11000, 14500, 'stunden'],
  ['Autokran 40 t inkl. Kranführer', 'Std.', 12500, 16500, 'stunden'],
  ['Teleskopstapler 14 m mit Fahrer', 'Std.', 7500, 9800, 'stunden'],
  ['Anschläger / Einweiser', 'Std.', 4800, 6200, 'stunden'],
  ['An- und Abfahrt Kran', 'km', 240, 420, 'km'],
  ['Ausnahmegenehmigung § 46 StVO lt. Bescheid', 'Stk', 8500, 19500, 'eins'],
  ['Verkehrsrechtliche Anordnung § 45 StVO', 'Stk', 6500, 12000, 'eins'],
  ['Halteverbotszone lt. Genehmigung, Beschilderung', 'Tag', 3500, 6500, 'tage'],
  ['Lastverteilplatten 1 m², Satz', 'Tag', 2500, 4500, 'tage'],
];

function anpassen(re, r) {
  const frei = [...LEISTUNGEN];
  const anzahl = Math.min(re.positionen.length, frei.length);
  re.positionen = [];
  for (let i = 0; i < anzahl; i++) {
    const [text, einheit, von, bis, art] = frei.splice(i === 0 ? 0 : r.zahl(0, frei.length - 1), 1)[0];
    const m = art === 'stunden' ? r.zahl(4, 24) / 2 : art === 'km' ? r.zahl(12, 140) : art === 'tage' ? r.zahl(1, 4) : 1;
    re.positionen.push(posten({ text, menge: m, einheit, preis: r.zahl(von, bis), satz: 19 }));
  }
  abschliessen(re);
}

const zwei = (m) => m.toFixed(2).replace('.', ',');

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const eng = r.ja(0.5);
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.nr}</td><td>${esc(p.text)}</td><td class="r">${zwei(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">1</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  const steuer = re.steuern.map((s) => `<tr><td>St. 1: ${s.satz} % MwSt. auf ${betrag(s.basis)}</td><td class="r">${betrag(s.steuer)}</td></tr>`).join('');
  return seite(
    `${ZAHLEN}.adr { margin: 10mm 0 8mm 0; } table.pos { table-layout: ${eng ? 'auto' : 'fixed'}; } table.pos td { padding: 0.6mm 1mm; }${eng ? ' table.pos td:nth-child(2) { white-space: nowrap; padding-right: 1mm; } table.pos td:nth-child(3) { padding-left: 0; text-align: left; }' : ''}`,
    `<div class="blatt">
<div style="display:flex;justify-content:space-between;align-items:flex-start">
<div style="font-size:17pt;font-weight:bold">${esc(v.name)}<div class="klein" style="font-weight:normal">Kranverleih · Arbeitsbühnen · Schwertransporte</div></div>
<div class="klein" style="text-align:right">${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}</div></div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung ${re.nummer}</h1>
<p>Rechnungsdatum: ${re.datum.de} · Kunden-Nr.: ${re.kundennummer} · Einsatzort: ${esc(k.ort)}</p>
<table class="pos">${eng ? '' : '<colgroup><col style="width:12mm"><col style="width:74mm"><col style="width:15mm"><col style="width:11mm"><col style="width:20mm"><col style="width:7mm"><col style="width:23mm"></colgroup>'}
<tr><th>Pos.</th><th>Leistung</th><th class="r">Menge</th><th>Einh.</th><th class="r">Satz €</th><th class="r">St.</th><th class="r">Gesamt €</th></tr>${zeilen}</table>
<table class="summen" style="width:100mm"><tr><td>Summe netto</td><td class="r">${betrag(re.netto)}</td></tr>${steuer}
<tr><td><b>Rechnungsbetrag EUR</b></td><td class="r"><b>${betrag(re.brutto)}</b></td></tr></table>
<p>Zahlbar innerhalb von 10 Tagen ohne Abzug auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_hubarbeit', html, soll: sollFrei, anpassen, nummer: (r) => `KR${r.zahl(24000, 25999)}`, satz: { anzahl: [3, 7], art: 'leistung' } };
