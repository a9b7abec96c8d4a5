import { betrag, esc, seite, anschriftZeilen, ibanGruppen, runden } from './grund.mjs';
import { sollFrei, genauDe } from './pos_hilfe.mjs';
import { abschliessen, ZAHLEN } from './pos_arten.mjs';
import { zeilensteuer } from './zeile_hilfe.mjs';

// A filling station's monthly statement for a company's fleet card: one row
// per receipt, "Datum | Beleg | Artikel | Menge | Preis | Netto | MwSt. |
// MwSt.-Betrag | Brutto" in small type on a grey band, the quantity with its
// unit ("45,12 l"), the net price per litre with three decimals, fuel at
// 19 % and shop goods at 7 % or 19 %; the last row "Summe Abrechnung" holds
// the column sums, and the amount debited is repeated below.
const KRAFTSTOFF = [['Diesel', 1189, 1459], ['Super E10', 1259, 1529], ['Super Plus', 1349, 1629]];
const SHOP = [['Motoröl 5W-30 1 l', 'Stk', 1290, 1890, 19], ['Scheibenreiniger 5 l', 'Stk', 590, 990, 19],
  ['Wagenwäsche Premium', 'Stk', 1090, 1590, 19], ['Belegte Brötchen', 'Stk', 290, 490, 7], ['Mineralwasser 0,5 l', 'Stk', 149, 229, 7]];
const tag = (iso, minus) => {
  const d = new Date(`${iso}T12:00:00Z`);
  d.setUTCDate(d.getUTCDate() - minus);
  return `${String(d.getUTCDate()).padStart(2, '0')}.${String(d.getUTCMonth() + 1).padStart(2, '0')}.`;
};

function anpassen(re, r) {
  const n = r.zahl(5, 14);
  const tage = Array.from({ length: n }, () => r.zahl(2, 30)).sort((a, b) => b - a);
  re.positionen = tage.map((t) => {
    const beleg = String(r.zahl(100000, 999999));
    if (r.ja(0.75)) {
      const [text, von, bis] = r.wahl(KRAFTSTOFF);
      const hl = r.zahl(1800, 7800);
      const preis3 = r.zahl(von, bis);
      return { text, menge: hl / 100, einheit: 'l', preis: preis3 / 10, netto: runden((hl * preis3) / 1000), satz: 19,
        einzelpreis: (preis3 / 1000).toFixed(3), datum: tag(re.datum.iso, t), beleg, stellen: 3 };
    }
    const [text, einheit, von, bis, satz] = r.wahl(SHOP);
    const menge = r.zahl(1, 3);
    const preis = r.zahl(von, bis);
    return { text, menge, einheit, preis, netto: menge * preis, satz, einzelpreis: (preis / 100).toFixed(2), datum: tag(re.datum.iso, t), beleg, stellen: 2 };
  });
  abschliessen(re);
  zeilensteuer(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const menge = (p) => (p.einheit === 'l' ? `${p.menge.toFixed(2).replace('.', ',')} l` : `${p.menge} ${p.einheit}`);
  const preis = (p) => (p.stellen === 3 ? genauDe(Math.round(p.preis * 10), 3) : betrag(p.preis));
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.datum}</td><td>${p.beleg}</td><td>${esc(p.text)}</td><td class="r">${menge(p)}</td><td class="r">${preis(p)}</td><td class="r">${betrag(p.netto)}</td><td class="r">${p.satz},0</td><td class="r">${betrag(p.steuerZeile)}</td><td class="r">${betrag(p.netto + p.steuerZeile)}</td></tr>`)
    .join('');
  const karte = `${r.zahl(7000, 7999)} ${r.zahl(1000, 9999)} ${r.zahl(1000, 9999)}`;
  return seite(
    `${ZAHLEN} .adr { margin: 12mm 0 8mm 0; } th { background: #d6d6d6; color: #444; font-size: 6.5pt; font-weight: normal; border: 0; padding: 1mm 0.8mm; }
td { font-size: 8pt; padding: 0.8mm 0.8mm; } .summe td { font-weight: bold; border-top: 1px solid #222; border-bottom: 3px double #222; }`,
    `<div class="blatt">
<div style="display:flex;justify-content:space-between"><div style="font-size:14pt;font-weight:bold">${esc(v.name)}</div>
<div class="klein" style="text-align:right">${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}<br>${v.ustIdNr ? `USt-IdNr. ${v.ustIdNr}` : `St.-Nr. ${v.steuernummer}`}</div></div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung Tankkarte</h1>
<table style="width:auto"><tr><td>Rechnung Nr.</td><td>${re.nummer}</td><td style="padding-left:10mm">Datum</td><td>${re.datum.de}</td></tr>
<tr><td>Karte</td><td>${karte}</td><td style="padding-left:10mm">Kunde</td><td>${re.kundennummer}</td></tr></table><br>
<table><tr><th>Datum</th><th>Beleg</th><th>Artikel</th><th class="r">Menge</th><th class="r">Preis</th><th class="r">Netto</th><th class="r">MwSt.</th><th class="r">MwSt.-Betrag</th><th class="r">Brutto</th></tr>
${zeilen}
<tr class="summe"><td colspan="3">Summe Abrechnung</td><td></td><td></td><td class="r">${betrag(re.netto)}</td><td></td><td class="r">${betrag(re.steuer)}</td><td class="r">${betrag(re.brutto)}</td></tr></table>
<p>Der Betrag von ${betrag(re.brutto)} EUR wird zum ${r.zahl(10, 28)}. von Ihrem Konto ${ibanGruppen(re.iban)} abgebucht.</p>
<div class="fuss"><div>${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div><div>${esc(re.bank)}</div></div>
</div>`,
  );
}

export default { name: 'zeile_tankstelle', html, soll: sollFrei, anpassen, nummer: (r) => `${r.zahl(26000000, 26999999)}`, satz: { anzahl: [2, 3], art: 'waren' } };
