import { betrag, esc, ibanGruppen, seite, anschriftZeilen, runden } from './grund.mjs';
import { sollFrei, tausender, genauDe } from './pos_hilfe.mjs';
import { posten, abschliessen } from './pos_arten.mjs';

// A cable wholesaler's statement: "Pos. | Artikel | Bezeichnung | Menge | ME |
// Preis | Betrag | St", the tax key right beside the amount, cable by the
// metre, each copper cable followed by its metal surcharge on a line of its
// own ("Metallzuschlag Cu" with the copper weight in kg and the price per kg
// to four decimals). Long statements run over two or three pages without a
// repeated header; half of them group the lines under delivery notes. The
// VAT is summed up per tax key at the end.
const KABEL = [
  ['NYM-J 3x1,5 mm² grau', 43, 78, 140], ['NYM-J 5x2,5 mm² grau', 120, 190, 320], ['NYY-J 4x10 mm² RE', 384, 780, 1190],
  ['NYY-J 5x16 mm² RM', 768, 1390, 2150], ['H07V-K 1x6 mm² grün-gelb', 58, 62, 110], ['H05VV-F 3G1,5 mm² weiß', 43, 69, 120],
  ['NYCWY 4x25/16 mm² SM', 1160, 2250, 3400], ['J-Y(St)Y 2x2x0,8 mm', 13, 32, 65], ['H07RN-F 5G4 mm² Gummi', 192, 390, 640],
];
const ZUBEHOER = [
  ['Kabelschelle 8-12 mm, 100 Stück', 'Pck', 390, 890], ['Verbindungsmuffe 4x10-25 mm²', 'Stk', 2490, 5600],
  ['Kabelkanal 60x110 mm reinweiß', 'm', 690, 1290], ['Schrumpfschlauch 12/4 mm, 1 m', 'Stk', 120, 380],
];

