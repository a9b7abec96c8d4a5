import { betrag, esc, ibanGruppen, menge, seite, anschriftZeilen } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A boat and caravan storage yard: "Leistung | Zeitraum | Menge | Preis € |
// Betrag €" with the storage period in a column of its own ("01.10.2024 –
// 30.04.2025"), quantity and unit in one cell ("7 Monate", "312 kWh",
// "2 x"), the vehicle or boat on a second line of the text in the same type
// (part of the item's name); the yard's own area in the text ("Halle 2").
const BOOTE = ['Motorboot „Möwe“', 'Segelyacht „Luv“', 'Wohnwagen HH-KL 412', 'Wohnmobil OS-MT 88'];

function anpassen(re, r) {
  const anzahl = re.positionen.length;
  const j = Number(re.datum.iso.slice(0, 4));
  re.positionen = [];
  for (let i = 0; i < anzahl; i++) {
    const boot = r.wahl(BOOTE);
    const laenge = `${r.zahl(6, 12)},${r.zahl(0, 9)}0`;
    const zeitraum = `01.10.${j - 1} – 30.04.${j}`;
    const art = i === 0 ? 'lager' : r.wahl(['lager', 'strom', 'kran', 'reinigung']);
    if (art === 'lager') {
      re.positionen.push(posten({ text: `Winterlager Halle ${r.zahl(1, 3)}, ${boot}, Länge ${laenge} m`, zweite: r.ja(0.6), menge: 7, einheit: 'Monate', preis: r.zahl(60, 180) * 50, satz: 19, zeitraum }));
    } else if (art === 'strom') {
      re.positionen.push(posten({ text: 'Landstrom nach Zähler', menge: r.zahl(40, 400), einheit: 'kWh', preis: r.zahl(35, 49), satz: 19, zeitraum }));
    } else if (art === 'kran') {
      re.positionen.push(posten({ text: `Kranen ein/aus, ${boot}`, menge: 2, einheit: '', mal: true, preis: r.zahl(90, 180) * 100, satz: 19, zeitraum: '' }));
    } else {
      re.positionen.push(posten({ text: 'Unterwasserschiff reinigen (Hochdruck)', einheit: 'pauschal', preis: r.zahl(12, 30) * 500, satz: 19, zeitraum: '' }));
    }
  }
  abschliessen(re);
}

// The text of an item over two lines where the yard breaks it before the
// boat's name, both in the same type.
function text(p) {
  const t = esc(p.text);
  if (!p.zweite) return t;
  const k = t.indexOf(', ');
  return `${t.slice(0, k + 1)}<br>${t.slice(k + 2)}`;
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const zelle = (p) => (p.menge === '' ? esc(p.einheit) : p.mal ? `${p.menge} x` : `${menge(p.menge)} ${esc(p.einheit)}`);
  const zeilen = re.positionen
    .map((p) => `<tr><td>${text(p)}</td><td>${p.zeitraum}</td><td class="r">${zelle(p)}</td><td class="r">${p.menge === '' ? '' : betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  return seite(
    `${ZAHLEN}.adr { margin: 12mm 0 8mm 0; } td { border-bottom: 0.5px solid #ccc; }`,
    `<div class="blatt">
<div style="display:flex;justify-content:space-between"><div><b style="font-size:16pt">${esc(v.name)}</b><br><span class="klein">Winterlager · Stellplätze · Bootsservice</span></div><div class="klein" style="text-align:right">${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}</div></div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung</h1>
<table style="width:auto"><tr><td>Rechnungs-Nr.</td><td>${re.nummer}</td></tr><tr><td>Datum</td><td>${re.datum.de}</td></tr><tr><td>Mieter-Nr.</td><td>${re.kundennummer}</td></tr></table><br>
<table><tr><th>Leistung</th><th>Zeitraum</th><th class="r">Menge</th><th class="r">Preis €</th><th class="r">Betrag €</th></tr>${zeilen}</table>
<table class="summen"><tr><td>Zwischensumme</td><td class="r">${betrag(re.netto)} €</td></tr>
<tr><td>zzgl. 19 % USt</td><td class="r">${betrag(re.steuer)} €</td></tr>
<tr><td><b>Endbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Zahlbar bis zur Auslagerung auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_winterlager', html, soll: sollFrei, anpassen, nummer: (r) => `WL-${r.zahl(10000, 99999)}`, satz: { anzahl: [1, 5], art: 'leistung' } };
