import { betrag, esc, ibanGruppen, seite, anschriftZeilen, runden } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen, umbruch } from './pos_arten.mjs';

// A pharmaceutical wholesaler's invoice to a pharmacy or practice: "PZN |
// Artikelbezeichnung | Menge | Einh. | AEP € | Rab. % | Betrag € | MwSt"
// with the eight-digit article code first, the strength, form and pack
// size inside the text ("Ibuprofen 400 mg 50 Filmtabl. N2"), goods at 19 %
// beside aids and food at 7 %, a discount per line in percent, long
// orders over two pages.
const ARTIKEL = [
  ['Ibuprofen 400 mg 50 Filmtabl. N2', 'Pck', 19, 289, 459], ['Pantoprazol 20 mg 100 magensaftres. Tabl. N3', 'Pck', 19, 1150, 1690],
  ['Kochsalzlösung 0,9 % 10 x 10 ml Amp.', 'Pck', 19, 420, 690], ['Einmalspritzen 5 ml Luer 100 St', 'Pck', 19, 560, 890],
  ['Untersuchungshandschuhe Nitril Gr. M 100 St', 'Pck', 19, 690, 1190], ['Fieberthermometer digital, flexible Spitze', 'St', 19, 390, 690],
  ['Vitamin D3 1000 I.E. 120 Tabl.', 'Pck', 7, 590, 990], ['Heilnahrung Pulver 400 g Dose', 'Dose', 7, 1290, 1890],
  ['Kompressionsstrümpfe Kl. 2, Gr. III, AD', 'Paar', 7, 2490, 3890], ['Gehstock höhenverstellbar, Alu', 'St', 7, 1190, 1790],
  ['Blutzuckerteststreifen 50 St', 'Pck', 7, 1490, 2190], ['Inkontinenzvorlage Maxi 28 St', 'Pck', 7, 690, 1090],
];

function anpassen(re, r) {
  const anzahl = re.positionen.length;
  re.positionen = Array.from({ length: anzahl }, () => {
    const [text, einheit, satz, von, bis] = r.wahl(ARTIKEL);
    const m = r.zahl(1, 30);
    const preis = r.zahl(von, bis);
    const rabatt = r.ja(0.4) ? r.wahl([3, 5, 8]) : 0;
    const netto = runden((m * preis * (100 - rabatt)) / 100);
    const p = posten({ text, menge: m, einheit, preis, netto, satz, rabatt, pzn: String(r.zahl(1000000, 19999999)).padStart(8, '0') });
    // The printed price is before the line's discount: not the net price.
    if (rabatt) p.einzelpreis = '';
    return p;
  });
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const kopf = '<tr><th>PZN</th><th>Artikelbezeichnung</th><th class="r">Menge</th><th>Einh.</th><th class="r">AEP €</th><th class="r">Rab. %</th><th class="r">Betrag €</th><th class="r">MwSt</th></tr>';
  const zeile = (p) => `<tr><td>${p.pzn}</td><td>${esc(p.text)}</td><td class="r">${p.menge}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${p.rabatt ? `${p.rabatt},0` : ''}</td><td class="r">${betrag(p.netto)}</td><td class="r">${p.satz === 19 ? 'A' : 'B'}</td></tr>`;
  const steuer = re.steuern.map((s) => `<tr><td>${s.satz === 19 ? 'A' : 'B'} = ${s.satz} % MwSt auf ${betrag(s.basis)} €</td><td class="r">${betrag(s.steuer)} €</td></tr>`).join('');
  const schluss = `<table class="summen" style="width:100mm"><tr><td>Summe netto</td><td class="r">${betrag(re.netto)} €</td></tr>${steuer}
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p style="font-size:7.5pt">Der Betrag wird per SEPA-Lastschrift zum ${re.datum.de} zzgl. 10 Tage von ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)} eingezogen.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>`;
  const fuss = `<div class="fuss"><div>${esc(v.name)} · Pharmagroßhandel · Großhandelserlaubnis nach § 52a AMG</div><div>${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div></div>`;
  const kopfteil = `<div style="font-size:15pt;font-weight:bold;color:#004f8c">${esc(v.name)}</div><div class="klein">Pharmazeutischer Großhandel · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<table style="width:auto"><tr><td>Rechnung</td><td><b>${re.nummer}</b></td><td>Datum</td><td>${re.datum.de}</td></tr><tr><td>Kunden-Nr.</td><td>${re.kundennummer}</td><td>Lieferschein</td><td>${r.zahl(1000000, 9999999)}</td></tr></table>`;
  const stil = `${ZAHLEN}.adr { margin: 10mm 0 6mm 0; } td, th { font-size: 8.5pt; padding: 0.8mm 1.2mm; }`;
  const n = umbruch(r, re.positionen.length, 16);
  if (n === re.positionen.length) return seite(stil, `<div class="blatt">${kopfteil}<table>${kopf}${re.positionen.map(zeile).join('')}</table>${schluss}${fuss}</div>`);
  return seite(
    `${stil} .blatt { page-break-after: always; height: 297mm; overflow: hidden; }`,
    `<div class="blatt">${kopfteil}<table>${kopf}${re.positionen.slice(0, n).map(zeile).join('')}</table>${fuss}</div>
<div class="blatt"><p class="klein">${esc(v.name)} · Rechnung ${re.nummer} · Blatt 2</p><table>${kopf}${re.positionen.slice(n).map(zeile).join('')}</table>${schluss}${fuss}</div>`,
  );
}

export default { name: 'pos_apotheke', html, soll: sollFrei, anpassen, nummer: (r) => `${r.zahl(80000000, 89999999)}`, satz: { anzahl: [5, 24], art: 'waren' } };
