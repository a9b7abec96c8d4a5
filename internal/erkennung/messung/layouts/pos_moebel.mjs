import { betrag, esc, ibanGruppen, menge, seite, anschriftZeilen, runden } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen, umbruch } from './pos_arten.mjs';

// A furniture store's invoice after delivery: "Pos. | Art.-Nr. | Artikel |
// Menge | Einzelpreis € | Gesamt €", the article number in a column of its
// own, the model's finish and size inside the text ("Eiche geölt, 180 x
// 90 cm"); the services after the goods: delivery to the room as a flat
// rate, assembly by the hour, the disposal of old furniture as a flat rate
// ("pauschal" in the quantity column); some with a showroom discount as a
// negative line; the deposit paid when ordering deducted under the totals.
const WAREN = [
  ['Esstisch Eiche massiv geölt, 180 x 90 cm, ausziehbar', 'Stk', 89900, 149900], ['Polsterstuhl Samt, Gestell Metall schwarz', 'Stk', 12900, 21900],
  ['Ecksofa Cord grau, Ottomane links, 285 x 190 cm', 'Stk', 149900, 259900], ['Boxspringbett 180 x 200 cm, Härtegrad H3', 'Stk', 119900, 199900],
  ['Kleiderschrank 4-türig, Weiß matt, B 200 cm', 'Stk', 69900, 119900], ['Sideboard Nussbaum, 3 Türen, 2 Schubkästen', 'Stk', 59900, 89900],
  ['Couchtisch Keramik, Ø 80 cm', 'Stk', 29900, 49900], ['Teppich Wolle handgeknüpft 200 x 300 cm', 'Stk', 39900, 79900],
];
const DIENSTE = [
  ['Lieferung frei Verwendungsstelle inkl. Verpackungsrücknahme', '', 4900, 12900], ['Montage durch Fachmonteur', 'Std.', 4500, 6500],
  ['Entsorgung Altmöbel pauschal', '', 4900, 9900],
];

function anpassen(re, r) {
  const anzahl = re.positionen.length;
  const frei = [...WAREN];
  re.positionen = Array.from({ length: Math.min(anzahl, WAREN.length) }, () => {
    const [text, einheit, von, bis] = frei.splice(r.zahl(0, frei.length - 1), 1)[0];
    const m = text.startsWith('Polsterstuhl') ? r.zahl(2, 8) : r.zahl(1, 2);
    return posten({ text, menge: m, einheit, preis: r.zahl(von / 100, bis / 100) * 100, satz: 19, artikel: `${r.zahl(100, 999)}.${r.zahl(1000, 9999)}` });
  });
  if (r.ja(0.4)) {
    const basis = re.positionen.reduce((s, p) => s + p.netto, 0);
    re.positionen.push(posten({ text: 'Nachlass Ausstellungsstück 10 %', netto: -runden(basis / 10), satz: 19, artikel: '' }));
  }
  for (const [text, einheit, von, bis] of DIENSTE) {
    if (!r.ja(0.75)) continue;
    const m = einheit ? r.zahl(2, 8) / 2 : '';
    re.positionen.push(posten({ text, menge: m, einheit, preis: r.zahl(von / 100, bis / 100) * 100, satz: 19, artikel: '' }));
  }
  abschliessen(re);
  if (r.ja(0.7)) {
    re.bezahlt = runden(re.brutto * r.wahl([0.2, 0.3, 0.5]) / 1000) * 1000;
    re.zahlbetrag = re.brutto - re.bezahlt;
    re.anzahlungAm = `${String(r.zahl(1, 28)).padStart(2, '0')}.${String(r.zahl(1, 12)).padStart(2, '0')}.${re.datum.iso.slice(0, 4)}`;
  }
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const kopf = '<tr><th>Pos.</th><th>Art.-Nr.</th><th>Artikel</th><th class="r">Menge</th><th class="r">Einzelpreis €</th><th class="r">Gesamt €</th></tr>';
  const zeile = (p) => `<tr><td>${p.nr}</td><td>${p.artikel}</td><td>${esc(p.text)}</td><td class="r">${p.menge === '' ? (p.netto < 0 ? '' : 'pauschal') : `${menge(p.menge)} ${esc(p.einheit)}`}</td><td class="r">${p.menge === '' ? '' : betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`;
  const rest = re.bezahlt
    ? `<tr><td>abzgl. Anzahlung vom ${re.anzahlungAm}</td><td class="r">-${betrag(re.bezahlt)} €</td></tr><tr><td><b>Restbetrag bei Lieferung</b></td><td class="r"><b>${betrag(re.zahlbetrag)} €</b></td></tr>`
    : '';
  const schluss = `<table class="summen" style="width:95mm"><tr><td>Warenwert netto</td><td class="r">${betrag(re.netto)} €</td></tr>
<tr><td>zzgl. 19 % MwSt.</td><td class="r">${betrag(re.steuer)} €</td></tr>
<tr><td><b>Gesamtbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr>${rest}</table>
<p>Die Ware bleibt bis zur vollständigen Bezahlung unser Eigentum. Bitte zahlen Sie den Restbetrag an den Fahrer oder auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>`;
  const fuss = `<div class="fuss"><div>${esc(v.name)} · Einrichtungshaus</div><div>${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div></div>`;
  const kopfteil = `<div style="display:flex;justify-content:space-between;align-items:baseline"><div style="font-size:20pt;letter-spacing:1px">${esc(v.name)}</div><div class="klein">Wohnen · Küchen · Schlafen</div></div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung / Lieferschein</h1><p>Rechnungs-Nr.: ${re.nummer} · Datum: ${re.datum.de} · Kunden-Nr.: ${re.kundennummer} · Auftrag: A-${r.zahl(10000, 99999)} · Verkäufer: ${r.wahl(['Hr. Krause', 'Fr. Demir', 'Hr. Olsen'])}</p>`;
  const stil = `${ZAHLEN}.adr { margin: 10mm 0 8mm 0; } td { border-bottom: 0.5px solid #ccc; }`;
  const n = umbruch(r, re.positionen.length, 9);
  if (n === re.positionen.length) return seite(stil, `<div class="blatt">${kopfteil}<table>${kopf}${re.positionen.map(zeile).join('')}</table>${schluss}${fuss}</div>`);
  return seite(
    `${stil} .blatt { page-break-after: always; height: 297mm; overflow: hidden; }`,
    `<div class="blatt">${kopfteil}<table>${kopf}${re.positionen.slice(0, n).map(zeile).join('')}</table><p class="r">– Fortsetzung –</p>${fuss}</div>
<div class="blatt"><p class="klein">Rechnung ${re.nummer} · Seite 2</p><table>${kopf}${re.positionen.slice(n).map(zeile).join('')}</table>${schluss}${fuss}</div>`,
  );
}

export default { name: 'pos_moebel', html, soll: sollFrei, anpassen, nummer: (r) => `RE${r.zahl(2023, 2025)}${r.zahl(10000, 99999)}`, satz: { anzahl: [2, 8], art: 'waren' } };
