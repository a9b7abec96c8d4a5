import { betrag, esc, ibanGruppen, menge, seite, anschriftZeilen, summenBlock, fussBank } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A laboratory supplier's invoice, the pack size in the article name
// ("Pipettenspitzen 200 ml, 1.000 Stück"): "Best.-Nr. | Bezeichnung | Menge |
// Einh. | Einzelpreis € | Gesamt €", or without a unit column the unit in
// the title of the quantity column ("Menge (Pck.)") and none in the rows.
const ARTIKEL = [['Pipettenspitzen 200 ml, 1.000 Stück', 4900, 7900], ['Petrischalen PS 90 mm, 500 St.', 5900, 8900],
  ['Nitrilhandschuhe Gr. M, 100 Stk', 590, 990], ['Ethanol 70 %, 1 l', 690, 1190], ['Zentrifugenröhrchen 50 ml, 25 x 20 Stk', 8900, 12900],
  ['Parafilm 10 cm x 38 m', 3900, 5400], ['Kryoröhrchen 2 ml, 500 Stk', 6900, 9900], ['Wägeschalen 100 ml, 500 St.', 2900, 4400]];
const EINHEITEN = ['Pck.', 'Karton', 'Rolle'];

function anpassen(re, r) {
  const anzahl = re.positionen.length;
  re.kopfeinheit = r.ja(0.5);
  re.positionen = Array.from({ length: anzahl }, () => {
    const [text, von, bis] = r.wahl(ARTIKEL);
    const einheit = re.kopfeinheit ? 'Pck.' : r.wahl(EINHEITEN);
    return posten({ text, menge: r.zahl(1, 12), einheit, preis: r.zahl(von, bis), satz: 19,
      code: `${r.wahl(['LB', 'LS', 'KV'])}-${r.zahl(10000, 99999)}` });
  });
  abschliessen(re);
}

function html(re) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const kopf = re.kopfeinheit
    ? '<th>Best.-Nr.</th><th>Bezeichnung</th><th class="r">Menge (Pck.)</th>'
    : '<th>Best.-Nr.</th><th>Bezeichnung</th><th class="r">Menge</th><th>Einh.</th>';
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.code}</td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td>${re.kopfeinheit ? '' : `<td>${p.einheit}</td>`}<td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  return seite(
    `${ZAHLEN}.adr { margin: 12mm 0 8mm 0; } th { background: #e4eef6; border: none; }`,
    `<div class="blatt">
<div style="font-size:15pt;font-weight:bold;color:#1d4f7a">${esc(v.name)}</div>
<div class="klein">Laborbedarf · Verbrauchsmaterial · Chemikalien</div>
<div class="adr"><span class="klein">${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</span><br>${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung</h1>
<table style="width:auto"><tr><td>Rechnungsnummer</td><td>${re.nummer}</td></tr><tr><td>Rechnungsdatum</td><td>${re.datum.de}</td></tr><tr><td>Kundennummer</td><td>${re.kundennummer}</td></tr></table><br>
<table><tr>${kopf}<th class="r">Einzelpreis €</th><th class="r">Gesamt €</th></tr>${zeilen}</table>
${summenBlock(re)}
${fussBank(re)}
</div>`,
  );
}

export default { name: 'pos_laborbedarf', html, soll: sollFrei, anpassen, nummer: (r) => `RE${r.zahl(1000000, 9999999)}`, satz: { anzahl: [2, 7], art: 'waren' } };
