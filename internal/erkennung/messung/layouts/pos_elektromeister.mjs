import { betrag, esc, fussBank, seite, anschriftZeilen, runden } from './grund.mjs';
import { neuSummieren, genau, sollGenau } from './pos_hilfe.mjs';

// An electrical contractor's invoice from a trade program: "Pos. | Menge |
// ME | Bezeichnung | PE | Einzelpreis | MwSt. | Gesamt €", the price unit in
// a column of its own (1 or 100: small parts are priced per hundred), the
// description running onto a second line that carries figures of its own
// ("Leitungslänge ca. 12 m, 3 x 1,5 mm²"), a VAT column with the rate of
// each row (7 % on a book of records or plans handed over), the totals with
// a net amount and VAT per rate.
const ARTIKEL = [
  ['Steckdose UP 2-fach reinweiß montiert', 'Leitungslänge ca. 8 m, 3 x 1,5 mm²', 'Stk', 1, 1890, 3490, [1, 12]],
  ['Aderendhülsen 2,5 mm² isoliert', '', 'Stk', 100, 390, 890, [100, 600]],
  ['Fehlerstrom-Schutzschalter 40/0,03 A 4-polig', 'Typ A, Einbau in UV 2', 'Stk', 1, 4900, 8900, [1, 3]],
  ['Mantelleitung NYM-J 5 x 2,5 mm²', 'verlegt auf Putz, 2 Abschnitte', 'm', 1, 190, 420, [10, 80]],
  ['Monteurstunde Elektroinstallation', '', 'Std.', 1, 5400, 6900, [1, 24]],
  ['Schraubanker 6 x 40 mm', 'für Beton C20/25', 'Stk', 100, 1290, 2490, [100, 400]],
  ['LED-Einbauleuchte 230 V 7 W', 'Ausschnitt 68 mm, warmweiß 3000 K', 'Stk', 1, 1490, 3290, [2, 16]],
  ['Kabelkanal 40 x 60 mm reinweiß', 'inkl. 4 Endkappen', 'm', 1, 690, 1190, [2, 30]],
];
const DOKUMENTE = [['Anlagendokumentation mit Stromlaufplan', 'gebunden, 1 Exemplar'], ['Prüfprotokoll nach DIN VDE 0100-600', '']];

function anpassen(re, r) {
  const anzahl = re.positionen.length;
  re.positionen = Array.from({ length: anzahl }, () => {
    const [text, zweite, einheit, pe, von, bis, [mVon, mBis]] = r.wahl(ARTIKEL);
    const menge = pe === 100 ? r.zahl(mVon / 50, mBis / 50) * 50 : r.zahl(mVon, mBis);
    const preis = r.zahl(von, bis);
    return { text: zweite ? `${text} ${zweite}` : text, erste: text, zweite, einheit, menge, preis, pe, netto: runden((menge * preis) / pe), satz: 19 };
  });
  // Records handed over in print, at the reduced rate, on most invoices.
  if (r.ja(0.7)) {
    const [text, zweite] = r.wahl(DOKUMENTE);
    re.positionen.push({ text: zweite ? `${text} ${zweite}` : text, erste: text, zweite, einheit: 'Stk', menge: 1, preis: r.zahl(2500, 8900), pe: 1, netto: 0, satz: 7 });
    re.positionen.at(-1).netto = re.positionen.at(-1).preis;
  }
  re.positionen.forEach((p, i) => {
    p.nr = String(i + 1);
    p.einzelpreis = p.pe === 1 ? genau(p.preis, 2) : genau(p.preis, 4);
  });
  neuSummieren(re);
}

function html(re) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.nr}</td><td class="r">${p.menge}</td><td>${p.einheit}</td><td>${esc(p.erste)}${p.zweite ? `<br>${esc(p.zweite)}` : ''}</td><td class="r">${p.pe}</td><td class="r">${betrag(p.preis)}</td><td class="r">${p.satz}%</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  const saetze = re.steuern.map((s) => `<tr><td>MwSt. ${s.satz}% auf ${betrag(s.basis)}</td><td class="r">${betrag(s.steuer)}</td></tr>`).join('');
  return seite(
    'th, td.r { white-space: nowrap; } td { font-size: 8.5pt; }',
    `<div class="blatt">
<div style="display:flex;justify-content:space-between"><div style="font-size:15pt;font-weight:bold">${esc(v.name)}</div><div class="klein" style="text-align:right">Elektromeisterbetrieb<br>${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div></div>
<div style="margin:12mm 0 8mm 0">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung</h1>
<p>Rechnungsnummer: ${re.nummer}<br>Rechnungsdatum: ${re.datum.de}<br>Kundennummer: ${re.kundennummer}</p>
<table><tr><th>Pos.</th><th class="r">Menge</th><th>ME</th><th>Bezeichnung</th><th class="r">PE</th><th class="r">Einzelpreis</th><th class="r">MwSt.</th><th class="r">Gesamt €</th></tr>${zeilen}</table>
<table class="summen" style="width:95mm"><tr><td>Summe netto</td><td class="r">${betrag(re.netto)}</td></tr>${saetze}
<tr><td><b>Rechnungsbetrag EUR</b></td><td class="r"><b>${betrag(re.brutto)}</b></td></tr></table>
<p>Zahlbar innerhalb von 14 Tagen ohne Abzug.</p>
${fussBank(re)}
</div>`,
  );
}

export default { name: 'pos_elektromeister', html, soll: sollGenau, anpassen, nummer: (r) => `RE-${r.zahl(2024, 2025)}-${r.zahl(1000, 9999)}`, satz: { anzahl: [3, 9], art: 'waren' } };
