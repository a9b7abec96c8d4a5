import { betrag, esc, ibanGruppen, seite, anschriftZeilen, runden } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, abschliessen } from './pos_arten.mjs';

// A farm-supply cooperative's invoice from its merchandise system: "Pos. |
// Art.-Nr. | Bezeichnung | Menge | Einh. | Preis € | Rab. % | Betrag €", the
// member's discount per item in a narrow column right beside the amount
// ("2,0" or "3,00"; none on some), quantities of sacks, tonnes and litres;
// under the items the VAT table "St | Satz | Netto | MwSt. | Brutto" with a
// row per key and a "Summe" row, then the advance already paid deducted
// ("abzgl. Anzahlung vom 03.02.2025 -1.900,00") and the amount due.
const ARTIKEL = [
  ['Kalkammonsalpeter 27 % N lose', 't', 19, 28900, 36900, [1, 12]], ['Diammonphosphat 18/46 Big Bag', 'BB', 19, 49900, 62900, [1, 8]],
  ['Pflanzenschutz Fungizid 5 l', 'Kan', 19, 8900, 14900, [1, 10]], ['Hydrauliköl HLP 46, 20 l', 'Kan', 19, 6900, 9900, [1, 6]],
  ['Milchleistungsfutter 18/4', 'dt', 7, 3290, 4190, [10, 80]], ['Sommergerste Z-Saatgut', 'dt', 7, 5900, 7900, [5, 40]],
  ['Mineralfutter Rind 25 kg', 'Sack', 7, 2390, 3490, [2, 30]], ['Weidezaunpfahl Kunststoff 1,05 m', 'Stk', 19, 190, 390, [20, 200]],
  ['Stretchfolie Silage 750 mm', 'Rolle', 19, 6900, 8900, [2, 24]], ['Maissaatgut 50.000 Korn', 'Einh.', 7, 16900, 21900, [2, 40]],
];

function anpassen(re, r) {
  const anzahl = re.positionen.length;
  re.komma = r.wahl([1, 2]);
  re.positionen = Array.from({ length: anzahl }, () => {
    const [text, einheit, satz, von, bis, [mVon, mBis]] = r.wahl(ARTIKEL);
    const menge = r.zahl(mVon, mBis);
    const preis = r.zahl(von / 10, bis / 10) * 10;
    const rabatt = r.ja(0.75) ? r.wahl([2, 3, 5, 8, 10]) : 0;
    const netto = runden((menge * preis * (100 - rabatt)) / 100);
    return { text, menge, einheit, preis, netto, satz, rabatt, einzelpreis: (preis / 100).toFixed(2), art: String(r.zahl(100000, 999999)) };
  });
  abschliessen(re);
  const anzahlung = r.ja(0.7) ? Math.min(Math.floor((re.brutto * r.zahl(20, 70)) / 10000) * 100, 500000) : 0;
  if (anzahlung > 0) {
    re.bezahlt = anzahlung;
    re.zahlbetrag = re.brutto - anzahlung;
  }
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const prozent = (p) => (p.rabatt ? `${p.rabatt},${'0'.repeat(re.komma)}` : '');
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.nr}</td><td>${p.art}</td><td>${esc(p.text)}</td><td class="r">${p.menge}</td><td>${p.einheit}</td><td class="r">${betrag(p.preis)}</td><td class="r">${prozent(p)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  // The VAT keys of the merchandise system: 1 the standard rate, 2 the reduced one.
  const steuern = re.steuern
    .map((s) => `<tr><td>${s.satz === 19 ? 1 : 2}</td><td class="r">${s.satz},00 %</td><td class="r">${betrag(s.basis)}</td><td class="r">${betrag(s.steuer)}</td><td class="r">${betrag(s.basis + s.steuer)}</td></tr>`)
    .join('');
  const abzug = re.bezahlt
    ? `<tr><td colspan="4">abzgl. Anzahlung vom ${re.datum.de}</td><td class="r">-${betrag(re.bezahlt)}</td></tr>
<tr><td colspan="4"><b>Zahlbetrag EUR</b></td><td class="r"><b>${betrag(re.zahlbetrag)}</b></td></tr>`
    : `<tr><td colspan="4"><b>Rechnungsbetrag EUR</b></td><td class="r"><b>${betrag(re.brutto)}</b></td></tr>`;
  return seite(
    `${ZAHLEN}.adr { margin: 10mm 0 8mm 0; } td { font-size: 8.5pt; }
.st { width: 110mm; margin-left: auto; margin-top: 5mm; } .st td, .st th { padding: 0.8mm 1.5mm; }`,
    `<div class="blatt">
<div style="font-size:15pt;font-weight:bold">${esc(v.name)}</div>
<div class="klein">Raiffeisen-Warengenossenschaft · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung ${re.nummer}</h1>
<p>Rechnungsdatum ${re.datum.de} · Mitglieds-Nr. ${re.kundennummer}</p>
<table><tr><th>Pos.</th><th>Art.-Nr.</th><th>Bezeichnung</th><th class="r">Menge</th><th>Einh.</th><th class="r">Preis €</th><th class="r">Rab. %</th><th class="r">Betrag €</th></tr>${zeilen}</table>
<table class="st"><tr><th>St</th><th class="r">Satz</th><th class="r">Netto</th><th class="r">MwSt.</th><th class="r">Brutto</th></tr>${steuern}
<tr><td><b>Summe</b></td><td></td><td class="r"><b>${betrag(re.netto)}</b></td><td class="r"><b>${betrag(re.steuer)}</b></td><td class="r"><b>${betrag(re.brutto)}</b></td></tr>
${abzug}</table>
<p>Zahlbar bis zum 10. des Folgemonats ohne Abzug. ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? `<br>USt-IdNr.: ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_landrabatt', html, soll: sollFrei, anpassen, nummer: (r) => `${r.zahl(3000000, 3999999)}`, satz: { anzahl: [3, 9], art: 'waren' } };
