import { betrag, esc, ibanGruppen, seite, anschriftZeilen } from './grund.mjs';
import { sollFrei, tausender } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// Suppliers that price per 100 litres, per 1000 kg or per 100 pieces in a
// column of its own beside the price ("Menge | Einheit | Preis € |
// Preiseinheit | Betrag €"): a heating-oil or fuel delivery with the meter
// reading of the tank truck above or below the table, wood pellets by the
// tonne, fasteners by the hundred. The quantity carries a thousands point and
// often its unit in the same cell ("3.563 l"); the basis cell repeats the
// unit ("je 100 l", "100 l", "€/100 l", "pro 1000 kg"), a note under the
// table names the tax the price includes. A bookkeeper enters
// the price of one unit: price ÷ basis. Flat charges print no basis.
const LIEFERANTEN = [
  {
    kopf: 'Heizöl · Diesel · Schmierstoffe',
    waren: [['Heizöl EL schwefelarm DIN 51603-1', 'l', 100, 8900, 11500, [1200, 6000]],
      ['Heizöl EL Premium mit Additiv', 'l', 100, 9300, 12100, [1500, 4500]],
      ['Dieselkraftstoff DIN EN 590', 'l', 100, 14500, 17900, [800, 3200]]],
    pauschal: [['Anfahrtspauschale Tankwagen', 4500, 8900], ['Mindermengenzuschlag', 2500, 4900]],
    messung: true,
    steuer: 'Energiesteuer 6,135 € je 100 l',
  },
  {
    kopf: 'Holzpellets und Brennstoffe',
    waren: [['Holzpellets ENplus A1, lose eingeblasen', 'kg', 1000, 29900, 38900, [2500, 7800]],
      ['Holzbriketts Buche, palettiert', 'kg', 1000, 31900, 41900, [500, 1500]]],
    pauschal: [['Einblaspauschale Silowagen', 3900, 6900], ['Wiegekarte', 500, 1200]],
    messung: false,
    steuer: '',
  },
  {
    kopf: 'Befestigungstechnik Großhandel',
    waren: [['Spanplattenschraube 4,0 x 40 Senkkopf verzinkt', 'Stk', 100, 189, 420, [1000, 12000]],
      ['Nageldübel 6 x 40 Polyamid', 'Stk', 100, 640, 980, [500, 4000]],
      ['Unterlegscheibe DIN 125 M8 verzinkt', 'Stk', 100, 120, 310, [1000, 8000]]],
    pauschal: [['Versandkostenanteil', 690, 1290]],
    messung: false,
    steuer: '',
  },
];

// The suppliers in turn, so that each prints in the set.
let folge = 0;

function anpassen(re, r) {
  const g = LIEFERANTEN[folge++ % LIEFERANTEN.length];
  const waren = [...g.waren];
  re.lieferant = g;
  re.positionen = [];
  const n = Math.min(waren.length, r.zahl(1, 2));
  for (let i = 0; i < n; i++) {
    const [text, einheit, basis, von, bis, [mVon, mBis]] = waren.splice(r.zahl(0, waren.length - 1), 1)[0];
    const menge = r.zahl(mVon, mBis);
    const proBasis = r.zahl(von, bis);  // cents per basis
    // The price of one unit in 10^-4 euro (100 l: 99,27 → 0,9927; 1000 kg: 329,00 → 0,329).
    const stellen = basis === 1000 ? 5 : 4;
    re.positionen.push(Object.assign(posten({ text, menge, einheit, preis: proBasis, stellen, satz: 19 }), { basis, proBasis }));
  }
  if (r.ja(0.7)) {
    const [text, von, bis] = r.wahl(g.pauschal);
    re.positionen.push(Object.assign(posten({ text, menge: 1, einheit: 'Psch.', preis: r.zahl(von, bis), satz: 19 }), { basis: 0 }));
  }
  for (const p of re.positionen) {
    // The unit price as a bookkeeper enters it: no more decimals than needed.
    if (p.einzelpreis) p.einzelpreis = String(Number(p.einzelpreis));
  }
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const g = re.lieferant;
  // How the basis cell reads and whether the unit sits in the quantity's cell.
  const form = r.wahl([
    (p) => `je ${tausender(p.basis)} ${p.einheit}`,
    (p) => `${tausender(p.basis)} ${p.einheit}`,
    (p) => `€/${tausender(p.basis)} ${p.einheit}`,
    (p) => `pro ${p.basis} ${p.einheit}`,
  ]);
  const geklebt = r.ja(0.5);
  const titelBasis = r.wahl(['Preiseinheit', 'Preiseinh.', 'PE', 'Preisbasis']);
  const mengeZelle = (p) => (geklebt ? `${tausender(p.menge)} ${esc(p.einheit)}` : tausender(p.menge));
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.nr}</td><td>${esc(p.text)}</td><td class="r">${mengeZelle(p)}</td>${geklebt ? '' : `<td>${esc(p.einheit)}</td>`}
<td class="r">${betrag(p.basis ? p.proBasis : p.preis)}</td><td>${p.basis ? form(p) : ''}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  const kopf = `<tr><th>Pos.</th><th>Bezeichnung</th><th class="r">Menge</th>${geklebt ? '' : '<th>Einheit</th>'}<th class="r">Preis €</th><th>${titelBasis}</th><th class="r">Betrag €</th></tr>`;
  const oel = re.positionen.find((p) => p.einheit === 'l');
  const messung = g.messung && oel
    ? `<p class="klein">Tank 1: Zählwerk ${tausender(oel.menge - r.zahl(5, 30))} l bei ${r.zahl(4, 12)},${r.zahl(0, 9)} °C = ${tausender(oel.menge)} l bei 15 °C · Messbeleg ${r.zahl(10000, 99999)}</p>`
    : '';
  const oben = r.ja(0.5);
  // The note on the tax in the price in small type or in the table's own.
  const hinweis = r.ja(0.5) ? ' class="klein"' : '';
  const steuern = re.steuern
    .map((s) => `<tr><td>zzgl. ${s.satz} % USt auf ${betrag(s.basis)} €</td><td class="r">${betrag(s.steuer)} €</td></tr>`)
    .join('');
  return seite(
    `${ZAHLEN}.adr { margin: 10mm 0 8mm 0; } .summen { width: 95mm; }`,
    `<div class="blatt">
<div style="font-size:14pt"><b>${esc(v.name)}</b></div><div class="klein">${esc(g.kopf)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung Nr. ${re.nummer}</h1>
<p>Rechnungsdatum: ${re.datum.de} &nbsp; Kunden-Nr.: ${re.kundennummer}</p>
${oben ? messung : ''}
<table>${kopf}${zeilen}</table>
${oben ? '' : messung}
${g.steuer ? `<p${hinweis}>Im Preis enthalten: ${g.steuer}</p>` : ''}
<table class="summen"><tr><td>Summe netto</td><td class="r">${betrag(re.netto)} €</td></tr>
${steuern}
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Zahlbar innerhalb von 10 Tagen ohne Abzug. ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_preisbasis', html, soll: sollFrei, anpassen, nummer: (r) => `RE-${r.zahl(20000, 89999)}`, satz: { anzahl: [1, 3], art: 'waren' } };
