import { betrag, esc, ibanGruppen, seite, anschriftZeilen, runden } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A courier and parcel service's monthly statement: one line per shipment
// "Datum | Sendungsnummer | Empf.-PLZ | Gewicht | Produkt | Betrag €", no
// quantity or unit price, the weight band printed in kg; surcharges for a
// shipment on lines of their own right under it (without date and number);
// many shipments over several pages, each page with its header row and the
// page's sum carried over; at the end the fuel surcharge in percent of the
// freight and, on some, a credit for a lost parcel; all at 19 %.
const PRODUKTE = [
  ['Paket national', [[2, 590, 690], [5, 690, 790], [10, 890, 990], [31.5, 1390, 1590]]],
  ['Express 12:00 Uhr', [[5, 1890, 2290], [10, 2290, 2690]]],
  ['Päckchen', [[1, 390, 450]]],
  ['Paket EU Zone 1', [[5, 1490, 1690], [10, 1790, 1990]]],
];
const ZUSCHLAEGE = [['Zuschlag Samstagszustellung', 390], ['Zuschlag Sperrgut', 1990], ['Nachnahmegebühr', 290], ['Zuschlag Adresskorrektur', 450]];

function anpassen(re, r) {
  const anzahl = r.zahl(12, 60);
  const monat = re.datum.iso.slice(5, 7);
  re.positionen = [];
  for (let i = 0; i < anzahl; i++) {
    const [produkt, baender] = r.wahl(PRODUKTE);
    const [kg, von, bis] = r.wahl(baender);
    const gewicht = (Math.max(0.2, kg * r.zahl(20, 100) / 100)).toFixed(1).replace('.', ',');
    const tag = `${String(r.zahl(1, 28)).padStart(2, '0')}.${monat}.`;
    re.positionen.push(posten({ text: `${produkt} bis ${String(kg).replace('.', ',')} kg`, netto: r.zahl(von, bis), satz: 19, tag, sendung: `${r.zahl(1000, 9999)}${r.zahl(10000000, 99999999)}`, plz: String(r.zahl(1000, 99999)).padStart(5, '0'), gewicht }));
    if (r.ja(0.15)) {
      const [text, preis] = r.wahl(ZUSCHLAEGE);
      re.positionen.push(posten({ text, netto: preis, satz: 19 }));
    }
  }
  const fracht = re.positionen.reduce((s, p) => s + p.netto, 0);
  re.prozent = r.wahl(['11,5', '12,0', '14,25']);
  re.positionen.push(posten({ text: `Treibstoffzuschlag ${re.prozent} % auf ${betrag(fracht)} €`, netto: runden((fracht * Number(re.prozent.replace(',', '.'))) / 100), satz: 19 }));
  if (r.ja(0.4)) re.positionen.push(posten({ text: `Gutschrift Verlust Sendung ${r.zahl(1000, 9999)}${r.zahl(10000000, 99999999)}`, netto: -r.zahl(2000, 50000), satz: 19 }));
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const kopf = '<tr><th>Datum</th><th>Sendungsnummer</th><th>Empf.-PLZ</th><th class="r">Gewicht kg</th><th>Produkt / Leistung</th><th class="r">Betrag €</th></tr>';
  const zeile = (p) => `<tr><td>${p.tag ?? ''}</td><td>${p.sendung ?? ''}</td><td>${p.plz ?? ''}</td><td class="r">${p.gewicht ?? ''}</td><td>${esc(p.text)}</td><td class="r">${betrag(p.netto)}</td></tr>`;
  const proSeite = r.wahl([22, 26, 30]);
  const seiten = [];
  for (let i = 0; i < re.positionen.length; i += proSeite) seiten.push(re.positionen.slice(i, i + proSeite));
  const fuss = (i) => `<div class="fuss"><div>${esc(v.name)} · Kurier · Express · Paket</div><div>Seite ${i + 1} von ${seiten.length}</div></div>`;
  const kopfteil = `<div style="font-size:18pt;font-weight:bold;font-style:italic;color:#c00">${esc(v.name)}</div><div class="klein">${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Monatsrechnung ${re.nummer}</h1><p>Rechnungsdatum: ${re.datum.de} · Kundennummer: ${re.kundennummer} · Abrechnungszeitraum: 01.${re.datum.de.slice(3)} – 28.${re.datum.de.slice(3)}</p>`;
  const steuer = re.steuern.map((s) => `<tr><td>zzgl. ${s.satz} % USt</td><td class="r">${betrag(s.steuer)} €</td></tr>`).join('');
  const schluss = `<table class="summen" style="width:95mm"><tr><td>Summe netto</td><td class="r">${betrag(re.netto)} €</td></tr>${steuer}
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Der Rechnungsbetrag wird zum Fälligkeitsdatum per Lastschrift von ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)} eingezogen.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>`;
  let uebertrag = 0;
  const blaetter = seiten.map((liste, i) => {
    const vor = i ? `<tr><td></td><td colspan="4">Übertrag</td><td class="r">${betrag(uebertrag)}</td></tr>` : '';
    uebertrag += liste.reduce((s, p) => s + p.netto, 0);
    const letzte = i === seiten.length - 1;
    const nach = letzte ? '' : `<tr><td></td><td colspan="4">Zwischensumme / Übertrag</td><td class="r">${betrag(uebertrag)}</td></tr>`;
    const oben = i ? `<p class="klein">Monatsrechnung ${re.nummer} vom ${re.datum.de}</p>` : kopfteil;
    return `<div class="blatt">${oben}<table>${kopf}${vor}${liste.map(zeile).join('')}${nach}</table>${letzte ? schluss : ''}${fuss(i)}</div>`;
  });
  const stil = `${ZAHLEN}.adr { margin: 10mm 0 6mm 0; } td, th { font-size: 8pt; padding: 0.6mm 1.2mm; }`;
  return seite(seiten.length > 1 ? `${stil} .blatt { page-break-after: always; height: 297mm; overflow: hidden; }` : stil, blaetter.join('\n'));
}

export default { name: 'pos_kurier', html, soll: sollFrei, anpassen, nummer: (r) => `MR-${r.zahl(100000, 999999)}`, satz: { anzahl: [3, 5], art: 'leistung' } };
