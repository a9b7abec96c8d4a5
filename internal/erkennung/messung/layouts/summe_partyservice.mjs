import { betrag, esc, fussBank, seite, runden, menge } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { posten, abschliessen, ZAHLEN } from './pos_arten.mjs';

// A caterer's invoice: every row carries a VAT code letter ("A", "B")
// explained in a legend ("A = 19 %, B = 7 %"), and the totals stand in a
// table per code (goods value, discount, net, VAT, gross) with a sum row.
const SPEISEN = [['Fingerfood-Platte', 'Stk', 2400, 4800], ['Suppe im Warmhaltebehälter', 'Ltr', 900, 1600],
  ['Brötchen belegt', 'Stk', 180, 350], ['Salatbuffet', 'Pers', 700, 1400], ['Dessertauswahl', 'Pers', 450, 900]];
const LEISTUNGEN = [['Servicepersonal', 'Std', 2800, 3900], ['Geschirrverleih', 'Psch', 4000, 12000],
  ['Getränkeservice', 'Std', 2500, 3500], ['Anlieferung und Abholung', 'Psch', 3500, 7500]];

function anpassen(re, r) {
  const speisen = SPEISEN.filter(() => r.ja(0.7));
  if (!speisen.length) speisen.push(SPEISEN[0]);
  const leistungen = LEISTUNGEN.filter(() => r.ja(0.6));
  if (!leistungen.length) leistungen.push(LEISTUNGEN[1]);
  const zeile = ([text, einheit, von, bis], satz) => {
    const m = einheit === 'Psch' ? 1 : r.zahl(2, 60);
    return posten({ text, menge: m, einheit, preis: r.zahl(von / 10, bis / 10) * 10, satz });
  };
  re.positionen = [...speisen.map((s) => zeile(s, 7)), ...leistungen.map((l) => zeile(l, 19))];
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const code = (satz) => (satz === 19 ? 'A' : 'B');
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.nr}</td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${p.einheit}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td><td>${code(p.satz)}</td></tr>`)
    .join('');
  const codes = [...re.steuern].sort((a, b) => b.satz - a.satz).map((s) => `<tr><td>${code(s.satz)} ${s.satz} %</td><td class="r">${betrag(s.basis)}</td><td class="r">0,00</td><td class="r">${betrag(s.basis)}</td><td class="r">${betrag(s.steuer)}</td><td class="r">${betrag(s.basis + s.steuer)}</td></tr>`).join('');
  return seite(
    `${ZAHLEN} .adr { margin: 10mm 0 8mm 0; } .codes { width: 150mm; margin: 5mm 0 0 auto; } .codes .summe td { font-weight: bold; border-top: 1px solid #444; }`,
    `<div class="blatt">
<div style="font-size:17pt;font-style:italic">${esc(v.name)}</div><div class="klein">Partyservice · Catering · ${esc(v.strasse)}, ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div>
<h1>Rechnung ${re.nummer}</h1>
<p>Datum: ${re.datum.de} · Kundennummer: ${re.kundennummer}<br>Veranstaltung am ${re.datum.de}</p>
<table><tr><th>Pos</th><th>Artikel</th><th class="r">Menge</th><th>Einh.</th><th class="r">Preis</th><th class="r">Betrag</th><th>St</th></tr>
${zeilen}</table>
<p class="klein">Steuercode: A = 19 %, B = 7 %</p>
<table class="codes"><tr><th>Code</th><th class="r">Warenwert</th><th class="r">Rabatt</th><th class="r">Netto</th><th class="r">MwSt</th><th class="r">Brutto</th></tr>
${codes}
<tr class="summe"><td>Summe</td><td class="r">${betrag(re.netto)}</td><td class="r">0,00</td><td class="r">${betrag(re.netto)}</td><td class="r">${betrag(re.steuer)}</td><td class="r">${betrag(re.brutto)}</td></tr></table>
<p>Betrag zahlbar ohne Abzug innerhalb von 8 Tagen.</p>
${fussBank(re)}
</div>`,
  );
}

export default { name: 'summe_partyservice', html, soll: sollFrei, anpassen, nummer: (r) => `PS${r.zahl(10000, 99999)}`, satz: { anzahl: [2, 3], art: 'waren' } };
