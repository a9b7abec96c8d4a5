import { betrag, esc, ibanGruppen, seite, anschriftZeilen, runden } from './grund.mjs';
import { neuSummieren, genau, tausender, sollGenau } from './pos_hilfe.mjs';

// An electrical wholesaler's invoice: the items grouped under the delivery
// notes they were shipped with ("Lieferschein 8012345 vom 03.03.2025"), the
// table "Pos. | Artikel-Nr. | EAN | Bezeichnung | Menge | ME | Preis € |
// Rabatt | Betrag €"; small parts priced per hundred ("18,40 je 100 Stk"),
// cable per metre, large quantities with a thousands point ("1.500"); a line
// discount as a percentage ("-12,5 %") or an amount ("-3,20"); the article
// names carry their own figures ("NYM-J 3x1,5 mm² Ring 100 m").
const ARTIKEL = [
  ['Kabelbinder 4,8 x 200 mm schwarz', 'Stk', 100, 900, 2400], ['Aderendhülsen 1,5 mm² isoliert', 'Stk', 100, 280, 900],
  ['Wago Verbindungsklemme 221-413, 3-polig', 'Stk', 100, 2900, 4800], ['Schraube 3,5 x 25 mm Spax', 'Stk', 100, 180, 650],
  ['NYM-J 3x1,5 mm² Ring 100 m', 'Ring', 1, 4900, 8900], ['NYM-J 5x2,5 mm²', 'm', 1, 95, 260],
  ['Abzweigdose AP 85 x 85 mm IP54', 'Stk', 1, 120, 450], ['LED-Panel 62 x 62 cm 4000 K 36 W', 'Stk', 1, 2900, 7900],
  ['Sicherungsautomat B16 1-polig 6 kA', 'Stk', 1, 190, 690], ['FI-Schutzschalter 40 A 30 mA 4-polig', 'Stk', 1, 2400, 5900],
  ['Installationsrohr M20 3 m grau', 'Stk', 1, 90, 240], ['Steckdose 2-fach reinweiß 55 mm', 'Stk', 1, 420, 1290],
];

function anpassen(re, r) {
  const anzahl = re.positionen.length;
  const lieferscheine = Math.min(anzahl, r.zahl(1, 3));
  re.positionen = Array.from({ length: anzahl }, (_, i) => {
    const [text, einheit, pe, von, bis] = r.wahl(ARTIKEL);
    const menge = pe === 100 ? r.zahl(1, 30) * 100 + (r.ja(0.3) ? 1000 : 0) : einheit === 'm' ? r.zahl(10, 250) : r.zahl(1, 40);
    // The price per price unit in cents; the value of the line is exact in cents after rounding.
    const preisPe = r.zahl(von, bis);
    const brutto = runden((menge * preisPe) / pe);
    const art = r.ja(0.35) ? r.wahl(['prozent', 'betrag']) : '';
    const prozent = art === 'prozent' ? r.wahl([5, 10, 12.5, 15]) : 0;
    const abzug = art === 'prozent' ? runden((brutto * prozent) / 100) : art === 'betrag' ? Math.max(1, runden(brutto * r.zahl(2, 8) / 100)) : 0;
    return {
      nr: String(i + 1), artikel: String(r.zahl(1000000, 9999999)), ean: `40${r.zahl(10000, 99999)}${r.zahl(100000, 999999)}`,
      text, einheit, menge, preis: preisPe, pe, prozent, abzug, netto: brutto - abzug, satz: 19,
      lieferschein: Math.floor((i * lieferscheine) / anzahl),
    };
  });
  for (const p of re.positionen) p.einzelpreis = pe100(p);
  neuSummieren(re);
}

// The price of one unit in euro: cents per price unit over the unit count.
const pe100 = (p) => genau((p.preis * 100) / p.pe, 4);

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const scheine = [...new Set(re.positionen.map((p) => p.lieferschein))].map(() => ({
    nr: `80${r.zahl(10000, 99999)}`, datum: re.datum.de,
  }));
  const preis = (p) => (p.pe === 100 ? `${betrag(p.preis)} je 100 ${p.einheit}` : betrag(p.preis));
  const rabatt = (p) => (p.prozent ? `-${String(p.prozent).replace('.', ',')} %` : p.abzug ? `-${betrag(p.abzug)}` : '');
  let zeilen = '';
  let zuletzt = -1;
  for (const p of re.positionen) {
    if (p.lieferschein !== zuletzt) {
      zuletzt = p.lieferschein;
      const s = scheine[p.lieferschein];
      zeilen += `<tr><td colspan="9"><b>Lieferschein ${s.nr} vom ${s.datum}</b></td></tr>`;
    }
    zeilen += `<tr><td>${p.nr}</td><td>${p.artikel}</td><td class="klein">${p.ean}</td><td>${esc(p.text)}</td><td class="r">${tausender(p.menge)}</td><td>${p.einheit}</td><td class="r">${preis(p)}</td><td class="r">${rabatt(p)}</td><td class="r">${betrag(p.netto)}</td></tr>`;
  }
  return seite(
    `.blatt { padding-left: 15mm; padding-right: 12mm; } td, th { font-size: 7.5pt; padding: 0.8mm 1mm; } td.r { white-space: nowrap; } .kopf td { font-size: 9pt; }`,
    `<div class="blatt">
<div style="display:flex;justify-content:space-between"><div><div style="font-size:15pt;font-weight:bold">${esc(v.name)}</div><div class="klein">Elektrogroßhandel</div></div>
<div class="klein" style="text-align:right">${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}${v.ustIdNr ? `<br>USt-IdNr. ${v.ustIdNr}` : ''}</div></div>
<div style="margin:12mm 0 6mm 0">${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung</h1>
<table class="kopf" style="width:auto"><tr><td>Rechnungs-Nr.</td><td>${re.nummer}</td><td style="padding-left:8mm">Datum</td><td>${re.datum.de}</td><td style="padding-left:8mm">Kunden-Nr.</td><td>${re.kundennummer}</td></tr></table><br>
<table><tr><th>Pos.</th><th>Artikel-Nr.</th><th>EAN</th><th>Bezeichnung</th><th class="r">Menge</th><th>ME</th><th class="r">Preis €</th><th class="r">Rabatt</th><th class="r">Betrag €</th></tr>${zeilen}</table>
<table class="summen" style="width:90mm">
<tr><td>Warenwert netto</td><td class="r">${betrag(re.netto)}</td></tr>
<tr><td>MwSt. 19 %</td><td class="r">${betrag(re.steuer)}</td></tr>
<tr><td><b>Rechnungsbetrag EUR</b></td><td class="r"><b>${betrag(re.brutto)}</b></td></tr></table>
<p>Zahlbar innerhalb von 30 Tagen ohne Abzug.</p>
<div class="fuss"><div>${esc(v.name)}</div><div>${esc(re.bank)} · IBAN ${ibanGruppen(re.iban)}</div></div>
</div>`,
  );
}

export default { name: 'pos_elektro', html, soll: sollGenau, anpassen, nummer: (r) => `R${r.zahl(1000000, 9999999)}`, satz: { anzahl: [4, 14], art: 'waren' } };
