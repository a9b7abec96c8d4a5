import { betrag, esc, ibanGruppen, menge, seite, anschriftZeilen } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A chimney sweep's invoice: "Datum | Tätigkeit | Menge | Preis € | Betrag €"
// with the day of the visit first, quantity and unit in one cell ("2 Stück",
// "0,5 Std.", "14 km"), flat rates with "pauschal" in the quantity's place;
// outputs of the fireplaces in the texts ("bis 25 kW"), the place of the
// fireplace on a small line below some items.
const TAETIGKEITEN = [
  ['Kehren Schornstein, einzügig', 'Stück', 1890, 2890, 'stueck'],
  ['Abgaswegeüberprüfung Gasfeuerstätte bis 25 kW', 'Stück', 2490, 3490, 'stueck'],
  ['Emissionsmessung Ölfeuerung nach 1. BImSchV', 'Stück', 3290, 4590, 'stueck'],
  ['Feuerstättenschau', 'pauschal', 4500, 6500, 'pauschal'],
  ['Ausstellen Feuerstättenbescheid', 'pauschal', 1200, 1900, 'pauschal'],
  ['Reinigung Kaminofen inkl. Rauchrohr', 'Std.', 5200, 6400, 'zeit'],
  ['Fahrtkosten', 'km', 45, 70, 'km'],
];
const ORTE = ['Heizraum KG', 'Wohnzimmer EG', 'Dachboden', 'Anbau Werkstatt'];

function anpassen(re, r) {
  const anzahl = re.positionen.length;
  re.positionen = Array.from({ length: anzahl }, () => {
    const [text, einheit, von, bis, art] = r.wahl(TAETIGKEITEN);
    const ort = r.ja(0.4) ? r.wahl(ORTE) : '';
    if (art === 'pauschal') return posten({ text, einheit, preis: r.zahl(von / 10, bis / 10) * 10, satz: 19, ort, tag: r.zahl(1, 28) });
    const m = art === 'zeit' ? r.zahl(1, 5) / 2 : art === 'km' ? r.zahl(6, 40) : r.zahl(1, 3);
    return posten({ text, menge: m, einheit, preis: art === 'km' ? r.zahl(von, bis) : r.zahl(von / 10, bis / 10) * 10, satz: 19, ort, tag: r.zahl(1, 28) });
  });
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const monat = re.datum.de.slice(3);
  const zeilen = re.positionen
    .map((p) => `<tr><td>${String(p.tag).padStart(2, '0')}.${monat}</td><td>${esc(p.text)}${p.ort ? `<br><span class="klein">Aufstellort: ${esc(p.ort)}</span>` : ''}</td><td class="r">${p.menge === '' ? esc(p.einheit) : `${menge(p.menge)} ${esc(p.einheit)}`}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  return seite(
    `${ZAHLEN}.adr { margin: 12mm 0 8mm 0; } td { border-bottom: 0.5px dotted #999; }`,
    `<div class="blatt">
<div style="font-size:15pt;font-weight:bold">${esc(v.name)}</div>
<div class="klein">Schornsteinfegerbetrieb · Energieberatung · Abgasmessung · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung</h1>
<p>Rechnungsnummer ${re.nummer} · Rechnungsdatum ${re.datum.de} · Liegenschaft ${esc(r.wahl(['Hauptgebäude', 'Wohnhaus', 'Betriebsgebäude']))}, Kunden-Nr. ${re.kundennummer}</p>
<table><tr><th>Datum</th><th>Tätigkeit</th><th class="r">Menge</th><th class="r">Preis €</th><th class="r">Betrag €</th></tr>${zeilen}</table>
<table class="summen"><tr><td>Summe netto</td><td class="r">${betrag(re.netto)} €</td></tr>
<tr><td>19 % MwSt.</td><td class="r">${betrag(re.steuer)} €</td></tr>
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Der Rechnungsbetrag ist innerhalb von 14 Tagen zu zahlen: ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_schornstein', html, soll: sollFrei, anpassen, nummer: (r) => `S-${r.zahl(1000, 9999)}/${r.zahl(24, 25)}`, satz: { anzahl: [2, 7], art: 'leistung' } };
