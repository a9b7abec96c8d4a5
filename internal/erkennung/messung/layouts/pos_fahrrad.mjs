import { betrag, esc, ibanGruppen, menge, seite, anschriftZeilen } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen, umbruch } from './pos_arten.mjs';

// A bicycle shop with its workshop: "Pos. | Art.-Nr. | Bezeichnung | Menge |
// Einzelpreis € | MwSt | Gesamt €" with the unit in the quantity's cell
// ("2 Stk", "1,5 Std.", "1 psch"), the maker's part numbers in a column of
// their own, sizes in the texts ("28 x 1,75"), the frame number of the
// repaired bicycle on a small line below the work; snacks at 7 %; long
// orders over two pages.
const TEILE = [
  ['Fahrradschlauch 28 x 1,75 Zoll, Sclaverandventil', 'SV-2817', 'Stk', 19, 590, 890],
  ['Kette 11-fach, 116 Glieder', 'CN-HG701', 'Stk', 19, 3290, 4490], ['Bremsbeläge Scheibenbremse, organisch', 'BP-L03A', 'Paar', 19, 1490, 2290],
  ['Mantel 29 x 2,25 Zoll, faltbar', 'RR-2922', 'Stk', 19, 3490, 4990], ['Schaltzug Edelstahl 1,1 mm', 'SZ-1120', 'Stk', 19, 390, 690],
  ['Kettenöl Trockenschmierung 100 ml', 'KO-100', 'Fl.', 19, 790, 1190], ['Energieriegel Hafer-Banane 65 g', 'ER-065', 'Stk', 7, 189, 249],
  ['Akku-Diagnose E-Bike inkl. Protokoll', 'WS-AKKU', 'psch', 19, 2500, 3900],
];
const ARBEIT = [
  ['Inspektion Fahrrad, Grundcheck', 'psch', 4900, 6900], ['Arbeitszeit Werkstatt', 'Std.', 6400, 7800],
  ['Laufrad zentrieren', 'Stk', 1500, 2200], ['Montage Schlauch/Mantel', 'Stk', 800, 1200],
];

function anpassen(re, r) {
  const anzahl = re.positionen.length;
  const rahmen = `${r.wahl(['WAZ', 'TKB', 'SRX'])}${r.zahl(1000000, 9999999)}`;
  re.positionen = Array.from({ length: anzahl }, (_, i) => {
    if (i < 3 || r.ja(0.3)) {
      const [text, einheit, von, bis] = r.wahl(ARBEIT);
      const m = einheit === 'Std.' ? r.zahl(1, 8) / 4 : einheit === 'psch' ? 1 : r.zahl(1, 2);
      return posten({ text, menge: m, einheit, preis: r.zahl(von / 10, bis / 10) * 10, satz: 19, artikel: 'WS', rahmen: r.ja(0.6) ? rahmen : '' });
    }
    const [text, artikel, einheit, satz, von, bis] = r.wahl(TEILE);
    return posten({ text, artikel, menge: einheit === 'psch' ? 1 : r.zahl(1, 4), einheit, preis: r.zahl(von, bis), satz, rahmen: '' });
  });
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const zeile = (p) => `<tr><td>${p.nr}</td><td>${p.artikel}</td><td>${esc(p.text)}${p.rahmen ? `<br><span class="klein">Rahmen-Nr. ${p.rahmen}</span>` : ''}</td><td class="r">${menge(p.menge)} ${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${p.satz} %</td><td class="r">${betrag(p.netto)}</td></tr>`;
  const kopf = '<tr><th>Pos.</th><th>Art.-Nr.</th><th>Bezeichnung</th><th class="r">Menge</th><th class="r">Einzelpreis €</th><th class="r">MwSt</th><th class="r">Gesamt €</th></tr>';
  const n = umbruch(r, re.positionen.length, 12);
  const steuer = re.steuern.map((s) => `<tr><td>zzgl. ${s.satz} % MwSt. auf ${betrag(s.basis)} €</td><td class="r">${betrag(s.steuer)} €</td></tr>`).join('');
  const schluss = `<table class="summen" style="width:95mm"><tr><td>Summe netto</td><td class="r">${betrag(re.netto)} €</td></tr>${steuer}
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Zahlbar sofort ohne Abzug. ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>`;
  const kopfteil = `<div style="display:flex;justify-content:space-between"><div style="font-size:17pt;font-weight:bold">${esc(v.name)}</div><div class="klein" style="text-align:right">Fahrräder · E-Bikes · Meisterwerkstatt<br>${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}</div></div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung</h1><p>Rechnungs-Nr.: ${re.nummer} · Datum: ${re.datum.de} · Kunden-Nr.: ${re.kundennummer} · Auftrag: W-${r.zahl(1000, 9999)}</p>`;
  const stil = `${ZAHLEN}.adr { margin: 10mm 0 8mm 0; }`;
  const zeilen = re.positionen.map(zeile);
  if (n === re.positionen.length) return seite(stil, `<div class="blatt">${kopfteil}<table>${kopf}${zeilen.join('')}</table>${schluss}</div>`);
  return seite(
    `${stil} .blatt { page-break-after: always; height: 297mm; overflow: hidden; }`,
    `<div class="blatt">${kopfteil}<table>${kopf}${zeilen.slice(0, n).join('')}</table><p style="text-align:right">Fortsetzung auf Seite 2</p></div>
<div class="blatt"><p>Rechnung ${re.nummer} · Seite 2</p><table>${kopf}${zeilen.slice(n).join('')}</table>${schluss}</div>`,
  );
}

export default { name: 'pos_fahrrad', html, soll: sollFrei, anpassen, nummer: (r) => `RE${r.zahl(20000, 29999)}`, satz: { anzahl: [4, 16], art: 'gemischt' } };
