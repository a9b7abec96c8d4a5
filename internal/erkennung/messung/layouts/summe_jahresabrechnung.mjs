import { betrag, esc, fussBank, seite, runden } from './grund.mjs';
import { sollFrei, tausender } from './pos_hilfe.mjs';
import { posten, abschliessen, ZAHLEN } from './pos_arten.mjs';

// A water and heat supplier's annual settlement: the consumption and the
// standing charges of the year, its net, VAT and gross, then the monthly
// instalments paid on account and a credit from last year's settlement
// set off after the gross, and what remains as the amount due.
function anpassen(re, r) {
  const kwh = r.zahl(4000, 22000);
  const m3 = r.zahl(60, 400);
  re.positionen = [
    posten({ text: 'Wärme Arbeitspreis', menge: kwh, einheit: 'kWh', preis: r.zahl(900, 1600), stellen: 4, satz: 19 }),
    posten({ text: 'Wärme Grundpreis', menge: 12, einheit: 'Mon.', preis: r.zahl(1500, 4500), satz: 19 }),
    posten({ text: 'Trinkwasser Mengenpreis', menge: m3, einheit: 'm³', preis: r.zahl(180, 320), satz: 19 }),
    posten({ text: 'Messdienstleistung Zähler', menge: 12, einheit: 'Mon.', preis: r.zahl(150, 600), satz: 19 }),
  ];
  abschliessen(re);
  const monate = r.wahl([10, 11, 12]);
  re.abschlag = Math.floor((re.brutto * r.zahl(70, 85)) / 100 / monate / 100) * 100;
  re.guthaben = r.ja(0.5) ? r.zahl(20, 150) * 100 : 0;
  re.monate = monate;
  re.zahlbetrag = re.brutto - monate * re.abschlag - re.guthaben;
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const ep = (p) => (p.einheit === 'kWh' ? (p.preis / 10000).toFixed(4).replace('.', ',') : betrag(p.preis));
  const zeilen = re.positionen
    .map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${tausender(p.menge)}</td><td>${p.einheit}</td><td class="r">${ep(p)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  return seite(
    `${ZAHLEN} .adr { margin: 12mm 0 8mm 0; } .summen { width: 150mm; } .fett td { font-weight: bold; border-top: 1px solid #444; }`,
    `<div class="blatt">
<div style="font-size:15pt;font-weight:bold;color:#036">${esc(v.name)}</div><div class="klein">Wärme · Wasser · Messdienst — ${esc(v.strasse)}, ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div>
<h1>Jahresabrechnung ${Number(re.datum.iso.slice(0, 4)) - 1}</h1>
<p>Rechnungsnummer: ${re.nummer}<br>Rechnungsdatum: ${re.datum.de}<br>Vertragskonto: ${re.kundennummer}</p>
<table><tr><th>Leistung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Preis €</th><th class="r">Betrag €</th></tr>
${zeilen}</table>
<table class="summen">
<tr><td>Summe netto</td><td class="r">${betrag(re.netto)} €</td></tr>
<tr><td>Umsatzsteuer 19 %</td><td class="r">${betrag(re.steuer)} €</td></tr>
<tr><td>Summe brutto</td><td class="r">${betrag(re.brutto)} €</td></tr>
<tr><td>abzüglich geleistete Abschlagszahlungen (${re.monate} x ${betrag(re.abschlag)} €)</td><td class="r">-${betrag(re.monate * re.abschlag)} €</td></tr>
${re.guthaben ? `<tr><td>abzüglich Guthaben aus der Vorjahresabrechnung</td><td class="r">-${betrag(re.guthaben)} €</td></tr>` : ''}
<tr class="fett"><td>Nachzahlung</td><td class="r">${betrag(re.zahlbetrag)} €</td></tr></table>
<p>Die Nachzahlung wird zum ${re.datum.de} fällig.</p>
${fussBank(re)}
</div>`,
  );
}

export default { name: 'summe_jahresabrechnung', html, soll: sollFrei, anpassen, nummer: (r) => `JA${r.zahl(100000, 999999)}`, satz: { anzahl: [2, 3], art: 'leistung' } };
