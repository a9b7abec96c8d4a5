import { betrag, esc, ibanGruppen, seite, anschriftZeilen, summenBlock, summenWorte, runden } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A glazier's invoice: "Pos. | Bezeichnung | Menge | ME | EP | GP", each
// glass priced by the square metre, the panes it is cut into listed under
// its name one size a line ("2 Stk. à 680 x 1.690 mm = 1,15 m²"), a small
// pane billed at the minimum area ("…, berechnet Mindestfläche 0,40 m²"), the
// quantity the sum of those areas. Work and travel by the hour or flat.
// Half of them group the items by the rooms of the site, each room's name on
// a line of its own above its items, set off by a wider gap; some set the
// column titles in from the columns' left edges.
const GLAESER = [
  ['Isolierglas 2-fach, Ug 1,1, 4/16/4 mm', 6900, 9800], ['Isolierglas 3-fach, Ug 0,6, 4/12/4/12/4 mm', 11800, 15900],
  ['Verbundsicherheitsglas VSG 8 mm, klar', 8900, 12900], ['Einscheibensicherheitsglas ESG 6 mm, Kanten poliert', 7400, 10800],
  ['Ornamentglas Chinchilla weiß 4 mm', 3900, 5600], ['Spiegel 5 mm, Kanten geschliffen', 5400, 7900],
];
const ARBEIT = [
  ['Ausbau und Entsorgung der alten Verglasung', 'Std.', 5800, 6900], ['Einglasen und Versiegeln', 'Std.', 5800, 6900],
  ['Anfahrt Glaserfahrzeug', 'Psch.', 3500, 6500],
];
const RAEUME = ['Erdgeschoss, Küche', 'Erdgeschoss, Wohnzimmer', 'Obergeschoss, Bad', 'Treppenhaus', 'Werkstatt Halle 2', 'Büro 1. OG'];
const MINDEST = 40; // square metres in hundredths

function anpassen(re, r) {
  const anzahl = Math.max(3, Math.min(re.positionen.length, 9));
  re.positionen = [];
  const raeume = r.ja(0.5) ? [...RAEUME].sort(() => (r.ja(0.5) ? 1 : -1)).slice(0, r.zahl(2, 3)) : [];
  for (let i = 0; i < anzahl; i++) {
    const raum = raeume.length ? raeume[Math.min(raeume.length - 1, Math.floor((i * raeume.length) / anzahl))] : '';
    if (i > 0 && r.ja(0.3)) {
      const [text, einheit, von, bis] = r.wahl(ARBEIT);
      const menge = einheit === 'Psch.' ? 1 : r.zahl(2, 12) / 2;
      re.positionen.push(posten({ text, menge, einheit, preis: r.zahl(von, bis), satz: 19, raum }));
      continue;
    }
    const [text, von, bis] = r.wahl(GLAESER);
    const masse = [];
    let flaeche = 0;
    for (let k = r.zahl(1, 3); k > 0; k--) {
      const klein = r.ja(0.2);
      const stueck = r.zahl(1, 4);
      const b = klein ? r.zahl(12, 30) * 10 : r.zahl(40, 120) * 10;
      const h = klein ? r.zahl(20, 50) * 10 : r.zahl(60, 220) * 10;
      const je = Math.round((b * h) / 10000); // one pane in hundredths of a m²
      const zusammen = stueck * je;
      const berechnet = je < MINDEST ? stueck * MINDEST : zusammen;
      flaeche += berechnet;
      const m2 = (n) => `${(n / 100).toFixed(2).replace('.', ',')} m²`;
      const mm = (n) => String(n).replace(/\B(?=(\d{3})+(?!\d))/g, '.');
      masse.push(`${stueck} Stk. à ${mm(b)} x ${mm(h)} mm = ${m2(zusammen)}${berechnet !== zusammen ? `, berechnet Mindestfläche ${m2(berechnet)}` : ''}`);
    }
    const preis = r.zahl(von, bis);
    re.positionen.push(posten({ text: [text, ...masse].join('\n'), menge: flaeche / 100, einheit: 'm²', preis, netto: runden((flaeche * preis) / 100), satz: 19, raum }));
  }
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const w = summenWorte(r);
  const [gpT, epT] = r.wahl([['GP €', 'EP €'], ['Gesamt', 'Einzelpreis'], ['Betrag', 'Preis']]);
  const zahl = (n) => (Number.isInteger(n) ? String(n) : n.toFixed(2).replace('.', ','));
  // Some set the titles apart from their column's left edge.
  const eingerueckt = r.ja(0.4);
  let raum = '';
  const zeilen = re.positionen
    .map((p) => {
      let kopf = '';
      if (p.raum && p.raum !== raum) {
        raum = p.raum;
        kopf = `<tr class="raum"><td></td><td colspan="5"><b>${esc(raum)}</b></td></tr>`;
      }
      const [erste, ...weitere] = p.text.split('\n');
      const unten = weitere.map((t) => `<tr class="mass"><td></td><td>${esc(t)}</td><td></td><td></td><td></td><td></td></tr>`).join('');
      return `${kopf}<tr><td>${p.nr}</td><td>${esc(erste)}</td><td class="r">${zahl(p.menge)}</td><td>${p.einheit}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>${unten}`;
    })
    .join('');
  return seite(
    `${ZAHLEN}.adr { margin: 12mm 0 8mm 0; } tr.mass td { padding-top: 0; padding-bottom: 0.3mm; font-size: 8.5pt; } tr.raum td { padding-top: 4mm; }${eingerueckt ? ' th { padding-left: 4mm; }' : ''}`,
    `<div class="blatt">
<div style="font-size:16pt"><b>${esc(v.name)}</b></div><div class="klein">Glaserei · Fenster · Spiegel · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung</h1>
<p>Rechnung Nr. ${re.nummer} vom ${re.datum.de}<br>Kundennummer: ${re.kundennummer}</p>
<table><tr><th>Pos.</th><th>Bezeichnung</th><th class="r">Menge</th><th>ME</th><th class="r">${epT}</th><th class="r">${gpT}</th></tr>${zeilen}</table>
${summenBlock(re, w)}
<p>Zahlbar innerhalb von 14 Tagen ohne Abzug auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_glaserei', html, soll: sollFrei, anpassen, nummer: (r) => `G-${r.zahl(24000, 25999)}`, satz: { anzahl: [3, 8], art: 'waren' } };