function anpassen(re, r) {
  const anzahl = re.positionen.length;
  const kupfer = r.zahl(52000, 61000); // price of a kg of copper in 10^-4 euro
  re.positionen = [];
  for (let i = 0; i < anzahl; i++) {
    if (r.ja(0.25)) {
      const [text, einheit, von, bis] = r.wahl(ZUBEHOER);
      re.positionen.push(posten({ text, menge: r.zahl(1, 60), einheit, preis: r.zahl(von, bis), satz: 19 }));
      continue;
    }
    const [text, kgKm, von, bis] = r.wahl(KABEL);
    const meter = r.zahl(1, 20) * (r.ja(0.5) ? 50 : 25);
    re.positionen.push(posten({ text, menge: meter, einheit: 'm', preis: r.zahl(von, bis), satz: 19 }));
    // The copper weight in kg to three decimals, priced per kg to four decimals.
    const gramm = runden((meter * kgKm));
    re.positionen.push(posten({ text: 'Metallzuschlag Cu', menge: gramm / 1000, einheit: 'kg', preis: kupfer, stellen: 4, satz: 19, zuschlag: true }));
  }
  abschliessen(re);
  re.positionen.forEach((p, i) => { p.artikel = p.zuschlag ? '' : String(r.zahl(1000000, 9999999)); p.nr = String((i + 1) * 10); });
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const scheine = r.ja(0.5);
  const inline = r.ja(0.5);
  const kg = (m) => genauDe(runden(m * 1000), 3);
  const reihen = [];
  let zeilen = '';
  re.positionen.forEach((p, i) => {
    if (zeilen) reihen.push(zeilen);
    zeilen = '';
    if (scheine && (i === 0 || (i > 2 && !p.zuschlag && r.ja(0.15)))) {
      zeilen += `<tr><td colspan="8"><b>Lieferschein ${r.zahl(7000000, 7999999)} vom ${re.datum.de}</b></td></tr>`;
    }
    if (p.zuschlag && inline) {
      zeilen += `<tr><td></td><td></td><td>${esc(p.text)} ${kg(p.menge)} kg à ${genauDe(p.preis, 4)}</td><td></td><td></td><td></td><td class="r">${betrag(p.netto)}</td><td class="st">1</td></tr>`;
    } else if (p.zuschlag) {
      zeilen += `<tr><td></td><td></td><td>${esc(p.text)}</td><td class="r">${kg(p.menge)}</td><td>kg</td><td class="r">${genauDe(p.preis, 4)}</td><td class="r">${betrag(p.netto)}</td><td class="st">1</td></tr>`;
    } else {
      zeilen += `<tr><td>${p.nr}</td><td>${p.artikel}</td><td>${esc(p.text)}</td><td class="r">${tausender(p.menge)}</td><td>${p.einheit}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td><td class="st">1</td></tr>`;
    }
  });
  reihen.push(zeilen);
  // The rows of each sheet: the first under the letterhead, the others from
  // the top, the table going on without its header.
  const blaetter = [[]];
  for (const z of reihen) {
    const n = blaetter.length === 1 ? 34 : 46;
    const rows = blaetter[blaetter.length - 1].reduce((s, x) => s + (x.match(/<tr/g) ?? []).length, 0);
    if (rows + (z.match(/<tr/g) ?? []).length > n) blaetter.push([]);
    blaetter[blaetter.length - 1].push(z);
  }
  // The totals need room of about twelve rows below the last ones.
  const zahl = (b) => b.reduce((s, x) => s + (x.match(/<tr/g) ?? []).length, 0);
  if (zahl(blaetter[blaetter.length - 1]) > (blaetter.length === 1 ? 34 : 46) - 12) blaetter.push([]);
  const spalten = '<colgroup><col style="width:9mm"><col style="width:17mm"><col><col style="width:15mm"><col style="width:8mm"><col style="width:17mm"><col style="width:20mm"><col style="width:5mm"></colgroup>';
  const folgend = blaetter.slice(1).map((b, k) => `</div><div class="blatt folge"><div class="klein" style="text-align:right">Rechnung ${re.nummer} · Seite ${k + 2}</div><br>${b.length ? `<table>${spalten}${b.join('')}</table>` : ''}`).join('');
  return seite(
    `.blatt { height: 297mm; overflow: hidden; } .blatt.folge { padding-top: 10mm; } table { table-layout: fixed; } th, td.r { white-space: nowrap; } td, th { font-size: 8pt; padding: 0.7mm 1mm; } td.st, th.st { padding-left: 0.6mm; width: 4mm; } .blatt { padding-left: 18mm; padding-right: 14mm; }`,
    `<div class="blatt">
<div style="display:flex;justify-content:space-between"><div><div style="font-size:15pt;font-weight:bold">${esc(v.name)}</div><div class="klein">Kabel · Leitungen · Installationsmaterial</div></div>
<div class="klein" style="text-align:right">${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}${v.ustIdNr ? `<br>USt-IdNr. ${v.ustIdNr}` : ''}</div></div>
<div style="margin:12mm 0 6mm 0">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung</h1>
<p>Rechnungs-Nr. ${re.nummer} · Datum ${re.datum.de} · Kunden-Nr. ${re.kundennummer} · Cu-Notiz ${genauDe(re.positionen.find((p) => p.zuschlag)?.preis ?? 55000, 4)} €/kg</p>
<table>${spalten}<tr><th>Pos.</th><th>Artikel</th><th>Bezeichnung</th><th class="r">Menge</th><th>ME</th><th class="r">Preis €</th><th class="r">Betrag €</th><th class="st">St</th></tr>${blaetter[0].join('')}</table>${folgend}
<table class="summen" style="width:110mm"><tr><th>St</th><th class="r">Satz</th><th class="r">Warenwert</th><th class="r">MwSt.</th></tr>
<tr><td>1</td><td class="r">19,00 %</td><td class="r">${betrag(re.netto)}</td><td class="r">${betrag(re.steuer)}</td></tr></table>
<table class="summen" style="width:80mm"><tr><td>Summe netto</td><td class="r">${betrag(re.netto)} €</td></tr>
<tr><td>MwSt. 19 %</td><td class="r">${betrag(re.steuer)} €</td></tr>
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Zahlbar innerhalb 30 Tagen netto auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.</p>
</div>`,
  );
}

export default { name: 'pos_kabelhandel', html, soll: sollFrei, anpassen, nummer: (r) => `${r.zahl(6100000, 6199999)}`, satz: { anzahl: [8, 26], art: 'waren' } };
