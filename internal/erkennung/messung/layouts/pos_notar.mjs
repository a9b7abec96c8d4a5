import { betrag, esc, ibanGruppen, seite, anschriftZeilen, runden } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A notary's cost invoice: "KV-Nr. | Gegenstand | Geschäftswert € | Tabelle
// | Gebührensatz | Betrag €", the business value of each fee, the table
// letter ("B") and the rate in tenths ("20/10") or as a factor ("2,0"); the
// disbursements without value or rate, the copies with their count and
// price in the text ("Dokumentenpauschale: 84 Seiten à 0,15 €"), the fee for the land register
// request a fixed sum. A fee is quantity 1 at its amount.
const TABELLE_B = [[10000000, 27300], [25000000, 53500], [50000000, 93500], [75000000, 131500], [120000000, 196500]];
const GEBUEHREN = [
  ['21100', 'Beurkundungsverfahren Kaufvertrag', 20], ['22110', 'Vollzugsgebühr', 5], ['22200', 'Betreuungsgebühr', 5],
  ['21201', 'Entwurf Grundschuldbestellung', 10], ['25100', 'Beglaubigung der Unterschrift', 2],
];

function anpassen(re, r) {
  const [wert, voll] = r.wahl(TABELLE_B);
  const frei = [...GEBUEHREN];
  re.positionen = [];
  for (let i = r.zahl(1, 3); i > 0; i--) {
    const [kv, text, zehntel] = frei.splice(r.zahl(0, frei.length - 1), 1)[0];
    const geschaeft = zehntel === 10 ? runden(wert / 2) : wert;
    const teil = zehntel === 10 ? runden(voll * 0.62) : voll;
    re.positionen.push(Object.assign(posten({ text, menge: 1, preis: runden((teil * zehntel) / 10), satz: 19 }), { kv, wert: geschaeft, zehntel, tab: r.ja(0.8) ? 'B' : 'A' }));
  }
  re.positionen.push(Object.assign(posten({ text: 'Dokumentenpauschale', menge: r.zahl(20, 120), einheit: 'Seiten', preis: 15, satz: 19, art: 't' }), { kv: '32001' }));
  re.positionen.push(Object.assign(posten({ text: 'Post- und Telekommunikationsentgelte', menge: 1, preis: 2000, satz: 19 }), { kv: '32005' }));
  if (r.ja(0.5)) re.positionen.push(Object.assign(posten({ text: 'Abruf Grundbuch', menge: 1, preis: 800, satz: 19 }), { kv: '32011' }));
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const bruch = r.ja(0.5);
  const satz = (z) => (bruch ? `${z}/10` : `${Math.floor(z / 10)},${z % 10}`);
  const text = (p) => (p.art === 't' ? `${esc(p.text)}: ${p.menge} Seiten à ${betrag(p.preis)} €` : esc(p.text));
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.kv}</td><td>${text(p)}</td><td class="r">${p.wert ? betrag(p.wert) : ''}</td><td class="r">${p.tab ?? ''}</td><td class="r">${p.zehntel ? satz(p.zehntel) : ''}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  const s = re.steuern[0];
  return seite(
    `${ZAHLEN}.adr { margin: 14mm 0 8mm 0; } td:nth-child(2) { white-space: nowrap; }`,
    `<div class="blatt">
<div style="text-align:center;font-size:14pt">${esc(v.name)}</div>
<div class="klein" style="text-align:center">Notar · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Kostenberechnung</h1>
<p>Rechnungs-Nr. ${re.nummer} · Datum ${re.datum.de}<br>UR-Nr. ${r.zahl(100, 2400)}/${r.zahl(2023, 2025)}, Kaufvertrag Flurstück ${r.zahl(10, 999)}/${r.zahl(1, 9)}</p>
<table><tr><th>KV-Nr.</th><th>Gegenstand</th><th class="r">Geschäftswert €</th><th class="r">Tabelle</th><th class="r">Satz</th><th class="r">Betrag €</th></tr>${zeilen}</table>
<table class="summen"><tr><td>Zwischensumme</td><td class="r">${betrag(re.netto)} €</td></tr>
<tr><td>19 % Umsatzsteuer</td><td class="r">${betrag(s.steuer)} €</td></tr>
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Zahlbar sofort ohne Abzug auf das Notaranderkonto bei ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_notar', html, soll: sollFrei, anpassen, nummer: (r) => `N-${r.zahl(2024, 2026)}-${r.zahl(100, 999)}`, satz: { anzahl: [2, 4], art: 'leistung' } };
