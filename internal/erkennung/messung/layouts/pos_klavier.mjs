import { betrag, esc, ibanGruppen, seite, anschriftZeilen } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A piano tuner's and instrument repairer's invoice: "Pos. | Beschreibung |
// Anzahl | à € | Betrag €" without a unit column, the unit named in
// brackets at the end of the text ("Basssaite neu aufgezogen (Stück)");
// pitches, years and sizes in the texts ("a' = 443 Hz"), long texts wrapping
// in their column; the instrument named above the items; sheet music at 7 %.
const ARBEITEN = [
  ['Stimmung Klavier, Kammerton a\' = 443 Hz', '', 9500, 12900, 19],
  ['Stimmung Flügel mit Intonationskorrektur', '', 12900, 16900, 19],
  ['Basssaite umsponnen, neu aufgezogen', 'Stück', 2800, 3900, 19],
  ['Hammerköpfe abgezogen und nachintoniert', 'Satz', 18000, 26000, 19],
  ['Regulierung Spielwerk und Dämpfung', 'Std.', 6500, 7900, 19],
  ['Tastenbeläge erneuert (Kunststoff)', 'Stück', 450, 790, 19],
  ['Notenheft Etüden op. 599, Band 1', 'Stück', 1095, 1695, 7],
];
const INSTRUMENTE = ['Klavier Seiler 116, Baujahr 1978', 'Flügel Grotrian 165, Baujahr 1992', 'Klavier Schimmel 120, Baujahr 2004'];

function anpassen(re, r) {
  const anzahl = re.positionen.length;
  re.positionen = Array.from({ length: anzahl }, () => {
    const [text, einheit, von, bis, satz] = r.wahl(ARBEITEN);
    const m = einheit === 'Std.' ? r.zahl(2, 8) / 2 : einheit === 'Stück' ? r.zahl(1, 12) : 1;
    return posten({ text, menge: m, einheit, preis: r.zahl(von / 5, bis / 5) * 5, satz });
  });
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.nr}.</td><td class="text">${esc(p.text)}${p.einheit ? ` (${esc(p.einheit)})` : ''}</td><td class="r">${String(p.menge).replace('.', ',')}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  const steuer = re.steuern.map((s) => `<tr><td>MwSt. ${s.satz} % von ${betrag(s.basis)} €</td><td class="r">${betrag(s.steuer)} €</td></tr>`).join('');
  return seite(
    `${ZAHLEN}.adr { margin: 12mm 0 8mm 0; } td.text { width: 80mm; } h1 { font-family: serif; }`,
    `<div class="blatt">
<div style="font-family:serif;font-size:18pt">${esc(v.name)}</div><div class="klein">Klavierbau · Stimmservice · Reparatur aller Tasteninstrumente · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung ${re.nummer}</h1>
<p>Datum: ${re.datum.de}<br>Instrument: ${esc(r.wahl(INSTRUMENTE))}, Standort beim Kunden</p>
<table><tr><th>Pos.</th><th>Beschreibung</th><th class="r">Anzahl</th><th class="r">à €</th><th class="r">Betrag €</th></tr>${zeilen}</table>
<table class="summen" style="width:90mm"><tr><td>Netto</td><td class="r">${betrag(re.netto)} €</td></tr>${steuer}
<tr><td><b>Gesamt</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Bitte überweisen Sie den Betrag binnen 10 Tagen auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_klavier', html, soll: sollFrei, anpassen, nummer: (r) => `K${r.zahl(2024, 2025)}${r.zahl(100, 999)}`, satz: { anzahl: [2, 6], art: 'leistung' } };
