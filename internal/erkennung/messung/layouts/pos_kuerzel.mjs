import { betrag, esc, briefkopf, fussBank, menge, seite } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A courier's or caterer's invoice: "Art.-Nr. | Bezeichnung | Menge | Einheit |
// EP € | Gesamt €", the article codes of letters and digits ("PF-01",
// "QW-189"), now and then a code of letters alone ("GS", "AP", "ZU") for a
// credit, a flat rate or a surcharge, the credit with its negative amount.
const FIRMEN = ['Kurierdienst Eilbote GmbH', 'Tourenlogistik Rheinland KG', 'Stadtkurier Fuchs e.K.', 'Menüservice Hansen GmbH'];
const ARTIKEL = [
  ['PF-01', 'Pauschale Stadtfahrt bis 10 km', 'Tour', 1800, 2600],
  ['PF-02', 'Pauschale Regionalfahrt bis 50 km', 'Tour', 4200, 6500],
  ['QW-189', 'Wartezeit je angefangene 15 Minuten', 'Stk', 650, 900],
  ['KM-10', 'Mehrkilometer über Pauschale', 'km', 85, 140],
  ['EX-7', 'Expresszuschlag Zustellung vor 9 Uhr', 'Stk', 1200, 1900],
  ['VS-220', 'Versicherung Sendungswert bis 5.000 €', 'Stk', 350, 700],
];
const KURZ = [
  ['GS', 'Gutschrift ausgefallene Tour', 'Stk', -2000, -3500],
  ['AP', 'Anfahrtspauschale Sonderfahrt', 'Psch.', 1500, 2500],
  ['ZU', 'Zuschlag Wochenendzustellung', 'Stk', 900, 1600],
  ['GS', 'Gutschrift Reklamation Lieferung', 'Psch.', -1500, -2500],
];

function anpassen(re, r) {
  re.verkaeufer.name = r.wahl(FIRMEN);
  const frei = [...ARTIKEL];
  const anzahl = Math.min(re.positionen.length, frei.length);
  re.positionen = [];
  for (let i = 0; i < anzahl; i++) {
    const [artikel, text, einheit, von, bis] = frei.splice(r.zahl(0, frei.length - 1), 1)[0];
    const m = einheit === 'km' ? r.zahl(5, 80) : r.zahl(1, 12);
    re.positionen.push(posten({ text, menge: m, einheit, preis: r.zahl(von, bis), satz: 19, artikel }));
  }
  const kurze = [...KURZ];
  for (let n = r.zahl(1, 2); n > 0; n--) {
    const [artikel, text, einheit, von, bis] = kurze.splice(r.zahl(0, kurze.length - 1), 1)[0];
    // A credit prints its amount alone, without quantity, unit or price.
    const p = von < 0
      ? posten({ text, preis: -r.zahl(-von, -bis), satz: 19, artikel })
      : posten({ text, menge: 1, einheit, preis: r.zahl(von, bis), satz: 19, artikel });
    re.positionen.splice(r.zahl(1, re.positionen.length), 0, p);
  }
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const artKopf = r.wahl(['Art.-Nr.', 'Artikel', 'Art.Nr.']);
  const mitPos = r.ja(0.5);
  // The code column's title centred over it or flush left, the codes flush left.
  const mitte = r.ja(0.6) ? ' style="text-align:center;width:24mm"' : '';
  const zeilen = re.positionen
    .map((p) => `<tr>${mitPos ? `<td>${p.nr}</td>` : ''}<td>${esc(p.artikel)}</td><td>${esc(p.text)}</td><td class="r">${p.menge === '' ? '' : menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${p.menge === '' ? '' : betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  const steuer = re.steuern.map((s) => `<tr><td>zzgl. ${s.satz} % USt</td><td class="r">${betrag(s.steuer)} €</td></tr>`).join('');
  return seite(
    `${ZAHLEN}.adr { margin: 10mm 0 8mm 0; } .kopf { display: flex; justify-content: space-between; margin-bottom: 10mm; }`,
    `<div class="blatt">
${briefkopf(v, k)}
<h1>Rechnung ${re.nummer}</h1>
<p>Rechnungsdatum: ${re.datum.de}<br>Kunden-Nr.: ${re.kundennummer}</p>
<table><tr>${mitPos ? '<th>Pos.</th>' : ''}<th${mitte}>${artKopf}</th><th>Bezeichnung</th><th class="r">Menge</th><th>Einheit</th><th class="r">EP €</th><th class="r">Gesamt €</th></tr>${zeilen}</table>
<table class="summen"><tr><td>Nettobetrag</td><td class="r">${betrag(re.netto)} €</td></tr>${steuer}
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Zahlbar sofort ohne Abzug.</p>
${fussBank(re)}
</div>`,
  );
}

export default { name: 'pos_kuerzel', html, soll: sollFrei, anpassen, nummer: (r) => `K-${r.zahl(10000, 99999)}`, satz: { anzahl: [3, 6], art: 'leistung' } };
