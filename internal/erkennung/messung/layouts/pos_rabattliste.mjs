import { betrag, esc, ibanGruppen, seite, anschriftZeilen } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A sanitary and heating wholesaler: "Pos. | Art.-Nr. | Bezeichnung | Menge |
// ME | Listenpreis | Rabatt % | Nettopreis | Betrag €", the customer's
// discount on the list price per item (none on some), the net price the
// quantity is billed at; half of the invoices leave the net price out
// (quantity × list price less the discount = amount: the list price is the
// unit price, the discount the item's). Pieces and metres.
const ARTIKEL = [
  ['Pressfitting Bogen 90° 22 mm', 'St', 480, 1290], ['Kupferrohr 15 x 1 mm, Stange 5 m', 'm', 690, 1190],
  ['Kugelhahn DN 20 mit Flügelgriff', 'St', 1590, 2890], ['Heizkörperventil Eckform', 'St', 1290, 2490],
  ['Mehrschichtverbundrohr 16 x 2 mm', 'm', 190, 390], ['Thermostatkopf mit Nullstellung', 'St', 1490, 2290],
  ['Ablaufgarnitur Waschtisch chrom', 'St', 2890, 4490], ['Isolierschlauch 22 x 9 mm', 'm', 120, 290],
];

function anpassen(re, r) {
  const anzahl = re.positionen.length;
  re.positionen = Array.from({ length: anzahl }, () => {
    const [text, einheit, von, bis] = r.wahl(ARTIKEL);
    const liste = r.zahl(Math.ceil(von / 100), Math.floor(bis / 100)) * 100;
    const rabatt = r.ja(0.8) ? r.wahl([10, 15, 20, 25, 30, 35]) : 0;
    const netto = (liste * (100 - rabatt)) / 100;
    return Object.assign(posten({ text, menge: r.zahl(2, einheit === 'm' ? 120 : 40), einheit, preis: netto, satz: 19 }), { liste, rabatt, art: `${r.zahl(100, 999)}${r.zahl(1000, 9999)}` });
  });
  // Without the net price the unit price is the list price, the discount the item's own.
  re.nettopreis = r.ja(0.5);
  if (!re.nettopreis) re.positionen.forEach((p) => { p.einzelpreis = (p.liste / 100).toFixed(2); });
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const { nettopreis } = re;
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.nr}</td><td>${p.art}</td><td>${esc(p.text)}</td><td class="r">${p.menge}</td><td>${p.einheit}</td><td class="r">${betrag(p.liste)}</td><td class="r">${p.rabatt ? `${p.rabatt},00` : ''}</td>${nettopreis ? `<td class="r">${betrag(p.preis)}</td>` : ''}<td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  return seite(
    `${ZAHLEN}.adr { margin: 12mm 0 8mm 0; } td { font-size: 8.5pt; }`,
    `<div class="blatt">
<div style="display:flex;justify-content:space-between"><b style="font-size:15pt">${esc(v.name)}</b><div class="klein" style="text-align:right">Haustechnik-Großhandel<br>${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div></div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung ${re.nummer}</h1>
<p>Rechnungsdatum: ${re.datum.de} · Kunden-Nr. ${re.kundennummer} · Lieferschein ${r.zahl(400000, 499999)}</p>
<table><tr><th>Pos.</th><th>Art.-Nr.</th><th>Bezeichnung</th><th class="r">Menge</th><th>ME</th><th class="r">Listenpreis</th><th class="r">Rabatt %</th>${nettopreis ? '<th class="r">Nettopreis</th>' : ''}<th class="r">Betrag €</th></tr>${zeilen}</table>
<table class="summen"><tr><td>Warenwert netto</td><td class="r">${betrag(re.netto)} €</td></tr>
<tr><td>zzgl. 19 % MwSt.</td><td class="r">${betrag(re.steuer)} €</td></tr>
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Zahlbar innerhalb 30 Tagen netto. ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_rabattliste', html, soll: sollFrei, anpassen, nummer: (r) => `${r.zahl(7000000, 7999999)}`, satz: { anzahl: [2, 8], art: 'waren' } };
