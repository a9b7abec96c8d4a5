import { betrag, esc, ibanGruppen, menge, seite, anschriftZeilen } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A tree-care firm: "Pos. | Leistung | Menge | Einheit | EP € | Betrag €",
// the quantity right-aligned hard against the unit left-aligned beside it
// ("8 m³"), or "Pos. | Leistung | Menge | EP € | Betrag €" with quantity and
// unit in one cell set flush left right beside the text, volumes of green waste and wood chips in m³, sizes and volumes
// inside the texts ("Gießsack 75 l", "bis Ø 50 cm"), work done "lt." a
// guideline.
const LEISTUNGEN = [
  ['Abfuhr und Verwertung Grünschnitt, lose', 'm³', 2800, 4500, 'raum'],
  ['Hackschnitzel lose, geliefert und verteilt', 'm³', 3500, 5200, 'raum'],
  ['Baumfällung Fichte, Höhe ca. 18 m, in Teilstücken', 'Stk', 38000, 69000, 'stueck'],
  ['Kronenpflege Linde lt. ZTV-Baumpflege', 'Std.', 5200, 6800, 'stunden'],
  ['Seilklettertechnik, 2 Baumpfleger', 'Std.', 9500, 12500, 'stunden'],
  ['Stubbenfräsen bis Ø 50 cm', 'Stk', 6500, 12000, 'stueck'],
  ['Gießsack 75 l für Jungbäume, montiert', 'Stk', 1890, 2990, 'stueck'],
  ['Wasserkanister 18,9 l, Pfand', 'Stk', 650, 950, 'stueck'],
  ['Baumkontrolle lt. FLL-Richtlinie, je Baum', 'Stk', 1800, 3500, 'stueck'],
  ['Hubsteiger 22 m mit Bediener', 'Std.', 8500, 11000, 'stunden'],
];

function anpassen(re, r) {
  const frei = [...LEISTUNGEN];
  const anzahl = Math.min(re.positionen.length, frei.length);
  re.positionen = [];
  for (let i = 0; i < anzahl; i++) {
    const [text, einheit, von, bis, art] = frei.splice(r.zahl(0, frei.length - 1), 1)[0];
    const m = art === 'raum' ? r.zahl(2, 24) / 2 : art === 'stunden' ? r.zahl(2, 20) / 2 : r.zahl(1, 12);
    re.positionen.push(posten({ text, menge: m, einheit, preis: r.zahl(von, bis), satz: 19 }));
  }
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  // Quantity and unit in one cell set flush left beside the text, or in two.
  const eine = r.ja(0.5);
  const mengeZellen = (p) => (eine ? `<td style="padding-left:0">${menge(p.menge)} ${esc(p.einheit)}</td>` : `<td class="r" style="padding-right:0.5mm">${menge(p.menge)}</td><td style="padding-left:0.8mm">${esc(p.einheit)}</td>`);
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.nr}</td><td${eine ? ' style="white-space:nowrap;padding-right:1mm"' : ''}>${esc(p.text)}</td>${mengeZellen(p)}<td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  const steuer = re.steuern.map((s) => `<tr><td>zzgl. ${s.satz} % USt</td><td class="r">${betrag(s.steuer)} €</td></tr>`).join('');
  const breit = r.wahl([62, 68, 74]);
  return seite(
    `${ZAHLEN}.adr { margin: 12mm 0 8mm 0; } table.pos { table-layout: fixed; }`,
    `<div class="blatt">
<div style="border-bottom:2px solid #3b5d2a;padding-bottom:2mm"><div style="font-size:17pt;font-weight:bold">${esc(v.name)}</div><div class="klein">Baumpflege · Fällungen · Wurzelstockfräsen</div></div>
<div class="klein">${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung Nr. ${re.nummer}</h1>
<p>Datum: ${re.datum.de} &nbsp; Kunden-Nr.: ${re.kundennummer}</p>
${eine ? '<table>' : `<table class="pos"><colgroup><col style="width:12mm"><col style="width:${breit}mm"><col style="width:14mm"><col style="width:12mm"><col style="width:20mm"><col style="width:24mm"></colgroup>`}
<tr><th>Pos.</th><th>Leistung</th>${eine ? '<th style="text-align:left;padding-left:0">Menge</th>' : '<th class="r">Menge</th><th>Einheit</th>'}<th class="r">EP €</th><th class="r">Betrag €</th></tr>${zeilen}</table>
<table class="summen" style="width:90mm"><tr><td>Nettobetrag</td><td class="r">${betrag(re.netto)} €</td></tr>${steuer}
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Bitte überweisen Sie den Betrag innerhalb von 14 Tagen auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_baumpflege', html, soll: sollFrei, anpassen, nummer: (r) => `BP-${r.zahl(1000, 9999)}`, satz: { anzahl: [3, 8], art: 'leistung' } };
