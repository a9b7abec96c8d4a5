import { betrag, esc, fussBank, seite, runden } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { posten, abschliessen, ZAHLEN } from './pos_arten.mjs';

// An architect's final invoice: the fee per work stage as flat sums, the
// fee's net, VAT and gross, then the partial invoices already settled, each
// with its own net, VAT and gross ("abzüglich Abschlagsrechnung Nr. … vom
// …"), and what remains as the amount due.
const PHASEN = ['Grundlagenermittlung', 'Vorplanung', 'Entwurfsplanung', 'Genehmigungsplanung', 'Ausführungsplanung',
  'Vorbereitung der Vergabe', 'Mitwirkung bei der Vergabe', 'Objektüberwachung'];

function anpassen(re, r) {
  const ab = r.zahl(0, 2);
  re.positionen = PHASEN.slice(ab, ab + r.zahl(3, 5)).map((text, i) => posten({ text: `Leistungsphase ${ab + i + 1} ${text}`, preis: r.zahl(15, 90) * 10000 + r.zahl(0, 99) * 100, satz: 19 }));
  if (r.ja(0.5)) re.positionen.push(posten({ text: 'Nebenkosten pauschal 5 %', preis: runden(re.positionen.reduce((s, p) => s + p.netto, 0) * 0.05), satz: 19 }));
  abschliessen(re);
  re.abschlaege = [];
  let bezahlt = 0;
  for (let i = 0; i < r.zahl(1, 3); i++) {
    const netto = Math.floor((re.netto * r.zahl(15, 28)) / 100 / 10000) * 10000;
    const steuer = runden((netto * 19) / 100);
    if (netto <= 0 || bezahlt + netto + steuer >= re.brutto) break;
    bezahlt += netto + steuer;
    re.abschlaege.push({ nr: `${r.zahl(2023, 2025)}-${r.zahl(10, 99)}`, datum: `${String(r.zahl(1, 28)).padStart(2, '0')}.${String(r.zahl(1, 12)).padStart(2, '0')}.${re.datum.iso.slice(0, 4)}`, netto, steuer });
  }
  re.zahlbetrag = re.brutto - bezahlt;
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const zeilen = re.positionen.map((p) => `<tr><td>${esc(p.text)}</td><td></td><td></td><td class="r">${betrag(p.netto)}</td></tr>`).join('');
  const abzug = re.abschlaege.map((a) => `<tr><td>abzüglich Abschlagsrechnung Nr. ${a.nr} vom ${a.datum}</td><td class="r">-${betrag(a.netto)}</td><td class="r">-${betrag(a.steuer)}</td><td class="r">-${betrag(a.netto + a.steuer)}</td></tr>`).join('');
  return seite(
    `${ZAHLEN} .adr { margin: 12mm 0 8mm 0; } .fett td { font-weight: bold; border-top: 1px solid #444; }`,
    `<div class="blatt">
<div style="text-align:right"><div style="font-size:14pt;letter-spacing:1px">${esc(v.name)}</div><div class="klein">Architektur und Projektsteuerung · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div></div>
<div class="adr">${esc(k.name)}<br>${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div>
<h1>Schlussrechnung</h1>
<p>Rechnungs-Nr.: ${re.nummer}<br>Rechnungsdatum: ${re.datum.de}<br>Projekt: ${r.wahl(['Neubau Bürogebäude', 'Umbau Wohnhaus', 'Erweiterung Kindergarten'])} · Honorar nach Vertrag</p>
<table><tr><th>Leistung</th><th class="r">Netto €</th><th class="r">USt €</th><th class="r">Brutto €</th></tr>
${zeilen}
<tr class="fett"><td>Honorar gesamt</td><td class="r">${betrag(re.netto)}</td><td class="r">${betrag(re.steuer)}</td><td class="r">${betrag(re.brutto)}</td></tr>
${abzug}
<tr class="fett"><td>${r.wahl(['Zahlbetrag', 'Restforderung', 'Noch zu zahlen'])}</td><td></td><td></td><td class="r">${betrag(re.zahlbetrag)}</td></tr></table>
<p>Umsatzsteuer 19 % ist in den Beträgen der Spalte USt ausgewiesen. Zahlbar innerhalb von 14 Tagen.</p>
${fussBank(re)}
</div>`,
  );
}

export default { name: 'summe_architekt', html, soll: sollFrei, anpassen, nummer: (r) => `SR ${r.zahl(2023, 2026)}-${r.zahl(10, 99)}`, satz: { anzahl: [2, 3], art: 'leistung' } };
