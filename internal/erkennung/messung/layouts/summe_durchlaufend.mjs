import { betrag, esc, ibanGruppen, seite } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A car dealer's or workshop's invoice with fees passed on without VAT
// (registration, number plates paid for the customer): the item's VAT column
// says "ohne"; the totals give the taxed net with its rate in the label
// ("Summe netto (19 % USt.)"), the VAT, then the charges without VAT, the
// gross and, where a deposit was paid, the deposit and the rest to pay.
const FAHRZEUGE = [
  ['Gebrauchtwagen VW Golf 1.5 TSI, FIN WVWZZZ1KZ8W123456', 1890000, 2890000],
  ['Neufahrzeug Skoda Fabia 1.0 TSI Style', 1750000, 2150000],
  ['Transporter Ford Transit Custom 2.0 TDCi', 2890000, 3690000],
];
const ZUBEHOER = [
  ['Winterkompletträder 16 Zoll', 69000, 129000], ['Fußmatten Velours, Satz', 4900, 8900],
  ['Überführung und Fahrzeugaufbereitung', 59000, 89000], ['Anhängerkupplung abnehmbar inkl. Einbau', 79000, 119000],
  ['Inspektion nach Herstellervorgabe', 19000, 39000],
];
const GEBUEHREN = [
  ['Zulassungsgebühren Straßenverkehrsamt', 2630, 4436], ['Kennzeichen (2 Stück), verauslagt', 1800, 3200],
  ['Gebühr Umweltplakette', 500, 600], ['Kfz-Steuer verauslagt', 4000, 12000],
];

function anpassen(re, r) {
  re.positionen = [];
  const [text, von, bis] = r.wahl(FAHRZEUGE);
  re.positionen.push(posten({ text, menge: 1, einheit: 'Stk.', preis: r.zahl(von / 100, bis / 100) * 100, satz: 19 }));
  const zub = [...ZUBEHOER];
  for (let i = r.zahl(1, 3); i > 0; i--) {
    const [t, v, b] = zub.splice(r.zahl(0, zub.length - 1), 1)[0];
    re.positionen.push(posten({ text: t, menge: 1, einheit: 'Stk.', preis: r.zahl(v, b), satz: 19 }));
  }
  const geb = [...GEBUEHREN];
  for (let i = r.zahl(1, 2); i > 0; i--) {
    const [t, v, b] = geb.splice(r.zahl(0, geb.length - 1), 1)[0];
    re.positionen.push(posten({ text: t, menge: 1, einheit: 'Stk.', preis: r.zahl(v, b), satz: 0 }));
  }
  const anzahlung = r.ja(0.6) ? r.zahl(1, 8) * 100000 : 0;
  abschliessen(re, anzahlung);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const ohne = r.wahl(['ohne', '0 %', '—']);
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.nr}</td><td>${esc(p.text)}</td><td class="r">${p.menge}</td><td>${p.einheit}</td><td class="r">${betrag(p.preis)}</td><td class="r">${p.satz ? `${p.satz} %` : ohne}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  const s19 = re.steuern.find((s) => s.satz === 19);
  const s0 = re.steuern.find((s) => s.satz === 0);
  const [nettoT, ustT, durchT] = r.wahl([
    ['Summe netto (19 % USt.)', 'zzgl. 19 % USt.', 'Durchlaufende Posten (ohne USt.)'],
    ['Nettobetrag 19 %', 'Umsatzsteuer 19 %', 'Durchlaufende Posten'],
    ['Netto (19 % MwSt.)', 'MwSt. 19 %', 'Gebühren ohne MwSt.'],
    ['Zwischensumme netto', 'zzgl. 19 % MwSt.', 'verauslagte Gebühren (nicht steuerbar)'],
  ]);
  const bruttoT = r.wahl(['Rechnungsbetrag', 'Gesamtbetrag', 'Endbetrag brutto']);
  const anz = re.bezahlt
    ? `<tr><td>abzgl. ${r.wahl(['Anzahlung vom', 'Anzahlung lt. Beleg vom'])} ${re.datum.de}</td><td class="r">-${betrag(re.bezahlt)} €</td></tr>
<tr><td><b>${r.wahl(['Restzahlung', 'Noch zu zahlen', 'Restbetrag'])}</b></td><td class="r"><b>${betrag(re.zahlbetrag)} €</b></td></tr>`
    : '';
  return seite(
    `${ZAHLEN}.adr { margin: 14mm 0 8mm 0; } .summen { width: 100mm; }`,
    `<div class="blatt">
<div style="font-size:17pt"><b>${esc(v.name)}</b></div><div class="klein">Autohaus · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div>
<h1>Rechnung</h1>
<p>Rechnungs-Nr. ${re.nummer}<br>Datum: ${re.datum.de}<br>Kunden-Nr. ${re.kundennummer}</p>
<table><tr><th>Pos.</th><th>Bezeichnung</th><th class="r">Menge</th><th>Einh.</th><th class="r">Einzelpreis</th><th class="r">USt.</th><th class="r">Betrag €</th></tr>${zeilen}</table>
<table class="summen">
<tr><td>${nettoT}</td><td class="r">${betrag(s19.basis)} €</td></tr>
<tr><td>${ustT}</td><td class="r">${betrag(s19.steuer)} €</td></tr>
<tr><td>${durchT}</td><td class="r">${betrag(s0.basis)} €</td></tr>
<tr><td><b>${bruttoT}</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr>
${anz}</table>
<p>Zahlbar sofort ohne Abzug. ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}. USt-IdNr. ${v.ustIdNr}</p>
</div>`,
  );
}

export default { name: 'summe_durchlaufend', html, soll: sollFrei, anpassen, nummer: (r) => `RE-${r.zahl(100000, 999999)}`, satz: { anzahl: [1, 2], art: 'waren' } };
