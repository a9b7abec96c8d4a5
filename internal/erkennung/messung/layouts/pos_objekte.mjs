import { betrag, esc, ibanGruppen, menge, seite, anschriftZeilen, runden } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A building-services firm's collective invoice for maintenance at several
// sites of one customer: "Pos. | Leistung | Menge | Einheit | EP € | GP €",
// the items grouped under a heading per site ("Objekt 2: Kita Sonnenschein,
// Gartenstraße 12"), numbered within their site ("2.3"), each group closed by
// its sum, the sites' sums adding up to the net; long invoices break onto a
// second page with the running total carried forward ("Übertrag"); an
// instalment already paid deducted from the gross.
const OBJEKTE = ['Verwaltungsgebäude, Hauptstraße 4', 'Kita Sonnenschein, Gartenstraße 12', 'Sporthalle Nord, Am Ring 30',
  'Grundschule Lindenweg 8', 'Feuerwache, Hafenstraße 2', 'Bürgerhaus, Am Markt 1'];
const ARBEITEN = [
  ['Wartung Gas-Brennwertkessel bis 50 kW', 'Stk', 14500, 21900], ['Arbeitszeit Monteur', 'Std.', 6200, 7800],
  ['Arbeitszeit Helfer', 'Std.', 4200, 5400], ['Filterwechsel Lüftungsanlage, Taschenfilter F7', 'Stk', 3800, 6900],
  ['Dichtheitsprüfung Trinkwasserinstallation', 'psch', 9500, 16500], ['Thermostatkopf ersetzt', 'Stk', 1900, 3400],
  ['Probenahme Legionellen nach TrinkwV', 'Stk', 4500, 7500], ['Anfahrt', 'psch', 3500, 5900],
];

