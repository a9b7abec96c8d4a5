import { betrag, esc, seite, menge, ustId, firma, FIRMEN, ibanGruppen } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { posten, abschliessen, ZAHLEN } from './pos_arten.mjs';

// A dealer who sells goods in the name and for the account of their owner:
// the letterhead is the dealer's, the sentence under the title names the
// owner with its VAT id ("im Namen und für Rechnung der …, USt-IdNr. …"),
// who is the seller. The item table has a header; the shipping line, the
// VAT ("19 % MwSt. auf …") and the total stand in the table's last rows.
const WAREN = [['Vintage-Kommode Eiche', 'Stk'], ['Stehlampe Messing', 'Stk'], ['Ölgemälde Landschaft, gerahmt', 'Stk'],
  ['Teppich Kelim, handgeknüpft', 'Stk'], ['Esstisch Nussbaum', 'Stk'], ['Sesselpaar Cocktail', 'Paar'], ['Porzellanservice 12-tlg.', 'Set']];

function anpassen(re, r) {
  let haendler = firma(r, FIRMEN);
  while (haendler.name === re.verkaeufer.name) haendler = firma(r, FIRMEN);
  re.haendler = { ...haendler, ustIdNr: ustId(r) };
  re.positionen = WAREN.filter(() => r.ja(0.45)).slice(0, 4).map(([text, einheit]) => posten({ text, menge: r.zahl(1, 2), einheit, preis: r.zahl(80, 1800) * 100, satz: 19 }));
  if (!re.positionen.length) re.positionen.push(posten({ text: WAREN[0][0], menge: 1, einheit: 'Stk', preis: r.zahl(200, 900) * 100, satz: 19 }));
  re.positionen.push(posten({ text: r.wahl(['Versandkosten Spedition', 'Versand und Verpackung', 'Lieferung frei Haus']), menge: 1, einheit: 'Psch', preis: r.zahl(25, 180) * 100, satz: 19 }));
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const h = re.haendler;
  const k = re.kaeufer;
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.nr}</td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)} ${p.einheit}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  const art = r.wahl(['der Eigentümerin', 'des Eigentümers', 'unseres Auftraggebers']);
  return seite(
    `${ZAHLEN} .adr { margin: 12mm 0 8mm 0; } .fett td { font-weight: bold; }`,
    `<div class="blatt">
<div style="display:flex;justify-content:space-between"><div style="font-size:16pt;font-weight:bold">${esc(h.name)}</div><div class="klein" style="text-align:right">An- und Verkauf in Kommission<br>${esc(h.strasse)}<br>${h.plz} ${esc(h.ort)}</div></div>
<div class="adr">${esc(k.name)}<br>${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div>
<h1>Rechnung</h1>
<p>Rechnungsnummer: ${re.nummer}<br>Rechnungsdatum: ${re.datum.de}</p>
<p>Wir berechnen Ihnen im Namen und für Rechnung ${art} ${esc(v.name)}, ${esc(v.strasse)}, ${v.plz} ${esc(v.ort)}, USt-IdNr. ${v.ustIdNr}, die folgenden Waren:</p>
<table><tr><th>Nr.</th><th>Artikel</th><th class="r">Menge</th><th class="r">Einzelpreis €</th><th class="r">Gesamt €</th></tr>
${zeilen}
<tr><td></td><td>19 % MwSt. auf ${betrag(re.netto)}</td><td></td><td></td><td class="r">${betrag(re.steuer)}</td></tr>
<tr class="fett"><td></td><td>Gesamtbetrag</td><td></td><td></td><td class="r">${betrag(re.brutto)}</td></tr></table>
<p>Bitte überweisen Sie den Betrag innerhalb von 10 Tagen auf unser Treuhandkonto bei der ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.</p>
<div class="fuss"><div>${esc(h.name)} · ${esc(h.strasse)} · ${h.plz} ${esc(h.ort)}</div><div>USt-IdNr. ${h.ustIdNr}</div></div>
</div>`,
  );
}

export default { name: 'summe_kommission', html, soll: sollFrei, anpassen, nummer: (r) => `K-${r.zahl(2024, 2026)}-${r.zahl(100, 999)}`, satz: { anzahl: [2, 3], art: 'waren' } };
