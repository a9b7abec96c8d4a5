import { betrag, esc, ibanGruppen, seite, anschriftZeilen } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen, umbruch } from './pos_arten.mjs';

// A beverage wholesaler's delivery invoice to a restaurant: "Art.-Nr. |
// Artikel | Gebinde | Menge | Einh. | Preis € | Betrag € | St" with the
// package in a column of its own ("20 x 0,5 l"), the tax key (1 = 19 %,
// 2 = 7 %) last; every crate followed by its deposit on a line of its own,
// returned empties as negative lines at the end; single bottles priced to
// three decimals; long deliveries over two pages with the carried amount
// ("Übertrag") at the foot of the first and the head of the second.
const ARTIKEL = [
  ['Mineralwasser Classic', '12 x 0,7 l', 'Kasten', 19, 499, 699, 330], ['Apfelschorle naturtrüb', '12 x 1,0 l', 'Kasten', 19, 899, 1199, 330],
  ['Pils Premium', '20 x 0,5 l', 'Kasten', 19, 1399, 1799, 310], ['Weizenbier hell', '20 x 0,5 l', 'Kasten', 19, 1599, 1899, 310],
  ['Cola Glas', '24 x 0,33 l', 'Kasten', 19, 1499, 1899, 340], ['Vollmilch 3,5 %', '10 x 1 l', 'Karton', 7, 1090, 1390, 0],
  ['Orangensaft 100 %', '6 x 1 l', 'Karton', 19, 990, 1290, 0],
];
const FLASCHEN = [['Sekt trocken', '0,75 l', 19, 3850, 5990], ['Tonic Water', '0,2 l', 19, 545, 795], ['Ginger Ale', '0,2 l', 19, 545, 795]];

function anpassen(re, r) {
  const anzahl = re.positionen.length;
  re.positionen = [];
  const leer = [];
  while (re.positionen.length < anzahl) {
    if (r.ja(0.25)) {
      const [text, gebinde, satz, von, bis] = r.wahl(FLASCHEN);
      // Per bottle, in tenths of a cent.
      re.positionen.push(posten({ text, gebinde, menge: r.zahl(6, 48), einheit: 'Fl.', preis: r.zahl(von, bis), stellen: 3, satz }));
      continue;
    }
    const [text, gebinde, einheit, satz, von, bis, pfand] = r.wahl(ARTIKEL);
    const m = r.zahl(1, 25);
    re.positionen.push(posten({ text, gebinde, menge: m, einheit, preis: r.zahl(von, bis), satz }));
    if (pfand) {
      re.positionen.push(posten({ text: 'Pfand Kasten inkl. Flaschen', gebinde: '', menge: m, einheit: 'Kasten', preis: pfand, satz }));
      leer.push([pfand, satz]);
    }
  }
  if (leer.length && r.ja(0.7)) {
    const [pfand, satz] = r.wahl(leer);
    re.positionen.push(posten({ text: 'Leergut Rücknahme Kasten', gebinde: '', menge: -r.zahl(1, 30), einheit: 'Kasten', preis: pfand, satz }));
  }
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const preis = (p) => (p.einheit === 'Fl.' ? (p.preis / 1000).toFixed(3).replace('.', ',') : betrag(p.preis));
  const zeile = (p) => `<tr><td>${p.artikel}</td><td>${esc(p.text)}</td><td>${esc(p.gebinde)}</td><td class="r">${p.menge}</td><td>${p.einheit}</td><td class="r">${preis(p)}</td><td class="r">${betrag(p.netto)}</td><td class="r">${p.satz === 19 ? 1 : 2}</td></tr>`;
  for (const p of re.positionen) p.artikel = p.gebinde ? String(r.zahl(10000, 99999)) : '90001';
  const kopf = '<tr><th>Art.-Nr.</th><th>Artikel</th><th>Gebinde</th><th class="r">Menge</th><th>Einh.</th><th class="r">Preis €</th><th class="r">Betrag €</th><th class="r">St</th></tr>';
  const n = umbruch(r, re.positionen.length, 14);
  const erste = re.positionen.slice(0, n);
  const uebertrag = erste.reduce((s, p) => s + p.netto, 0);
  const steuer = re.steuern.map((s) => `<tr><td>${s.satz === 19 ? 1 : 2}</td><td class="r">${s.satz} %</td><td class="r">${betrag(s.basis)}</td><td class="r">${betrag(s.steuer)}</td></tr>`).join('');
  const schluss = `<table class="mwst"><tr><th>St</th><th class="r">Satz</th><th class="r">Netto €</th><th class="r">USt €</th></tr>${steuer}</table>
<table class="summen"><tr><td>Warenwert netto</td><td class="r">${betrag(re.netto)} €</td></tr><tr><td>Umsatzsteuer</td><td class="r">${betrag(re.steuer)} €</td></tr>
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Der Betrag wird am Fälligkeitstag von Ihrem Konto abgebucht. ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>`;
  const fuss = `<div class="fuss"><div>${esc(v.name)} · Getränkefachgroßhandel</div><div>${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div></div>`;
  const kopfteil = `<div style="font-size:16pt;font-weight:bold">${esc(v.name)}</div><div class="klein">Getränkefachgroßhandel · Gastronomieservice · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung ${re.nummer}</h1><p>Datum ${re.datum.de} · Kunden-Nr. ${re.kundennummer} · Lieferschein ${r.zahl(300000, 399999)} · Tour ${r.zahl(1, 12)}</p>`;
  const stil = `${ZAHLEN}.adr { margin: 10mm 0 6mm 0; } td, th { font-size: 8pt; padding: 0.7mm 1.2mm; } .mwst { width: 90mm; margin: 3mm 0 0 auto; }`;
  if (n === re.positionen.length) {
    return seite(stil, `<div class="blatt">${kopfteil}<table>${kopf}${erste.map(zeile).join('')}</table>${schluss}${fuss}</div>`);
  }
  return seite(
    `${stil} .blatt { page-break-after: always; height: 297mm; overflow: hidden; }`,
    `<div class="blatt">${kopfteil}<table>${kopf}${erste.map(zeile).join('')}
<tr><td></td><td colspan="5"><b>Übertrag</b></td><td class="r"><b>${betrag(uebertrag)}</b></td><td></td></tr></table>${fuss}</div>
<div class="blatt"><p>Rechnung ${re.nummer} vom ${re.datum.de} · Seite 2</p>
<table>${kopf}<tr><td></td><td colspan="5"><b>Übertrag</b></td><td class="r"><b>${betrag(uebertrag)}</b></td><td></td></tr>${re.positionen.slice(n).map(zeile).join('')}</table>${schluss}${fuss}</div>`,
  );
}

export default { name: 'pos_getraenke', html, soll: sollFrei, anpassen, nummer: (r) => `${r.zahl(5000000, 5999999)}`, satz: { anzahl: [6, 22], art: 'waren' } };
