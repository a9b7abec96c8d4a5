import { betrag, esc, ibanGruppen, menge, seite, anschriftZeilen } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A pest-control service's quarterly invoice: "Datum | Leistung | Anzahl |
// Einzelpreis | Betrag" with the date of the visit before the text, long
// texts wrapping in a narrow column while quantity, price and amount stand
// at the foot of the item (on its last text line), quantity and unit in one
// cell ("4 Stk"); contract visits, bait stations, follow-ups, bait refilled
// by the kilogram, the contract's and object's numbers inside the texts.
const LEISTUNGEN = [
  ['Kontrollbesuch gemäß Rahmenvertrag Nr. {v}, Objekt {o}, inkl. Prüfung aller Köderstellen und Dokumentation im Objektbuch', 'Besuch', 8500, 14500, 'eins'],
  ['Köderstation Ratte/Maus, verschließbar, inkl. Erstbestückung und Wandbefestigung', 'Stk', 1890, 3490, 'stueck'],
  ['Nachkontrolle nach Befall, Objekt {o}', 'Besuch', 6500, 9500, 'eins'],
  ['Insektenmonitor (Klebefalle) austauschen', 'Stk', 450, 890, 'stueck'],
  ['Köderpaste Rodentizid nachgefüllt', 'kg', 2890, 4590, 'kilo'],
  ['Anfahrtspauschale je Einsatz', 'Einsatz', 1500, 3500, 'eins'],
  ['Wespennest entfernt, Dachkasten Nordseite, Arbeitshöhe bis 6 m', 'Stk', 7900, 12900, 'eins'],
];

function anpassen(re, r) {
  const vertrag = `${r.zahl(2019, 2024)}-${r.zahl(100, 999)}`;
  const objekt = r.wahl(['Lagerhalle 2', 'Küche EG', 'Halle 3 Süd', 'Keller Haus B']);
  const anzahl = re.positionen.length;
  re.positionen = Array.from({ length: anzahl }, () => {
    const [muster, einheit, von, bis, art] = r.wahl(LEISTUNGEN);
    const text = muster.replace('{v}', vertrag).replace('{o}', objekt);
    const m = art === 'stueck' ? r.zahl(1, 24) : art === 'kilo' ? r.zahl(2, 12) / 4 : r.zahl(1, 3);
    return posten({ text, menge: m, einheit, preis: r.zahl(von, bis), satz: 19, tag: r.zahl(1, 28) });
  });
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const monat = re.datum.de.slice(3, 6);
  const zeilen = re.positionen
    .map((p) => `<tr><td>${String(p.tag).padStart(2, '0')}.${monat}</td><td class="text">${esc(p.text)}</td><td class="r u">${menge(p.menge)} ${esc(p.einheit)}</td><td class="r u">${betrag(p.preis)}</td><td class="r u">${betrag(p.netto)}</td></tr>`)
    .join('');
  return seite(
    `${ZAHLEN}.adr { margin: 12mm 0 8mm 0; } td.text { width: 85mm; } td.u { vertical-align: bottom; white-space: nowrap; } td { border-bottom: 0.5px solid #ddd; }`,
    `<div class="blatt">
<div style="font-size:16pt;font-weight:bold">${esc(v.name)}</div>
<div class="klein">Schädlingsbekämpfung · Hygieneüberwachung nach HACCP · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${anschriftZeilen(k).join('<br>')}</div>
<div style="display:flex;justify-content:space-between"><h1>Rechnung</h1><div>Rechnungs-Nr. ${re.nummer}<br>Datum ${re.datum.de}<br>Kunden-Nr. ${re.kundennummer}</div></div>
<p>Leistungszeitraum: ${r.wahl(['1. Quartal', '2. Quartal', '3. Quartal', '4. Quartal'])} ${re.datum.iso.slice(0, 4)}</p>
<table><tr><th>Datum</th><th>Leistung</th><th class="r">Anzahl</th><th class="r">Einzelpreis €</th><th class="r">Betrag €</th></tr>${zeilen}</table>
<table class="summen"><tr><td>Summe netto</td><td class="r">${betrag(re.netto)} €</td></tr>
<tr><td>19 % USt</td><td class="r">${betrag(re.steuer)} €</td></tr>
<tr><td><b>Gesamtbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Zahlbar innerhalb von 14 Tagen ohne Abzug auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_schaedling', html, soll: sollFrei, anpassen, nummer: (r) => `SB${r.zahl(100000, 999999)}`, satz: { anzahl: [3, 9], art: 'leistung' } };
