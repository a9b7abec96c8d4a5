import { betrag, esc, ibanGruppen, menge, seite, anschriftZeilen } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A locksmith and key service: "Anzahl | Leistung / Artikel | Preis | Betrag"
// without a unit column, the unit written after the price ("65,00 €/Std.",
// "1,20 € je km", "14,90 € pro Stück"), flat rates priced "pauschal" with no
// quantity; key profiles and cylinder lengths in the texts ("30/35 mm"), the
// time of the call-out on a line of its own below it.
const POSTEN = [
  ['Türöffnung Wohnungstür (zugefallen)', '', 6900, 9900, 'pauschal'],
  ['Profilzylinder 30/35 mm, 3 Schlüssel', 'Stück', 3490, 5990, 'stueck'],
  ['Schlüssel nachgefertigt, Profil BKS 6', 'Stück', 690, 1290, 'stueck'],
  ['Arbeitszeit Monteur', 'Std.', 5900, 7900, 'zeit'],
  ['Anfahrt', 'km', 80, 150, 'km'],
  ['Notdienstzuschlag Nacht/Wochenende', '', 4500, 7500, 'pauschal'],
  ['Sicherheitsbeschlag ES1, Edelstahl', 'Stück', 4990, 8990, 'stueck'],
  ['Briefkastenschloss inkl. 2 Schlüssel', 'Stück', 1290, 1990, 'stueck'],
];
const NACH = { 'Stück': [' €/Stück', ' € pro Stück', ' €/Stk.'], 'Std.': [' €/Std.', ' € je Std.'], km: [' €/km', ' € je km'] };

function anpassen(re, r) {
  const anzahl = re.positionen.length;
  re.positionen = Array.from({ length: anzahl }, () => {
    const [text, einheit, von, bis, art] = r.wahl(POSTEN);
    if (art === 'pauschal') return posten({ text, einheit: 'pauschal', preis: r.zahl(von / 10, bis / 10) * 10, satz: 19, nach: '' });
    const m = art === 'zeit' ? r.zahl(1, 6) / 2 : art === 'km' ? r.zahl(4, 60) : r.zahl(1, 6);
    const nach = r.wahl(NACH[einheit]);
    // The unit as the page prints it after the price.
    const gedruckt = nach.replace(/^ € (pro |je )?\/?/, '').replace(/^ €\//, '');
    return posten({ text, menge: m, einheit: gedruckt, preis: r.zahl(von, bis), satz: 19, nach });
  });
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const uhr = () => `${String(r.zahl(0, 23)).padStart(2, '0')}:${r.wahl(['05', '20', '35', '50'])}`;
  const zeilen = re.positionen
    .map((p, i) => `<tr><td class="r">${p.menge === '' ? '' : menge(p.menge)}</td><td>${esc(p.text)}${i === 0 ? `<br><span class="klein">Einsatz am ${re.datum.de}, ${uhr()} Uhr</span>` : ''}</td><td class="r">${p.menge === '' ? 'pauschal' : `${betrag(p.preis)}${esc(p.nach)}`}</td><td class="r">${betrag(p.netto)} €</td></tr>`)
    .join('');
  return seite(
    `${ZAHLEN}.adr { margin: 14mm 0 8mm 0; } th { background: #eee; }`,
    `<div class="blatt">
<div style="font-size:16pt;font-weight:bold">${esc(v.name)}</div><div class="klein">Schlüsseldienst · Sicherheitstechnik · 24-h-Notdienst · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<div style="display:flex;justify-content:space-between"><h1>Rechnung Nr. ${re.nummer}</h1><div>${esc(v.ort)}, ${re.datum.de}</div></div>
<table><tr><th class="r">Anzahl</th><th>Leistung / Artikel</th><th class="r">Preis</th><th class="r">Betrag</th></tr>${zeilen}</table>
<table class="summen"><tr><td>Nettobetrag</td><td class="r">${betrag(re.netto)} €</td></tr>
<tr><td>zzgl. 19 % MwSt.</td><td class="r">${betrag(re.steuer)} €</td></tr>
<tr><td><b>Gesamtbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Bitte überweisen Sie den Betrag innerhalb von 7 Tagen auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_schluessel', html, soll: sollFrei, anpassen, nummer: (r) => `${r.zahl(2024, 2025)}-${r.zahl(100, 999)}`, satz: { anzahl: [2, 7], art: 'leistung' } };