function anpassen(re, r) {
  const frei = [...OBJEKTE];
  re.positionen = [];
  const anzahl = r.zahl(2, 4);
  for (let o = 1; o <= anzahl; o++) {
    const objekt = frei.splice(r.zahl(0, frei.length - 1), 1)[0];
    const arbeiten = [...ARBEITEN];
    for (let i = 1, n = r.zahl(2, 5); i <= n; i++) {
      const [text, einheit, von, bis] = arbeiten.splice(r.zahl(0, arbeiten.length - 1), 1)[0];
      const m = einheit === 'Std.' ? r.zahl(2, 16) / 2 : einheit === 'psch' ? 1 : r.zahl(1, 12);
      re.positionen.push(posten({ text, menge: m, einheit, preis: r.zahl(von / 100, bis / 100) * 100, satz: 19, objekt, o, pos: `${o}.${i}` }));
    }
  }
  abschliessen(re);
  if (r.ja(0.4)) {
    re.bezahlt = runden((re.brutto * r.wahl([0.3, 0.5])) / 10000) * 10000;
    re.zahlbetrag = re.brutto - re.bezahlt;
  }
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const kopf = '<tr><th>Pos.</th><th>Leistung</th><th class="r">Menge</th><th>Einheit</th><th class="r">EP €</th><th class="r">GP €</th></tr>';
  const zeilen = [];
  const summeText = r.wahl([(o) => `Summe Objekt ${o}`, (o) => `Zwischensumme Objekt ${o}`, (o) => `Gesamt Objekt ${o}`, (o) => `Objekt ${o} gesamt`]);
  let summe = 0;
  const stand = [];
  for (const [i, p] of re.positionen.entries()) {
    if (i === 0 || re.positionen[i - 1].o !== p.o) {
      zeilen.push(`<tr><td colspan="6" class="gr">Objekt ${p.o}: ${esc(p.objekt)}</td></tr>`);
      stand.push(summe);
    }
    zeilen.push(`<tr><td>${p.pos}</td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${p.einheit}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`);
    summe += p.netto;
    stand.push(summe);
    if (i === re.positionen.length - 1 || re.positionen[i + 1].o !== p.o) {
      const teil = re.positionen.filter((q) => q.o === p.o).reduce((s, q) => s + q.netto, 0);
      zeilen.push(`<tr class="zw"><td></td><td colspan="4">${summeText(p.o)}</td><td class="r">${betrag(teil)}</td></tr>`);
      stand.push(summe);
    }
  }
  // Some close the table with a recapitulation of the sites' sums.
  const objekte = [...new Set(re.positionen.map((p) => p.o))];
  const zusammenstellung = r.ja(0.5)
    ? `<table class="summen" style="width:120mm"><tr><td colspan="2"><b>Zusammenstellung</b></td></tr>${objekte.map((o) => `<tr><td>Objekt ${o}: ${esc(re.positionen.find((p) => p.o === o).objekt)}</td><td class="r">${betrag(re.positionen.filter((p) => p.o === o).reduce((x, p) => x + p.netto, 0))} €</td></tr>`).join('')}</table>`
    : '';
  const s = re.steuern[0];
  const rest = re.bezahlt
    ? `<tr><td>abzüglich Abschlagszahlung</td><td class="r">-${betrag(re.bezahlt)} €</td></tr><tr><td><b>Zahlbetrag</b></td><td class="r"><b>${betrag(re.zahlbetrag)} €</b></td></tr>`
    : '';
  const schluss = `${zusammenstellung}<table class="summen" style="width:100mm"><tr><td>Summe aller Objekte netto</td><td class="r">${betrag(re.netto)} €</td></tr>
<tr><td>zzgl. ${s.satz} % USt</td><td class="r">${betrag(s.steuer)} €</td></tr>
<tr><td><b>Gesamtbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr>${rest}</table>
<p>Zahlbar innerhalb von 21 Tagen ohne Abzug auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>`;
  const fuss = `<div class="fuss"><div>${esc(v.name)} · Heizung · Lüftung · Sanitär</div><div>${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div></div>`;
  const kopfteil = `<div style="font-size:16pt;font-weight:bold">${esc(v.name)}</div><div class="klein">Gebäudetechnik · Wartung · Service</div>
<div class="adr">${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${anschriftZeilen(k).join('<br>')}</div>
<h1>Sammelrechnung Wartung</h1><p>Rechnungs-Nr.: ${re.nummer} &nbsp; Datum: ${re.datum.de} &nbsp; Kunden-Nr.: ${re.kundennummer}<br>Rahmenvertrag RV-${r.zahl(100, 999)}, Wartungszeitraum ${re.datum.de.slice(3)}</p>`;
  const stil = `${ZAHLEN}.adr { margin: 10mm 0 8mm 0; } .gr { font-weight: bold; padding-top: 3mm; border-bottom: 0.5px solid #999; } .zw td { font-style: italic; border-top: 0.5px solid #aaa; }`;
  const n = zeilen.length > 12 && r.ja(0.8) ? r.zahl(8, zeilen.length - 3) : zeilen.length;
  if (n === zeilen.length) return seite(stil, `<div class="blatt">${kopfteil}<table>${kopf}${zeilen.join('')}</table>${schluss}${fuss}</div>`);
  const uebertrag = stand[n - 1];
  return seite(
    `${stil} .blatt { page-break-after: always; height: 297mm; overflow: hidden; }`,
    `<div class="blatt">${kopfteil}<table>${kopf}${zeilen.slice(0, n).join('')}<tr class="zw"><td></td><td colspan="4">Übertrag</td><td class="r">${betrag(uebertrag)}</td></tr></table>${fuss}</div>
<div class="blatt"><p class="klein">Sammelrechnung ${re.nummer} · Seite 2</p><table>${kopf}<tr class="zw"><td></td><td colspan="4">Übertrag von Seite 1</td><td class="r">${betrag(uebertrag)}</td></tr>${zeilen.slice(n).join('')}</table>${schluss}${fuss}</div>`,
  );
}

export default { name: 'pos_objekte', html, soll: sollFrei, anpassen, nummer: (r) => `SR ${r.zahl(24, 26)}-${r.zahl(1000, 9999)}`, satz: { anzahl: [2, 4], art: 'leistung' } };
